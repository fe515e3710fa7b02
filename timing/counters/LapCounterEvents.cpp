/*
 * Turns what the lap counters report (passings, readiness, status and errors) into calls on the
 * race control, the lap register and the view, which are reached through c_. A passing handler
 * brings its time onto the race clock with MsDispositivo or MsRelojPC, logs it and sends it to
 * Vuelta, mostly by way of Paso. Two counters go through PasoRelojDeSalida first, which keeps
 * state per race start to work out which clock the unit is running on. Readiness handlers can
 * start the race clock, and the connection text set by MostrarEstado is reused later for the noise
 * display.
 */
#include "LapCounterEvents.h"

#include "PerformanceCounter.h"
#include "RaceTime.h"
#include "Translate.h"
#include "uAMBDecoder.h"
#include "uCoche.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uMRCDecoder.h"
#include "uSlotThread.h"

#include <utility>

namespace timing {

namespace {

using manager::FormatW;

// Origin given to Vuelta for automatic passings; DeteccionKyosho differs in passing the tag that
// came with its data.
const QString Automatico = QStringLiteral("A");

QString HoraLog(double t)
{
    return FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), t);
}

}  // namespace

std::int64_t TEventosContador::MsDispositivo(std::int64_t msDispositivo) const
{
    return MsCarreraDispositivo(msDispositivo, c_.carrera.TiempoPausa());
}

// Race time by the PC's performance counter: the time since the start counter, less the pause.
// With 5000 ms since the start and a pause of 2000 ms the result is 3000.
std::int64_t TEventosContador::MsRelojPC() const
{
    const std::int64_t ms =
        MsEntreContadores(c_.carrera.ContadorInicio(), c_.reloj.counter(), c_.reloj.frequency());
    return ms - MsPausa(c_.carrera.TiempoPausa());
}

void TEventosContador::MostrarEstado(bool conectado, const QString &nombre)
{
    // The text is kept because AvisoRuidoDecodificador later puts it in front of the noise value;
    // once disconnected, the counter's name is replaced there by the no-connection text.
    textoContador_ = conectado ? nombre : platform::Translate("Sin conexión");
    c_.vista.MostrarEstadoContador(conectado, nombre);
}

// Common end of the path for passings whose car status needs no reading from the decoder. The car
// and pilot stay null when there is no car list, and the passing still goes to Vuelta, so an
// unknown transponder is not lost here.
void TEventosContador::Paso(const QString &origen, const QString &transponder, std::int64_t ms, int impactos,
                            int intensidad, std::optional<std::uint8_t> estadoPractica)
{
    TCoche *coche = nullptr;
    TCoche *piloto = nullptr;
    if (TListaCoches *coches = c_.carrera.Coches())
        coches->BuscarPorTransponder(transponder, coche, piloto);
    // The status is written just while PasoVerifica() holds; a caller that passes nullopt, as
    // PistaSlot does, leaves the car's status untouched.
    if (estadoPractica && coche && c_.carrera.PasoVerifica())
        coche->Estado = *estadoPractica;
    c_.vueltas.Vuelta(origen, coche, transponder, ms, piloto, impactos, intensidad);
}

// Corrects the race clock by the difference CorreccionReloj finds between a decoder time and the
// current reading, and returns that difference in milliseconds. The correction is already applied
// on return, so a caller must not apply it again.
std::int64_t TEventosContador::TirarDelReloj(std::int64_t ms)
{
    IRaceControl &r = c_.carrera;
    const std::int64_t diferencia = CorreccionReloj(ms, r.LeerTiempoCarrera(), r.TiempoInicial(), r.TiempoPausa());
    r.CorregirDesfaseMs(diferencia);
    return diferencia;
}

// ---------------------------------------------------------------------------------------------------------------
// Passings

