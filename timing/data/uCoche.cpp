// The car's race state: counting laps, bests, means, estimates, lap lists, finishing and resetting.

#include "uCoche.h"

#include "RaceDataServices.h"
#include "RaceSettings.h"
#include "Translate.h"
#include "uClases.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uIdiomas.h"
#include "uListaVueltas.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace timing {

namespace {

int Signo(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

bool MenorPorTiempo(const TVueltaCorredor *a, const TVueltaCorredor *b) { return CompararVueltasTiempo(a, b) < 0; }

// The list is kept sorted by time: a new lap goes after the laps that do not come after it, as a stable sort of
// the appended list would place it, without sorting a thousand laps again for every lap of a reload.
void InsertarPorTiempo(QList<TVueltaCorredor *> &lista, TVueltaCorredor *vuelta)
{
    lista.insert(std::upper_bound(lista.begin(), lista.end(), vuelta, MenorPorTiempo), vuelta);
}

}  // namespace

QString NombreSinPiloto(const QString &transponder, bool carril)
{
    return (carril ? platform::Translate("<Elegir Piloto> Pista=%1") : platform::Translate("NO REGISTRADO %1"))
        .arg(transponder);
}

// ---------------------------------------------------------------------------------------------------------------
// TListaCoches

void TListaCoches::Vaciar()
{
    while (!isEmpty())
        delete takeFirst();
}

TCoche *TListaCoches::BuscarPorPiloto(int idPiloto) const
{
    for (TCoche *c : *this)
        if (c->IdPiloto == idPiloto)
            return c;
    return nullptr;
}

TCoche *TListaCoches::BuscarPorSalida(int posicionSalida) const
{
    for (TCoche *c : *this)
        if (c->PosicionSalida == posicionSalida)
            return c;
    return nullptr;
}

TCoche *TListaCoches::BuscarPorNumero(int numero) const
{
    for (TCoche *c : *this)
        if (c->Numero == numero)
            return c;
    return nullptr;
}

int TListaCoches::IndicePorSalida(int posicionSalida) const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i)->PosicionSalida == posicionSalida)
            return int(i + 1);
    return 0;
}

int TListaCoches::IndicePorDorsal(int dorsal) const
{
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i)->Dorsal == dorsal)
            return int(i + 1);
    return 0;
}

void TListaCoches::BuscarPorTransponder(const QString &codigo, TCoche *&coche, TCoche *&piloto) const
{
    coche = piloto = nullptr;
    // Every passing looks for its car: the array is read directly, and a code of another length or another last
    // character (codes of a field mostly differ at their end) is passed over without a comparison of the rest.
    const qsizetype largo = codigo.size();
    const QChar ultimo = largo > 0 ? codigo.constData()[largo - 1] : QChar();
    TCoche *const *c = constData();
    for (TCoche *const *fin = c + size(); c != fin; ++c)
        if ((*c)->Transponder.size() == largo && (largo == 0 || (*c)->Transponder.constData()[largo - 1] == ultimo) &&
            (*c)->Transponder == codigo) {
            coche = *c;
            piloto = coche->PilotoActual;
            return;
        }
    for (TCoche *const *e = constData(), *const *fin = e + size(); e != fin; ++e) {
        TCoche *c = *e;
        if (!c->EsEquipo)
            continue;
        for (TCoche *m : c->Miembros)
            if (m->Transponder == codigo) {
                coche = c;
                piloto = m;
                return;
            }
    }
}

