/*
 * Follows a race from a timing feed, a slot track or a data file, and tells the view what to show.
 * A live lap is built, handed to vueltas_, recorded, put in the index by lap number and ranked
 * with its car; a file is read whole into a FicheroLeido first and then moved in. The index, the
 * ranking and the leader pointers refer to cars and laps held by coches_ and vueltas_, so Vaciar
 * resets them together before new data comes. Times are fractions of a day throughout, with
 * milliseconds used where exactness matters.
 */
#include "LapSession.h"

#include "Exception.h"
#include "LapTexts.h"
#include "TextFile.h"
#include "Translate.h"
#include "uFormatW.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <limits>
#include <cmath>

namespace viewer {

namespace {

// The result is in days, the unit of the other times here: 12 hours give 0.5. It is negative when
// `hasta` is the earlier one.
double DiasDesde(const QDateTime &desde, const QDateTime &hasta)
{
    return double(desde.msecsTo(hasta)) / MsPorDia;
}

// A strict order, as the sorts and binary searches need: laps of equal total time are not less
// than one another, so their order of arrival can be kept.
bool MenorTiempoTotal(const TVueltaCorredor *a, const TVueltaCorredor *b)
{
    return manager::CompararVueltasTiempoTotal(*a, *b) < 0;
}

// The car's first lap that counted (numbered from 1), null when none.
const TVueltaCorredor *PrimeraVueltaContada(const TCoche &coche)
{
    for (const TVueltaCorredor *v : coche.ListaVueltas)
        if (v->NumeroVuelta >= 1)
            return v;
    return nullptr;
}

// The mean lap the timing program shows for a car with `vueltas` laps in `total`: the time since its first
// passing over the laps driven since. A Le Mans car's total also runs from the start to that passing, which is no
// lap: its first counted lap began there. When that lap is the start pass itself (a first detection that counts),
// the mean leaves it out and runs from its end.
double MediaKolvar(const TVueltaCorredor &primera, double total, int vueltas, bool primeraEsSalida)
{
    // A first lap of 60 s that ended at 65 s began at 5 s: with 3 laps and a total of 185 s the
    // mean is (185 - 5) / 3 = 60 s. If the first is a start pass at 5 s and the total after 2 more
    // laps is 125 s, it is (125 - 5) / 2 = 60 s.
    const double desde = (primera.TiempoTotal.Ms() - (primeraEsSalida ? 0 : primera.TiempoVuelta.Ms())) / MsPorDia;
    const int n = primeraEsSalida ? vueltas - 1 : vueltas;
    // Zero stands for no mean yet, as when the start pass is the one lap so far; EstimarKolvar
    // checks for it before dividing.
    return n > 0 ? (total - desde) / n : 0;
}

// The car's mean as the timing program works it out, over the laps it has now.
void AjustarMedia(TCoche &coche, bool primeraEsSalida)
{
    const TVueltaCorredor *primera = PrimeraVueltaContada(coche);
    coche.VueltaMedia = primera ? MediaKolvar(*primera, coche.TiempoTotal, coche.NumVueltas(), primeraEsSalida) : 0;
}

// The timing program's estimate at a passing of a race of `duracion`: while time is left, the laps the mean fits
// into it, the one being driven included. Once no time is left it keeps the estimate it made last.
void EstimarKolvar(TCoche &coche, double media, double total, int vueltas, double duracion)
{
    const double resto = duracion - total;
    if (resto <= 0)
        return;
    // Without a mean no laps can be foretold, and TiempoEstimado then holds the time left instead
    // of a finishing time.
    if (media <= 0) {
        coche.VueltasEstimadas = 0;
        coche.TiempoEstimado = resto;
        return;
    }
    // With 100 s left and a mean of 30 s, trunc(3.33) + 1 gives 4 more laps, ending 120 s after
    // `total`, past the end of the race: the lap under way when time runs out counts.
    const int k = int(std::trunc(resto / media)) + 1;
    coche.TiempoEstimado = k * media + total;
    coche.VueltasEstimadas = vueltas + k;
}

}  // namespace

LapSession::LapSession(LapSessionView &vista, QString carpetaGrabaciones)
    : vista_(vista), carpetaGrabaciones_(std::move(carpetaGrabaciones))
{
    AsignarTiempoReferencia(0);
}

TCoche *LapSession::NuevoCoche(int numero, int orden, const QString &nombre)
{
    auto nuevo = std::make_unique<TCoche>(numero, nombre);
    nuevo->Orden = orden;
    nuevo->Color = TCoche::ColorDeNumero(numero);
    TCoche *coche = coches_.InsertarCoche(std::move(nuevo));
    // The view hears of the car last, when its order and colour are set and the list holds it.
    vista_.CocheAgregado(*coche);
    return coche;
}

void LapSession::AjustarTope()
{
    // The bound depends on the mode, which can change between calls, so it is set again on
    // emptying and before live laps.
    coches_.Tope = modo == FicheroDatos ? TListaCoches::MaxCoches : MaxCochesEnVivo;
}

void LapSession::Vaciar()
{
    // Laps point at cars, so they go first, and every pointer kept beside the two lists is dropped
    // with them. By the time the view is told, the lists are cleared: it may drop its own pointers
    // but not follow them. The recording, the clock and the counted starts are left for
    // IniciarSesion.
    AjustarTope();
    posicionesGuardadas_ = false;
    vueltas_.Clear();
    coches_.Clear();
    clasificacion_.clear();
    indice_.clear();
    mejorCoche_ = ultimoCoche_ = ultimoLider_ = nullptr;
    maxVueltas_ = 0;
    cochesDeMas_.clear();
    nombresDetectados_.clear();
    vista_.CochesBorrados();
}

void LapSession::Estado(const QString &carrera, const QStringList &c, const QStringList &l)
{
    descripcion_ = carrera;
    vista_.Descripcion(carrera);
    Vaciar();
    for (qsizetype i = 0; i < c.size(); ++i) {
        const QString &linea = c[i];
        if (linea.trimmed().isEmpty())
            continue;
        const QStringList campos = linea.split(QLatin1Char('\t'));
        int numero = 0, orden = 0;
        QString nombre = linea;
        // Two fields are number and name; three or more are number, order and a name that may hold
        // TABs itself: 12, 3, "Ana", "B" give car 12, order 3 and the name "Ana", TAB, "B". A line
        // without a TAB is all name, with number 0.
        if (campos.size() == 2) {
            numero = campos[0].trimmed().toInt();
            nombre = campos[1];
        } else if (campos.size() > 2) {
            numero = campos[0].trimmed().toInt();
            orden = campos[1].trimmed().toInt();
            nombre = campos.mid(2).join(QLatin1Char('\t'));
        }
        // At the bound a number already in the list still goes through, as it needs no further
        // place.
        if (coches_.Lleno() && !coches_.BuscarCoche(numero)) {
            CocheDeMas(numero);
            continue;
        }
        // An order that is absent, unreadable or below 1 becomes the line's place in the block,
        // blank lines counted.
        NuevoCoche(numero, orden < 1 ? int(i) + 1 : orden, nombre);
    }

    // The lap lines; cars they name that the car lines lacked are created by the reader and shown here.
    QSet<const TCoche *> conocidos;
    for (int i = 0; i < coches_.Count(); ++i)
        conocidos.insert(coches_.Items(i));
    // The error is held back until the end, so what the lists hold by then is still shown before
    // the caller hears of it.
    QString error;
    try {
        // A block headed by "RACE PARAMETERS:" says whether lap 1 was the start pass, for its laps and the next.
        vueltas_.Leer(coches_, l);
    } catch (const std::exception &e) {
        error = platform::ExceptionText(e);
    }
    for (int i = 0; i < coches_.Count(); ++i) {
        TCoche &coche = *coches_.Items(i);
        if (!conocidos.contains(&coche))
            vista_.CocheAgregado(coche);
        // SalidaContada is also true for every car while DescartarPrimera is set, so the first
        // test leaves just the cars noted one by one in salidasContadas_.
        if (!vueltas_.DescartarPrimera && SalidaContada(coche))
            MejorTrasSalida(coche);
        AjustarMedia(coche, SalidaContada(coche));
    }

    // It clears the index, so it has to come before the laps are added; `false` leaves the cars as
    // they were read.
    IniciarRejilla(false);
    AsignarTiempoReferencia(0);
    for (int i = 0; i < vueltas_.Count(); ++i)
        AgregarVuelta(*vueltas_.Items(i), true);
    // Adding the laps made estimates from each car's final mean and total. They are worked out
    // again here, lap by lap, with the values of each passing.
    for (int i = 0; i < coches_.Count(); ++i) {
        EstimarVueltas(*coches_.Items(i));
        vista_.RepeticionIrAVuelta(*coches_.Items(i), coches_.Items(i)->NumVueltas());
    }
    vista_.MediasVisibles();
    // The rows show the state just read.
    ActualizarClasificacion();
    if (!error.isEmpty())
        throw platform::Exception(error);
}

void LapSession::Vuelta(const QString &linea)
{
    AjustarTope();
    // Reading the line may create the car it names; a changed count tells so further down.
    const int antes = coches_.Count();
    auto nueva = std::make_unique<TVueltaCorredor>();
    // A car beyond the bound costs its lap and a notice. Other errors go on to the caller.
    try {
        nueva->Leer(linea, coches_, 1, false, vueltas_.DescartarPrimera);
    } catch (const manager::ECocheDeMas &e) {
        CocheDeMas(e.Numero());
        return;
    }
    CompartirDetalle(*nueva);
    TCoche *coche = nueva->Coche;
    // This must be asked before the detection is cleared below, and settled before AjustarMedia,
    // which leaves a counted start out of the mean.
    if (EsSalida(*nueva)) {
        salidasContadas_.insert(coche->Numero);
        MejorTrasSalida(*coche);
    }
    // A detection vouches for one lap at most: whichever lap comes next uses it up.
    deteccion_ = {};
    if (nueva->NumeroVuelta >= 1)
        AjustarMedia(*coche, SalidaContada(*coche));
    if (coches_.Count() != antes) {
        // The line cut the name to its 20 characters, padded with blanks.
        const auto entero = nombresDetectados_.constFind(coche->Numero);
        // The detected name replaces the cut one just when their first 20 characters agree, so a
        // detection under another name does not rename the car.
        if (entero != nombresDetectados_.cend() && entero->left(20).trimmed() == coche->Nombre.trimmed())
            coche->Nombre = coche->NombreVisible = *entero;
        vista_.CocheAgregado(*coche);
    }
    coche->UltimoPaso = Ahora();
    // The list takes the lap over and `nueva` is empty from here on. The index stores the lap's
    // address, so the lap has to be in the list before AgregarVuelta.
    TVueltaCorredor &v = *vueltas_.Agregar(std::move(nueva));
    Grabada(v);
    AgregarVuelta(v, true);
    ActualizarClasificacion();
    vista_.PasoCoche(*coche);
    if (coche->LeerVueltas)
        vista_.Hablar(TextoTiempo(v.TiempoVuelta), false, true);
}

void LapSession::DescartarPrimeraVuelta(bool primeraSinVuelta)
{
    // DescartarPrimera goes off in either case. When the first passing is no lap there can be no
    // counted start, so those noted are forgotten and EsSalida refuses new ones.
    primeraSinVuelta_ = primeraSinVuelta;
    vueltas_.DescartarPrimera = false;
    if (primeraSinVuelta)
        salidasContadas_.clear();
}

void LapSession::PrimeraDeteccion(int numero, const QString &nombre)
{
    // One detection is remembered at a time: another car's detection in between takes away the
    // first car's claim to a counted start. Names are kept per car number until Vaciar.
    deteccionNumero_ = numero;
    deteccion_ = Ahora();
    if (!nombre.trimmed().isEmpty())
        nombresDetectados_.insert(numero, nombre);
}

bool LapSession::SalidaContada(const TCoche &coche) const
{
    // Either the start pass counted for the whole field, or this car's own was noted as it came
    // in.
    return vueltas_.DescartarPrimera || salidasContadas_.contains(coche.Numero);
}

bool LapSession::EsSalida(const TVueltaCorredor &v) const
{
    // The timing program sends a car's first detection and, when that passing is a lap, the lap at once. A flying
    // start's lap 1 comes a whole lap after the detection; a slot lane's first passing is a lap of no time.
    constexpr qint64 JuntasMs = 1000;
    // The lap must have its car set. A lap 1 that comes 300 ms after its car's detection is the
    // start pass; one that comes 60 s later was driven.
    return !primeraSinVuelta_ && v.NumeroVuelta == 1 && v.TiempoVuelta.Ms() > 0 && v.TiempoTotal.Ms() > 0 &&
           deteccion_.isValid() && deteccionNumero_ == v.Coche->Numero && deteccion_.msecsTo(Ahora()) <= JuntasMs;
}

void LapSession::MejorTrasSalida(TCoche &coche)
{
    // The best is sought again from lap 2 on. With a start pass of 5 s and then 62, 60 and 60 s it
    // is 60 s in lap 3, since an equal time does not displace the earlier lap.
    coche.MejorVuelta = 0;
    coche.NumMejorVuelta = 0;
    for (TVueltaCorredor *v : std::as_const(coche.ListaVueltas)) {
        if (v->NumeroVuelta < 2) {
            v->EsMejor = false;
            v->MejorVuelta = 0;
        } else if (coche.MejorVuelta == 0 || v->TiempoVuelta < coche.MejorVuelta) {
            coche.MejorVuelta = v->TiempoVuelta;
            coche.NumMejorVuelta = v->NumeroVuelta;
        }
    }
}

void LapSession::IniciarSesion(const QString &descripcion, bool porMejorVuelta)
{
    // Taken once, so that the clock and the name of the recording share the same instant.
    inicio_ = Ahora();
    salidasContadas_.clear();
    deteccion_ = {};
    modoClasificacion_ = porMejorVuelta ? 1 : 0;
    descripcion_ = descripcion;
    vista_.Descripcion(descripcion);
    vista_.EstadoReloj(EnMarcha);
    relojEnMarcha_ = true;

    grabacion_.Clear();
    ficheroGrabacion_.clear();
    // Just the path is settled here; the file is written by Grabar when the session ends. An empty
    // path means that nothing is recorded.
    if (modo != FicheroDatos && !carpetaGrabaciones_.isEmpty()) {
        QDir().mkpath(carpetaGrabaciones_);
        const QString prefijo = modo == Kolvar ? QStringLiteral("Kolvar-") + NombreFicheroLimpio(descripcion)
                                               : QStringLiteral("DSRouter");
        ficheroGrabacion_ = QDir(carpetaGrabaciones_).filePath(
            prefijo + QLatin1Char('-') + inicio_.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".dat"));
    }
    for (int i = 0; i < coches_.Count(); ++i)
        coches_.Items(i)->Reiniciado = 1;
}