void TEventosContador::VetraRegisterCar(quint16 transponder, qint32 msUnidad)
{
    // The setting decides whose time counts: the unit's own stamp, or the PC race clock at the
    // moment this call runs. In the second case the unit's stamp goes no further than the log.
    const std::int64_t ms = c_.ajustes.Vetra.UsarCrono.valor ? MsDispositivo(msUnidad) : MsRelojPC();
    const QString tx = QString::number(transponder);
    Log(FormatW(platform::Translate("Vetra Register Car: %s; %d ms; %d Vetrams"), {tx, ms, msUnidad}), 3);
    Paso(Automatico, tx, ms, 0, 0, 1);
}

void TEventosContador::RicinoRegisterCar(qint64 transponder, qint32 ms)
{
    const std::int64_t t = MsDispositivo(ms);
    const QString tx = QString::number(transponder);
    Log(FormatW(platform::Translate("Ricino register Car: %s; %d ms; %d (Ricino)ms"), {tx, t, ms}), 3);
    PasoRelojDeSalida(tx, t);
}

void TEventosContador::KolvarRegisterCar(qint64 transponder, qint32 ms)
{
    const std::int64_t t = MsDispositivo(ms);
    const QString tx = QString::number(transponder);
    Log(FormatW(platform::Translate("Kolvar register Car: %s; %d ms; %d ms"), {tx, t, ms}), 3);
    PasoRelojDeSalida(tx, t);
}

namespace {
// How far a unit's time may run ahead of the race clock (the start order's way to the unit), and how long after
// the start a passing ahead of it may still be of the unit's previous clock.
constexpr std::int64_t AdelantoMaximoMs = 1000;
constexpr std::int64_t VentanaSalidaMs = 3000;
}  // namespace

// Settles whether the unit's clock restarted with the race or kept running, then delivers passings
// in race time. A passing far ahead of the race clock just after the start is ambiguous, so it is
// held in retenidos_ until a later one decides. Once relojConocido_ is set, origenUnidad_ stays
// fixed for the rest of that race.
void TEventosContador::PasoRelojDeSalida(const QString &transponder, std::int64_t ms)
{
    IRaceControl &r = c_.carrera;
    // A changed start counter means a new start, so held passings and the origin learnt for the
    // earlier one must go; otherwise old times would be shifted into the new race.
    if (r.ContadorInicio() != inicioRetenidos_) {
        inicioRetenidos_ = r.ContadorInicio();
        retenidos_.clear();
        relojConocido_ = false;
        origenUnidad_ = 0;
    }
    // Before the start there is no race clock to compare with, so the time is passed on as it came
    // and nothing is learnt about the unit's clock.
    if (!r.CarreraIniciada()) {
        Paso(Automatico, transponder, ms, 0, 0, 1);
        return;
    }
    if (relojConocido_) {
        EntregarPasoUnidad(transponder, ms - origenUnidad_);
        return;
    }
    const std::int64_t reloj = MsRelojPC();
    // Both times were worked out with the same pause, so they can be compared directly. At clock
    // 2000, a time of 2900 is accepted as race time, while 50000 counts as ahead and is held
    // because 2000 is still under the 3000 ms window.
    const bool adelantado = ms > reloj + AdelantoMaximoMs;
    if (adelantado && reloj < VentanaSalidaMs) {
        // The clock reading is stored beside the unit's time, since the difference of the two at
        // the moment of arrival is what later yields the origin.
        retenidos_.push_back({transponder, ms, reloj});
        Log(FormatW(QStringLiteral("Passing ahead of the race clock held: %s; %d ms; clock %d ms"),
                    {transponder, ms, reloj}),
            6);
        return;
    }
    // From here the decision is final for this start. If the passing is not ahead, origenUnidad_
    // keeps its 0 and unit times are used as race times.
    relojConocido_ = true;
    if (adelantado) {
        // Still ahead once the start is past: the unit keeps its own clock. Each passing left the unit before it
        // reached the race window, so the least delayed of those seen so far gives the unit's time at the start;
        // from it on only the differences of the unit's own times count.
        origenUnidad_ = ms - reloj;
        for (const PasoRetenido &p : retenidos_)
            origenUnidad_ = std::max(origenUnidad_, p.ms - p.reloj);
        Log(FormatW(platform::Translate("The lap counter keeps its own clock: its time %d ms is the race's start"),
                    {origenUnidad_}),
            3);
        // std::exchange empties the member before the loop begins, so the held passings are
        // delivered once, and ahead of the current one, which keeps them in order of arrival.
        for (const PasoRetenido &p : std::exchange(retenidos_, {}))
            EntregarPasoUnidad(p.transponder, p.ms - origenUnidad_);
    } else {
        // The unit's clock started again after the held passings were stamped: they are of its previous clock.
        for (const PasoRetenido &p : std::exchange(retenidos_, {}))
            Log(FormatW(platform::Translate("Passing on the lap counter's previous clock dropped: %s; %d ms"),
                        {p.transponder, p.ms}),
                4);
    }
    EntregarPasoUnidad(transponder, ms - origenUnidad_);
}

