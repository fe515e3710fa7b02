/*
 * Translates race control's requests into calls on the individual decoders, reached through c_. A
 * session goes through Comprobar, which opens and checks the devices switched on in the settings,
 * then Arrancar for a named family, and Detener at the end. Many serial decoders share the single
 * port ComPort1, which is why the serial checks and serial stops deal with the first active one
 * only. The start-light calls go to the optional Semaforo and do nothing when there is none.
 */
#include "RaceLapCounters.h"

#include "Exception.h"
#include "InterfacesContador.h"
#include "Translate.h"
#include "uKolvar.h"
#include "uStartLight.h"

#include <QThread>

namespace timing {

namespace {

// For decoders whose Start reports success at once; the remaining families are answered with
// Confirmado.
ArranqueContador Resultado(bool arrancado)
{
    return arrancado ? ArranqueContador::Inmediato : ArranqueContador::Fallido;
}

}  // namespace

// The name must match exactly, upper and lower case included. Vetra, Ricino and Kolvar serial give
// Inmediato or Fallido, MRC gives Confirmado or Fallido, and the others have no result to check,
// so they end at the Confirmado on the last line.
ArranqueContador TContadoresCarrera::Arrancar(const QString &familia)
{
    const std::string f = familia.toStdString();
    if (f == "VETRA")
        return Resultado(c_.DecoderVetra.Start());
    if (f == "RICINO")
        return Resultado(c_.DecoderRicino.Start());
    if (f == "KOLVAR_SERIAL")
        return Resultado(c_.DecoderKolvarSerie.Start());
    if (f == "KOLVAR_LAN")
        c_.ArrancarKolvarLan();
    else if (f == "QUINX_USB")
        c_.ArrancarQuinxUSB();
    else if (f == "QUINX")
        c_.ArrancarQuinx();
    else if (f == "SLOT")
        c_.ArrancarSlot();
    else if (f == "AMBP3")
        c_.ArrancarAMBLan();
    else if (f == "AMB") {
        // In serial debugging nothing is written to the port, yet the start still counts as
        // Confirmado.
        if (!DepuracionSerie) {
            const QByteArray inicio = c_.DecoderAMB.StartCommand();
            c_.Contexto.Log(QStringLiteral("OUTPUT:") + VolcadoHex(inicio), 6);
            c_.ComPort1.Write(inicio);
        }
    } else if (f == "AMB9200") {
        // Nothing is sent for this family; clearing the flag makes the decoder wait for a fresh
        // synchronisation.
        c_.DecoderAMB.Synced = false;  // the clock starts when the decoder reports its reset
    } else if (f == "KyoshoICTag")
        c_.ArrancarKyosho();
    else if (f == "Robitronic")
        c_.ArrancarRobitronic();
    else if (f == "EZLap")
        c_.ArrancarEasyLap();
    else if (f == "MRC")
        return c_.ArrancarMRC() ? ArranqueContador::Confirmado : ArranqueContador::Fallido;
    else if (f == "Qelm")
        c_.ArrancarQelm();
    else if (f == "USec")
        c_.ArrancarUSec();
    else if (f == "DCD")
        c_.ArrancarDCD();
    else if (f == "ParsiDecoder")
        c_.ArrancarParsi();
    else if (f == "ORVID")
        c_.ArrancarOrvid();
    else if (f == "SpeedTransponder")
        c_.ArrancarSpeedTransponder();
    else if (f == "Crononet")
        c_.ArrancarCronoNet();
    // Also reached by a name that matches no family: nothing is started and the answer is still
    // Confirmado.
    return ArranqueContador::Confirmado;
}

QString TContadoresCarrera::ComprobarSerie(bool abierto, const char *error)
{
    return abierto ? QString() : platform::Translate(error);
}

// An empty text means ready. The USB and LAN checks return only on failure, so several of them can
// be made in one call; a serial check returns its verdict at once. With AMBP3 and Robitronic on,
// both are checked; with Kyosho and DCD on, only Kyosho is.
QString TContadoresCarrera::Comprobar()
{
    const TAjustesContadores &a = c_.Contexto.ajustes;
    // Read before anything below opens the port. It serves the two AMB checks, which do not open
    // it themselves; the later ones open it first and must ask again.
    const bool puerto = c_.ComPort1.IsOpen();
    try {
        // An interface that is already connected is not opened again, as the test stops at the
        // first false part.
        if (a.QuinxUSB.Activar.valor && !c_.Eventos.QuinxUSBConectado && !c_.AbrirQuinxUSB())
            return platform::Translate("Quinx USB no pudo iniciar la carrera");
        if (a.KolvarLCLan.Activar.valor && !c_.Red.ReconectarKolvarLan())
            return platform::Translate("Kolvar Lan decoder disconnected!!");
        if (a.AMBP3.Activar.valor && !c_.Red.ConectadoP3()) {
            c_.AbrirAMBLan(a.AMBP3.Host, false);
            // Blocks the calling thread until the connection is made or EsperaAMBLanMs has passed,
            // 5 seconds by default.
            if (!c_.Red.SocketP3.waitForConnected(EsperaAMBLanMs))
                return platform::Translate("Can't connect to AMB Lan decoder. Run aborted");
        }
        // In serial debugging this check is passed over and the following ones are still made.
        if (a.AMB.Activar.valor && !DepuracionSerie)
            return ComprobarSerie(puerto, "AMB decoder disconnected!!");
        if (a.AMB9200.Activar.valor)
            return ComprobarSerie(puerto, "AMB 9200 decoder disconnected!!");
        if (a.Kyosho.Activar.valor) {
            c_.AbrirKyosho();
            return ComprobarSerie(c_.ComPort1.IsOpen(), "Kyosho IC Tag decoder disconnected!!");
        }
        if (a.Robitronic.Activar.valor) {
            c_.AbrirRobitronic();
            // Robitronic and EZLap share one decoder object, which judges the connection itself
            // from the port it is given.
            return ComprobarSerie(c_.DecoderRobitronic.Connected(&c_.ComPort1), "Robitronic decoder disconnected");
        }
        if (a.EZLap.Activar.valor) {
            c_.AbrirEasyLap();
            return ComprobarSerie(c_.DecoderRobitronic.Connected(&c_.ComPort1), "EZLap decoder disconnected");
        }
        if (a.MRC.Activar.valor)
            return ComprobarSerie(c_.AbrirMRC(), "Mini Race Challenge decoder disconnected");
        if (a.Ulvo.Activar.valor) {
            c_.AbrirUSec();
            return ComprobarSerie(c_.ComPort1.IsOpen(), "U-Sec RcTimer decoder disconnected");
        }
        // Orvid can be active through the state as well as through its setting.
        if (c_.Contexto.estado.OrvidActivo || a.Orvid.Activar.valor) {
            c_.AbrirOrvid();
            return ComprobarSerie(c_.ComPort1.IsOpen(), "Orvid decoder disconnected");
        }
        if (a.DCD.Activar.valor) {
            c_.AbrirDCD();
            return ComprobarSerie(c_.ComPort1.IsOpen(), "DCD decoder disconnected");
        }
        if (a.Parsi.Activar.valor) {
            c_.AbrirParsi();
            // The decoder is reset only when a practice is being prepared; before a race it keeps
            // its state.
            if (c_.Contexto.carrera.PreparandoEntrenamiento())
                c_.DecoderParsi.Reset();
            return ComprobarSerie(c_.ComPort1.IsOpen(), "Parsi decoder disconnected");
        }
        if (a.Qelm.Activar.valor) {
            c_.AbrirQelm();
            return ComprobarSerie(c_.ComPort1.IsOpen(), "Qelm decoder disconnected");
        }
        if (a.SpeedTx.Activar.valor) {
            c_.AbrirSpeedTransponder();
            // A simulated decoder needs no port, so it passes with the port closed.
            return ComprobarSerie(c_.DecoderSpeedTx.Simulate || c_.ComPort1.IsOpen(),
                                  "Speed Transponder decoder disconnected");
        }
    } catch (const std::exception &e) {
        // A port that cannot be opened aborts the preparation with the reason.
        c_.Contexto.Log(platform::ExceptionText(e), 4);
        return platform::ExceptionText(e);
    }
    return {};
}

// One active decoder of this group is enough for false, even if another decoder outside the group
// is on too.
bool TContadoresCarrera::VerificaAntesDeSalida() const
{
    // These drop every passing while the clock is stopped.
    const TAjustesContadores &a = c_.Contexto.ajustes;
    return !(a.AMB9200.Activar.valor || a.AMBP3.Activar.valor || a.Kyosho.Activar.valor ||
             a.CronoNet.Activar.valor || a.Slot.Activar.valor);
}

void TContadoresCarrera::CerrarContadorActivo()
{
    c_.CerrarContadorActivo();
}

// Runs one stop and turns its exception into a log line, so the caller can go on to the next
// device. A null texto leaves out the announcement; fallo ends in a colon and a space because the
// reason is appended to it.
void TContadoresCarrera::DetenerDispositivo(const char *texto, const char *fallo,
                                            const std::function<void()> &detener)
{
    try {
        if (texto)
            c_.Contexto.Log(platform::Translate(texto), 5);
        detener();
    } catch (const std::exception &e) {
        c_.Contexto.Log(platform::Translate(fallo) + platform::ExceptionText(e), 4);
    }
}

// The devices with their own clock are stopped independently of each other: each active one gets
// its stop even when an earlier one failed. Then Quinx and Slot are closed whatever the settings
// say, and one serial decoder is disarmed.
void TContadoresCarrera::Detener()
{
    const TAjustesContadores &a = c_.Contexto.ajustes;
    if (a.Vetra.Activar.valor)
        DetenerDispositivo("End of race: Stopping Vetra clock", "End of race: Cannot STOP Vetra crono: ",
                           [this] { c_.DecoderVetra.Stop(); });
    if (a.KolvarLCLan.Activar.valor)
        DetenerDispositivo("End of race: Stopping Kolvar LAN clock", "End of race: Cannot STOP Kolvar LAN crono: ",
                           [this] { c_.DecoderKolvarLan.Stop(); });
    if (a.KolvarLCSerie.Activar.valor)
        DetenerDispositivo("End of race: Stopping Kolvar serial clock",
                           "End of race: Cannot STOP Kolvar serial crono: ", [this] { c_.DecoderKolvarSerie.Stop(); });
    if (a.Ricino.Activar.valor)
        DetenerDispositivo("End of race: Stopping Ricino clock", "End of race: Cannot STOP Ricino crono: ",
                           [this] { c_.DecoderRicino.Stop(); });
    if (a.MRC.Activar.valor)
        DetenerDispositivo("End of race: Stopping Mini Race Challenge clock",
                           "End of race: Cannot STOP Mini Race Challenge crono: ", [this] { c_.DecoderMRC.Stop(); });
    if (a.QuinxUSB.Activar.valor)
        DetenerDispositivo(nullptr, "End of race: Cannot stop Quinx USB crono: ",
                           [this] { c_.DetectorQuinxUSB.Stop(); });
    c_.CerrarQuinx();
    c_.CerrarSlot();
    // The first serial decoder switched on is disarmed; its stop bytes are not sent.
    const std::pair<const AjusteBool *, TDecoder *> serie[] = {
        {&a.Robitronic.Activar, &c_.DecoderRobitronic}, {&a.EZLap.Activar, &c_.DecoderRobitronic},
        {&a.Ulvo.Activar, &c_.DecoderUlvo},             {&a.DCD.Activar, &c_.DecoderDCD},
        {&a.Parsi.Activar, &c_.DecoderParsi},           {&a.Orvid.Activar, &c_.DecoderOrvid},
    };
    // The order of the table decides: with DCD and Orvid both on, DCD is disarmed and the loop
    // ends. Robitronic and EZLap lead to the same decoder.
    for (const auto &[activar, decoder] : serie) {
        if (activar->valor) {
            decoder->StopCommand();
            break;
        }
    }
}

// The two tests are independent, so lights and slot tracks both follow the pause when both are
// active. Other decoders are not told of it.
void TContadoresCarrera::Pausar(bool enPausa)
{
    const TAjustesContadores &a = c_.Contexto.ajustes;
    if (a.MRC.Activar.valor)
        enPausa ? c_.DecoderMRC.LightsPause() : c_.DecoderMRC.LightsResume();
    if (a.Slot.Activar.valor)
        enPausa ? c_.DetectorSlot.DesactivarPistas() : c_.DetectorSlot.ActivarPistas();
}

// Holds up the calling thread for PausaVetraMs, one second by default, between the two commands.
// The result is that of the new start only.
bool TContadoresCarrera::ReiniciarCronoVetra()
{
    c_.DecoderVetra.Stop();
    QThread::msleep(PausaVetraMs);
    return c_.DecoderVetra.Start();
}

// Goes straight to the MRC decoder without looking at its setting, unlike Pausar; the two
// countdown calls below do the same.
void TContadoresCarrera::LucesTiempoCumplido()
{
    c_.DecoderMRC.LightsBlink(300, 200);
}

// The answer comes from the decoder and tells the caller whether the lights took on the countdown.
bool TContadoresCarrera::CuentaAtrasLuces(int segundos)
{
    return c_.DecoderMRC.TryStartCountdown(segundos);
}

void TContadoresCarrera::AbortarCuentaAtrasLuces() { c_.DecoderMRC.AbortCountdown(); }

// Called at the end of every race, so it has to accept that no light box is set.
void TContadoresCarrera::SemaforoStop()
{
    if (Semaforo)
        Semaforo->EnviarStop();
}

// Without a light box the answer is false, which leaves the start to the race window's countdown.
bool TContadoresCarrera::SemaforoControlaSalida(bool esFinal)
{
    return Semaforo && Semaforo->ControlaSalida(esFinal);
}

void TContadoresCarrera::SemaforoStart(bool esFinal)
{
    if (Semaforo)
        Semaforo->EnviarStart(esFinal);
}

}  // namespace timing
