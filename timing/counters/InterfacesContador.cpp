/*
 * Joins the lap counter devices to the race: callbacks of the decoders and detectors become calls
 * on Eventos, and requests to open, close or query a counter are dispatched by family. Bytes of
 * the shared ComPort1 go to a single decoder, chosen by estado.ProtocoloSerieActivo, or to the
 * Kyosho decoder while the port delivers on its reader thread. Detector events and Kyosho readings
 * arrive as window messages through Receptor and are handled in MensajeVentana. Decoder readings
 * reach the race only after ConectarEventos has set the callbacks, and the destructor cuts the
 * handlers before it closes the port.
 */
#include "InterfacesContador.h"

#include "Exception.h"
#include "P3Link.h"
#include "RoutineLine.h"
#include "Translate.h"
#include "qxevent.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uKolvar.h"

namespace timing {

namespace {

using F = TFamiliaContador;
using manager::FormatW;

// Runs the body of a port or timer callback and logs a standard exception under the routine's
// name, so that it does not escape into the code that made the call. It logs directly through
// Contexto, so it is meant for callbacks on the UI thread.
template <typename Action>
void Protegido(TInterfacesContador &self, const char *rutina, Action &&action)
{
    try {
        action();
    } catch (const std::exception &e) {
        self.Contexto.Log(platform::RoutineLine(rutina, platform::ExceptionText(e)), 4);
    }
}

}  // namespace

// Wires the port, the timer and the detectors, and leaves the decoders' callbacks to
// ConectarEventos. A null pointer in dispositivos selects the system's own HID backend, Quinx
// library or parallel port; a given one is dereferenced and used in its place.
TInterfacesContador::TInterfacesContador(ILapCounterView &vista, IRaceControl &carrera, IReceptorVueltas &vueltas,
                                         QObject *ventana, TAjustesContadores &ajustes, TEstadoContadores &estado,
                                         const platform::PerformanceClock &reloj, TDispositivosContador dispositivos)
    : Contexto{vista, carrera, vueltas, ajustes, estado, reloj},
      Eventos(Contexto),
      DecoderRobitronic(dispositivos.hid ? *dispositivos.hid : platform::SystemHidBackend()),
      DecoderKyosho(std::make_unique<TKyoshoDecoder>()),
      DecoderP3(std::make_unique<TP3Link>()),
      DetectorQuinxUSB(dispositivos.libreriaQuinx ? *dispositivos.libreriaQuinx : TQuinxLibrary::Program()),
      DetectorSlot(dispositivos.puertoParalelo ? *dispositivos.puertoParalelo : PuertoParaleloSistema(), reloj),
      Red(Contexto, Eventos, DecoderKolvarLan, DecoderCronoNet),
      dispositivos_(dispositivos)
{
    // Messages for which MensajeVentana returns false go on to this window.
    Receptor.Reenviar = ventana;
    DetectorQuinxUSB.OnLog = [this](const QString &texto, int nivel) { Contexto.Log(texto, nivel); };
    Receptor.manejador = [this](unsigned m, platform::WPARAM w, platform::LPARAM l) { return MensajeVentana(m, w, l); };
    Red.CerrarOtrosContadores = [this] { CerrarOtrosContadores(); };

    ComPort1.OnAfterOpen = [this] { Protegido(*this, "ComPort1AfterOpen", [this] { ComPort1AfterOpen(); }); };
    // This handler may run on the reader thread, so it does not use Protegido: its errors go
    // through LogSeguro, which takes them to the window's thread.
    ComPort1.OnRxChar = [this](const QByteArray &datos) {
        try {
            ProcesarDatosSerie(datos);
        } catch (const std::exception &e) {
            LogSeguro(QStringLiteral("ComPort1RxChar: ") + platform::ExceptionText(e), 4);
        }
    };
    ComPort1.OnError = [this](const QString &error, bool fatal) {
        Protegido(*this, "ComPort1Error", [&] { ComPort1Error(error, fatal); });
    };
    ComPort1.OnAfterClose = [this] { Protegido(*this, "ComPort1AfterClose", [this] { ComPort1AfterClose(); }); };

    // An AMB decoder has five seconds from the opening of the port to report that it has started.
    // AMBDecodificadorIniciado stops the timer; if that report does not come, AMBTimerTimer closes
    // the interface.
    AMBTimer.setInterval(5000);
    QObject::connect(&AMBTimer, &QTimer::timeout, &Receptor,
                     [this] { Protegido(*this, "AMBTimerTimer", [this] { AMBTimerTimer(); }); });

    DetectorQuinx.Window = &Receptor;
    DetectorQuinxUSB.Window = &Receptor;
    DetectorSlot.Window = &Receptor;
}

// The handlers go first because closing the port is itself reported: with OnAfterClose still set,
// ComPort1AfterClose would log and, with a race started, end it while this object is being
// destroyed.
TInterfacesContador::~TInterfacesContador()
{
    // What the devices say while they go reaches nobody.
    Receptor.manejador = nullptr;
    Receptor.Reenviar = nullptr;
    ComPort1.OnAfterOpen = nullptr;
    ComPort1.OnRxChar = nullptr;
    ComPort1.OnError = nullptr;
    ComPort1.OnAfterClose = nullptr;
    DetectorSlot.Stop();
    DetectorQuinxUSB.Window = nullptr;
    DetectorSlot.Window = nullptr;
    DetectorQuinx.Window = nullptr;
    ComPort1.Close();
}

// Logs from whichever thread calls it by handing the line to the window's thread. The text is
// captured by value, so it does not depend on the caller's string still existing when the line is
// written.
void TInterfacesContador::LogSeguro(const QString &texto, int nivel)
{
    Receptor.EnHiloVentana([this, texto, nivel] { Contexto.Log(texto, nivel); });
}

void TInterfacesContador::EscribirComando(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        ComPort1.Write(bytes);
}

bool TInterfacesContador::KyoshoDisponible()
{
    if (DecoderKyosho)
        return true;
    Contexto.Log(platform::Translate("Kyosho IC Tag decoder not available"), 4);
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Window messages of the detectors, the lane sampler and the Kyosho reader

bool TInterfacesContador::MensajeVentana(unsigned message, platform::WPARAM w, platform::LPARAM l)
{
    // True means the message was dealt with here, false that it goes on to the race window. A
    // message whose handler throws also counts as dealt with: the error is logged and the message
    // is not passed on.
    try {
        switch (message) {
        case WM_QX_DETECTION:
            Eventos.DeteccionDetector(w, l);
            return true;
        case WM_QX_ALARM:
            Eventos.AlarmaDetector(w, l);
            return true;
        case WM_QX_ERROR:
            Eventos.ErrorDetector(w, l);
            return true;
        case WM_QX_CONNECTED:
            Eventos.DetectorConectado();
            return true;
        case WM_QX_DISCONNECTED:
            Eventos.DetectorDesconectado();
            return true;
        case WM_SLOT_LANE:
            Eventos.PistaSlot(w, l);
            return true;
        case WM_SLOT_STATS:
            Eventos.EstadisticasSlot(w, l);
            return true;
        case WM_DECODER_LAP:
            // The message carries no data: the passing waits in BuzonKyosho, and each message
            // takes one. An empty mailbox is accepted and simply produces no event.
            if (std::optional<TThreadLapData> dato = BuzonKyosho.Tomar())
                Eventos.DeteccionKyosho(*dato);
            return true;
        case WM_DECODER_START:
            Eventos.RelojKyosho();
            return true;
        // WM_QX_STARTED, WM_QX_CLOCK and WM_QX_STOPPED are the race clock's: they go on to the race window.
        default:
            return false;
        }
    } catch (const std::exception &e) {
        Contexto.Log(FormatW(QStringLiteral("Window message 0x%x: %s"), {int(message), platform::ExceptionText(e)}), 4);
        return true;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Wiring

void TInterfacesContador::ConectarMensajes(TDecoder &decoder)
{
    // The message kind is dropped and the text is logged at level 3. Both callbacks use LogSeguro
    // because the Kyosho decoder, also wired here, can speak from the serial reader thread.
    decoder.OnMessage = [this](TDecoder &, const QString &texto, MessageKind) { LogSeguro(texto, 3); };
    decoder.OnLog = [this](int nivel, const QString &texto) { LogSeguro(texto, nivel); };
}

// The settings must be loaded before this runs: the MRC step copies its light settings into the
// decoder, and the Robitronic step picks USB or RS232 from them. A decoder callback set here reads
// NombreContador or DecoderKind when the event arrives, not when it is wired.
void TInterfacesContador::ConectarEventos()
{
    ConectarEventosAMBP3();
    ConectarEventosKolvarSerie();
    ConectarEventosKolvarLan();
    ConectarEventosVetra();
    ConectarEventosRicino();
    ConectarEventosMRC();
    ConectarEventosCronoNet();
    ConectarEventosOrvid();
    ConectarEventosAMB();
    ConectarEventosKyosho();
    ConectarEventosRobitronic();
    ConectarEventosQelm();
    ConectarEventosUSec();
    ConectarEventosDCD();
    ConectarEventosParsi();
    ConectarEventosSpeedTransponder();
}

void TInterfacesContador::ConectarEventosKyosho()
{
    if (!DecoderKyosho)
        return;
    // These two run on the serial reader thread: they only queue and post.
    DecoderKyosho->OnClockReset = [this](TDecoder &, qint32) {
        platform::PostMessage(&Receptor, WM_DECODER_START, 0, 0);
    };
    // The reading is stored before the message is posted, so it is already in the mailbox when the
    // UI thread handles WM_DECODER_LAP. There is one post for each reading: two quick passings
    // give two messages, and each of them takes one reading out.
    DecoderKyosho->OnDetection = [this](TDecoder &, const TDetection &p) {
        BuzonKyosho.Poner(TThreadLapData{QStringLiteral("A"), p.Transponder, p.TimeMs, p.Hits, p.Level, p.Battery, p.Tag});
        platform::PostMessage(&Receptor, WM_DECODER_LAP, 0, 0);
    };
    ConectarMensajes(*DecoderKyosho);
}

void TInterfacesContador::ConectarEventosMRC()
{
    DecoderMRC.Port = &ComPort1;
    DecoderMRC.SerialDebug = DepuracionSerie;
    // These are copies of the settings: a later change in ajustes does not reach the decoder until
    // it is assigned again.
    DecoderMRC.LightsEnabled = Contexto.ajustes.MRC.Semaforo.valor;
    DecoderMRC.LightsStartDelayMs = Contexto.ajustes.MRC.LightsStartDelay.valor;
    DecoderMRC.OnRegisterCar = [this](TDecoder &, const QString &tx, qint32 ms) { Eventos.MRCRegisterCar(tx, ms); };
    DecoderMRC.OnDeviceInfo = [this](TDecoder &, const TMRCDeviceInfo &info) { Eventos.MRCDeviceInfo(info); };
    DecoderMRC.OnCountDown = [this](TDecoder &, double) { Eventos.MRCCountDown(); };
    DecoderMRC.OnStartCountDown = [this](TDecoder &, qint32 retardo) { Eventos.MRCStartCountDown(retardo); };
    ConectarMensajes(DecoderMRC);
    Contexto.vista.MostrarProgreso(platform::Translate("Mini Race Challenge interface OK"));
}

void TInterfacesContador::ConectarEventosRicino()
{
    DecoderRicino.Port = &ComPort1;
    DecoderRicino.OnRegisterCar = [this](TDecoder &, qint64 tx, qint32 ms) { Eventos.RicinoRegisterCar(tx, ms); };
    ConectarMensajes(DecoderRicino);
    Contexto.vista.MostrarProgreso(platform::Translate("Ricino interface OK"));
}

void TInterfacesContador::ConectarEventosVetra()
{
    DecoderVetra.Port = &ComPort1;
    DecoderVetra.OnRegisterCar = [this](TDecoder &, quint16 tx, qint32 ms) { Eventos.VetraRegisterCar(tx, ms); };
    ConectarMensajes(DecoderVetra);
    Contexto.Log(platform::Translate("Interfase con VETRA preparado"), 6);
    Contexto.vista.MostrarProgreso(platform::Translate("Vetra interface OK"));
}

void TInterfacesContador::ConectarEventosQelm()
{
    // No port is assigned here, unlike for MRC, Ricino, Vetra and the Kolvar serial decoder:
    // received bytes come in from ProcesarDatosSerie while protocol 10 is active.
    DecoderQelm.OnReadyToStart = [this](TDecoder &, qint32) {
        Eventos.Listo(QStringLiteral("Starting Qelm message processing"), QStringLiteral("Qelm"));
    };
    DecoderQelm.OnPassing = [this](TDecoder &, qint32, const QString &tx, qint32 ms, qint32 bateria, qint32 motor,
                                   qint32 choque, qint32 fet) {
        Eventos.QelmDeteccion(tx, ms, bateria, motor, choque, fet);
    };
    DecoderQelm.OnClock = [this](TDecoder &, qint32, qint32 bateria, double hora) { Eventos.QelmReloj(bateria, hora); };
    ConectarMensajes(DecoderQelm);
}

void TInterfacesContador::ConectarEventosSpeedTransponder()
{
    DecoderSpeedTx.OnReadyToStart = [this](TDecoder &, qint32) {
        Eventos.Listo(QStringLiteral("Starting Speed Transponder message processing"),
                      QStringLiteral("Speed Transponder"));
    };
    DecoderSpeedTx.OnPassing = [this](TDecoder &, qint32, const QString &tx, qint32 ms) {
        Eventos.SpeedTxDeteccion(tx, ms);
    };
    ConectarMensajes(DecoderSpeedTx);
}

void TInterfacesContador::ConectarEventosCronoNet()
{
    DecoderCronoNet.OnRegisterCar = [this](TDecoder &, const QString &tx, qint32 ms) {
        Eventos.CronoNetRegisterCar(tx, ms);
    };
    ConectarMensajes(DecoderCronoNet);
    Contexto.vista.MostrarProgreso(platform::Translate("Crononet interface OK"));
}

void TInterfacesContador::ConectarEventosKolvarLan()
{
    DecoderKolvarLan.OnRegisterCar = [this](TDecoder &, qint64 tx, qint32 ms) { Eventos.KolvarRegisterCar(tx, ms); };
    ConectarMensajes(DecoderKolvarLan);
    Contexto.vista.MostrarProgreso(platform::Translate("Kolvar LAN interface OK"));
}

void TInterfacesContador::ConectarEventosKolvarSerie()
{
    DecoderKolvarSerie.Port = &ComPort1;
    // The serial and the LAN decoder report to the same event method, so a Kolvar passing is
    // treated alike whichever way it came.
    DecoderKolvarSerie.OnRegisterCar = [this](TDecoder &, qint64 tx, qint32 ms) { Eventos.KolvarRegisterCar(tx, ms); };
    ConectarMensajes(DecoderKolvarSerie);
    Contexto.vista.MostrarProgreso(platform::Translate("Kolvar serial interface OK"));
}

// One decoder serves both Robitronic and EasyLap. The callbacks pass NombreContador as it stands
// when the event arrives, and Abierto compares the same name to tell which of the two families is
// connected.
void TInterfacesContador::ConectarEventosRobitronic()
{
    DecoderRobitronic.OnReadyToStart = [this](TDecoder &, qint32) {
        Eventos.Listo(QStringLiteral("Starting Robitronic message processing"), NombreContador);
    };
    DecoderRobitronic.OnDetection = [this](TDecoder &, const TDetection &p) {
        Eventos.RobitronicDeteccion(NombreContador, p);
    };
    ConectarMensajes(DecoderRobitronic);
    const TAjustesContadores &a = Contexto.ajustes;
    // With both families active, Robitronic decides the connection type; with neither, the type is
    // left as it was.
    if (a.Robitronic.Activar.valor)
        ConexionDecoderRobitronic(a.Robitronic.usb() ? TRobitronicDecoder::USB : TRobitronicDecoder::RS232);
    else if (a.EZLap.Activar.valor)
        ConexionDecoderRobitronic(a.EZLap.usb() ? TRobitronicDecoder::USB : TRobitronicDecoder::RS232);
}

void TInterfacesContador::ConectarEventosOrvid()
{
    DecoderOrvid.OnReadyToStart = [this](TDecoder &, qint32) {
        Eventos.Listo(QStringLiteral("Starting Orvid message processing"), QStringLiteral("Orvid lapcounter"));
    };
    DecoderOrvid.OnDetection = [this](TDecoder &, const TDetection &p) { Eventos.OrvidDeteccion(p); };
    ConectarMensajes(DecoderOrvid);
}

void TInterfacesContador::ConectarEventosUSec()
{
    DecoderUlvo.OnReadyToStart = [this](TDecoder &, qint32) {
        Eventos.Listo(QStringLiteral("Starting Ulvo message processing"), QStringLiteral("U-Sec RcTimer lapcounter"));
    };
    DecoderUlvo.OnDetection = [this](TDecoder &, const TDetection &p) { Eventos.UlvoDeteccion(p); };
    DecoderUlvo.OnStatus = [this](TDecoder &, qint32, const QString &clase, const QString &valor) {
        Eventos.UlvoEstado(clase, valor);
    };
    ConectarMensajes(DecoderUlvo);
}

void TInterfacesContador::ConectarEventosParsi()
{
    DecoderParsi.OnDetection = [this](TDecoder &, const TDetection &p) { Eventos.ParsiDeteccion(p); };
    DecoderParsi.OnEnvironment = [this](TDecoder &, qint32, const QString &clase, const QString &valor) {
        Eventos.ParsiEntorno(clase, valor);
    };
    ConectarMensajes(DecoderParsi);
}

void TInterfacesContador::ConectarEventosDCD()
{
    // TimeBase is read at the moment of the sync, so the event gets the decoder's current value.
    DecoderDCD.OnSync = [this](TDecoder &, qint32) { Eventos.DCDSync(DecoderDCD.TimeBase); };
    DecoderDCD.OnDetection = [this](TDecoder &, const TDetection &p) { Eventos.DCDDeteccion(p); };
    ConectarMensajes(DecoderDCD);
}

void TInterfacesContador::ConectarEventosAMB()
{
    // AMB and AMB9200 share this decoder, and KindAmb is only the starting kind. The callbacks
    // below read DecoderKind at each event, so the same wiring stays right after the kind changes.
    DecoderAMB.DecoderKind = TAMBDecoder::KindAmb;
    DecoderAMB.OnClockReset = [this](TDecoder &, qint32) { Eventos.AMBRelojReiniciado(DecoderAMB.DecoderKind); };
    DecoderAMB.OnDetection = [this](TDecoder &, const TDetection &p) { Eventos.AMBDeteccion(p, DecoderAMB.DecoderKind); };
    DecoderAMB.OnDecoderStarted = [this](TDecoder &, qint32 valor) { AMBDecodificadorIniciado(valor); };
    DecoderAMB.OnStatus = [this](TDecoder &, qint32, qint32 ruido) { Eventos.AMBEstado(ruido); };
    ConectarMensajes(DecoderAMB);
}

void TInterfacesContador::ConectarEventosAMBP3()
{
    // Red gets a plain pointer while DecoderP3 keeps ownership, and it gets it before wiring its
    // own events. OnLog is set after that wiring, so the handler given here is the one that
    // remains.
    Red.P3 = DecoderP3.get();
    Red.ConectarEventosAMBP3();
    if (DecoderP3)
        DecoderP3->OnLog = [this](int nivel, const QString &texto) { Contexto.Log(texto, nivel); };
}

// ---------------------------------------------------------------------------------------------------------------
// The shared serial port

TDecoder *TInterfacesContador::DecoderDeProtocolo(std::uint8_t protocolo)
{
    // Protocol numbers are shared knowledge: MostrarSerieDesconectada and Abierto work with the
    // same ones, so a change here has to be made there too. Number 1 covers AMB and AMB9200, and 3
    // covers Robitronic and EasyLap. The result is null for an unknown number, and for 2 when
    // there is no Kyosho decoder.
    switch (protocolo) {
    case 1: return &DecoderAMB;
    case 2: return DecoderKyosho.get();
    case 3: return &DecoderRobitronic;
    case 4: return &DecoderUlvo;
    case 5: return &DecoderVetra;
    case 6: return &DecoderDCD;
    case 7: return &DecoderOrvid;
    case 8: return &DecoderParsi;
    case 9: return &DecoderRicino;
    case 10: return &DecoderQelm;
    case 11: return &DecoderSpeedTx;
    case 12: return &DecoderMRC;
    case 13: return &DecoderKolvarSerie;
    default: return nullptr;
    }
}

void TInterfacesContador::ProcesarDatosSerie(const QByteArray &datos)
{
    // The dump comes before decoding, so a chunk that makes the decoder throw has already been
    // logged.
    if (!OcultarDepuracion)
        LogSeguro(QStringLiteral("INPUT :") + VolcadoHex(datos), 6);
    // The reader thread delivers only while the Kyosho interface holds the port; the protocol number is the UI
    // thread's and is not read there.
    TDecoder *decoder = ComPort1.GetEntrega() == TComPort::Entrega::Lector
                            ? DecoderKyosho.get()
                            : DecoderDeProtocolo(Contexto.estado.ProtocoloSerieActivo);
    // Bytes that arrive while no decoder is selected are dropped.
    if (decoder)
        decoder->ProcessData(datos);
}

void TInterfacesContador::ComPort1AfterOpen()
{
    Contexto.Log(platform::Translate("Comm Port Open: ") + ComPort1.Name(), 3);
    const TAjustesContadores &a = Contexto.ajustes;
    auto conectado = [this](F f, const QString &nombre) {
        Eventos.MostrarEstado(true, nombre);
        Contexto.vista.MostrarConexion(f, true);
    };
    // The first active setting in this chain wins; with AMB and Qelm both active, only the AMB
    // branch runs. The two AMB kinds are not shown as connected yet, since an open port does not
    // prove that a decoder is there: that waits for AMBDecodificadorIniciado. The other branches
    // show the connection as soon as the port is open.
    if (a.AMB.Activar.valor) {
        const QByteArray despertar = DecoderAMB.WakeUpRecord();
        Contexto.Log(QStringLiteral("OUTPUT:") + VolcadoHex(despertar), 6);
        EscribirComando(despertar);
        AMBTimer.start();
    } else if (a.AMB9200.Activar.valor) {
        // Nothing is sent to a 9200: the sync state is cleared and the timer waits for the decoder
        // to report by itself.
        DecoderAMB.Synced = false;
        AMBTimer.start();
    } else if (a.Kyosho.Activar.valor) {
        conectado(F::Kyosho, QStringLiteral("Kyosho IC Tag"));
    } else if (a.Robitronic.Activar.valor) {
        conectado(F::Robitronic, QStringLiteral("Robitronic"));
    } else if (a.Qelm.Activar.valor) {
        conectado(F::Qelm, QStringLiteral("Qelm"));
    } else if (a.Ulvo.Activar.valor) {
        conectado(F::Ulvo, QStringLiteral("U-Sec RcTimer lapcounter"));
    } else if (a.DCD.Activar.valor) {
        conectado(F::DCD, QStringLiteral("DirtChamp Design"));
    } else if (a.Parsi.Activar.valor) {
        conectado(F::Parsi, QStringLiteral("Parsi decoder"));
    } else if (Contexto.estado.OrvidActivo || DecoderOrvid.Enabled) {
        // Only the state is shown: Orvid has no case in Abrir or Cerrar, so there is no family to
        // pass to MostrarConexion.
        Eventos.MostrarEstado(true, QStringLiteral("Orvid lapcounter"));
    } else if (a.EZLap.Activar.valor) {
        conectado(F::EZLap, QStringLiteral("EasyLap"));
    } else if (a.SpeedTx.Activar.valor) {
        conectado(F::SpeedTx, QStringLiteral("Speed Transponder"));
    }
}

void TInterfacesContador::ComPort1Error(const QString &error, bool fatal)
{
    const QString nombre = ComPort1.Name();
    Contexto.Log(platform::Translate("Comm port Error: ") + nombre, 3);
    Contexto.Log(error, 6);
    // An error that is not fatal is only logged, and the port stays open.
    if (!fatal)
        return;
    Contexto.Log(nombre + QStringLiteral(" Error fatal en puerto serie"), 4);
    Contexto.Log(QStringLiteral("Puertos detectados: ") + TComPort::PuertosDetectados().join(QStringLiteral("; ")), 4);
    // Closing the port is reported through ComPort1AfterClose, which ends a race in progress. The
    // call after it finds the interface to close from ProtocoloSerieActivo, so that number must
    // still be the one of the lost port.
    ComPort1.Close();
    MostrarSerieDesconectada();
}

void TInterfacesContador::MostrarSerieDesconectada()
{
    const TAjustesContadores &a = Contexto.ajustes;
    // Two numbers stand for two families each and need a second test: 1 is told apart by
    // DecoderKind, and 3 by whether EasyLap is active. For example, 3 with EasyLap active runs
    // CerrarEasyLap, otherwise CerrarRobitronic. A number without a case closes nothing.
    switch (Contexto.estado.ProtocoloSerieActivo) {
    case 1: DecoderAMB.DecoderKind == TAMBDecoder::Kind9200 ? CerrarAMB9200() : CerrarAMB(); break;
    case 2: CerrarKyosho(); break;
    case 3: a.EZLap.Activar.valor ? CerrarEasyLap() : CerrarRobitronic(); break;
    case 4: CerrarUSec(); break;
    case 5: CerrarVetra(); break;
    case 6: CerrarDCD(); break;
    case ProtocoloOrvid: CerrarOrvid(); break;
    case 8: CerrarParsi(); break;
    case 9: CerrarRicino(); break;
    case 10: CerrarQelm(); break;
    case 11: CerrarSpeedTransponder(); break;
    case 12: CerrarMRC(); break;
    case 13: CerrarKolvarSerie(); break;
    default: break;
    }
}

void TInterfacesContador::ComPort1AfterClose()
{
    Contexto.Log(FormatW(QStringLiteral("Puerto %s cerrado"), {ComPort1.Name()}), 3);
    // Nothing here tells a requested close from a lost device: either one, with a race started,
    // sounds the alarm and ends the race.
    if (!Contexto.carrera.CarreraIniciada())
        return;
    Contexto.carrera.ReproducirAlarma(6);
    Contexto.Log(platform::Translate("El sistema de detección se ha desconectado"), 1);
    Contexto.carrera.FinalizarCarrera(false);
}

void TInterfacesContador::AMBDecodificadorIniciado(qint32 valor)
{
    // The decoder has answered, so the wait that began in ComPort1AfterOpen is over; left running,
    // the timer would close a working interface.
    AMBTimer.stop();
    Contexto.Log(platform::Translate("AMB <decoder started>: ") + QString::number(valor), 3);
    const F familia = DecoderAMB.DecoderKind == TAMBDecoder::Kind9200 ? F::AMB9200 : F::AMB;
    Contexto.vista.HabilitarConectar(familia, true);
    Contexto.vista.MostrarConexion(familia, true);
    Eventos.MostrarEstado(true, QStringLiteral("AMB"));
    // A 9200 gets no commands, and neither does an AMB decoder while DepuracionSerie is set.
    if (DepuracionSerie || DecoderAMB.DecoderKind == TAMBDecoder::Kind9200)
        return;
    // The settings record goes out before the start command.
    for (const QByteArray &registro : {DecoderAMB.SettingsRecord(), DecoderAMB.StartCommand()}) {
        Contexto.Log(QStringLiteral("OUTPUT:") + VolcadoHex(registro), 6);
        EscribirComando(registro);
    }
}

void TInterfacesContador::AMBTimerTimer()
{
    Contexto.Log(platform::Translate("AMBrc Decoder not found"), 4);
    // The timer repeats unless stopped, so it is stopped by hand before the interfaces are closed.
    // AMB and AMB9200 share it, and both are closed without asking which one was waiting.
    AMBTimer.stop();
    CerrarAMB();
    CerrarAMB9200();
}

// ---------------------------------------------------------------------------------------------------------------
// The options window's links

bool TInterfacesContador::Abrir(TFamiliaContador familia)
{
    // The result has three sources. Some families return what their own method says, some are
    // checked with Abierto afterwards, and AMB, AMB9200, Ulvo, DCD and Parsi return true whenever
    // no exception was raised. For the two AMB kinds true does not yet mean that a decoder was
    // found: that is known when it reports or when AMBTimer runs out. An exception is logged,
    // shows the family as disconnected and gives false.
    try {
        switch (familia) {
        case F::AMB: AbrirAMB(); return true;
        case F::AMB9200: AbrirAMB9200(); return true;
        case F::AMBLan: return AbrirAMBLan(Contexto.ajustes.AMBP3.Host, true);
        case F::Kyosho: AbrirKyosho(); return Abierto(familia);
        case F::Robitronic: AbrirRobitronic(); return Abierto(familia);
        case F::EZLap: AbrirEasyLap(); return Abierto(familia);
        case F::Qelm: AbrirQelm(); return Abierto(familia);
        case F::Ulvo: AbrirUSec(); return true;
        case F::DCD: AbrirDCD(); return true;
        case F::Parsi: AbrirParsi(); return true;
        case F::SpeedTx: AbrirSpeedTransponder(); return Abierto(familia);
        case F::Vetra: return AbrirVetra();
        case F::Ricino: return AbrirRicino();
        case F::KolvarLCSerie: return AbrirKolvarSerie();
        case F::MRC: return AbrirMRC();
        case F::Slot: return AbrirSlot();
        case F::Quinx: return AbrirQuinx();
        case F::QuinxUSB: return AbrirQuinxUSB();
        case F::KolvarLCLan: return AbrirKolvarLan();
        case F::CronoNet: return AbrirCronoNet();
        }
    } catch (const std::exception &e) {
        Contexto.Log(FormatW(QStringLiteral("Sistema %s desactivado (%s) Para configurarlo utilice la ventana de opciones"),
                             {QString::fromUtf8(DatosFamilia(familia).nombre), platform::ExceptionText(e)}),
                     4);
        Contexto.vista.MostrarConexion(familia, false);
    }
    return false;
}

void TInterfacesContador::Cerrar(TFamiliaContador familia)
{
    // Unlike Abrir, this catches nothing: an exception from a closing method reaches the caller.
    switch (familia) {
    case F::AMB: CerrarAMB(); break;
    case F::AMB9200: CerrarAMB9200(); break;
    case F::AMBLan: CerrarAMBLan(); break;
    case F::Kyosho: CerrarKyosho(); break;
    case F::Robitronic: CerrarRobitronic(); break;
    case F::EZLap: CerrarEasyLap(); break;
    case F::Qelm: CerrarQelm(); break;
    case F::Ulvo: CerrarUSec(); break;
    case F::DCD: CerrarDCD(); break;
    case F::Parsi: CerrarParsi(); break;
    case F::SpeedTx: CerrarSpeedTransponder(); break;
    case F::Vetra: CerrarVetra(); break;
    case F::Ricino: CerrarRicino(); break;
    case F::KolvarLCSerie: CerrarKolvarSerie(); break;
    case F::MRC: CerrarMRC(); break;
    case F::Slot: CerrarSlot(); break;
    case F::Quinx: CerrarQuinx(); break;
    case F::QuinxUSB: CerrarQuinxUSB(); break;
    case F::KolvarLCLan: CerrarKolvarLan(); break;
    case F::CronoNet: CerrarCronoNet(); break;
    }
}

bool TInterfacesContador::Abierto(TFamiliaContador familia) const
{
    const std::uint8_t protocolo = Contexto.estado.ProtocoloSerieActivo;
    const bool abierto = ComPort1.IsOpen();
    switch (familia) {
    // AMB and AMB9200 use the same protocol number, so the decoder's kind decides: an open port
    // with protocol 1 and Kind9200 is true for AMB9200 and false for AMB.
    case F::AMB: return abierto && protocolo == 1 && DecoderAMB.DecoderKind == TAMBDecoder::KindAmb;
    case F::AMB9200: return abierto && protocolo == 1 && DecoderAMB.DecoderKind == TAMBDecoder::Kind9200;
    // The decoder is asked instead of the port, because it can also be connected by USB, with
    // ComPort1 closed. The name then separates Robitronic from EasyLap, so NombreContador has to
    // hold exactly one of these two texts.
    case F::Robitronic: return DecoderRobitronic.Connected(&ComPort1) && NombreContador == u"Robitronic";
    case F::EZLap: return DecoderRobitronic.Connected(&ComPort1) && NombreContador == u"EasyLap";
    // Any state but unconnected counts as open, including a connection still being set up.
    case F::AMBLan: return Red.SocketP3.state() != QAbstractSocket::UnconnectedState;
    case F::KolvarLCLan: return Red.ConectadoKolvarLan();
    case F::CronoNet: return Red.EscuchandoCronoNet();
    case F::Slot: return slotConectado_;
    case F::Quinx: return false;
    case F::QuinxUSB: return Eventos.QuinxUSBConectado;
    default: break;
    }
    // The remaining families are open when the port is open under their own protocol number. A
    // negative number marks a family that can never match here.
    const int propio = DatosFamilia(familia).protocolo;
    return abierto && propio >= 0 && protocolo == propio;
}

void TInterfacesContador::ConexionDecoderRobitronic(int tipo)
{
    // ConectarEventosRobitronic calls this while the wiring is under way: a connection type that
    // cannot be set is logged, and the decoders that follow are still wired.
    try {
        DecoderRobitronic.SetConnectionType(quint8(tipo));
    } catch (const std::exception &e) {
        Contexto.Log(platform::ExceptionText(e), 4);
    }
}

void TInterfacesContador::DesarmarDecoderRobitronic()
{
    // Only the flag is cleared; the connection is not closed here.
    DecoderRobitronic.Armed = false;
}

void TInterfacesContador::ControlReenvioAMBP3(bool)
{
    // The passing handler reads the setting itself.
}

void TInterfacesContador::ConfigurarOrvid(bool activo, const QString &puerto)
{
    // ComPort1AfterOpen reads Enabled as well as estado.OrvidActivo, so either one is enough for
    // an opened port to be shown as Orvid's.
    DecoderOrvid.Enabled = activo;
    DecoderOrvid.PortSetup = puerto;
}

void TInterfacesContador::AplicarControlCarriles()
{
    // The detector holds a copy of the setting, so this has to be called again after the setting
    // changes.
    DetectorSlot.ControlPistas = Contexto.ajustes.Slot.ActivarSG.valor;
}

}  // namespace timing
