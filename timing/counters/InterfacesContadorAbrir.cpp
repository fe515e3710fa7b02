// Opening, closing and starting each lap-counter interface.

#include "InterfacesContador.h"

#include "Exception.h"
#include "Prompt.h"
#include "Translate.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uKolvar.h"

namespace timing {

namespace {

using F = TFamiliaContador;
using manager::FormatW;

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Opening

void TInterfacesContador::AbrirSerie(const QString &nombre, TComPort::Entrega entrega,
                                     const std::function<void()> &preparar)
{
    // An interface whose code is the active one is left alone by this call, which is how its port
    // can still be open at the test below. Every other interface is closed, since all the serial
    // decoders share ComPort1.
    CerrarOtrosContadores();
    Eventos.MostrarEstado(false, nombre);
    // Must come after CerrarOtrosContadores: CerrarKyosho sets the delivery back to Ventana, which
    // would undo the Lector mode that AbrirKyosho asks for. It also comes before Open, so the mode
    // holds from the first byte.
    ComPort1.SetEntrega(entrega);
    // `preparar` is not run for an open port, so a port name or line setting changed meanwhile
    // takes effect only after the port has been closed and opened again.
    if (ComPort1.IsOpen()) {
        ComPort1AfterOpen();
        return;
    }
    // Runs with the port closed, so the name and line parameters are in place when Open uses them.
    // An exception from either call goes to the caller, with the interface already shown as not
    // connected.
    preparar();
    ComPort1.Open();
}

// The debug switch DepuracionSerie gives a way in without a device: the decoder-started handler is
// called directly and ComPort1 is never opened.
void TInterfacesContador::AbrirAMB()
{
    // Has to run before DecoderKind changes, because CerrarAMB and CerrarAMB9200 look at the kind
    // to decide whether the port is theirs. With code 7 active and a 9200 port open, CerrarAMB9200
    // still sees Kind9200 here and closes it; after the assignment it would see KindAmb and leave
    // the port open. The second pass inside AbrirSerie comes too late for that.
    CerrarOtrosContadores();
    Eventos.MostrarEstado(false, QStringLiteral("AMB"));
    DecoderAMB.DecoderKind = TAMBDecoder::KindAmb;
    Contexto.Log(platform::Translate("Searching for AMB decoder"), 3);
    // The connect control stays disabled while the decoder is being searched for; CerrarAMB
    // enables it again.
    Contexto.vista.HabilitarConectar(F::AMB, false);
    if (DepuracionSerie) {
        AMBDecodificadorIniciado(0);
        return;
    }
    AbrirSerie(QStringLiteral("AMB"), TComPort::Entrega::Ventana, [this] {
        ComPort1.Configure(Contexto.ajustes.AMB.Puerto, TAMBDecoder::Line());
        DecoderAMB.SetupPort(&ComPort1);
    });
}

// Uses the same decoder object, protocol number and status name as AbrirAMB. What differs is the
// kind, the port setting and the control that is disabled, and there is no debug path. The order
// of the first steps matters for the same reason as there.
void TInterfacesContador::AbrirAMB9200()
{
    CerrarOtrosContadores();
    Eventos.MostrarEstado(false, QStringLiteral("AMB"));
    DecoderAMB.DecoderKind = TAMBDecoder::Kind9200;
    Contexto.Log(platform::Translate("Searching for AMB 9200 decoder"), 3);
    Contexto.vista.HabilitarConectar(F::AMB9200, false);
    AbrirSerie(QStringLiteral("AMB"), TComPort::Entrega::Ventana, [this] {
        ComPort1.Configure(Contexto.ajustes.AMB9200.Puerto, TAMBDecoder::Line());
        DecoderAMB.SetupPort(&ComPort1);
    });
}

void TInterfacesContador::AbrirKyosho()
{
    // Tested before anything else is touched: without a usable Kyosho decoder the other interfaces
    // stay open and the status does not change.
    if (!KyoshoDisponible())
        return;
    // Its events run on the port's reader thread and reach the window as posted messages.
    AbrirSerie(QStringLiteral("Kyosho IC Tag"), TComPort::Entrega::Lector, [this] {
        ComPort1.Configure(Contexto.ajustes.Kyosho.Puerto, TKyoshoDecoder::Line());
        // Drops what an earlier session left in the buffer, so it cannot join the first bytes of
        // the new one. It goes through EnLector because this decoder is worked from the reader
        // thread.
        ComPort1.EnLector([this] { DecoderKyosho->ClearBuffer(); });
    });
}

// Robitronic and EasyLap share one decoder object, which reaches its unit over the serial port or
// over USB. The name, family and port passed in tell which of the two is being opened.
void TInterfacesContador::AbrirRobitronicComo(const QString &nombre, TFamiliaContador familia, const QString &puerto)
{
    // A live link is kept. Over RS232 the port-opened handling is repeated, while over USB there
    // is nothing to repeat; in both cases the other interfaces are not closed again.
    if (DecoderRobitronic.Connected(&ComPort1)) {
        if (DecoderRobitronic.ConnectionType == TRobitronicDecoder::RS232)
            ComPort1AfterOpen();
        return;
    }
    // Set before either link opens, so that events raised during the opening already find the
    // right name.
    NombreContador = nombre;
    if (DecoderRobitronic.ConnectionType != TRobitronicDecoder::USB) {
        AbrirSerie(nombre, TComPort::Entrega::Ventana, [this, puerto] { DecoderRobitronic.SetupPort(&ComPort1, puerto); });
        return;
    }
    CerrarOtrosContadores();
    Eventos.MostrarEstado(false, nombre);
    // The USB link bypasses ComPort1, so the first steps of AbrirSerie are repeated above. An
    // exception here skips the lines below and leaves the interface shown as not connected.
    DecoderRobitronic.OpenUSB();
    Contexto.Log((familia == F::Robitronic ? QStringLiteral("RobitronicUSB Connected. Serial: ")
                                           : QStringLiteral("EasyLap USB Connected. Serial: ")) +
                     DecoderRobitronic.SerialNumber(),
                 3);
    Eventos.MostrarEstado(true, nombre);
    Contexto.vista.MostrarConexion(familia, true);
}

void TInterfacesContador::AbrirRobitronic()
{
    AbrirRobitronicComo(QStringLiteral("Robitronic"), F::Robitronic, Contexto.ajustes.Robitronic.Puerto);
}

void TInterfacesContador::AbrirEasyLap()
{
    AbrirRobitronicComo(QStringLiteral("EasyLap"), F::EZLap, Contexto.ajustes.EZLap.Puerto);
}

void TInterfacesContador::AbrirQelm()
{
    AbrirSerie(QStringLiteral("Qelm"), TComPort::Entrega::Ventana,
               [this] { DecoderQelm.SetupPort(&ComPort1, Contexto.ajustes.Qelm.Puerto); });
}

void TInterfacesContador::AbrirUSec()
{
    AbrirSerie(QStringLiteral("U-Sec RcTimer lapcounter"), TComPort::Entrega::Ventana,
               [this] { DecoderUlvo.SetupPort(&ComPort1, Contexto.ajustes.Ulvo.Puerto); });
}

void TInterfacesContador::AbrirDCD()
{
    AbrirSerie(QStringLiteral("DirtChamp Design"), TComPort::Entrega::Ventana,
               [this] { DecoderDCD.SetupPort(&ComPort1, Contexto.ajustes.DCD.Puerto); });
}

void TInterfacesContador::AbrirParsi()
{
    AbrirSerie(QStringLiteral("Parsi decoder"), TComPort::Entrega::Ventana,
               [this] { DecoderParsi.SetupPort(&ComPort1, Contexto.ajustes.Parsi.Puerto); });
}

// No port name is passed to SetupPort, unlike the decoders above; ConfigurarOrvid is the call that
// takes the Orvid port.
void TInterfacesContador::AbrirOrvid()
{
    AbrirSerie(QStringLiteral("Orvid lapcounter"), TComPort::Entrega::Ventana,
               [this] { DecoderOrvid.SetupPort(&ComPort1); });
}

void TInterfacesContador::AbrirSpeedTransponder()
{
    // A simulated decoder needs no port, so nothing is closed or opened. ArrancarSpeedTransponder
    // makes the same exception and starts with the port closed.
    if (DecoderSpeedTx.Simulate)
        return;
    CerrarOtrosContadores();
    Eventos.MostrarEstado(false, QStringLiteral("Speed Transponder"));
    ComPort1.SetEntrega(TComPort::Entrega::Ventana);
    // The decoder opens the port itself: 9600,8,N,1 with CTS output flow and RTS on.
    const QString puerto = Contexto.ajustes.SpeedTx.Puerto;
    DecoderSpeedTx.Open(&ComPort1, puerto);
    Contexto.Log(platform::Translate("Speed Transponder decoder COMPORT [") + puerto +
                     QStringLiteral("] opened. 9600,8,N,1 - CTS flow"),
                 3);
}

// Opens the port through the decoder, then asks the unit for a transponder id; the reply, not the
// opened port, decides whether Vetra counts as connected.
bool TInterfacesContador::AbrirVetra()
{
    CerrarOtrosContadores();
    // Set here too, because CerrarKyosho, which restores this mode, is skipped while Kyosho is
    // still the active code. Without it the bytes could go on arriving on the reader thread.
    ComPort1.SetEntrega(TComPort::Entrega::Ventana);
    DecoderVetra.Port = &ComPort1;
    const QString noConectado = QStringLiteral("El Vetra no parece estar conectado al puerto");
    // A port that cannot be opened ends here as a false result with two log entries. AbrirRicino
    // and AbrirKolvarSerie have no such block and let the exception reach their caller.
    try {
        DecoderVetra.Open(Contexto.ajustes.PuertoVetra());
    } catch (const std::exception &e) {
        Contexto.Log(noConectado, 4);
        Contexto.Log(platform::ExceptionText(e), 6);
        Eventos.MostrarEstado(false, QStringLiteral("Vetra"));
        return false;
    }
    const int id = DecoderVetra.ReadTransponderId();
    // The value -1 passes as connected along with zero and the positive ids; only lower values
    // mean failure. So 0 and -1 give true, and -2 gives false, which also releases the port below.
    const bool conectado = id >= 0 || id == -1;
    if (conectado)
        Contexto.Log(platform::Translate("Vetra confirmó la petición de conexión"), 3);
    else
        Contexto.Log(noConectado, 4);
    Eventos.MostrarEstado(conectado, QStringLiteral("Vetra"));
    SoltarSiNoConectado(conectado);
    return conectado;
}

bool TInterfacesContador::AbrirRicino()
{
    CerrarOtrosContadores();
    ComPort1.SetEntrega(TComPort::Entrega::Ventana);
    DecoderRicino.Port = &ComPort1;
    // An exception raised here goes to the caller; at start-up AbrirContadoresArranque catches it
    // and switches the interface off.
    DecoderRicino.Open(Contexto.ajustes.Ricino.Puerto);
    // The unit's answer is the result: a unit that does not answer is not reported as connected.
    const bool conectado = DecoderRicino.CheckConnection() == -1;
    Contexto.Log(conectado ? QStringLiteral("RiCino conectado") : QStringLiteral("RiCino no conectado"),
                 conectado ? 3 : 4);
    Eventos.MostrarEstado(conectado, QStringLiteral("RiCino"));
    SoltarSiNoConectado(conectado);
    return conectado;
}

// Runs on a second TRicinoDecoder object, with its own port setting and protocol 13 where RiCino
// has 9, so the two can be told apart when the shared port is closed.
bool TInterfacesContador::AbrirKolvarSerie()
{
    CerrarOtrosContadores();
    ComPort1.SetEntrega(TComPort::Entrega::Ventana);
    DecoderKolvarSerie.Port = &ComPort1;
    DecoderKolvarSerie.Open(Contexto.ajustes.KolvarLCSerie.Puerto);
    // The value -1 means that the unit answered; 0, 1 or anything else counts as not connected, so
    // the result must not be read as a plain true or false. An answer of 0, for instance, is
    // logged at level 4, shown as off, and the port is closed.
    const bool conectado = DecoderKolvarSerie.CheckConnection() == -1;
    Contexto.Log(conectado ? QStringLiteral("Kolvar conectado") : QStringLiteral("Kolvar no conectado"),
                 conectado ? 3 : 4);
    Eventos.MostrarEstado(conectado, QStringLiteral("Kolvar"));
    Contexto.vista.MostrarConexion(F::KolvarLCSerie, conectado);
    SoltarSiNoConectado(conectado);
    return conectado;
}

bool TInterfacesContador::AbrirMRC()
{
    CerrarOtrosContadores();
    ComPort1.SetEntrega(TComPort::Entrega::Ventana);
    DecoderMRC.Port = &ComPort1;
    // A working link is kept: the unit is opened again only if the port is closed or the state is
    // not Connected. An open port whose decoder never reached Connected is therefore tried again.
    if (!ComPort1.IsOpen() || DecoderMRC.State != TMRCDecoder::Connected)
        DecoderMRC.Open(Contexto.ajustes.MRC.Puerto);
    // State is read again after Open, so the decoder's own state decides the result and, on
    // failure, supplies the text for the log.
    const bool conectado = DecoderMRC.State == TMRCDecoder::Connected;
    if (!conectado)
        Contexto.Log(FormatW(QStringLiteral("Mini Race Challenge no conectado: %s"), {DecoderMRC.StateText()}), 4);
    Eventos.MostrarEstado(conectado, QStringLiteral("Mini Race Challenge"));
    SoltarSiNoConectado(conectado);
    return conectado;
}

void TInterfacesContador::SoltarSiNoConectado(bool conectado)
{
    // A unit that did not answer is reported as not open, and its switch goes off: the port is not kept for it.
    if (!conectado)
        ComPort1.Close();
}

// Only a return of 1 from the detector is a connection. The status display is not changed here;
// ArrancarSlot does that once the detector has been started.
bool TInterfacesContador::AbrirSlot()
{
    CerrarOtrosContadores();
    slotConectado_ = DetectorSlot.Connect() == 1;
    return slotConectado_;
}

bool TInterfacesContador::AbrirQuinx()
{
    CerrarOtrosContadores();
    return DetectorQuinx.Connect() == 1;
}

bool TInterfacesContador::AbrirQuinxUSB()
{
    // A connected bridge is reused as it is, and the other interfaces are not closed again.
    if (Eventos.QuinxUSBConectado)
        return true;
    CerrarOtrosContadores();
    // Blanks are trimmed, so a setting made only of spaces counts as empty and goes straight to
    // detection.
    const QString puerto = Contexto.ajustes.QuinxUSB.Puerto.valor.trimmed();
    bool conectado = ConectarQuinxUSB(puerto);
    // Falls back to detection when the configured port fails. With "COM5" set and no bridge there,
    // the first try uses COM5 and the second an empty name. With no port set the first try was
    // already a detection, so it is not repeated.
    if (!conectado && !puerto.isEmpty())
        conectado = ConectarQuinxUSB(QString());
    return conectado;
}

bool TInterfacesContador::ConectarQuinxUSB(const QString &puerto)
{
    // The receiver is set before Connect, so messages sent during the connection have somewhere to
    // go.
    DetectorQuinxUSB.Window = &Receptor;
    DetectorQuinxUSB.PortName = puerto;
    if (puerto.isEmpty())
        Contexto.Log(platform::Translate("Detecting Quinx USB Connection port"), 3);
    else
        Contexto.Log(FormatW(QStringLiteral("Opening Quinx USB Connection on port %s"), {puerto}), 3);
    const int rc = DetectorQuinxUSB.Connect();
    if (rc != 1) {
        Contexto.Log(platform::Translate("Quinx USB Connection failed. Port not detected"), 4);
        return false;
    }
    // Read back from the detector, since with an empty name the port is known only after Connect.
    QString encontrado = DetectorQuinxUSB.PortName;
    // Cuts off a device prefix in front of the port name: in "\\.\COM12" the text COM is at index
    // 4, which leaves "COM12". A plain "COM3" has it at index 0 and a name without COM gives -1,
    // so both stay as they are.
    if (const qsizetype com = encontrado.indexOf(QLatin1String("COM")); com > 0)
        encontrado = encontrado.mid(com);
    // The port that worked replaces the setting, so the next AbrirQuinxUSB tries it first, even
    // when detection found a different one from the port configured.
    Contexto.ajustes.QuinxUSB.Puerto = encontrado;
    Contexto.vista.MostrarPuertoQuinxUSB(encontrado);
    Contexto.Log(FormatW(QStringLiteral("Quinx USB Connection. Port=%s, RC=%d"), {encontrado, rc}), 3);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Closing

void TInterfacesContador::CerrarSerie(std::uint8_t protocolo, const QString &texto, int nivel,
                                      const std::function<void()> &antes)
{
    // ComPort1 is shared and CerrarOtrosContadores calls nearly every close method, so only the
    // owner may close it: with protocol 9 active, CerrarQelm passes 10 and returns here. These
    // protocol numbers are not the codes of TipoContadorActivo; Kyosho is 2 here and 9 there.
    if (Contexto.estado.ProtocoloSerieActivo != protocolo || !ComPort1.IsOpen())
        return;
    Contexto.Log(texto + ComPort1.Name(), nivel);
    // Runs while the port is still open, so the decoder can send its last commands through it.
    if (antes) {
        try {
            antes();
        } catch (const std::exception &e) {
            Contexto.Log(platform::ExceptionText(e), 4);  // the device is gone; the port closes all the same
        }
    }
    ComPort1.Close();
}

void TInterfacesContador::CerrarAMB()
{
    // AMB and AMB 9200 share the protocol: the decoder's kind tells whose port it is.
    if (DecoderAMB.DecoderKind == TAMBDecoder::KindAmb)
        CerrarSerie(1, QStringLiteral("Closing AMB port "), 3);
    // From here on the steps run even when the port was not closed above, so the control and the
    // status are reset also after an opening that failed. The id belongs to the decoder object
    // shared by both kinds.
    DecoderAMB.DecoderId.clear();
    Contexto.vista.HabilitarConectar(F::AMB, true);
    Eventos.MostrarEstado(false, QStringLiteral("AMB"));
    Contexto.vista.MostrarConexion(F::AMB, false);
}

void TInterfacesContador::CerrarAMB9200()
{
    if (DecoderAMB.DecoderKind == TAMBDecoder::Kind9200)
        CerrarSerie(1, QStringLiteral("Closing AMB 9200 port "), 3);
    DecoderAMB.DecoderId.clear();
    Contexto.vista.HabilitarConectar(F::AMB9200, true);
    Eventos.MostrarEstado(false, QStringLiteral("AMB"));
    Contexto.vista.MostrarConexion(F::AMB9200, false);
}

void TInterfacesContador::CerrarAMBLan()
{
    Red.CerrarAMBLan();
    Eventos.MostrarEstado(false, QStringLiteral("AMB"));
    Contexto.vista.MostrarConexion(F::AMBLan, false);
}

void TInterfacesContador::CerrarKyosho()
{
    CerrarSerie(2, QStringLiteral("Cerrando puerto Kyosho ICS "), 6);
    // Done once the Kyosho port is closed, so that the next decoder gets its bytes on the window
    // side again. It also runs when another protocol owns the port, which is why AbrirSerie sets
    // the mode after closing the others.
    ComPort1.SetEntrega(TComPort::Entrega::Ventana);
    Eventos.MostrarEstado(false, QStringLiteral("Kyosho IC Tag"));
    Contexto.vista.MostrarConexion(F::Kyosho, false);
}

void TInterfacesContador::CerrarRobitronicComo(const QString &nombre, TFamiliaContador familia,
                                               const TAjustesPuertoConexion &ajustes, const QString &texto)
{
    // Both brands use protocol 3, so the protocol alone cannot tell whose link it is; the switch
    // does. With EasyLap on and Robitronic off, CerrarRobitronic changes only the status. For the
    // same reason the switch must still be on when its own link is to be closed.
    if (ajustes.Activar.valor) {
        // The link is chosen from the settings and not from the decoder's ConnectionType, so the
        // settings must still describe the open link when this runs.
        if (ajustes.usb()) {
            Contexto.Log(texto + QStringLiteral("USB"), 6);
            DecoderRobitronic.CloseUSB();
        } else {
            CerrarSerie(3, texto, 6);
        }
    }
    Eventos.MostrarEstado(false, nombre);
    Contexto.vista.MostrarConexion(familia, false);
}

void TInterfacesContador::CerrarRobitronic()
{
    CerrarRobitronicComo(QStringLiteral("Robitronic"), F::Robitronic, Contexto.ajustes.Robitronic,
                         QStringLiteral("Cerrando puerto ROBITRONIC "));
}

void TInterfacesContador::CerrarEasyLap()
{
    CerrarRobitronicComo(QStringLiteral("EasyLap"), F::EZLap, Contexto.ajustes.EZLap,
                         QStringLiteral("Cerrando puerto EasyLap "));
}

void TInterfacesContador::CerrarQelm()
{
    CerrarSerie(10, QStringLiteral("Cerrando puerto Qelm "), 6);
    Eventos.MostrarEstado(false, QStringLiteral("Qelm"));
    Contexto.vista.MostrarConexion(F::Qelm, false);
}

void TInterfacesContador::CerrarUSec()
{
    CerrarSerie(4, QStringLiteral("Closing port ULVO "), 6);
    Eventos.MostrarEstado(false, QStringLiteral("U-Sec RcTimer lapcounter"));
    Contexto.vista.MostrarConexion(F::Ulvo, false);
}

void TInterfacesContador::CerrarOrvid()
{
    CerrarSerie(7, QStringLiteral("Closing port Orvid "), 6);
    Eventos.MostrarEstado(false, QStringLiteral("Orvid lapcounter"));
}

void TInterfacesContador::CerrarSpeedTransponder()
{
    CerrarSerie(11, QStringLiteral("Cerrando puerto Speed Transponder Decoder "), 6);
    Eventos.MostrarEstado(false, QStringLiteral("Speed Transponder"));
    Contexto.vista.MostrarConexion(F::SpeedTx, false);
}

void TInterfacesContador::CerrarParsi()
{
    CerrarSerie(8, QStringLiteral("Cerrando puerto Parsi Decoder "), 6);
    // Done after the port is closed, and also when Parsi did not own it.
    DecoderParsi.Reset();
    Eventos.MostrarEstado(false, QStringLiteral("Parsi decoder"));
    Contexto.vista.MostrarConexion(F::Parsi, false);
}

void TInterfacesContador::CerrarDCD()
{
    CerrarSerie(6, QStringLiteral("Cerrando puerto DCD TimeR "), 6);
    Eventos.MostrarEstado(false, QStringLiteral("DirtChamp Design"));
    Contexto.vista.MostrarConexion(F::DCD, false);
}

void TInterfacesContador::CerrarVetra()
{
    // Stop is passed as `antes` so that it runs only if protocol 5 owns the open port. Called
    // directly it would act on ComPort1 while another decoder is using it. RiCino, Kolvar and MRC
    // below do the same.
    CerrarSerie(5, QStringLiteral("Cerrando puerto Vetra "), 6, [this] { DecoderVetra.Stop(); });
    Eventos.MostrarEstado(false, QStringLiteral("Vetra"));
}

void TInterfacesContador::CerrarRicino()
{
    CerrarSerie(9, QStringLiteral("Closing RiCino serial port "), 6, [this] { DecoderRicino.Stop(); });
    Eventos.MostrarEstado(false, QStringLiteral("RiCino"));
}

void TInterfacesContador::CerrarKolvarSerie()
{
    CerrarSerie(13, QStringLiteral("Closing Kolvar protocol serial port "), 6, [this] { DecoderKolvarSerie.Stop(); });
    Eventos.MostrarEstado(false, QStringLiteral("Kolvar"));
    Contexto.vista.MostrarConexion(F::KolvarLCSerie, false);
}

void TInterfacesContador::CerrarMRC()
{
    CerrarSerie(12, QStringLiteral("Closing Mini Race Challenge serial port "), 6, [this] {
        // The lights are stopped while the decoder is still open, hence before its Close. If
        // either call raises, CerrarSerie logs it and closes the port anyway.
        DecoderMRC.LightsStop();
        DecoderMRC.Close();
    });
    Eventos.MostrarEstado(false, QStringLiteral("Mini Race Challenge"));
}

void TInterfacesContador::CerrarSlot()
{
    // A slot interface that is off has nothing to close, and the status shown is another counter's.
    if (!Contexto.ajustes.Slot.Activar.valor)
        return;
    DetectorSlot.Stop();
    Eventos.MostrarEstado(false, QStringLiteral("Slot"));
}

void TInterfacesContador::CerrarQuinx()
{
    // The status name "Quinx" is shared with the USB detector, so a Quinx interface that is off
    // must not mark it as disconnected.
    if (!Contexto.ajustes.Quinx.Activar.valor)
        return;
    DetectorQuinx.Stop();
    Eventos.MostrarEstado(false, QStringLiteral("Quinx"));
}

void TInterfacesContador::CerrarQuinxUSB()
{
    // Only a connected bridge has anything to close (and to ask about during a race).
    if (!Eventos.QuinxUSBConectado)
        return;
    // The question is asked only during a race. A "no" leaves the bridge connected, and as nothing
    // is returned, callers such as CerrarOtrosContadores simply carry on.
    if (Contexto.carrera.CarreraIniciada() &&
        !platform::AskYesNo(platform::Translate("La carrera está en marcha ¿Desea desconectar el puente de todas formas?")))
        return;
    DetectorQuinxUSB.Disconnect();
    Eventos.MostrarEstado(false, QStringLiteral("Quinx"));
}

void TInterfacesContador::CerrarKolvarLan()
{
    Red.CerrarKolvarLan();
}

void TInterfacesContador::CerrarCronoNet()
{
    Red.CerrarCronoNet();
    Eventos.MostrarEstado(false, QStringLiteral("CronoNet"));
    Contexto.vista.MostrarConexion(F::CronoNet, false);
}

// Every open method that takes over the shared resources calls this first. The close methods are
// called whether or not their interface is open, so each must do no harm when it has nothing to
// close.
void TInterfacesContador::CerrarOtrosContadores()
{
    // Copied once, so the interface to be spared stays the same through the whole loop even if a
    // close method changes the state.
    const int activo = Contexto.estado.TipoContadorActivo;
    // Pairs each TipoContadorActivo code with its close method, in the order they run. With 13
    // active, CerrarRicino is skipped and the others are called; a code that is not in the table
    // spares none, apart from an enabled Orvid. A new interface needs an entry here, or it stays
    // open when another one takes over.
    const std::pair<int, void (TInterfacesContador::*)()> orden[] = {
        {7, &TInterfacesContador::CerrarAMB},          {15, &TInterfacesContador::CerrarAMB9200},
        {8, &TInterfacesContador::CerrarAMBLan},       {2, &TInterfacesContador::CerrarQuinxUSB},
        {3, &TInterfacesContador::CerrarQuinx},        {4, &TInterfacesContador::CerrarVetra},
        {13, &TInterfacesContador::CerrarRicino},      {17, &TInterfacesContador::CerrarMRC},
        {5, &TInterfacesContador::CerrarSlot},         {1, &TInterfacesContador::CerrarRobitronic},
        {6, &TInterfacesContador::CerrarEasyLap},      {14, &TInterfacesContador::CerrarQelm},
        {10, &TInterfacesContador::CerrarUSec},        {-1, &TInterfacesContador::CerrarOrvid},
        {11, &TInterfacesContador::CerrarDCD},         {12, &TInterfacesContador::CerrarParsi},
        {9, &TInterfacesContador::CerrarKyosho},       {16, &TInterfacesContador::CerrarSpeedTransponder},
        {18, &TInterfacesContador::CerrarKolvarSerie}, {19, &TInterfacesContador::CerrarKolvarLan},
        {20, &TInterfacesContador::CerrarCronoNet},
    };
    for (const auto &[codigo, cerrar] : orden) {
        if (codigo == activo)
            continue;
        if (codigo < 0 && (Contexto.estado.OrvidActivo || DecoderOrvid.Enabled))
            continue;  // Orvid has no code: its own switch keeps it
        (this->*cerrar)();
    }
}

// Closes one interface only: the first in this order that is switched on. Those in neither table,
// such as AMB or Vetra, are not closed from here.
void TInterfacesContador::CerrarContadorActivo()
{
    const TAjustesContadores &a = Contexto.ajustes;
    const std::pair<const AjusteBool *, void (TInterfacesContador::*)()> primeros[] = {
        {&a.Kyosho.Activar, &TInterfacesContador::CerrarKyosho}, {&a.Robitronic.Activar, &TInterfacesContador::CerrarRobitronic},
        {&a.Qelm.Activar, &TInterfacesContador::CerrarQelm},     {&a.Ulvo.Activar, &TInterfacesContador::CerrarUSec},
        {&a.DCD.Activar, &TInterfacesContador::CerrarDCD},       {&a.Parsi.Activar, &TInterfacesContador::CerrarParsi},
    };
    for (const auto &[activar, cerrar] : primeros) {
        if (activar->valor) {
            (this->*cerrar)();
            return;
        }
    }
    // Orvid sits between the two tables because it is tested by two flags, either of which is
    // enough, and not by a single setting as the rest are.
    if (Contexto.estado.OrvidActivo || DecoderOrvid.Enabled) {
        CerrarOrvid();
        return;
    }
    const std::pair<const AjusteBool *, void (TInterfacesContador::*)()> resto[] = {
        {&a.SpeedTx.Activar, &TInterfacesContador::CerrarSpeedTransponder},
        {&a.MRC.Activar, &TInterfacesContador::CerrarMRC},
        {&a.KolvarLCSerie.Activar, &TInterfacesContador::CerrarKolvarSerie},
        {&a.KolvarLCLan.Activar, &TInterfacesContador::CerrarKolvarLan},
        {&a.CronoNet.Activar, &TInterfacesContador::CerrarCronoNet},
    };
    for (const auto &[activar, cerrar] : resto) {
        if (activar->valor) {
            (this->*cerrar)();
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Starting

void TInterfacesContador::ArrancarDecoder(TDecoder &decoder, const QString &desconectado)
{
    // With the port closed only the message is logged and the decoder keeps its state; nothing is
    // raised, so the caller is not told.
    if (!ComPort1.IsOpen()) {
        Contexto.Log(desconectado, 4);
        return;
    }
    // Cleared before the start command goes out: bytes left from earlier cannot mix with the
    // unit's answer, and the answer itself cannot be wiped.
    decoder.ClearBuffer();
    EscribirComando(decoder.StartCommand());
}

void TInterfacesContador::ArrancarKyosho()
{
    if (!KyoshoDisponible())
        return;
    if (!ComPort1.IsOpen()) {
        Contexto.Log(platform::Translate("Kyosho IC Tag reader disconnected"), 4);
        return;
    }
    Contexto.carrera.MarcarCronoLemans();
    // Declared outside the lambda, which fills it by reference. The lines below read it at once,
    // so they depend on EnLector returning only after the lambda has run.
    QByteArray comando;
    // The decoder belongs to the reader thread while it delivers there.
    ComPort1.EnLector([&] {
        DecoderKyosho->ClearBuffer();
        comando = DecoderKyosho->StartCommand();
    });
    Contexto.Log(QStringLiteral("OUTPUT: ") + VolcadoHex(comando), 6);
    EscribirComando(comando);
}

void TInterfacesContador::ArrancarUSec()
{
    ArrancarDecoder(DecoderUlvo, QStringLiteral("U-Sec RcTimer decoder disconnected"));
}

void TInterfacesContador::ArrancarOrvid()
{
    ArrancarDecoder(DecoderOrvid, QStringLiteral("Orvid decoder disconnected"));
}

void TInterfacesContador::ArrancarDCD()
{
    ArrancarDecoder(DecoderDCD, QStringLiteral("DCD decoder disconnected"));
}

void TInterfacesContador::ArrancarQelm()
{
    ArrancarDecoder(DecoderQelm, QStringLiteral("Qelm decoder disconnected"));
}

void TInterfacesContador::ArrancarRobitronicComo(const QString &desconectado)
{
    // Connected over either link: the serial port or the USB bridge.
    if (!DecoderRobitronic.Connected(&ComPort1)) {
        Contexto.Log(desconectado, 4);
        return;
    }
    DecoderRobitronic.ClearBuffer();
    // Called for both links, but the bytes are written only over RS232, as EscribirComando serves
    // the serial side; over USB the returned command is not used.
    const QByteArray comando = DecoderRobitronic.StartCommand();
    if (DecoderRobitronic.ConnectionType == TRobitronicDecoder::RS232)
        EscribirComando(comando);
}

void TInterfacesContador::ArrancarRobitronic()
{
    ArrancarRobitronicComo(QStringLiteral("Robitronic decoder disconnected"));
}

void TInterfacesContador::ArrancarEasyLap()
{
    ArrancarRobitronicComo(QStringLiteral("EZLap decoder disconnected"));
}

// Does not use ArrancarDecoder, because this decoder's Start needs the race's CronoLemans value
// and no command is written from here.
void TInterfacesContador::ArrancarParsi()
{
    if (!ComPort1.IsOpen()) {
        Contexto.Log(platform::Translate("Parsi decoder disconnected"), 4);
        return;
    }
    DecoderParsi.ClearBuffer();
    DecoderParsi.Start(Contexto.carrera.CronoLemans());
    Contexto.Log(platform::Translate("Starting Parsi message processing"), 3);
    Eventos.MostrarEstado(true, QStringLiteral("Parsi decoder"));
    // The race clock starts right here, without waiting for a message from the decoder.
    Contexto.carrera.ArrancarReloj();
}

void TInterfacesContador::ArrancarSpeedTransponder()
{
    if (!ComPort1.IsOpen() && !DecoderSpeedTx.Simulate) {
        Contexto.Log(platform::Translate("Speed Transponder decoder disconnected"), 4);
        return;
    }
    DecoderSpeedTx.ClearBuffer();
    // Turns milliseconds into a fraction of a day, which has 86,400,000 ms: a minimum lap of 5000
    // ms becomes about 0.0000579. The decimal constant keeps the division from being done in whole
    // numbers.
    DecoderSpeedTx.SendMinLap(Contexto.carrera.TiempoMinimoVueltaMs() / 86400000.0);
    DecoderSpeedTx.Reset();
}

bool TInterfacesContador::ArrancarMRC()
{
    // Needs both an open port and a decoder in the Connected state, unless serial debugging is on,
    // which lets the countdown start with no unit attached.
    if (!DepuracionSerie && !(ComPort1.IsOpen() && DecoderMRC.State == TMRCDecoder::Connected)) {
        Contexto.Log(platform::Translate("Mini Race Challenge decoder disconnected"), 4);
        return false;
    }
    DecoderMRC.StartCountdown(0, false);
    return true;
}

void TInterfacesContador::ArrancarSlot()
{
    // The detector is stopped and connected again at each start. CerrarSlot does nothing when the
    // slot interface is switched off.
    CerrarSlot();
    AbrirSlot();
    const TAjustesContadores &a = Contexto.ajustes;
    // The settings are copied at each start, so a change made in the options counts from the next
    // one, and all of them must be set before Start. The address is cut to 16 bits: 0x378 is
    // unchanged, while anything above 65535 would lose its high part.
    DetectorSlot.DireccionPuerto = std::uint16_t(a.DireccionPuertoSlot());
    DetectorSlot.Pausa = a.PausaSlot();
    DetectorSlot.ModoECP = a.Slot.ModoECP.valor;
    DetectorSlot.ModoPines = a.Slot.ModoSPP.valor;
    DetectorSlot.ControlPistas = a.Slot.ActivarSG.valor;
    DetectorSlot.Window = &Receptor;
    DetectorSlot.Start();
    Eventos.MostrarEstado(true, QStringLiteral("Slot"));
}

void TInterfacesContador::ArrancarQuinx()
{
    CerrarQuinx();
    AbrirQuinx();
    // Set after connecting and before Start, so the detector has its receiver when it begins. Only
    // a return of 1 from Start shows it as connected.
    DetectorQuinx.Window = &Receptor;
    Eventos.MostrarEstado(DetectorQuinx.Start() == 1, QStringLiteral("Quinx"));
}

// Unlike ArrancarQuinx this does not connect again; it works on the bridge that AbrirQuinxUSB left
// connected.
void TInterfacesContador::ArrancarQuinxUSB()
{
    DetectorQuinxUSB.Window = &Receptor;
    if (DetectorQuinxUSB.Start() != 1) {
        // The status is put right before raising, since nothing after the throw runs.
        Eventos.MostrarEstado(false, QStringLiteral("Quinx"));
        throw platform::Exception(platform::Translate("Quinx USB no pudo iniciar la carrera"));
    }
    Eventos.MostrarEstado(true, QStringLiteral("Quinx"));
}

// ---------------------------------------------------------------------------------------------------------------
// Start-up and shutdown

void TInterfacesContador::AbrirContadoresArranque()
{
    TAjustesContadores &a = Contexto.ajustes;
    // Switches a failed interface off. With the settings model linked it goes through Click, so
    // the model takes part in the change; otherwise the setting is written directly.
    auto desactivar = [this, &a](F f) {
        if (seleccion_)
            seleccion_->Click(f, false);
        else
            a.Activar(f) = false;
    };
    // Catches whatever the opening raises, so one missing decoder does not keep the interfaces
    // after it from being tried. Both AMB kinds appear as "AMB" in the message.
    auto serie = [&](F f, void (TInterfacesContador::*abrir)()) {
        try {
            (this->*abrir)();
        } catch (const std::exception &e) {
            desactivar(f);
            Contexto.Log(FormatW(QStringLiteral("Sistema %s desactivado (%s) Para configurarlo utilice la ventana de "
                                                "opciones"),
                                 {QStringLiteral("AMB"), platform::ExceptionText(e)}),
                         4);
        }
    };
    // AMB comes first if both are switched on. The two share one decoder object and one port, so
    // only one can be opened.
    if (a.AMB.Activar.valor)
        serie(F::AMB, &TInterfacesContador::AbrirAMB);
    else if (a.AMB9200.Activar.valor)
        serie(F::AMB9200, &TInterfacesContador::AbrirAMB9200);

    struct Paso {
        F familia;
        const char *conectando, *activo, *fallo, *desactivado;
        bool (TInterfacesContador::*abrir)();
    };
    using platform::N_;
    // The texts are kept untranslated in the table, and Translate is applied when each one is
    // logged in the loop.
    const Paso pasos[] = {
        {F::Vetra, N_("Conectando con sistema VETRA ..... "), N_("Sistema VETRA activo"),
         N_("No se puede conectar con sistema Vetra"),
         N_("Sistema VETRA desactivado (%s) Para configurarlo utilice la ventana de opciones"),
         &TInterfacesContador::AbrirVetra},
        {F::Ricino, N_("RiCino conectando ..."), N_("RiCino Activo"),
         N_("RiCino - Error de conexión"),
         N_("Sistema RiCino desactivado (%s) Para configurarlo utilice la ventana de opciones"),
         &TInterfacesContador::AbrirRicino},
        {F::KolvarLCSerie, N_("Kolvar conectando ..."), N_("Kolvar Activo"),
         N_("Kolvar - Error de conexión"),
         N_("Sistema Kolvar serial desactivado (%s) Para configurarlo utilice la ventana de opciones"),
         &TInterfacesContador::AbrirKolvarSerie},
        {F::KolvarLCLan, N_("Kolvar conectando ..."), N_("Kolvar Activo"),
         N_("Kolvar - Error de conexión"),
         N_("Sistema Kolvar LAN desactivado (%s) Para configurarlo utilice la ventana de opciones"),
         &TInterfacesContador::AbrirKolvarLan},
        {F::MRC, N_("Mini Race Challenge conectando ..."), N_("Mini Race Challenge Activo"),
         N_("Mini Race Challenge  - Error de conexión"),
         N_("Sistema Mini Race Challenge desactivado (%s) Para configurarlo utilice la ventana de opciones"),
         &TInterfacesContador::AbrirMRC},
        {F::CronoNet, N_("CronoNet conectando ..."), N_("CronoNet Activo"),
         N_("CronoNet - Error de conexión"),
         N_("Sistema CronoNet desactivado (%s) Para configurarlo utilice la ventana de opciones"),
         &TInterfacesContador::AbrirCronoNet},
    };
    for (const Paso &p : pasos) {
        if (!a.Activar(p.familia).valor)
            continue;
        Contexto.Log(platform::Translate(p.conectando), 1);
        try {
            // A false result is turned into an exception so that both kinds of failure take the
            // same path. If RiCino does not answer, AbrirRicino returns false, "RiCino - Error de
            // conexión" is raised and caught just below, RiCino is switched off, and that text
            // fills the %s of its message.
            if (!(this->*p.abrir)())
                throw platform::Exception(platform::Translate(p.fallo));
            Contexto.Log(platform::Translate(p.activo), 1);
        } catch (const std::exception &e) {
            desactivar(p.familia);
            Contexto.Log(FormatW(platform::Translate(p.desactivado), {platform::ExceptionText(e)}), 4);
        }
    }

    // The USB detector's box opens its bridge as the settings are read.
    if (a.QuinxUSB.Activar.valor && !AbrirQuinxUSB()) {
        // The opener reports failure by its return value, so the reason in the message is a fixed
        // text and not that of an exception.
        desactivar(F::QuinxUSB);
        Contexto.Log(FormatW(QStringLiteral("Sistema %s desactivado (%s) Para configurarlo utilice la ventana de "
                                            "opciones"),
                             {QStringLiteral("Quinx USB"), QStringLiteral("Quinx USB Connection failed")}),
                     4);
    }

    // With lane control on, DesactivarPistas is called already at start-up. The detector is
    // neither connected nor started here, so the address, mode and control flag are set first;
    // ArrancarSlot sets them again later.
    if (a.Slot.Activar.valor && a.Slot.ActivarSG.valor) {
        DetectorSlot.DireccionPuerto = std::uint16_t(a.DireccionPuertoSlot());
        DetectorSlot.ModoECP = a.Slot.ModoECP.valor;
        DetectorSlot.ControlPistas = true;
        DetectorSlot.DesactivarPistas();
    }
}

void TInterfacesContador::AbrirAMBLanArranque()
{
    const TAjustesAMBP3 &p3 = Contexto.ajustes.AMBP3;
    // Skips the step while the socket is connecting or connected, or while a search is running, so
    // repeated timer steps do not begin a second attempt on top of the first.
    if (p3.Activar.valor && Red.SocketP3.state() == QAbstractSocket::UnconnectedState && !Red.TimerSearch.isActive())
        AbrirAMBLan(p3.Host, true);
}

void TInterfacesContador::CerrarAlSalir()
{
    // Closes the port whichever protocol owns it, without the stop steps that the decoders' own
    // close methods run first.
    ComPort1.Close();
    Red.CerrarAMBLan();
}

}  // namespace timing