// Last check before Paso for times already reduced by the unit's origin. A negative result lies
// before the race's start and is logged and dropped; exactly 0 is still delivered.
void TEventosContador::EntregarPasoUnidad(const QString &transponder, std::int64_t ms)
{
    if (ms < 0) {
        Log(FormatW(platform::Translate("Passing stamped before the start order dropped: %s; %d ms"), {transponder, ms}),
            4);
        return;
    }
    Paso(Automatico, transponder, ms, 0, 0, 1);
}

void TEventosContador::MRCRegisterCar(const QString &transponder, qint32 ms)
{
    const std::int64_t t = MsDispositivo(ms);
    Log(FormatW(platform::Translate("Mini Race Challenge register Car: %s; %d ms; %d (MRC)ms"), {transponder, t, ms}), 3);
    Paso(Automatico, transponder, t, 0, 0, 1);
}

void TEventosContador::CronoNetRegisterCar(const QString &transponder, qint32 ms)
{
    const std::int64_t t = MsDispositivo(ms);
    Log(FormatW(platform::Translate("CronoNet register Car: %s; %d ms; %d ms"), {transponder, t, ms}), 3);
    // Passings before the start are logged but not handed on, unlike those in MRCRegisterCar.
    if (c_.carrera.CarreraIniciada())
        Paso(Automatico, transponder, t, 0, 0, 1);
}

void TEventosContador::DCDDeteccion(const TDetection &paso)
{
    const std::int64_t t = MsDispositivo(paso.TimeMs);
    Log(FormatW(platform::Translate("DCD detection. tx=%s; ms=%d"), {paso.Transponder, t}), 3);
    Paso(Automatico, paso.Transponder, t, 0, 0, 1);
}

void TEventosContador::UlvoDeteccion(const TDetection &paso)
{
    const std::int64_t t = MsDispositivo(paso.TimeMs);
    Log(FormatW(platform::Translate("U-Sec RcTimer detection. tx=%s; ms=%d"), {paso.Transponder, t}), 3);
    Paso(Automatico, paso.Transponder, t, 0, 0, 1);
}

void TEventosContador::OrvidDeteccion(const TDetection &paso)
{
    // The device stamps nothing: the PC race clock.
    const std::int64_t t = MsRelojPC();
    Log(FormatW(platform::Translate("Orvid detection. tx=%s; ms=%d"), {paso.Transponder, t}), 3);
    Paso(Automatico, paso.Transponder, t, 0, 0, 1);
}

void TEventosContador::ParsiDeteccion(const TDetection &paso)
{
    const std::int64_t t = MsDispositivo(paso.TimeMs);
    // The battery value comes in tenths, so 37 is logged as 3.7. Quality, hits and battery end in
    // the log; Paso receives zeros for hits and strength.
    Log(FormatW(platform::Translate("Parsi detection. tx=%s; ms=%d; quality=%d; hits=%d; volt=%.1n "),
                {paso.Transponder, t, paso.Level, paso.Hits, paso.Battery / 10.0}),
        3);
    Paso(Automatico, paso.Transponder, t, 0, 0, 1);
}