void LapSession::FinSesion()
{
    relojEnMarcha_ = false;
    vista_.EstadoReloj(Terminado);
    Grabar();
}

void LapSession::Pausa(bool enPausa)
{
    // The start time stays as it is; Crono is what moves it.
    relojEnMarcha_ = !enPausa;
    vista_.EstadoReloj(enPausa ? EnPausa : Reanudado);
}

bool LapSession::Crono(const QString &texto)
{
    bool ok = false;
    const qint64 ms = texto.trimmed().toLongLong(&ok);
    if (!ok) {
        vista_.EstadoReloj(ErrorReloj);
        return false;
    }
    // The text is the time run so far in milliseconds: "90000" puts the start 90 s back from now.
    // Unreadable text leaves the start alone and shows the clock's error state.
    inicio_ = Ahora().addMSecs(-ms);
    return true;
}

void LapSession::FinCoche(int numero)
{
    TCoche *coche = coches_.BuscarCoche(numero);
    if (!coche)
        return;
    coche->Reiniciado = 1;
    ActualizarClasificacion();
}

void LapSession::Duracion(int tipo, double duracion)
{
    // The length is taken for type 0, a race by time. With another type the former value stays,
    // and the estimates look at the type before they use it.
    tipoDuracion_ = tipo;
    if (tipo == 0)
        duracion_ = duracion;
}

