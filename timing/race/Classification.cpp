#include "Classification.h"

#include "RaceControl.h"
#include "RaceListRows.h"
#include "RaceSettings.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace timing {

namespace {

constexpr double TiempoNulo = 2147483647.0;  // days: a missing time sorts last

double SinCero(double t) { return t == 0 ? TiempoNulo : t; }

int Signo(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

int CompararTopQTiempo(const TCoche *a, const TCoche *b)
{
    const int d = Signo(SinCero(a->TotalTiempo) - SinCero(b->TotalTiempo));
    if (d != 0)
        return d;
    if ((a->NumVueltas() == 0) != (b->NumVueltas() == 0))
        return a->NumVueltas() == 0 ? 1 : -1;
    return a->NumVueltas() - b->NumVueltas();
}

int OrdenTopQ(const TCoche *a, const TCoche *b, bool porMejorTiempo)
{
    if (porMejorTiempo) {
        const int d = Signo(SinCero(a->TiempoMejor) - SinCero(b->TiempoMejor));
        return d != 0 ? d : CompararTopQTiempo(a, b);
    }
    if (a->NumVueltas() != b->NumVueltas())
        return a->NumVueltas() > b->NumVueltas() ? -1 : 1;
    return CompararTopQTiempo(a, b);
}

bool MenorTopQMejorTiempo(const TCoche *a, const TCoche *b) { return OrdenTopQ(a, b, true) < 0; }
bool MenorTopQVueltas(const TCoche *a, const TCoche *b) { return OrdenTopQ(a, b, false) < 0; }
// Every time but one that is not a number has its place in the TopQ orders.
bool OrdenableTopQ(const TCoche *c) { return !std::isnan(c->TotalTiempo) && !std::isnan(c->TiempoMejor); }

// The memo holds the text the car has, made of this gap in this generation: nothing to format again.
bool MemoVigente(const MemoDiferencia *memo, const QString &texto, int tipo, int vueltas, double tiempo,
                 int generacion)
{
    return memo && memo->tipo == tipo && memo->generacion == generacion &&
           (tipo == MemoDiferencia::Vueltas ? memo->vueltas == vueltas : MismoValor(memo->tiempo, tiempo)) &&
           MismoTexto(texto, memo->texto);
}

QString DiferenciaTiempo(const TCarrera &c, double d)
{
    return QStringLiteral("+") + FormatearTiempo(c.Filas.FormatoVuelta.isEmpty() ? FormatoVuelta()
                                                                                  : c.Filas.FormatoVuelta,
                                                 d);
}

// The car fetched a few ahead of the one at i, both of the lines a refresh reads of it.
void Adelantar(TCoche *const *d, std::size_t i, std::size_t n)
{
    if (i + 8 < n) {
        __builtin_prefetch(d[i + 8]);
        __builtin_prefetch(reinterpret_cast<const char *>(d[i + 8]) + 64);
    }
}

}  // namespace

// The gap group being built during one refresh.
struct EstadoGrupo {
    bool abierto = false;
    double inicio = 0;
    int indice = 1;  // 1..6
    std::uint32_t Color() const { return ColoresGrupo[indice - 1]; }
    void Cerrar()
    {
        abierto = false;
        indice = indice % 6 + 1;
    }
};

QString TClasificacion::TextoVueltas(int d) { return QStringLiteral("+%1 ").arg(d) + platform::Translate("V"); }


TCoche *TClasificacion::EntradaTQ(const TCoche &coche) const
{
    const TListaCoches &entradas = c_.S.Config.CochesTQ;
    TCoche *const *e = entradas.constData();
    const std::size_t n = std::size_t(entradas.size());
    IndiceTQ &ix = indiceTQ_;
    const std::size_t vistas = ix.entradas.size();
    const auto iguales = [e, &ix](std::size_t k) {
        return k == 0 || std::memcmp(e, ix.entradas.data(), k * sizeof(*e)) == 0;
    };
    // An entry added at the end since (a driver's first lap) joins the index; any other change makes it again.
    if (ix.valido && n == vistas + 1 && iguales(vistas)) {
        ix.entradas.push_back(e[vistas]);
        ix.unico = ix.unico && !ix.porPiloto.contains(e[vistas]->IdPiloto);
        ix.porPiloto.insert(e[vistas]->IdPiloto, e[vistas]);
    } else if (!ix.valido || n != vistas || !iguales(n)) {
        ix.entradas.assign(e, e + n);
        ix.porPiloto.clear();
        ix.porPiloto.reserve(qsizetype(n));
        ix.unico = true;
        for (std::size_t i = 0; i < n && ix.unico; ++i)
            ix.unico = !ix.porPiloto.contains(e[i]->IdPiloto) && (ix.porPiloto.insert(e[i]->IdPiloto, e[i]), true);
        ix.valido = true;
    }
    const int id = coche.IdPiloto;
    if (ix.unico) {
        const auto i = ix.porPiloto.constFind(id);
        if (i != ix.porPiloto.cend() && (*i)->IdPiloto == id)
            return *i;
        if (i != ix.porPiloto.cend())
            ix.valido = false;  // an entry freed and another made in its place: looked at anew next time
    }
    // A driver with two entries (the first in the list's order), or none: the list itself says.
    for (TCoche *const *fin = e + n; e != fin; ++e)
        if ((*e)->IdPiloto == id)
            return *e;
    return nullptr;
}

void TClasificacion::EntradaCambiada(const TCoche &entrada)
{
    if (tqCambiada_ && tqCambiada_ != &entrada)
        tqVariasCambiadas_ = true;
    tqCambiada_ = &entrada;
}

namespace {

bool MenorVueltas(const TCoche *a, const TCoche *b) { return CompararCoches(a, b) < 0; }

// The best-lap order has no last tie-break of its own: the start position keeps it defined.
bool MenorMejorVuelta(const TCoche *a, const TCoche *b)
{
    const int d = CompararCochesMejorVuelta(a, b);
    return d != 0 ? d < 0 : a->PosicionSalida < b->PosicionSalida;
}

}  // namespace

void TClasificacion::ActualizarClasificacion(const TCoche *paso)
{
    TSesionCarrera &s = c_.S;
    const bool enMarcha = s.CarreraIniciada();
    const bool porMejorTiempo = s.ClasificacionPorMejorTiempo();
    TListaCoches &coches = s.Config.Coches;
    if (!paso) {
        // Refreshed after a change of anyone's: the TopQ may have been loaded again as well.
        indiceTQ_.valido = false;
        tqVariasCambiadas_ = true;
    }
    const bool entrenoGeneral = s.Entrenamiento && !s.EntrenamientoPorPiloto;
    // The sort reads what the stop check and the icons ask of every car in its own pass over the field.
    const double t = s.LeerTiempoCarrera();
    const double lectura = s.Reloj.UltimaLectura();
    lectura_.tiempo = t;
    lectura_.enMarcha = enMarcha;
    lectura_.iconoEstado = entrenoGeneral;
    qsizetype movidosDesde = 0, movidosHasta = -1;
    orden_.Ordenar(coches, porMejorTiempo ? MenorMejorVuelta : MenorVueltas, OrdenableClasificacion, movidosDesde,
                   movidosHasta, &lectura_);
    // Read through a const list from here: an index into the list itself would check for a detach every time.
    // The loops over the field read its array: a passing looks at every car several times.
    const TListaCoches &lista = coches;
    TCoche *const *d = lista.constData();
    const std::size_t n = std::size_t(coches.size());
    const int generacion = c_.Filas.GeneracionActual();
    // The rows are those the last refresh kept in line: the same list, or that list and the cars that joined it
    // since, each with a row of its own (a car that joins has never been refreshed: its position was none).
    const qsizetype unidos = lista.size() - cochesCompleta_;
    const bool mismasFilas = bajasCompleta_ == c_.Filas.Bajas() &&
                             (unidos == 0 ? listaCompleta_ == lista.constData()
                                          : unidos > 0 && c_.Filas.Count() - filasCompleta_ == unidos);
    const bool parcial = paso && generacion == generacionCompleta_ && mismasFilas;
    generacionCompleta_ = generacion;
    listaCompleta_ = lista.constData();
    cochesCompleta_ = lista.size();
    filasCompleta_ = c_.Filas.Count();
    bajasCompleta_ = c_.Filas.Bajas();
    // After a passing only the passing car's values moved: the gaps of a car are measured again when its values,
    // the leader's or those of the car ahead changed, or when another car is ahead of it.
    const bool todosGaps = !parcial || porMejorTiempo != gapsPorMejorTiempo_;
    // The sort saw every car against what it was at the last refresh: when it found one car changed (or none),
    // the others kept their values, and only their place tells whether the car ahead of them is another.
    const bool todos = todosGaps || orden_.TodosCambiados();
    const TCoche *cambiado = orden_.Cambiado();
    const int *anteriores = lectura_.posiciones.data();
    const ValoresGap *previos = gaps_.data();
    const std::size_t nPrevios = gaps_.size();
    // Whether the values of the car at k changed since the last refresh (or it had no place then), and the car
    // that was ahead of it then (read only when they did not change: it had a place).
    const auto valoresCambiados = [&](std::size_t k) {
        const std::size_t antes = std::size_t(anteriores[k] - 1);
        return todos || d[k] == cambiado || antes >= nPrevios || previos[antes].coche != d[k];
    };
    const auto delanteAntes = [&](std::size_t k) -> const TCoche * {
        const std::size_t antes = std::size_t(anteriores[k] - 1);
        return antes > 0 ? previos[antes - 1].coche : nullptr;
    };
    marcas_.Calcular(lectura_.medias, lectura_.posiciones);
    const bool liderCambiado = n > 0 && (valoresCambiados(0) || delanteAntes(0) != nullptr);
    const char *propias = marcas_.Propias();
    const bool scoreboard = s.Pantallas->ScoreboardPasos();
    // A passing that moved one car (or none) among cars that kept their values, places, flags' and icons' state
    // reaches only the cars from its old place to its new one, the car behind them, the passing car and the cars
    // whose stop check or icon asks for it; the group colours are chained again from the first moved car until
    // they run as the last refresh ran them. Everything else was left by the last refresh as it is to be.
    std::size_t indicePaso = n;
    bool rapido = parcial && !todos && !liderCambiado && !scoreboard && rapidoValido_ &&
                  (grupos_.size() == n + 1 || grupos_.size() == n);
    // The passing car is the one the sort moved (among the moved cars), or in its place, or found.
    if (rapido && paso && paso != cambiado) {
        const std::size_t k = std::size_t(paso->Posicion - 1);
        indicePaso = k < n && d[k] == paso ? k : std::size_t(std::find(d, d + n, paso) - d);
    }
    const std::size_t primerMovido = movidosHasta >= movidosDesde ? std::size_t(movidosDesde) : n;
    const std::size_t ultimoMovido = movidosHasta >= movidosDesde ? std::size_t(movidosHasta) : n;
    grupos_.resize(n + 1);
    banderas_.resize(n);
    EntradaGrupo *entradas = grupos_.data();
    char *banderas = banderas_.data();
    const signed char *atencion = lectura_.atencion.data();
    // The group colours: the car before in this refresh (its laps, total and colour) and the open group. What
    // they were on entering each car (and past the last) is kept for the next refresh.
    EstadoGrupo grupo;
    TCoche *previo = nullptr;
    int vueltasPrevio = 0;
    double totalPrevio = 0;
    const auto entrada = [&]() {
        return EntradaGrupo{grupo.abierto, grupo.indice, vueltasPrevio, previo ? previo->ColorGrupo : 0, grupo.inicio,
                            totalPrevio};
    };
    bool cadena = !rapido;    // the colours are chained at this car
    bool siguiente = false;   // the car ahead is not the one of the last refresh, or its values changed
    // The group colours chain through the whole list (each group takes the next of six colours); they cost no
    // text: every car gets its colour.
    const auto pasoColor = [&](std::size_t i, TCoche *coche) {
        const int vueltas = coche->Vueltas + coche->VueltasAjuste;
        const double total = coche->TotalTiempo;
        const platform::TColor colorAntes = coche->ColorGrupo;
        entradas[i] = entrada();
        if (i == 0) {
            grupo.abierto = true;
            grupo.inicio = total;
            grupo.indice = 1;
            coche->ColorGrupo = grupo.Color();
        } else if (!porMejorTiempo) {
            if (vueltasPrevio > vueltas) {
                if (grupo.abierto)
                    grupo.Cerrar();
                coche->ColorGrupo = ColorSinGrupo;
            } else {
                if (total - totalPrevio < TiempoGrupoGap && !grupo.abierto) {
                    grupo.abierto = true;
                    grupo.inicio = totalPrevio;
                }
                if (grupo.abierto && total - grupo.inicio < TiempoGrupoGap) {
                    if (previo->ColorGrupo == ColorSinGrupo)
                        previo->ColorGrupo = grupo.Color();
                    coche->ColorGrupo = previo->ColorGrupo;
                } else {
                    if (grupo.abierto)
                        grupo.Cerrar();
                    coche->ColorGrupo = ColorSinGrupo;
                }
            }
        }
        previo = coche;
        vueltasPrevio = vueltas;
        totalPrevio = total;
        // Past the moved cars, a chain that goes on as the last one went (the car's laps and total are those it
        // had then) gives every car after this one the colour it has, and this one the colour the next step gave
        // it then.
        const EntradaGrupo &antes = entradas[i + 1];
        if (rapido && i > ultimoMovido && i + 1 < n && grupo.abierto == antes.abierto &&
            grupo.indice == antes.indice && coche->ColorGrupo == antes.colorPrevio &&
            MismoValor(grupo.inicio, antes.inicio)) {
            coche->ColorGrupo = colorAntes;
            cadena = false;
        }
    };
    // A car past the moved ones, in its place with its values and its icon, only takes its colour.
    const auto soloColor = [&](std::size_t k) {
        return rapido && k > ultimoMovido && k != indicePaso && !((atencion[k] >> propias[k]) & 1);
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (rapido && !cadena && !siguiente) {
            // Up to the next car that must be reached: the moved ones, the passing car, or one that asks.
            const std::size_t tope =
                std::min(i < primerMovido ? primerMovido : i <= ultimoMovido ? i : n, indicePaso >= i ? indicePaso : n);
            while (i < tope && !((atencion[i] >> propias[i]) & 1))
                ++i;
            if (i == n)
                break;
        }
        if (rapido && !cadena && i == primerMovido) {
            // The colours as the last refresh chained them up to here.
            cadena = true;
            const EntradaGrupo &e = entradas[i];
            grupo.abierto = e.abierto;
            grupo.indice = e.indice;
            grupo.inicio = e.inicio;
            vueltasPrevio = e.vueltasPrevio;
            totalPrevio = e.totalPrevio;
            previo = i > 0 ? d[i - 1] : nullptr;
            if (previo)
                previo->ColorGrupo = e.colorPrevio;
        }
        // While the colours are chained, the cars that only take their colour go one after the other here.
        if (cadena && !siguiente && soloColor(i)) {
            for (;; ++i) {
                Adelantar(d, i, n);
                TCoche *coche = d[i];
                pasoColor(i, coche);
                if (!cadena || i + 1 == n || !soloColor(i + 1))
                    break;
            }
            continue;
        }
        Adelantar(d, i, n);
        TCoche *coche = d[i];
        const int vueltas = coche->Vueltas + coche->VueltasAjuste;
        const double total = coche->TotalTiempo;
        if (cadena)
            pasoColor(i, coche);
        if (!siguiente && soloColor(i))
            continue;
        const bool propia = propias[i] != 0;
        coche->RapidoQueDelante = propia;
        banderas[i] = propia;
        coche->Posicion = int(i) + 1;
        if (vueltas > 0 || coche->ReferenciaSalida > 0) {
            if (enMarcha && !coche->Finalizado && coche->TiempoMedio > 0 &&
                t - coche->UltimaDeteccion > 2 * coche->TiempoMedio) {
                coche->MarcarParado(true);
                if (!porMejorTiempo) {
                    if (TCoche *e = EntradaTQ(*coche)) {
                        const bool mejor = vueltas > e->VueltasEstimadas ||
                                           (vueltas == e->VueltasEstimadas && total < e->TiempoEstimado);
                        AsignarResultadoTopQ(!mejor, *e, *coche);
                    }
                }
            } else if (TFilaCoche *item = coche->ItemLista) {
                const int icono = entrenoGeneral                ? IconoEstado(coche->Estado)
                                  : enMarcha && coche->Finalizado ? 1
                                  : propia                        ? TFilaCoche::IconoMasRapido
                                                                  : -1;
                // Most rows keep their icon: those are not reached, the car knows what its row shows.
                if (coche->FilaIcono != item || coche->IconoFila != icono)
                    item->SetImageIndex(icono);
            }
        }
        // Its gaps are measured again when its values, the leader's or those of the car ahead changed, or when
        // another car is ahead of it.
        const bool propiosCambiados = valoresCambiados(i);
        siguiente = propiosCambiados || anteriores[i] != int(i) + 1;
        TFilaListaCarrera *fila = nullptr;
        bool gaps = false;
        if (liderCambiado || propiosCambiados ||
            (i > 0 && (valoresCambiados(i - 1) || delanteAntes(i) != d[i - 1]))) {
            fila = TFilasCarrera::FilaDe(*coche);
            gaps = Diferencias(int(i), fila, generacion);
        }
        // A row keeps its texts when neither its car, its position nor its gaps changed.
        const bool rehacer = !parcial || coche == paso || gaps || anteriores[i] != int(i) + 1;
        if (rehacer) {
            if (!fila)
                fila = TFilasCarrera::FilaDe(*coche);
            c_.Filas.ActualizaFila(*coche, fila, false, generacion, false);
        } else if (scoreboard && coche->ItemLista) {
            s.Pantallas->ScoreboardPaso(*coche, lectura);
        }
    }
    if (cadena && n > 0)
        entradas[n] = entrada();
    // The gaps' values as this refresh leaves them. The sort found at most the cars it moved changed since the
    // last refresh (same car, same place, same values for the others): only theirs are kept again.
    std::size_t desde = 0, hasta = n;
    // A car that joined the field counts among the moved ones: those before them kept their places.
    if (gaps_.size() == n || gaps_.size() + 1 == n) {
        desde = std::size_t(movidosDesde);
        hasta = std::max(desde, std::size_t(movidosHasta + 1));
    }
    gaps_.resize(n);
    ValoresGap *valores = gaps_.data();
    for (std::size_t i = desde; i < hasta; ++i) {
        const TCoche *coche = d[i];
        valores[i] = {coche, coche->NumVueltas(), coche->TotalTiempo, coche->TiempoMejor};
    }
    gapsPorMejorTiempo_ = porMejorTiempo;
    s.Pantallas->FilasCambiadas(coches);
    // A car's step also clears the flags of the slower cars ahead of it: the flags as the last step leaves them.
    // Most cars keep the flag of their own step: only the others are reached, unless the list moved meanwhile.
    const std::size_t ahora = std::size_t(lista.size());
    // The cars not reached kept the flag the last refresh left them.
    const bool mismaLista = lista.constData() == d && ahora == n;
    d = lista.constData();
    const char *finales = marcas_.Finales();
    for (std::size_t i = 0, fin = std::min(n, ahora); i < fin; ++i) {
        // Most flags are those the cars have: a block of them is compared at once.
        constexpr std::size_t Bloque = 64;
        if (mismaLista && i % Bloque == 0 && i + Bloque <= fin && std::memcmp(finales + i, banderas + i, Bloque) == 0) {
            i += Bloque - 1;
            continue;
        }
        if (!mismaLista || finales[i] != banderas[i]) {
            d[i]->RapidoQueDelante = finales[i] != 0;
            banderas[i] = finales[i];
        }
    }
    rapidoValido_ = mismaLista;
    s.Pantallas->RepintarMonitor();
    s.Pantallas->OrdenarListaCoches();
    s.Pantallas->BannerActualizar(coches);
    s.Salidas->ExportarClasificacionWeb();
    EnviarResultadosLive();
}

QString TClasificacion::TextoVueltasGuardado(int d, int generacion)
{
    constexpr int Guardadas = 256;
    if (d < 0 || d >= Guardadas)
        return TextoVueltas(d);
    if (generacion != generacionVueltas_) {
        textosVueltas_.clear();
        generacionVueltas_ = generacion;
    }
    if (textosVueltas_.size() <= std::size_t(d))
        textosVueltas_.resize(std::size_t(d) + 1);
    auto &texto = textosVueltas_[std::size_t(d)];
    if (texto.isNull())
        texto = TextoVueltas(d);
    return texto;
}

void TClasificacion::AsignarDiferencia(QString &texto, MemoDiferencia *memo, int tipo, int vueltas, double tiempo,
                                       int generacion)
{
    if (tipo == MemoDiferencia::Vueltas)
        texto = TextoVueltasGuardado(vueltas, generacion);
    else if (tiempo < 0)
        texto.clear();
    else
        texto = DiferenciaTiempo(c_, tiempo);
    if (memo) {
        memo->tipo = MemoDiferencia::Tipo(tipo);
        memo->vueltas = vueltas;
        memo->tiempo = tiempo;
        memo->generacion = generacion;
        memo->texto = texto;
    }
}

bool TClasificacion::Diferencias(int i, TFilaListaCarrera *fila, int generacion)
{
    bool formateada = false;
    const TListaCoches &coches = c_.S.Config.Coches;
    TCoche *coche = coches[i];
    if (i == 0) {
        coche->DiferenciaLider.clear();
        coche->DiferenciaAnterior.clear();
        coche->ValorDiferenciaLider = {};
        coche->ValorDiferenciaAnterior = {};
        return true;
    }
    // Most gaps are those the row got at the last refresh: they are checked here, and formatted only when not.
    // The spoken gap keeps the numbers only: speech makes its text when it reads it.
    const auto asignar = [generacion, &formateada, this](QString &texto, DiferenciaCoche &valor, MemoDiferencia *memo, int tipo,
                                            int vueltas, double tiempo) {
        // Only a car without a time stands behind one with a smaller time: it has no gap to show or speak.
        valor = tipo == MemoDiferencia::Vueltas ? DiferenciaCoche{DiferenciaCoche::Vueltas, vueltas, 0}
                : tiempo < 0                     ? DiferenciaCoche{}
                                                 : DiferenciaCoche{DiferenciaCoche::Tiempo, 0, tiempo};
        if (!MemoVigente(memo, texto, tipo, vueltas, tiempo, generacion)) {
            AsignarDiferencia(texto, memo, tipo, vueltas, tiempo, generacion);
            formateada = true;
        }
    };
    const auto lider = [&](int tipo, int vueltas, double tiempo) {
        asignar(coche->DiferenciaLider, coche->ValorDiferenciaLider, fila ? &fila->DiferenciaLider : nullptr, tipo,
                vueltas, tiempo);
    };
    const auto anterior = [&](int tipo, int vueltas, double tiempo) {
        asignar(coche->DiferenciaAnterior, coche->ValorDiferenciaAnterior, fila ? &fila->DiferenciaAnterior : nullptr,
                tipo, vueltas, tiempo);
    };
    const TCoche *primero = coches[0];
    TCoche *p = coches[i - 1];
    if (c_.S.ClasificacionPorMejorTiempo()) {
        lider(MemoDiferencia::Tiempo, 0, coche->TiempoMejor - primero->TiempoMejor);
        anterior(MemoDiferencia::Tiempo, 0, coche->TiempoMejor - p->TiempoMejor);
        return formateada;
    }
    if (primero->NumVueltas() > coche->NumVueltas())
        lider(MemoDiferencia::Vueltas, primero->NumVueltas() - coche->NumVueltas(), 0);
    else
        lider(MemoDiferencia::Tiempo, 0, coche->TotalTiempo - primero->TotalTiempo);
    if (p->NumVueltas() > coche->NumVueltas())
        anterior(MemoDiferencia::Vueltas, p->NumVueltas() - coche->NumVueltas(), 0);
    else
        anterior(MemoDiferencia::Tiempo, 0, coche->TotalTiempo - p->TotalTiempo);
    return formateada;
}

void TClasificacion::CalcularVueltasRapidas(TCoche &coche)
{
    const int n = c_.S.Config.BestLapCount;
    if (n < 2)
        return;
    if (coche.MejoresVueltas.size() < n) {
        coche.TiempoMejor = 0;
        return;
    }
    double suma = 0;
    for (int i = 0; i < n; ++i)
        suma += coche.MejoresVueltas[i]->TiempoVuelta;
    coche.TiempoMejor = c_.S.Config.BestLapMethod == 1 ? suma / n : suma;
    coche.VueltaMejor = coche.MejoresVueltas[0]->NumeroVuelta;
}

bool TClasificacion::EsVueltaClasificatoria(const TVueltaCorredor *vuelta) const
{
    if (!vuelta || !vuelta->Coche)
        return false;
    const TCoche &coche = *vuelta->Coche;
    if (vuelta->NumeroVuelta == coche.VueltaMejor)
        return true;
    if (!c_.S.ClasificacionPorMejorTiempo())
        return false;
    const int n = c_.S.Config.BestLapCount;
    if (coche.NumVueltas() <= n)
        return true;
    if (n >= 2 && !c_.S.Config.BestLapConsecutive)
        return coche.MejoresVueltas.size() >= n && vuelta->TiempoVuelta <= coche.MejoresVueltas[n - 1]->TiempoVuelta;
    if (n >= 2)
        return coche.MejoresVueltas.contains(const_cast<TVueltaCorredor *>(vuelta));
    return false;
}

void TClasificacion::AsignarResultadoTopQ(bool propia, TCoche &entrada, const TCoche &coche)
{
    EntradaCambiada(entrada);
    if (propia) {
        entrada.TotalTiempo = entrada.TiempoEstimado;
        entrada.Vueltas = entrada.VueltasEstimadas;
        entrada.Marca = entrada.MarcaTQ;
    } else {
        entrada.TotalTiempo = coche.TotalTiempo;
        entrada.Vueltas = coche.NumVueltas();
        entrada.Marca = QStringLiteral("R");
    }
}

void TClasificacion::OrdenarTopQ(bool porMejorTiempo)
{
    // After a passing only that driver's entry may move.
    TListaCoches &lista = c_.S.Config.CochesTQ;
    IndiceTQ &ix = indiceTQ_;
    const std::size_t n = std::size_t(lista.size());
    const bool indiceAlDia = ix.valido && ix.entradas.size() == n &&
                             (n == 0 || std::memcmp(std::as_const(lista).constData(), ix.entradas.data(),
                                                    n * sizeof(TCoche *)) == 0);
    const MenorCoche menor = porMejorTiempo ? MenorTopQMejorTiempo : MenorTopQVueltas;
    qsizetype desde = 0, hasta = -1;
    if (tqVariasCambiadas_)
        ordenTopQ_.Ordenar(lista, menor, OrdenableTopQ, desde, hasta);
    else
        ordenTopQ_.OrdenarCambiado(lista, menor, OrdenableTopQ, tqCambiada_, desde, hasta);
    tqCambiada_ = nullptr;
    tqVariasCambiadas_ = false;
    // A sort only moves the entries: the index follows the cars it moved.
    if (indiceAlDia && qsizetype(lista.size()) == qsizetype(n)) {
        TCoche *const *d = std::as_const(lista).constData();
        for (qsizetype i = std::max<qsizetype>(desde, 0); i <= hasta; ++i)
            ix.entradas[std::size_t(i)] = d[i];
    } else {
        ix.valido = false;
    }
}

void TClasificacion::ActualizarTopQCoche(TCoche &coche)
{
    TConfiguracion &cfg = c_.S.Config;
    const bool modo1 = c_.S.ClasificacionPorMejorTiempo();
    if (cfg.CochesTQ.isEmpty() || !coche.EnTQ) {
        coche.EnTQ = true;
        cfg.AgregarATQ(&coche);
        OrdenarTopQ(modo1);
        ActualizarTopQ();
        return;
    }
    TCoche *e = EntradaTQ(coche);
    if (!e)
        return;
    if (modo1) {
        if (coche.TiempoMejor > 0 && (coche.TiempoMejor < e->TiempoMejor || e->TiempoMejor == 0)) {
            EntradaCambiada(*e);
            e->TiempoMejor = coche.TiempoMejor;
            e->Marca = QStringLiteral("R");
        }
    } else if (!coche.Finalizado && !coche.Parado()) {
        if (e->VueltasEstimadas < coche.VueltasEstimadas ||
            (e->VueltasEstimadas == coche.VueltasEstimadas && coche.TiempoEstimado < e->TiempoEstimado)) {
            EntradaCambiada(*e);
            e->TotalTiempo = coche.TiempoEstimado;
            e->Vueltas = coche.VueltasEstimadas;
            e->Marca = QStringLiteral("R");
        } else {
            AsignarResultadoTopQ(true, *e, coche);
        }
    } else {
        const bool mejor = coche.NumVueltas() > e->VueltasEstimadas ||
                           (coche.NumVueltas() == e->VueltasEstimadas && coche.TotalTiempo < e->TiempoEstimado);
        AsignarResultadoTopQ(!mejor, *e, coche);
    }
    OrdenarTopQ(modo1);
    ActualizarTopQ();
}

void TClasificacion::RestaurarTopQ()
{
    // The list may have been loaded again: the entries are looked at anew.
    indiceTQ_.valido = false;
    tqVariasCambiadas_ = true;
    for (TCoche *e : c_.S.Config.CochesTQ)
        AsignarResultadoTopQ(true, *e, *e);
    OrdenarTopQ(c_.S.ClasificacionPorMejorTiempo());
    ActualizarTopQ();
}

void TClasificacion::CerrarTopQ()
{
    // By best lap the entries already hold what the race gave them (their best and its mark, after each passing);
    // the laps rule would only bring in this run's laps.
    const bool porMejorTiempo = c_.S.ClasificacionPorMejorTiempo();
    tqVariasCambiadas_ = true;
    if (!porMejorTiempo) {
        for (TCoche *coche : c_.S.Config.Coches) {
            if (!coche->EnTQ)
                continue;
            TCoche *e = EntradaTQ(*coche);
            if (!e)
                continue;
            const bool propia = e->VueltasEstimadas > coche->Vueltas ||
                                (e->VueltasEstimadas == coche->Vueltas && e->TiempoEstimado < coche->TotalTiempo);
            AsignarResultadoTopQ(propia, *e, *coche);
        }
    }
    OrdenarTopQ(porMejorTiempo);
    ActualizarTopQ();
    c_.S.Pantallas->IniciarPaginacionMonitor();
}

void TClasificacion::ActualizarTopQ() { c_.S.Pantallas->MostrarTop10(c_.S.Config.CochesTQ); }

void TClasificacion::EnviarResultadosLive()
{
    if (EnArranque)
        return;
    TSesionCarrera &s = c_.S;
    s.Salidas->EnviarResultadosLive(TiempoAMs(s.Reloj.UltimaLectura()), s.CarreraIniciada(), s.Config.Coches);
}

void TClasificacion::RefrescarMonitores()
{
    for (TCoche *coche : c_.S.Config.Coches)
        c_.Filas.ActualizaCoche(coche, false);
    c_.S.Pantallas->RefrescarMonitores();
}

void TClasificacion::VolcarClasificacionLog()
{
    for (TCoche *coche : c_.S.Config.Coches)
        c_.S.LogCoche(*coche, coche->Volcar(true), 2);
}

void TClasificacion::LeerClasificacion(int n)
{
    TSesionCarrera &s = c_.S;
    const int tipo = s.CarreraIniciada() ? int(Ajustes.Voz.Textos.TipoLecturaClasificacion) : 0;
    int leidos = 0;
    for (TCoche *coche : s.Config.Coches) {
        if (leidos >= n)
            break;
        ++leidos;
        if (coche->HoraSalida <= 0 && coche->NumVueltas() == 0)
            continue;
        s.Hablar(coche->TextoLocucion(s.Param.Clasificacion, true, true, tipo, false), 3);
        if (Ajustes.Voz.Textos.MejoraResultadoOn && s.TipoDuracion == 0 && coche->MejoraResultado())
            s.Hablar(Ajustes.Voz.Textos.MejoraResultado.valor, 3);
    }
}

void TClasificacion::LeerPilotos()
{
    QStringList nombres;
    for (const TCoche *coche : c_.S.Config.Coches)
        nombres << coche->NombreLocucion();
    if (!nombres.isEmpty())
        c_.S.Hablar(nombres.join(QStringLiteral(", ")), 5);
}

}  // namespace timing