// The counter's name is supplied by the caller and used just for the log text; the passing itself
// is handled the same whatever the name.
void TEventosContador::RobitronicDeteccion(const QString &nombreContador, const TDetection &paso)
{
    const std::int64_t t = MsDispositivo(paso.TimeMs);
    Log(FormatW(platform::Translate("%s detection. tx=%s; ms=%d; hits=%d; strength=%d"),
                {nombreContador, paso.Transponder, t, paso.Hits, paso.Level}),
        3);
    Paso(Automatico, paso.Transponder, t, 0, 0, 1);
}

// The telemetry values are logged and not stored; the transponder and the time are what reach the
// lap register.
void TEventosContador::QelmDeteccion(const QString &transponder, qint32 ms, int bateria, int temperaturaMotor,
                                     int choque, int temperaturaFet)
{
    const std::int64_t t = MsDispositivo(ms);
    Log(FormatW(platform::Translate("Qelm detection. tx=%s; ms=%d; batteryLevel=%d; EngineTemp=%d; Crash=%d; FetTemp=%d"),
                {transponder, t, bateria, temperaturaMotor, choque, temperaturaFet}),
        3);
    Paso(Automatico, transponder, t, 0, 0, 1);
}

void TEventosContador::SpeedTxDeteccion(const QString &transponder, qint32 ms)
{
    const std::int64_t t = MsDispositivo(ms);
    Log(FormatW(platform::Translate("Speed Transponder detection. tx=%s; ms=%d"), {transponder, t}), 3);
    Paso(Automatico, transponder, t, 0, 0, 1);
}

// Does its own car lookup instead of calling Paso, because the status depends on the battery
// reading and the real hits and level go to Vuelta.
void TEventosContador::AMBDeteccion(const TDetection &paso, quint8 decoderKind)
{
    // For this decoder kind a passing before the start is ignored entirely: no status change, no
    // clock correction and no log entry.
    if (decoderKind == TAMBDecoder::Kind9200 && !c_.carrera.CarreraIniciada())
        return;
    TCoche *coche = nullptr;
    TCoche *piloto = nullptr;
    if (TListaCoches *coches = c_.carrera.Coches())
        coches->BuscarPorTransponder(paso.Transponder, coche, piloto);
    // A battery reading of 3 sets status 2, and other readings set 1.
    if (coche && c_.carrera.PasoVerifica())
        coche->Estado = paso.Battery == 3 ? 2 : 1;
    const std::int64_t t = MsDispositivo(paso.TimeMs);
    // The clock is corrected before the level is tested, so a passing too weak to count as a lap
    // still serves to align the race clock.
    TirarDelReloj(t);
    // A level equal to MinimoHitAMB counts; below it the passing is logged and Vuelta is not
    // called.
    if (paso.Level >= MinimoHitAMB) {
        Log(FormatW(platform::Translate("AMB Detection. tx=%s; ms=%d; hits=%d; level=%d; battery=%s"),
                    {paso.Transponder, t, paso.Hits, paso.Level, TAMBDecoder::BatteryText(paso.Battery)}),
            3);
        c_.vueltas.Vuelta(Automatico, coche, paso.Transponder, t, piloto, paso.Hits, paso.Level);
    } else {
        Log(FormatW(platform::Translate("AMB detection under Hit level. tx: %s; ms: %d; hits: %d; level: %d; battery: %d"),
                    {paso.Transponder, t, paso.Hits, paso.Level, paso.Battery}),
            3);
    }
}