double LapSession::TiempoReloj() const
{
    // Counts down while time is left and shows the time run after that: in a race of 10 minutes, 4
    // minutes in gives 6, and 11 minutes in gives 11. Before a start is known it shows the full
    // length.
    const double transcurrido = inicio_.isValid() ? DiasDesde(inicio_, Ahora()) : 0;
    const double resto = duracion_ - transcurrido;
    return resto < 0 ? transcurrido : resto;
}

QString LapSession::TextoRelojActual() const
{
    return TextoReloj(TiempoReloj());
}

void LapSession::ReiniciarSesionDS()
{
    Vaciar();
    IniciarRejilla(true);
    AsignarTiempoReferencia(0);
    vista_.MediasVisibles();
}

bool LapSession::Leer(const TCoche &coche) const
{
    // The car's own switch comes first, then that of its lane for numbers 1 to 8, then the one
    // that applies while a single car is running.
    if (coche.LeerVueltas)
        return true;
    if (coche.Numero >= 1 && coche.Numero <= 8 && vista_.LeerPista(coche.Numero))
        return true;
    return coches_.Count() == 1 && vista_.LeerTodasUnPiloto();
}

void LapSession::CocheDeMas(int numero)
{
    // The numbers remembered are capped too: a feed of ever new numbers is told once that the rest go unlogged.
    const int tope = coches_.Tope;
    // With a bound of 2, extra cars 5 and 6 are named one by one, 7 brings the notice that no more
    // are logged, and 8 passes in silence.
    if (cochesDeMas_.contains(numero) || cochesDeMas_.size() > tope)
        return;
    cochesDeMas_.insert(numero);
    if (cochesDeMas_.size() > tope)
        vista_.Aviso(platform::Tr("Hay más coches que los %1 que se siguen: no se anotan más").arg(tope));
    else
        vista_.Aviso(platform::Tr("El coche %1 no se anota: se siguen como máximo %2 coches").arg(numero).arg(tope));
}