void TListaCoches::BuscarPorTecla(int tecla, TCoche *&coche, TCoche *&piloto) const
{
    coche = piloto = nullptr;
    for (TCoche *c : *this)
        if (c->Tecla == tecla) {
            coche = c;
            piloto = c->PilotoActual;
            return;
        }
    const QString codigo = QString::number(tecla);
    for (TCoche *const *e = constData(), *const *fin = e + size(); e != fin; ++e) {
        TCoche *c = *e;
        if (!c->EsEquipo)
            continue;
        for (TCoche *m : c->Miembros)
            if (m->Transponder == codigo) {
                coche = c;
                piloto = m;
                return;
            }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// TCoche: identity

TCoche::TCoche()
{
    SetClase(QString());
}

TCoche::~TCoche()
{
    VaciarVentanasConsecutivas();
    Miembros.Vaciar();
}

bool TCoche::Parado() const
{
    return ItemLista && ItemLista->ImageIndex() == TFilaCoche::IconoParado;
}

void TCoche::MarcarParado(bool parado)
{
    if (parado && ItemLista)
        ItemLista->SetImageIndex(TFilaCoche::IconoParado);
}

void TCoche::AsignarTecla()
{
    // F1..F12 have the key codes 112..123.
    Tecla = Numero >= 1 && Numero <= 12 ? Numero + 111 : 0;
}

QString TCoche::TextoTransponder() const
{
    return TransponderAlias.isEmpty() ? Transponder : TransponderAlias;
}

QStringList TCoche::CodigosTransponders() const
{
    QStringList codigos;
    for (const TTransponderExtra &t : Transponders)
        codigos << t.codigo;
    return codigos;
}

void TCoche::SetPilotoActual(TCoche *miembro)
{
    // Taken before the first member's transponder replaces it (a relay change finds a member's there).
    if (!LlevaTransponderMiembro())
        TransponderEquipo = Transponder;
    PilotoActual = miembro;
    if (miembro && !miembro->Transponder.isEmpty())
        Transponder = miembro->Transponder;
}

bool TCoche::LlevaTransponderMiembro() const
{
    return EsEquipo && PilotoActual && !PilotoActual->Transponder.isEmpty() &&
           Transponder == PilotoActual->Transponder && Miembros.contains(PilotoActual);
}

void TCoche::AsignarTransponderPropio(const QString &codigo)
{
    if (LlevaTransponderMiembro())
        TransponderEquipo = codigo;
    else
        Transponder = codigo;
}

void TCoche::CrearCapa(TColeccionCapas *capas, const QImage &imagen, std::unique_ptr<TCapa> &capa)
{
    capa.reset();
    if (capas && !imagen.isNull())
        capa = capas->NuevaCapa(imagen);
}

void TCoche::AgregarTransponder(const QString &codigo, const QString &descripcion, int idClase)
{
    if (codigo.isEmpty())
        return;
    for (const TTransponderExtra &t : Transponders)
        if (t.codigo == codigo)
            return;
    Transponders.append({codigo, descripcion, idClase});
}

bool TCoche::TieneTransponder(const QString &codigo, bool soloPrincipal) const
{
    // Whole codes only: a short code must not claim a car whose code merely contains it.
    if (codigo.isEmpty())
        return false;
    if (Transponder.compare(codigo, Qt::CaseInsensitive) == 0)
        return true;
    if (soloPrincipal)
        return false;
    for (const TTransponderExtra &t : Transponders)
        if (t.codigo.compare(codigo, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TCoche::SetNick(const QString &texto)
{
    Nick = texto;
    if (Nick.isEmpty())
        return;
    Nombre = Nick;
    if (NombreLocucion().isEmpty())
        SetNombreTTS(Nick);
}

void TCoche::SetNombre(const QString &texto)
{
    NombrePiloto = texto;
    Nombre = Nick.isEmpty() ? NombrePiloto : Nick;
    if (NombreLocucion().isEmpty())
        SetNombreTTS(texto);
}

void TCoche::SetNombreTTS(const QString &texto)
{
    NombreTTS = texto.isEmpty() ? Nombre : texto;
}

QString TCoche::NombreLocucion() const
{
    const auto palabraCoche = [] {
        return IdiomaLocucion ? IdiomaLocucion->coche() : platform::Translate("Coche");
    };
    switch (ModoNombreLocucion) {
    case 0: return NombreTTS;
    case 1: return manager::FormatW(QStringLiteral("%s %d"), {palabraCoche(), Numero});
    case 2: return manager::FormatW(QStringLiteral("%s %d"), {palabraCoche(), Dorsal});
    default: return QString();
    }
}

void TCoche::SetClase(const QString &texto)
{
    NombreClase = texto.isEmpty() ? TextoNoRegistrada() : texto;
}

void TCoche::SetTiempoEntreno(double t)
{
    if (TiempoEntreno != t)
        TiempoEntreno = t;
}

QString TCoche::NumeroVisible() const
{
    switch (MostrarNumeracion) {
    case 0: return manager::FormatW(QStringLiteral("%.02d"), {Dorsal});
    case 2: return Licencia;
    default: return manager::FormatW(QStringLiteral("%.02d"), {Numero});
    }
}

// ---------------------------------------------------------------------------------------------------------------
// TCoche: counting

void TCoche::ProcesarPaso(int vueltasCarrera, int vueltasMedia, bool descartarPrimera, double duracion,
                          double tiempoVuelta, double horaPaso)
{
    ProcesarPasoDesde(vueltasCarrera, vueltasMedia, descartarPrimera, duracion, tiempoVuelta, horaPaso, HoraSalida);
}

void TCoche::ProcesarPasoDesde(int vueltasCarrera, int vueltasMedia, bool descartarPrimera, double duracion,
                               double tiempoVuelta, double horaPaso, double inicioTotal)
{
    UltimoPasoMs = int(TiempoAMs(horaPaso));
    // A pass at or before the car's first pass counts nothing: the total must stay as it was.
    const double total = horaPaso - inicioTotal;
    if (total > 0) {
        TotalTiempo = total;
        if (HoraSalida == 0) {
            HoraSalida = horaPaso;  // the first pass only starts the car
        } else {
            UltimaVuelta = tiempoVuelta;
            ++Vueltas;
            if (NumVueltas() > 0) {
                const int divisor = descartarPrimera ? NumVueltas() - 1 : NumVueltas();
                TiempoMedio = divisor > 0 ? (horaPaso - HoraSalida) / divisor : 0;
                const double restante = duracion - TotalTiempo;
                if (restante > 0) {
                    if (TiempoMedio <= 0) {
                        VueltasEstimadas = 0;
                        TiempoEstimado = restante;
                        TiempoMedio = 0;
                    } else {
                        const int k = vueltasCarrera < 0x7FFFFFFF ? vueltasCarrera - NumVueltas()
                                                                  : int(std::trunc(restante / TiempoMedio)) + 1;
                        TiempoEstimado = k * TiempoMedio + TotalTiempo;
                        VueltasEstimadas = NumVueltas() + k;
                        if (VueltasEstimadas > 0) {
                            MejoraEstimacion = VueltasEstimadas > MejorEstimacionVueltas ||
                                               (VueltasEstimadas == MejorEstimacionVueltas &&
                                                TiempoEstimado < MejorEstimacionTiempo);
                            if (MejoraEstimacion) {
                                MejorEstimacionVueltas = VueltasEstimadas;
                                MejorEstimacionTiempo = TiempoEstimado;
                            }
                        }
                    }
                }
            } else {
                VueltasEstimadas = 0;
                TiempoEstimado = 0;
                TiempoMedio = 0;
            }
        }
    }
    CalcularMediaUltimas(vueltasMedia);
}

void TCoche::AnadirVuelta(bool descartarPrimera, bool excluida, double tiempoVuelta, double total)
{
    if (ReferenciaSalida == 0 && NumVueltas() == 0)
        ReferenciaSalida = total - tiempoVuelta;
    TotalTiempo = total;
    UltimaVuelta = tiempoVuelta;
    ++Vueltas;
    if (!excluida && (tiempoVuelta < TiempoMejor || TiempoMejor == 0)) {
        TiempoMejor = tiempoVuelta;
        VueltaMejor = Vueltas;
    }
    if (NumVueltas() > 0) {
        if (!descartarPrimera)
            TiempoMedio = total / NumVueltas();
        else
            TiempoMedio = NumVueltas() - 1 > 0 ? (total - ReferenciaSalida) / (NumVueltas() - 1) : 0;
    } else {
        VueltasEstimadas = 0;
        TiempoMedio = 0;
        TiempoEstimado = 0;
    }
}

void TCoche::SumarVuelta(const TVueltaCorredor &vuelta)
{
    if (ReferenciaSalida == 0)
        ReferenciaSalida = vuelta.TiempoTotal - vuelta.TiempoVuelta;
    TotalTiempo += vuelta.TiempoVuelta;
    if (TiempoMejor == 0 || TiempoMejor > vuelta.TiempoVuelta)
        TiempoMejor = vuelta.TiempoVuelta;
    ++Vueltas;
    TiempoMedio = TotalTiempo / Vueltas;
}

void TCoche::CalcularMediaUltimas(int n)
{
    if (n == 0 || Vueltas == 0)
        return;
    // The new lap is not in the list yet: the mean covers it and the n - 1 laps before it.
    const qsizetype c = ListaVueltas.size();
    double suma = UltimaVuelta;
    int sumadas = 0;
    for (qsizetype i = std::max<qsizetype>(0, c - n + 1); i <= c - 1; ++i) {
        suma += ListaVueltas[i]->TiempoVuelta;
        ++sumadas;
    }
    MediaUltimas = suma / (1 + sumadas);
}

void TCoche::AgregarVueltaLista(TVueltaCorredor *vuelta, const ReglasClasificacion &reglas, bool consistencia)
{
    ListaVueltas.append(vuelta);
    if (reglas.modo == 1 && reglas.vueltas > 1 && !reglas.consecutivas) {
        // Every lap by time. The list is kept under these rules only: laps counted under others are sorted in
        // once, at the first lap after the rules changed.
        if (mejoresPorTiempo_) {
            InsertarPorTiempo(MejoresVueltas, vuelta);
        } else {
            MejoresVueltas = ListaVueltas;
            std::stable_sort(MejoresVueltas.begin(), MejoresVueltas.end(), MenorPorTiempo);
            mejoresPorTiempo_ = true;
        }
        return;
    }
    mejoresPorTiempo_ = false;
    if (reglas.modo == 1 && reglas.vueltas > 1) {
        // An excluded lap neither breaks a run nor joins one.
        if (vuelta->Excluida())
            return;
        // One new run per lap until N are open: the runs start one lap apart.
        if (VentanasConsecutivas.size() < std::size_t(reglas.vueltas))
            VentanasConsecutivas.emplace_back();
        for (auto &ventana : VentanasConsecutivas)
            if (ventana.size() < reglas.vueltas)
                ventana.append(vuelta);
        EvaluarVentanas(reglas);
        return;
    }
    // A race by laps, or by one best lap, reads no list of best laps: a day's race keeps none.
    MejoresVueltas.clear();
    if (consistencia)
        ActualizarConsistencia();
}

void TCoche::EvaluarVentanas(const ReglasClasificacion &reglas)
{
    // The N runs are staggered by one lap, so every sequence of N consecutive laps is evaluated once.
    for (auto &ventana : VentanasConsecutivas) {
        if (ventana.size() < reglas.vueltas)
            continue;
        double s = 0;
        for (const TVueltaCorredor *v : ventana)
            s += v->TiempoVuelta;
        if (reglas.metodo == 1)
            s /= reglas.vueltas;
        if (s < MejorConsecutivas || MejorConsecutivas == 0) {
            TiempoMejor = s;
            MejorConsecutivas = s;
            VueltaMejor = ventana.first()->NumeroVuelta;
            MejoresVueltas = ventana;
        }
        ventana.clear();
    }
}

void TCoche::QuitarVuelta(TVueltaCorredor *vuelta)
{
    QuitarVueltas({vuelta});
}

void TCoche::QuitarVueltas(const QSet<const TVueltaCorredor *> &vueltas)
{
    // The open runs refer to laps too: a freed lap must not be summed when a run completes.
    const auto fuera = [&vueltas](const TVueltaCorredor *v) { return vueltas.contains(v); };
    ListaVueltas.removeIf(fuera);
    sumas_ = {};
    MejoresVueltas.removeIf(fuera);
    for (auto &ventana : VentanasConsecutivas)
        ventana.removeIf(fuera);
}

void TCoche::VaciarVueltas()
{
    ListaVueltas.clear();
    sumas_ = {};
    MejoresVueltas.clear();
    mejoresPorTiempo_ = true;
}

void TCoche::VaciarVentanasConsecutivas()
{
    VentanasConsecutivas.clear();
    MejorConsecutivas = 0;
}

void TCoche::RecalcularMejorVuelta()
{
    // No counted lap leaves no best (0), never a placeholder that would be shown or stored as a lap time.
    TiempoMejor = 0;
    VueltaMejor = 0;
    for (const TVueltaCorredor *v : ListaVueltas)
        if (!v->Excluida() && (TiempoMejor == 0 || v->TiempoVuelta < TiempoMejor)) {
            TiempoMejor = v->TiempoVuelta;
            VueltaMejor = v->NumeroVuelta;
        }
}

void TCoche::RecalcularTrasCorreccion(int numVueltasAntes)
{
    // A split, join or delete keeps the car's total and changes its laps: the last lap is the highest-numbered,
    // the mean spreads the same time over the new count, the estimate moves with the count.
    const TVueltaCorredor *ultima = nullptr;
    for (const TVueltaCorredor *v : ListaVueltas)
        if (!ultima || v->NumeroVuelta > ultima->NumeroVuelta)
            ultima = v;
    UltimaVuelta = ultima ? ultima->TiempoVuelta : 0;
    const int ahora = NumVueltas();
    if (ahora <= 0) {
        TiempoMedio = 0;
    } else if (numVueltasAntes > 0 && ahora != numVueltasAntes) {
        TiempoMedio = TiempoMedio * numVueltasAntes / ahora;
        VueltasEstimadas += ahora - numVueltasAntes;
    }
    RecalcularMejorVuelta();
    CalcularConsistencia();
}

void TCoche::SumasVueltas::Sumar(const TVueltaCorredor *vuelta)
{
    const double t = vuelta->TiempoVuelta;
    ++n;
    const double delta = t - media;
    media += delta / double(n);
    m2 += delta * (t - media);
    ultima = vuelta;
}

void TCoche::CalcularConsistencia()
{
    sumas_ = {};
    for (const TVueltaCorredor *v : ListaVueltas)
        sumas_.Sumar(v);
    ConsistenciaDeSumas();
}

void TCoche::ActualizarConsistencia()
{
    const qsizetype n = sumas_.n;
    if (n > ListaVueltas.size() || (n > 0 && ListaVueltas[n - 1] != sumas_.ultima)) {
        CalcularConsistencia();
        return;
    }
    for (qsizetype i = n; i < ListaVueltas.size(); ++i)
        sumas_.Sumar(ListaVueltas[i]);
    ConsistenciaDeSumas();
}

void TCoche::ConsistenciaDeSumas()
{
    const qsizetype n = ListaVueltas.size();
    if (n < 3 || TiempoMedio == 0) {
        Desviacion = 0;
        Consistencia = 100;
        return;
    }
    // The squared deviations around TiempoMedio from those around the laps' own mean.
    const double d = sumas_.media - TiempoMedio;
    const double suma = sumas_.m2 + double(n) * d * d;
    Desviacion = std::sqrt(suma / double(n - 1));
    Consistencia = (1 - Desviacion / TiempoMedio) * 100;
}

bool TCoche::MejoraResultado()
{
    if (MejorResultadoVueltas < 0)
        return false;
    if (NumVueltas() > MejorResultadoVueltas ||
        (NumVueltas() == MejorResultadoVueltas && TotalTiempo < MejorResultadoTiempo)) {
        MejorResultadoVueltas = NumVueltas();
        MejorResultadoTiempo = TotalTiempo;
        return true;
    }
    return false;
}

void TCoche::Terminar(int tipoDuracion, double referenciaDuracion, double horaFin, double /*tiempoCarrera*/)
{
    if (Finalizado)
        return;
    Destello = 0;
    Finalizado = true;
    if (TotalTiempo > horaFin && horaFin > 0)
        TotalTiempo = horaFin;
    TerminoAntes = tipoDuracion == 0 && (referenciaDuracion > 0 || TiempoEntreno > 0) &&
                   TotalTiempo < referenciaDuracion;
}

void TCoche::Reiniciar(double referenciaSalida)
{
    Estado = 0;
    EntrenoGuardado = false;
    ResultadoEntrenoGuardado = false;
    FicheroEntrenoGuardado = false;
    PasoAvisoFin = 0x7FFFFFFF;
    Detecciones = Posicion = ContadorStopGo = VueltasAjuste = 0;
    TotalTiempo = UltimaVuelta = 0;
    UltimoPasoMs = 0;
    ReferenciaSalida = referenciaSalida;
    TiempoMejor = MejorConsecutivas = TiempoMedio = 0;
    Vueltas = VueltasEstimadas = 0;
    TiempoEstimado = 0;
    VueltaMejor = 0;
    HoraSalida = Desviacion = Consistencia = 0;
    Finalizado = TerminoAntes = ReanudaEnPaso = false;
    VaciarVentanasConsecutivas();
    if (ItemLista)
        ItemLista->SetImageIndex(-1);
    if (EsEquipo) {
        for (TCoche *m : Miembros)
            m->Reiniciar(0);
        if (VentanasEquipo)
            VentanasEquipo->RefrescarEquipo(*this);
    }
}

void TCoche::Asignar(TCoche &otro, bool intercambiarListas)
{
    Transponder = otro.Transponder;
    Posicion = otro.Posicion;
    ReferenciaSalida = otro.ReferenciaSalida;
    HoraSalida = otro.HoraSalida;
    TotalTiempo = otro.TotalTiempo;
    UltimaVuelta = otro.UltimaVuelta;
    UltimoPasoMs = otro.UltimoPasoMs;
    UltimaDeteccion = otro.UltimaDeteccion;
    TiempoMedio = otro.TiempoMedio;
    TiempoMejor = otro.TiempoMejor;
    VueltaMejor = otro.VueltaMejor;
    Vueltas = otro.Vueltas;
    VueltasAjuste = otro.VueltasAjuste;
    VueltasEstimadas = otro.VueltasEstimadas;
    TiempoEstimado = otro.TiempoEstimado;
    DiferenciaLider = otro.DiferenciaLider;
    DiferenciaAnterior = otro.DiferenciaAnterior;
    ValorDiferenciaLider = otro.ValorDiferenciaLider;
    ValorDiferenciaAnterior = otro.ValorDiferenciaAnterior;
    SetTiempoEntreno(otro.TiempoEntreno);
    ObjetivoVuelta = otro.ObjetivoVuelta;
    Activo = otro.Activo;
    MejorPersonal = otro.MejorPersonal;
    FechaMejorPersonal = otro.FechaMejorPersonal;
    MejorPeriodo = otro.MejorPeriodo;
    FechaMejorPeriodo = otro.FechaMejorPeriodo;
    SetClase(otro.NombreClase);
    Clase = otro.Clase;
    OrdenClase = otro.OrdenClase;
    MejorConsecutivas = otro.MejorConsecutivas;
    if (!intercambiarListas)
        return;
    std::swap(ListaVueltas, otro.ListaVueltas);
    std::swap(sumas_, otro.sumas_);
    std::swap(MejoresVueltas, otro.MejoresVueltas);
    std::swap(mejoresPorTiempo_, otro.mejoresPorTiempo_);
    std::swap(VentanasConsecutivas, otro.VentanasConsecutivas);
    const auto apuntar = [](TCoche &coche) {
        for (TVueltaCorredor *v : coche.ListaVueltas)
            v->Coche = &coche;
        for (TVueltaCorredor *v : coche.MejoresVueltas)
            v->Coche = &coche;
        for (auto &ventana : coche.VentanasConsecutivas)
            for (TVueltaCorredor *v : ventana)
                v->Coche = &coche;
    };
    apuntar(*this);
    apuntar(otro);
}

// ---------------------------------------------------------------------------------------------------------------
// Comparators

namespace {

// TiempoAMs where the compiler sees it: every step of a classification's sort converts four times. A time that is
// not a number, or past any race, is the longest time there is (its sign kept), so that the differences the
// comparators take stay in range.
inline std::int64_t Ms(double t)
{
    const double ms = t * MsPorDia;
    if (!(std::fabs(ms) < double(MsSinFin)))
        return ms < 0 ? -MsSinFin : MsSinFin;
    return ms < 0 ? -static_cast<std::int64_t>(-ms + 0.5) : static_cast<std::int64_t>(ms + 0.5);
}

}  // namespace

// Times are compared to the whole millisecond they are shown and stored with: two cars whose passings give the same
// time are tied, whatever the rounding of the passings left below it.
int CompararCoches(const TCoche *a, const TCoche *b)
{
    std::int64_t d = b->NumVueltas() - a->NumVueltas();
    if (d == 0) {
        const std::int64_t ta = Ms(a->TotalTiempo), tb = Ms(b->TotalTiempo);
        // A car with a time comes before one without.
        d = ta == 0 || tb == 0 ? tb - ta : ta - tb;
        if (d == 0)
            d = Ms(a->TiempoMejor) - Ms(b->TiempoMejor);
    }
    if (d != 0)
        return d < 0 ? -1 : 1;
    return Signo(a->PosicionSalida - b->PosicionSalida);
}

int CompararCochesMejorVuelta(const TCoche *a, const TCoche *b)
{
    const std::int64_t ma = Ms(a->TiempoMejor), mb = Ms(b->TiempoMejor);
    std::int64_t d = ma == 0 || mb == 0 ? mb - ma : ma - mb;
    if (d == 0) {
        const std::int64_t ra = Ms(a->ReferenciaSalida), rb = Ms(b->ReferenciaSalida);
        if (ra == 0 || rb == 0)
            d = rb - ra;
        else
            d = Ms(a->TotalTiempo) - Ms(b->TotalTiempo);
    }
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

}  // namespace timing
