// The lap window's feeds: the timing program's link with its logon and reconnection, the DS router's socket, and
// the clock.
#include "uVistaVueltas.h"

#include "Exception.h"
#include "KolvarComClient.h"
#include "LapGridModel.h"
#include "LapWindowWidgets.h"
#include "Prompt.h"
#include "Translate.h"
#include "uClienteKolvar.h"
#include "uDSRouter.h"
#include "uFrmVideoBanner.h"
#include "uLapSimulator.h"
#include "uSAPI5.h"
#include "uTrackSimulator.h"

#include <QLabel>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTimer>

namespace viewer {

using platform::Tr;

// In DS router mode everything but the unconnected state counts, so this is already true while the
// host is being looked up or the connection is still opening.
bool TFrmListaVueltas::Conectado() const
{
    if (sesion_.modo == LapSession::DSRouter)
        return ClienteDS->state() != QAbstractSocket::UnconnectedState;
    return kolvar_->Conectado();
}

// Makes one attempt with the mode, host and port already stored, which is why the first connection
// and each retry can share it. The attempt is recorded before its outcome is known.
void TFrmListaVueltas::Conectar()
{
    intentos_ << QDateTime::currentDateTime();
    if (sesion_.modo == LapSession::DSRouter) {
        Registrar(Tr("Conectando a DSRouter %1:%2").arg(host_).arg(puerto_));
        // A socket still busy with an earlier attempt would not accept a new connectToHost, so
        // whatever is left of it is dropped first.
        ClienteDS->abort();
        ClienteDS->connectToHost(host_, puerto_);
        TimerConexionDS->start();
    } else {
        Registrar(Tr("Conectando a Kolvar %1:%2").arg(host_).arg(puerto_));
        kolvar_->Connect(host_, puerto_);
    }
}

void TFrmListaVueltas::ConectarServidor(const QString &host, quint16 puerto, const QString &usuario,
                                        const QString &password)
{
    // The mode comes first because Conectar, Conectado and Desconectar choose between the two
    // links by it.
    sesion_.modo = LapSession::Kolvar;
    PageControl1->setCurrentIndex(3);
    host_ = host;
    puerto_ = puerto;
    usuario_ = usuario;
    password_ = password;
    // A new user and password pair starts with no refusal standing, so an old reason cannot reach
    // the caption or Rechazo().
    rechazo_.clear();
    rechazado_ = false;
    PageControl1->setTabVisible(4, true);
    Conectar();
}

void TFrmListaVueltas::ConectarDSRouter(const QString &host, quint16 puerto)
{
    sesion_.modo = LapSession::DSRouter;
    host_ = host;
    puerto_ = puerto;
    PageControl1->setTabVisible(4, true);
    Conectar();
}

void TFrmListaVueltas::KolvarConnect()
{
    PonerTitulo([]() -> QString { return Tr("Conectado a Kolvar"); });
    Registrar(Tr("Conectado a Kolvar"), QLatin1Char('C'));
    // Set again on each connection, so the first state after a reconnection also puts the list
    // back in position order.
    sinEstado_ = true;
    kolvar_->EnviarLogon(usuario_, password_);
    TimerLogon->start();
}

void TFrmListaVueltas::TimerLogonTimer()
{
    if (cerrando_ || !kolvar_->Conexion())
        return;
    // The interval is in milliseconds: 2500 is told as 2.5 s. The reason is stored before
    // disconnecting because EstadoDesconectado copies it into the caption; rechazado_ stays false,
    // so Rechazo() does not report a timeout as a refusal.
    rechazo_ = Tr("Kolvar no respondió al inicio de sesión en %1 s").arg(TimerLogon->interval() / 1000.0);
    Registrar(rechazo_, QLatin1Char('D'));
    // The disconnect shows "Desconectado" with the reason, and reconnects when allowed.
    kolvar_->Disconnect();
}

void TFrmListaVueltas::KolvarLogon(int resultado, const QString &)
{
    TimerLogon->stop();
    // Zero is the accepted logon; it also clears a reason left by an earlier timeout.
    if (resultado != 0) {
        rechazo_.clear();
        rechazado_ = false;
        return;
    }
    // Another password in the timing program: trying again would be refused again.
    AutoReconexion = false;
    // Clearing the flag keeps the disconnect that may follow from arming a retry, and stopping the
    // timer cancels one already waiting.
    TimerConexion->stop();
    // The answer's text is the protocol's word ("ERROR"), not one for the reader.
    rechazo_ = Tr("Kolvar rechazó el usuario o la contraseña");
    PonerTitulo([motivo = rechazo_]() -> QString { return motivo; });
    Registrar(rechazo_, QLatin1Char('D'));
    // The flag is set before the signal so that a slot asking Rechazo() gets the reason. The
    // signal goes last, so a slot that calls ConectarServidor with another pair does not have its
    // fresh state overwritten here.
    rechazado_ = true;
    emit LogonRechazado();
}

// Common end of a lost link in both modes: the session is closed, the router's reader is reset and
// the caption shows the reason, if there is one. The caption's function holds its own copy of the
// reason, so later changes to rechazo_ do not alter it.
void TFrmListaVueltas::EstadoDesconectado()
{
    sesion_.FinSesion();
    router_->Reset();
    PonerTitulo([motivo = rechazo_]() -> QString {
        return motivo.isEmpty() ? Tr("Desconectado") : Tr("Desconectado") + QStringLiteral(" - ") + motivo;
    });
}

void TFrmListaVueltas::Reconectar()
{
    // One lost link can be reported both as an error and as a disconnect. The active check lets
    // the first report set the wait and keeps the second from starting it over.
    if (AutoReconexion && !cerrando_ && !TimerConexion->isActive())
        TimerConexion->start();
}

void TFrmListaVueltas::KolvarDisconnect()
{
    TimerLogon->stop();
    if (cerrando_)
        return;
    Registrar(Tr("Desconectado"), QLatin1Char('E'));
    EstadoDesconectado();
    Reconectar();
}

void TFrmListaVueltas::KolvarSocketError(int codigo, const QString &texto)
{
    TimerLogon->stop();
    if (cerrando_)
        return;
    Registrar(Tr("Error de conexión (%1): %2").arg(codigo).arg(texto), QLatin1Char('D'));
    EstadoDesconectado();
    // A refusing server is tried again through the same timer as after a disconnect, never at once.
    Reconectar();
}

void TFrmListaVueltas::TimerConexionTimer()
{
    // Each firing makes a single attempt; if that fails, its error or disconnect handler arms the
    // timer again through Reconectar.
    TimerConexion->stop();
    if (!AutoReconexion || cerrando_)
        return;
    PonerTitulo([router = sesion_.modo == LapSession::DSRouter]() -> QString {
        return router ? Tr("Reconectando a DSRouter") : Tr("Reconectando a Kolvar");
    });
    Conectar();
}

void TFrmListaVueltas::Desconectar()
{
    // Cleared before the link is closed, since the disconnect handler calls Reconectar and would
    // otherwise connect again.
    AutoReconexion = false;
    TimerConexion->stop();
    TimerLogon->stop();
    if (sesion_.modo == LapSession::DSRouter)
        ClienteDS->disconnectFromHost();
    else
        kolvar_->Disconnect();
}

void TFrmListaVueltas::KolvarInicio(const QString &carrera, int clasificacion)
{
    sesion_.IniciarSesion(carrera, clasificacion != 0);
    panel_->Actualizar(&sesion_.Clasificacion());
    if (PistaCargada()) {
        // A replay that cannot start is only logged, so the race is still followed and its tab
        // still opens.
        try {
            simulador_->Start(true);
        } catch (const std::exception &e) {
            Registrar(platform::ExceptionText(e), QLatin1Char('D'));
        }
    }
    PageControl1->setCurrentIndex(3);
}

void TFrmListaVueltas::KolvarEstado(const QString &carrera, const QStringList &c, const QStringList &l)
{
    // A server that sends the race has let the viewer in.
    TimerLogon->stop();
    // A race joined after its start, or after its end, sends no start: its standings are shown all the same. A
    // column chosen meanwhile stays through the states that follow.
    if (sinEstado_) {
        sinEstado_ = false;
        OrdenarPorPosicion();
    }
    // The loading flag and the frozen grid cover the whole state. Both are undone on the failure
    // path too, before the exception goes on to the caller; otherwise the grid would stay frozen.
    cargando_ = true;
    Rejilla->Congelar(true);
    try {
        sesion_.Estado(carrera, c, l);
    } catch (...) {
        cargando_ = false;
        Rejilla->Congelar(false);
        RefrescarPantallas();
        throw;
    }
    cargando_ = false;
    Rejilla->Congelar(false);
    RefrescarPantallas();
}

void TFrmListaVueltas::KolvarVuelta(const QString &v)
{
    sesion_.Vuelta(v);
}

// Ends the session and the replay's race but leaves the connection open.
void TFrmListaVueltas::KolvarFin()
{
    sesion_.FinSesion();
    simulador_->Path().Simulator().SetRaceFinished(true);
}

void TFrmListaVueltas::KolvarCrono(const QString &crono)
{
    sesion_.Crono(crono);
}

void TFrmListaVueltas::KolvarTTS(const QString &texto, bool purga)
{
    if (manager::TFrmSAPI5 *voz = Voz())
        voz->Speak(texto, purga, false);
}

void TFrmListaVueltas::KolvarPausa(bool OnOff)
{
    sesion_.Pausa(OnOff);
}

void TFrmListaVueltas::KolvarLimiteConexion()
{
    platform::ShowWarning(Tr("Se alcanzó el límite de conexiones"));
    close();
}

void TFrmListaVueltas::KolvarFinCoche(int coche)
{
    sesion_.FinCoche(coche);
}

void TFrmListaVueltas::KolvarDuracion(int tipo, double duracion)
{
    sesion_.Duracion(tipo, duracion);
}

void TFrmListaVueltas::KolvarDescartarPrimeraVuelta(bool descartar)
{
    sesion_.DescartarPrimeraVuelta(descartar);
}

void TFrmListaVueltas::KolvarRegistroVuelta(int coche, const QString &nombre)
{
    sesion_.PrimeraDeteccion(coche, nombre);
}

void TFrmListaVueltas::ClienteDSConnect()
{
    TimerConexionDS->stop();
    PonerTitulo([]() -> QString { return Tr("Conectado a DSRouter"); });
    Registrar(Tr("Conectado a DSRouter"), QLatin1Char('C'));
    router_->Log(QStringLiteral("**** DSROUTER CONECTADO ****"));
    router_->Reset();
    // The router's laps may come from a race already under way.
    OrdenarPorPosicion();
    sesion_.ReiniciarSesionDS();
}

void TFrmListaVueltas::ClienteDSDisconnect()
{
    // Written before the closing check, so the router's log records the disconnect even when the
    // window is going away.
    router_->Log(QStringLiteral("**** DSROUTER DESCONECTADO ****"));
    if (cerrando_)
        return;
    Registrar(Tr("Desconectado"), QLatin1Char('E'));
    EstadoDesconectado();
    Reconectar();
}

void TFrmListaVueltas::TimerConexionDSTimer()
{
    // Connected means the router answered in time, and unconnected means the attempt has already
    // ended; only an attempt still in progress is given up here.
    if (cerrando_ || ClienteDS->state() == QAbstractSocket::ConnectedState ||
        ClienteDS->state() == QAbstractSocket::UnconnectedState)
        return;
    ClienteDS->abort();
    router_->Log(QStringLiteral("**** DSROUTER SIN RESPUESTA ****"));
    Registrar(Tr("DSRouter no respondió a la conexión en %1 s").arg(TimerConexionDS->interval() / 1000.0),
              QLatin1Char('D'));
    EstadoDesconectado();
    Reconectar();
}

void TFrmListaVueltas::ClienteDSError(int codigo)
{
    TimerConexionDS->stop();
    router_->Log(QStringLiteral("**** DSROUTER ERROR (%1) ****").arg(codigo));
    if (cerrando_)
        return;
    Registrar(Tr("Error de conexión (%1): %2").arg(codigo).arg(ClienteDS->errorString()), QLatin1Char('D'));
    EstadoDesconectado();
    Reconectar();
}

void TFrmListaVueltas::ClienteDSRead()
{
    // TCP keeps no message limits, so one read may bring part of a line or several. The callback
    // receives only the line's kind and takes the values from the fields of router_.
    const QByteArray datos = ClienteDS->readAll();
    manager::ProcesarDSRouter(*router_, datos, [this](int tipo) {
        sesion_.LineaDS(tipo, router_->Pista, router_->Vuelta, router_->TiempoVuelta, router_->Primero,
                        router_->VueltaRapida);
    });
}

void TFrmListaVueltas::RelojTimer()
{
    // The text is taken once, so the clock panel, the monitor and the banner show the same time.
    const QString texto = sesion_.TextoRelojActual();
    PanelCrono->setText(texto);
    PanelCronoMonitor->lCrono = texto;
    // Only the clock's area is repainted, which spares redrawing the whole panel at each tick.
    PanelCronoMonitor->update(PanelCronoMonitor->ZonaCrono());
    if (banner_)
        banner_->MostrarTiempo(texto);
}

}  // namespace viewer