void LapSession::VueltaDS(int pista, int vuelta, double tiempo, bool primero, bool vueltaRapida)
{
    // A lap number no race reaches would size the lap index and the grid by itself.
    if (pista == 0 || vuelta == 0 || vuelta > manager::MaxNumeroVuelta)
        return;
    AjustarTope();
    TCoche *coche = coches_.BuscarCoche(pista);
    if (!coche && coches_.Lleno()) {
        CocheDeMas(pista);
        return;
    }
    if (!coche)
        coche = NuevoCoche(pista, coches_.Count() + 1, QStringLiteral("Pista ") + QString::number(pista));
    // A lap keeps whole milliseconds: the car's best must be the very time its lap holds.
    tiempo = manager::TiempoMs(tiempo);
    auto nueva = std::make_unique<TVueltaCorredor>();
    nueva->Coche = coche;
    nueva->NumeroVuelta = vuelta;
    nueva->TiempoVuelta = tiempo;
    // Taken from the car's total before AnadirVuelta receives the new one, so this lap's time is
    // added once.
    nueva->TiempoTotal = coche->TiempoTotal + tiempo;
    coche->Puntos.append(QPointF(vuelta, tiempo));
    if (vuelta > 0)
        coche->AnadirVuelta(true, tiempo, nueva->TiempoTotal);
    // Read after AnadirVuelta, so that a new best is already in the car. A lap that equals the
    // best is marked as well.
    nueva->MejorVuelta = coche->MejorVuelta;
    nueva->EsMejor = tiempo == coche->MejorVuelta;
    coche->UltimoPaso = Ahora();
    TVueltaCorredor &v = *vueltas_.Agregar(std::move(nueva));
    coche->ListaVueltas.append(&v);
    Grabada(v);
    ActualizarClasificacion();
    AgregarVuelta(v, true);
    vista_.PasoCoche(*coche);

    // Lap 1 is logged but not spoken, and the leader is not noted on it either.
    if (vuelta == 1)
        return;
    const QString texto = TextoLocucion(tiempo);
    const bool leer = Leer(*coche);
    // One message at most: the fast lap, else the car's own best, else the bare time. The first
    // two go to Hablar even if `leer` is false, with that flag passed along; the bare time needs
    // it true.
    if (vueltaRapida)
        vista_.Hablar(QStringLiteral("Vuelta rápida: ") + coche->Nombre + QLatin1Char(' ') + texto, false, leer);
    else if (v.EsMejor)
        vista_.Hablar(coche->Nombre + QLatin1Char(' ') + texto, false, leer);
    else if (leer)
        vista_.Hablar(texto, false, true);
    // The lead is spoken when it changes hands, not at each passing of the same leader.
    if (primero && coche != ultimoLider_) {
        ultimoLider_ = coche;
        vista_.Hablar(QStringLiteral("Primera posición: ") + coche->Nombre, false, false);
    }
}