// Counterpart of AMBDeteccion for P3 decoders. It ignores passings before the start whatever the
// decoder, takes the low-battery flag directly, and sets the car's status in practice, tested with
// Entrenamiento() rather than PasoVerifica().
void TEventosContador::P3Paso(quint32 decoderId, bool reenvio, const QString &transponder, qint32 ms, qint32 nivel,
                              qint32 impactos, bool bateriaBaja, double voltaje)
{
    Q_UNUSED(decoderId);
    IRaceControl &r = c_.carrera;
    if (!r.CarreraIniciada())
        return;
    TCoche *coche = nullptr;
    TCoche *piloto = nullptr;
    if (TListaCoches *coches = r.Coches())
        coches->BuscarPorTransponder(transponder, coche, piloto);
    if (coche && r.Entrenamiento())
        coche->Estado = bateriaBaja ? 2 : 1;
    const std::int64_t t = MsDispositivo(ms);
    // The race time is read once and kept, so the logged value is the very one the correction is
    // computed from. This is the same calculation as in TirarDelReloj, written out so that its
    // inputs can be logged.
    const double lectura = r.LeerTiempoCarrera();
    Log(platform::Translate("TiempoCarrera: ") + HoraLog(lectura), 6);
    Log(platform::Translate("TiempoInicial: ") + HoraLog(r.TiempoInicial()), 6);
    Log(platform::Translate("TiempoPausa: ") + HoraLog(r.TiempoPausa()), 6);
    const std::int64_t diferencia = CorreccionReloj(t, lectura, r.TiempoInicial(), r.TiempoPausa());
    r.CorregirDesfaseMs(diferencia);
    Log(FormatW(QStringLiteral("ms: %d, diff: %d"), {t, diferencia}), 6);
    if (nivel >= MinimoHitAMB) {
        Log(FormatW(platform::Translate("AMB P3 Detection. tx=%s; ms=%d; hits=%d; level=%d; battery=%.1n; resend=%d"),
                    {transponder, t, impactos, nivel, voltaje, int(reenvio)}),
            3);
        // With ResendControl on, a resent passing is logged but not counted, as it could repeat a
        // lap already registered. With it off, resent passings go to Vuelta like the others.
        if (!(reenvio && c_.ajustes.AMBP3.ResendControl.valor))
            c_.vueltas.Vuelta(Automatico, coche, transponder, t, piloto, impactos, nivel);
    } else {
        Log(FormatW(platform::Translate("AMB detection under Hit level. tx: %s; ms: %d; hits: %d; level: %d; lowbat: %d; "
                                        "battery: %.1n; resend: %d"),
                    {transponder, t, impactos, nivel, int(bateriaBaja), voltaje, int(reenvio)}),
            4);
    }
}

void TEventosContador::DeteccionKyosho(const TThreadLapData &dato)
{
    const std::int64_t t = MsDispositivo(dato.TimeMs);
    Log(FormatW(platform::Translate("Kyosho IC Tag Detection. tx=%s; ms=%d; hits=%d"),
                {dato.Transponder, t, dato.Hits}),
        3);
    // The origin here is the data's own tag instead of the automatic one, and passings outside a
    // started race stop at the log.
    if (c_.carrera.CarreraIniciada())
        Paso(dato.Tag, dato.Transponder, t, 0, 0, 1);
}

void TEventosContador::DeteccionDetector(platform::WPARAM wParam, platform::LPARAM lParam)
{
    // The transponder is in the upper 16 bits and the detection length in the lower 16: 0x0005000C
    // gives transponder 5 and 12 ms. The cast to quint32 drops higher bits of a 64-bit LPARAM and
    // keeps the shift unsigned.
    const auto transponder = int(quint32(lParam) >> 16);
    const auto duracion = int(lParam & 0xFFFF);
    const std::int64_t t = MsDispositivo(std::int64_t(wParam));
    Log(FormatW(platform::Translate("Detector : DETECTADO (tx=%d; deteccion=%d ms; tiempo=%d)"),
                {transponder, duracion, t}),
        3);
    Paso(Automatico, QString::number(transponder), t, 0, 0, 1);
}