void LapSession::LineaDS(int tipo, int pista, int vuelta, double tiempo, bool primero, bool vueltaRapida)
{
    switch (tipo) {
    case 2:
        // The old cars go before the session begins, so that IniciarSesion finds none of them to
        // mark.
        ReiniciarSesionDS();
        IniciarSesion(QString(), false);
        vista_.Sonido(QStringLiteral("SonidoInicio"));
        break;
    case 4:
        vista_.Sonido(QStringLiteral("SonidoVuelta"));
        VueltaDS(pista, vuelta, tiempo, primero, vueltaRapida);
        break;
    case 5:
    case 6:
        FinSesion();
        vista_.Sonido(QStringLiteral("SonidoInicio"));
        break;
    default: break;
    }
}

void LapSession::AbrirFichero(const QString &fichero)
{
    // The mode is set before Vaciar, which picks the bound on cars by it. The session is emptied
    // before reading, so a file that fails to load leaves nothing of the former race on show.
    modo = FicheroDatos;
    Vaciar();
    MostrarFichero(*LeerFichero(fichero));
}

std::unique_ptr<LapSession::FicheroLeido> LapSession::LeerFichero(const QString &fichero,
                                                                 const manager::ProgresoLectura &progreso)
{
    // Works on `leido` alone and touches neither the session nor the view. A read that was not
    // completed comes back without index and cells, and MostrarFichero then shows an empty
    // session.
    auto leido = std::make_unique<FicheroLeido>();
    leido->completo = leido->vueltas.CargarFichero(fichero, leido->coches, progreso);
    if (!leido->completo)
        return leido;
    // What showing each lap would do to its car and to the lap index, done here so that the window only shows.
    for (int i = 0; i < leido->coches.Count(); ++i)
        AjustarMedia(*leido->coches.Items(i), leido->vueltas.DescartarPrimera);
    auto &indice = leido->indice;
    for (int i = 0; i < leido->vueltas.Count(); ++i) {
        TVueltaCorredor &v = *leido->vueltas.Items(i);
        const int n = v.NumeroVuelta;
        if (n < 1 || !v.Coche)
            continue;
        // The first counted lap sets the offset, as in AgregarVuelta. A lap of no time leaves it
        // at 0, so the next one sets it.
        if (v.Coche->OffsetSalida == 0) {
            v.Coche->OffsetSalida = v.TiempoVuelta;
            v.Coche->Reiniciado = 0;
        }
        if (indice.size() <= std::size_t(n))
            indice.resize(std::size_t(n) + 1);
        indice[std::size_t(n)].push_back(&v);
        // Rows include the header: a highest lap of 20 needs 21.
        leido->filas = std::max(leido->filas, n + 1);
    }
    // The grid's cells: a car's last lap of each number, as showing them in file order leaves them.
    leido->celdas.resize(std::size_t(leido->coches.Count()));
    // The lists follow the order of the cars in `coches`, the same order in which MostrarFichero
    // tells the view of them.
    for (int c = 0; c < leido->coches.Count(); ++c) {
        auto &celdas = leido->celdas[std::size_t(c)];
        for (TVueltaCorredor *v : std::as_const(leido->coches.Items(c)->ListaVueltas)) {
            const int n = v->NumeroVuelta;
            if (n < 1)
                continue;
            if (celdas.size() <= std::size_t(n))
                celdas.resize(std::size_t(n) + 1, nullptr);
            celdas[std::size_t(n)] = v;
        }
    }
    // Stable: laps of equal times stay in file order, as inserting each after its equals leaves them.
    for (auto &lista : indice)
        std::stable_sort(lista.begin(), lista.end(), MenorTiempoTotal);
    return leido;
}

void LapSession::MostrarFichero(FicheroLeido &leido)
{
    modo = FicheroDatos;
    Vaciar();
    if (!leido.completo)
        return;
    // The index and the cells point at these very cars and laps, so all of them have to come from
    // the same `leido`.
    coches_ = std::move(leido.coches);
    vueltas_ = std::move(leido.vueltas);
    for (int i = 0; i < coches_.Count(); ++i)
        vista_.CocheAgregado(*coches_.Items(i));
    IniciarRejilla(false);
    AsignarTiempoReferencia(0);
    // Set after IniciarRejilla, which clears the index and puts the rows back to 2.
    indice_ = std::move(leido.indice);
    filasRejilla_ = leido.filas;
    for (int i = 0; i < coches_.Count(); ++i)
        vista_.RepeticionPrevista(*coches_.Items(i), int(coches_.Items(i)->ListaVueltas.size()));
    vista_.VueltasMostradas(leido.celdas);
    // Walks back to the last counted lap that has a car, whose car AgregarVuelta would have left
    // here.
    for (int i = vueltas_.Count() - 1; i >= 0 && !ultimoCoche_; --i)
        if (vueltas_.Items(i)->NumeroVuelta >= 1)
            ultimoCoche_ = vueltas_.Items(i)->Coche;
    vista_.RepeticionVueltas(vueltas_);
    for (int i = 0; i < coches_.Count(); ++i)
        EstimarVueltas(*coches_.Items(i));
    // The ranking made by IniciarRejilla has already numbered the cars. Those places are wiped so
    // that just the ones the callback sets remain above 0 and are held to as saved.
    if (ResultadosSobreCoches) {
        for (int i = 0; i < coches_.Count(); ++i)
            coches_.Items(i)->Posicion = 0;
        ResultadosSobreCoches(coches_);
        posicionesGuardadas_ = true;
    }
    ActualizarClasificacion();
    vista_.MediasVisibles();
    vista_.GraficosCambiados();
}

// Works from the car's present mean and total, so AjustarMedia has to come first for a timed lap.
void LapSession::Estimar(TCoche &coche)
{
    // The estimate only means something for a race by time whose length is known.
    if (tipoDuracion_ != 0 || duracion_ <= 0)
        return;
    EstimarKolvar(coche, coche.VueltaMedia, coche.TiempoTotal, coche.NumVueltas(), duracion_);
}

void LapSession::EstimarVueltas(TCoche &coche)
{
    if (tipoDuracion_ != 0 || duracion_ <= 0)
        return;
    // The estimate each counted lap made in turn: the last made while time was left stays.
    coche.VueltasEstimadas = 0;
    coche.TiempoEstimado = 0;
    const TVueltaCorredor *primera = nullptr;
    // Counting starts from the extra laps, so that each passing is judged by the number of laps
    // the car had then.
    int vueltas = coche.VueltasExtra;
    for (const TVueltaCorredor *v : std::as_const(coche.ListaVueltas)) {
        if (v->NumeroVuelta < 1)
            continue;
        if (!primera)
            primera = v;
        ++vueltas;
        // In a race of 100 s with laps of 30 s, the passing at 30 s gives 1 + 3 = 4 laps and the
        // one at 90 s gives 3 + 1 = 4. The passing at 120 s finds no time left and changes
        // nothing.
        EstimarKolvar(coche, MediaKolvar(*primera, v->TiempoTotal, vueltas, SalidaContada(coche)), v->TiempoTotal,
                      vueltas, duracion_);
    }
}