void TEventosContador::PistaSlot(platform::WPARAM wParam, platform::LPARAM lParam)
{
    // Lanes arrive counted from 0 and are used from 1, with the lane number standing in for a
    // transponder: 0x00020001 is lane 3 with pin state 1.
    const int pista = int(quint32(lParam) >> 16) + 1;
    const int estado = int(lParam & 0xFFFF);
    const std::int64_t t = MsDispositivo(std::int64_t(wParam));
    Log(FormatW(platform::Translate("Detector : DETECTADO (tx=%d; estado pin=%d)"), {pista, estado}), 3);
    // Just pin state 1 is a passing; other states are logged. Without this test a pin's change
    // back would register another lap.
    if (estado == 1)
        Paso(Automatico, QString::number(pista), t, 0, 0, std::nullopt);
}

// ---------------------------------------------------------------------------------------------------------------
// Readiness

void TEventosContador::Listo(const QString &texto, const QString &nombre)
{
    Log(texto, 3);
    MostrarEstado(true, nombre);
    c_.carrera.ArrancarReloj();
}

void TEventosContador::DCDSync(qint32 baseTiempo)
{
    Listo(platform::Translate("Starting DCD message processing"), QStringLiteral("DirtChamp Design"));
    Log(FormatW(platform::Translate("SYNC received. Time=%d"), {baseTiempo}), 3);
}

// Starts the race clock without touching the connection state shown, which is where it differs
// from Listo.
void TEventosContador::AMBLanListo(quint32 decoderId)
{
    Log(platform::Translate("AMB Lan decoder ready to start: ") + QString::number(decoderId), 3);
    c_.carrera.ArrancarReloj();
}

void TEventosContador::CronoNetListoParaEmpezar(qint32 valor)
{
    Log(platform::Translate("CronoNet decoder ready to start: ") + QString::number(valor), 3);
    c_.carrera.ArrancarReloj();
}

void TEventosContador::AMBRelojReiniciado(quint8 decoderKind)
{
    Log(platform::Translate("AMB clock reset done"), 3);
    MostrarEstado(true, QStringLiteral("AMB"));
    // The clock reset starts the race clock for this decoder kind alone; for other kinds it just
    // confirms the connection.
    if (decoderKind == TAMBDecoder::Kind9200)
        c_.carrera.ArrancarReloj();
}

void TEventosContador::RelojKyosho()
{
    Listo(platform::Translate("Kyosho IC Tag clock reset done"), QStringLiteral("Kyosho IC Tag"));
}

// ---------------------------------------------------------------------------------------------------------------
// Statuses

void TEventosContador::MensajeDecodificador(const QString &texto)
{
    Log(texto, 3);
}

void TEventosContador::AMBEstado(int ruido)
{
    Log(FormatW(platform::Translate("AMB status. Noise: %d"), {ruido}), 6);
    AvisoRuidoDecodificador(ruido);
}

void TEventosContador::P3Estado(int ruido, int temperatura, double voltaje)
{
    AvisoRuidoDecodificador(ruido);
    c_.vista.MostrarEstadoP3(temperatura, FormatW(QStringLiteral("%.1n"), {voltaje}));
}

void TEventosContador::AvisoRuidoDecodificador(int ruido)
{
    // The value is stored and also given to the race control, so both hold the latest noise
    // figure.
    RuidoDecodificador = ruido;
    c_.carrera.AsignarRuido(ruido);
    c_.vista.MostrarRuido(ruido);
    c_.vista.MostrarTextoContador(FormatW(platform::Translate("%s. Noise: %d"), {textoContador_, ruido}));
    // The limit is a text setting. If it is not a number it becomes 0, and a limit of 0 or less
    // turns the warning off. With a limit of 50, a noise of 50 gives no warning and 51 does.
    const int limite = EnteroDeTexto(c_.ajustes.AMB.AvisoNoise.valor).value_or(0);
    c_.vista.AvisoContador(limite > 0 && ruido > limite);
}