void LapSession::AgregarVuelta(TVueltaCorredor &v, bool refrescar)
{
    const int n = v.NumeroVuelta;
    // The index keeps a list for every lap number up to n: the lap readers refuse numbers above the bound.
    if (n < 1 || n > manager::MaxNumeroVuelta || !v.Coche)
        return;
    TCoche &coche = *v.Coche;
    ultimoCoche_ = &coche;
    if (coche.OffsetSalida == 0) {
        coche.OffsetSalida = v.TiempoVuelta;
        coche.Reiniciado = 0;
    }
    Estimar(coche);
    // The header is row 0, so lap 5 needs 6 rows.
    if (n >= filasRejilla_)
        filasRejilla_ = n + 1;
    if (indice_.size() <= std::size_t(n))
        indice_.resize(std::size_t(n) + 1);
    auto &lista = indice_[std::size_t(n)];
    // Goes in behind laps of equal total time, which keeps them in the order they came.
    lista.insert(std::upper_bound(lista.begin(), lista.end(), &v, MenorTiempoTotal), &v);
    if (refrescar)
        vista_.GraficosCambiados();
    vista_.VueltaMostrada(v, v.EsMejor);
    vista_.RepeticionVuelta(v);
}

const std::vector<TVueltaCorredor *> &LapSession::VueltasNumero(int n) const
{
    // A list that outlives the call, so a reference can be returned for a lap number nobody has
    // driven.
    static const std::vector<TVueltaCorredor *> vacia;
    return n >= 1 && std::size_t(n) < indice_.size() ? indice_[std::size_t(n)] : vacia;
}

int LapSession::PuestoVuelta(const TVueltaCorredor &v) const
{
    // Among total times of 100, 101, 101 and 103 s the search starts at the first 101 and compares
    // addresses, so the second 101 gets place 3. A lap missing from the index gets 0.
    const auto &lista = VueltasNumero(v.NumeroVuelta);
    // Sorted by total time: the lap is among those of its time, in the order they came.
    for (auto it = std::lower_bound(lista.begin(), lista.end(), &v, MenorTiempoTotal);
         it != lista.end() && !MenorTiempoTotal(&v, *it); ++it)
        if (*it == &v)
            return int(it - lista.begin()) + 1;
    return 0;
}

void LapSession::ActualizarClasificacion()
{
    // Rebuilt from the order of the car list, so cars that compare equal stay in that order
    // through the stable sorts.
    clasificacion_.clear();
    clasificacion_.reserve(std::size_t(coches_.Count()));
    for (int i = 0; i < coches_.Count(); ++i)
        clasificacion_.push_back(coches_.Items(i));
    if (modoClasificacion_ == 0)
        std::stable_sort(clasificacion_.begin(), clasificacion_.end(), [](const TCoche *a, const TCoche *b) {
            return manager::CompararCochesClasificacion(*a, *b) < 0;
        });
    else
        std::stable_sort(clasificacion_.begin(), clasificacion_.end(), [](const TCoche *a, const TCoche *b) {
            return manager::CompararCochesMejorVueltaClasificacion(*a, *b) < 0;
        });
    // Saved places override the computed order: with places 2, none and 1 the cars come as 1, 2,
    // none. Cars without one go last, in their computed order. The loop below writes the places
    // back, so a second call finds the same order.
    if (posicionesGuardadas_) {
        const auto guardada = [](const TCoche *c) { return c->Posicion > 0 ? c->Posicion : std::numeric_limits<int>::max(); };
        std::stable_sort(clasificacion_.begin(), clasificacion_.end(),
                         [&](const TCoche *a, const TCoche *b) { return guardada(a) < guardada(b); });
    }

    maxVueltas_ = 0;
    mejorCoche_ = nullptr;
    const TCoche *lider = clasificacion_.empty() ? nullptr : clasificacion_.front();
    for (std::size_t i = 0; i < clasificacion_.size(); ++i) {
        TCoche &c = *clasificacion_[i];
        c.Posicion = int(i) + 1;
        maxVueltas_ = std::max(maxVueltas_, c.Vueltas);
        // A best of 0 means none yet. On equal times the better placed car is kept.
        if (c.MejorVuelta > 0 && (!mejorCoche_ || c.MejorVuelta < mejorCoche_->MejorVuelta))
            mejorCoche_ = &c;
        c.Diferencia.clear();
        c.DiferenciaPrimero.clear();
        c.Lider = nullptr;
        if (i == 0)
            continue;
        const TCoche &anterior = *clasificacion_[i - 1];
        if (modoClasificacion_ == 0) {
            // A car with fewer laps gets the difference in laps: 48 against 50 gives "+2 " and the
            // translated V. Otherwise the gap is the difference of total times.
            const auto hueco = [&c](const TCoche &otro) -> QString {
                if (c.NumVueltas() < otro.NumVueltas())
                    return QStringLiteral("+%1 ").arg(otro.NumVueltas() - c.NumVueltas()) + platform::Translate("V");
                return QStringLiteral("+") + TextoTiempo(c.TiempoTotal - otro.TiempoTotal);
            };
            c.DiferenciaPrimero = hueco(*lider);
            // Lider stays null for a car that is laps behind the first.
            if (c.NumVueltas() >= lider->NumVueltas())
                c.Lider = const_cast<TCoche *>(lider);
            c.Diferencia = hueco(anterior);
        } else if (c.MejorVuelta > 0) {
            // Ranked by best lap, the gaps compare best times; a car without one keeps both texts
            // empty.
            c.DiferenciaPrimero = manager::FormatW(QStringLiteral("+%s (%0.2d)"),
                                                   {TextoTiempo(c.MejorVuelta - lider->MejorVuelta), c.NumMejorVuelta});
            c.Diferencia = QStringLiteral("+") + TextoTiempo(c.MejorVuelta - anterior.MejorVuelta);
        }
    }
    vista_.ClasificacionActualizada();
}