void TEventosContador::P3Version(const QString &tipo, const QString &version, int build, const QString &descripcion)
{
    const QString texto = FormatW(platform::Translate("%s Version %s.%d : %s"), {tipo, version, build, descripcion});
    c_.vista.MostrarVersionP3(texto);
    Log(platform::Translate("AMBP3 Version info. ") + texto, 5);
}

void TEventosContador::P3Error(quint32 decoderId, qint32 codigo, const QString &texto)
{
    // The unsigned decoder number is widened to qint64 so that values above the signed 32-bit
    // range are not logged as negative.
    Log(FormatW(platform::Translate("AMB P3 error. Decoder: %d; code: %d; msg: %s"),
                {qint64(decoderId), codigo, texto}),
        4);
}

void TEventosContador::QelmReloj(int bateria, double hora)
{
    Log(FormatW(platform::Translate("Qelm clock: %s; battery: %d"), {HoraLog(hora), bateria}), 3);
}

// Values of classes other than these two are ignored without a log entry.
void TEventosContador::UlvoEstado(const QString &clase, const QString &valor)
{
    if (clase == u"L")
        c_.vista.MostrarNivelSensorUlvo(valor);
    else if (clase == u"B")
        c_.vista.MostrarBateriaUlvo(valor);
}

void TEventosContador::ParsiEntorno(const QString &clase, const QString &valor)
{
    if (clase == u"1")
        c_.vista.MostrarTemperatura(valor);
}

// Starts the countdown in the view and leaves the race clock alone; MRCCountDown is what starts
// that.
void TEventosContador::MRCStartCountDown(qint32 retardoMs)
{
    Log(FormatW(platform::Translate("MRC countdown event received. Delay: %d"), {retardoMs}), 3);
    c_.vista.IniciarCuentaAtrasMRC(retardoMs);
}

void TEventosContador::MRCCountDown()
{
    // If the race is already running the event is ignored, so a late countdown message cannot
    // start the clock a second time.
    if (c_.carrera.CarreraIniciada())
        return;
    // The view's countdown is cancelled before the clock starts, so it does not go on running into
    // the race.
    c_.vista.AnularCuentaAtras();
    c_.carrera.ArrancarReloj();
}

void TEventosContador::MRCDeviceInfo(const TMRCDeviceInfo &info)
{
    c_.vista.MostrarInfoMRC(info.HardwareVersion, info.FirmwareVersion, info.MacId);
}

// ---------------------------------------------------------------------------------------------------------------
// Detector messages

void TEventosContador::AlarmaDetector(platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (c_.ajustes.Quinx.MostrarAlarmas.valor)
        Log(FormatW(platform::Translate("Detector Alarma: %d ms., %d"), {qint64(wParam), qint64(lParam)}), 4);
}

void TEventosContador::ErrorDetector(platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (c_.ajustes.Quinx.MostrarErrores.valor)
        Log(FormatW(QStringLiteral("Detector ERROR: %d ms., %d"), {qint64(wParam), qint64(lParam)}), 4);
}

void TEventosContador::DetectorConectado()
{
    // The flag follows the connection whatever the settings say; the QuinxUSB setting decides just
    // whether the view's own indicator is updated.
    QuinxUSBConectado = true;
    if (c_.ajustes.QuinxUSB.Activar.valor)
        c_.vista.MostrarQuinxUSBConectado(true);
    Log(platform::Translate("Quinx Conectado"), 3);
    MostrarEstado(true, QStringLiteral("Quinx"));
}

void TEventosContador::DetectorDesconectado()
{
    QuinxUSBConectado = false;
    Log(platform::Translate("Quinx desconectado"), 3);
    MostrarEstado(false, QStringLiteral("Quinx"));
    if (c_.ajustes.QuinxUSB.Activar.valor)
        c_.vista.MostrarQuinxUSBConectado(false);
}

void TEventosContador::EstadisticasSlot(platform::WPARAM ms, platform::LPARAM muestras)
{
    Log(TextoEstadisticasSlot(std::int64_t(ms), std::int64_t(muestras)), 3);
}

}  // namespace timing