void LapSession::IniciarRejilla(bool reiniciarCoches)
{
    // The header and lap 1. Clearing the index drops pointers and leaves the laps themselves in
    // vueltas_.
    filasRejilla_ = 2;
    indice_.clear();
    vista_.RejillaIniciada();
    if (reiniciarCoches)
        for (int i = 0; i < coches_.Count(); ++i)
            coches_.Items(i)->Reiniciar(0);
    ActualizarClasificacion();
}

void LapSession::Grabada(const TVueltaCorredor &vuelta)
{
    // Laps shown from a file are not recorded again.
    if (modo != FicheroDatos)
        grabacion_.Anadir(vuelta.Texto());
}

void LapSession::CompartirDetalle(TVueltaCorredor &vuelta)
{
    // The first 16 different details are kept, and a lap with an equal one takes the kept value.
    // Further ones stay with their lap, which bounds the list and the search made for each new
    // lap.
    const auto igual = std::find(detalles_.cbegin(), detalles_.cend(), vuelta.Detalle);
    if (igual != detalles_.cend())
        vuelta.Detalle = *igual;
    else if (detalles_.size() < 16)
        detalles_.append(vuelta.Detalle);
}

void LapSession::Grabar()
{
    if (modo == FicheroDatos || ficheroGrabacion_.isEmpty())
        return;
    try {
        // The laps come first, then the line "-1" that parts them from the final ranking. Commit
        // follows the last line, so an exception on the way skips it.
        platform::UnicodeLineWriter fichero(ficheroGrabacion_);
        grabacion_.Recorrer([&fichero](QStringView linea) { fichero.Write(linea); });
        fichero.Write(u"-1");
        for (std::size_t i = 0; i < clasificacion_.size(); ++i)
            fichero.Write(LineaClasificacionGrabada(int(i) + 1, *clasificacion_[i]));
        fichero.Commit();
    } catch (const std::exception &) {
        // A recording that cannot be written is lost; the race goes on.
    }
}

void LapSession::AsignarTiempoReferencia(double referencia)
{
    // The first three limits lie a fixed number of seconds from the reference, converted to days;
    // the last is a multiple of it and so grows with the length of the lap.
    muyBuena_ = referencia + MuyBuena / SegundosPorDia;
    buena_ = referencia + Buena / SegundosPorDia;
    mala_ = referencia + Mala / SegundosPorDia;
    muyMala_ = referencia * MuyMala;
}

LapSession::ColoresCelda LapSession::ColorVuelta(const TVueltaCorredor &v, int fila)
{
    const QRgb fondo = fila % 2 == 1 ? qRgb(0, 0, 0) : qRgb(0x10, 0x10, 0x10);
    if (!v.Coche)
        return {qRgb(255, 255, 255), fondo};
    // The limits are set anew from the car's mean for each cell, so none carry over from another
    // car. This is why asking for a colour changes the session's members.
    AsignarTiempoReferencia(v.Coche->VueltaMedia);
    const double t = v.TiempoVuelta;
    // The best lap is tested first, as its colours go before those of the limits. The test for
    // above 0 keeps a lap of no time from matching a best that is not set.
    if (t == v.Coche->MejorVuelta && t > 0)
        return {qRgb(255, 255, 0), qRgb(128, 0, 128)};
    if (t <= 0)
        return {qRgb(255, 255, 255), fondo};
    if (t <= muyBuena_)
        return {qRgb(0, 255, 0), fondo};
    if (t <= buena_)
        return {qRgb(0, 128, 0), fondo};
    // Tested before mala_, so that a time past both limits comes out red rather than yellow.
    if (t >= muyMala_)
        return {qRgb(255, 0, 0), fondo};
    if (t >= mala_)
        return {qRgb(255, 255, 0), fondo};
    return {qRgb(255, 255, 255), fondo};
}

}  // namespace viewer
