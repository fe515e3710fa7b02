/*
 * Connects the race window to the live stream in both directions. Race control's outputs are
 * wrapped, so session info, pause, standings and end reach the stream first and then the outputs
 * that were there before. In the other direction the stream calls back through the host methods
 * for the race time, the log, the follower count and a resend of the session. Accounts come from
 * the options window and may be absent, as may the toolbar, so code using either checks for null.
 * The destructor takes the wrapper out again.
 */
#include "LiveServices.h"

#include "RaceControl.h"
#include "ResultsLink.h"
#include "TextFile.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uFormatW.h"
#include "uFrmMain.h"
#include "uKolvar.h"
#include "uLiveConfig.h"
#include "uOpciones.h"
#include "ServicioVisores.h"
#include "VisoresVentana.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QToolBar>

#include <cmath>

namespace timing {

namespace {

using platform::Tr;

// Times are held as fractions of a day, which binary rarely stores exactly, so the product is
// rounded, not cut: 1/48 of a day gives 1800000 ms.
std::int64_t MsRedondeados(double dias) { return std::llround(dias * 86400000.0); }

}  // namespace

// Race control's outputs: the stream's part runs here, the rest goes on to the outputs race control had.
class LiveServices::SalidasLive : public RaceOutputs {
public:
    // Holds only references: the previous outputs have to outlive this object, since every call is
    // passed on to them.
    SalidasLive(LiveServices &live, RaceOutputs &siguiente) : l_(live), siguiente_(siguiente) {}

    void EnviarInfoSesion() override
    {
        l_.ActualizarInfoLive();
        siguiente_.EnviarInfoSesion();
    }
    void EnviarPausa(bool enPausa) override
    {
        l_.Live().EnviarPausa(l_.TiempoCarreraMs(), enPausa);
        siguiente_.EnviarPausa(enPausa);
    }
    void EnviarFinCarrera() override
    {
        l_.Live().EnviarFin();
        siguiente_.EnviarFinCarrera();
    }
    void EnviarResultadosLive(std::int64_t ms, bool enMarcha, const TListaCoches &coches) override
    {
        // The standings are turned into JSON only while the stream is active; the next outputs get
        // the call either way.
        if (l_.Live().Activo())
            l_.Live().EnviarResultados(ms, enMarcha, coches.JSON());
        siguiente_.EnviarResultadosLive(ms, enMarcha, coches);
    }

    void EnviarEstadoCompleto() override { siguiente_.EnviarEstadoCompleto(); }
    void EnviarVuelta(TCoche &coche) override { siguiente_.EnviarVuelta(coche); }
    void EnviarLineaVuelta(const TVueltaCorredor &vuelta) override { siguiente_.EnviarLineaVuelta(vuelta); }
    void EnviarCocheFinalizado(const TCoche &coche) override { siguiente_.EnviarCocheFinalizado(coche); }
    void EnviarReloj() override { siguiente_.EnviarReloj(); }
    void ExportarClasificacionWeb() override { siguiente_.ExportarClasificacionWeb(); }
    void PrepararSalidaWeb() override { siguiente_.PrepararSalidaWeb(); }
    void ExportarResultados(const QString &base) override { siguiente_.ExportarResultados(base); }
    std::optional<bool> GuardarResultados() override { return siguiente_.GuardarResultados(); }

    // Lets the destructor of LiveServices put the previous outputs back.
    RaceOutputs &Siguiente() const { return siguiente_; }

private:
    LiveServices &l_;
    RaceOutputs &siguiente_;
};

LiveServices::LiveServices(TFrmMain &ventana) : v_(ventana), live_(std::make_unique<TLiveResults>(*this))
{
    TSesionCarrera &s = v_.Sesion();
    // The wrapper takes the current outputs before the pointer is replaced; in the other order it
    // would forward to itself. The session must already have outputs here.
    salidas_ = std::make_unique<SalidasLive>(*this, *s.Salidas);
    s.Salidas = salidas_.get();
    v_.Configuracion().Servicios.live = this;

    // Without a toolbar the button, panel and label stay null, which the display methods test for.
    if (v_.ToolBar1) {
        BtnLive = v_.ToolBar1->addAction(QString());
        BtnLive->setObjectName(QStringLiteral("BtnLive"));
        BtnLive->setVisible(false);
        QObject::connect(BtnLive, &QAction::triggered, &v_, [this] { BtnLiveClick(); });
        lLiveSessionCount = new QLabel(v_.ToolBar1);
        lLiveSessionCount->setObjectName(QStringLiteral("lLiveSessionCount"));
        lLiveSessionCount->setAlignment(Qt::AlignCenter);
        lLiveSessionCount->setStyleSheet(QStringLiteral("QLabel { background: #1E5AA8; color: white; border-radius: 4px; }"));
        // The toolbar wraps the label in an action, and visibility is switched through that
        // action, not on the label.
        PanelLive = v_.ToolBar1->addWidget(lLiveSessionCount);
        PanelLive->setObjectName(QStringLiteral("PanelLive"));
        PanelLive->setVisible(false);
    }
}

LiveServices::~LiveServices()
{
    if (v_.Carrera) {
        TSesionCarrera &s = v_.Sesion();
        // Pointers are put back only if they still lead to this object, so a later replacement is
        // not overwritten.
        if (s.Salidas == salidas_.get())
            s.Salidas = &salidas_->Siguiente();
        if (s.Config.Servicios.live == this)
            s.Config.Servicios.live = nullptr;
    }
}

manager::TLiveConfig *LiveServices::Cuentas() const { return FrmOpciones ? FrmOpciones->CuentasLive() : nullptr; }

void LiveServices::BtnLiveClick()
{
    if (!live_->Activo()) {
        // A start by hand begins with a fresh retry count; it is cleared before activation.
        live_->Reintentos = 0;
        live_->Activar(true);
    } else {
        live_->Detener();
    }
}

void LiveServices::MostrarEstadoLive(bool transmitiendo)
{
    if (!BtnLive)
        return;
    // Shown in the stopped state too, so that a click can start the transmission again.
    BtnLive->setVisible(true);
    BtnLive->setIcon(v_.style()->standardIcon(transmitiendo ? QStyle::SP_DriveNetIcon : QStyle::SP_BrowserStop));
    BtnLive->setToolTip(transmitiendo ? Tr("Transmitting to Kolvar live. Click to stop")
                                      : Tr("Transmission closed. Click to start"));
}

void LiveServices::ActualizarInfoLive()
{
    if (!live_->Activo())
        return;
    TSesionCarrera &s = v_.Sesion();
    // The duration's unit depends on its type: with type 1 a race of 50 laps sends 50, otherwise
    // half an hour sends 1800000 ms. The type goes along in the same call so the two can be read
    // together.
    const bool porVueltas = s.TipoDuracion == 1;
    const std::int64_t duracion = porVueltas ? s.VueltasCarrera : MsRedondeados(s.Duracion);
    live_->EnviarInicio(v_.lDescripcion ? v_.lDescripcion->text() : QString(), v_.EsSalidaLemans() ? 1 : 0, duracion,
                        s.TipoDuracion, s.Entrenamiento || s.EntrenamientoPorPiloto);
    // The clock follows the start message, so a session resent in mid-race also carries the time
    // already run.
    live_->EnviarReloj(TiempoCarreraMs());
}

QString LiveServices::UrlResultados() const
{
    // Before the options window exists there is no account store, and the base address of the
    // stream's own API is used.
    const manager::TLiveConfig *cuentas = Cuentas();
    const QString api = cuentas ? cuentas->GetServer() : QString::fromLatin1(live_->Api().BaseUrl);
    return timing::UrlResultados(api, v_.Configuracion());
}

void LiveServices::ReiniciarServidoresLive()
{
    if (manager::TLiveConfig *cuentas = Cuentas())
        cuentas->ResetServers();
    // As the accounts: the stream's host is kept when the build names none to go back to.
    if (TLiveResults::ServidorPorDefecto.isEmpty())
        return;
    live_->AsignarServidor(TLiveResults::ServidorPorDefecto);
    live_->AsignarPuerto(TLiveResults::PuertoPorDefecto);
}

void LiveServices::MostrarBotonLive(bool visible)
{
    if (!BtnLive)
        return;
    // Hiding leaves the icon as it was.
    if (visible)
        BtnLive->setIcon(v_.style()->standardIcon(QStyle::SP_DriveNetIcon));
    BtnLive->setVisible(visible);
}

void LiveServices::CargarCuentaLive(const manager::TLiveConfig &cuentas, const QString &seccion)
{
    // The account is stored twice, as text in the stream and as Windows-1252 bytes in its API
    // object. A field changed in one place has to be changed in the other.
    live_->Usuario = cuentas.GetUser();
    live_->Password = cuentas.GetPassword();
    live_->ClavePrivada = cuentas.GetPrivateKey();
    live_->MaxReintentos = cuentas.GetMaxRetry();
    manager::TLiveApi &api = live_->Api();
    api.User = platform::ToWindows1252(cuentas.GetUser());
    api.Password = platform::ToWindows1252(cuentas.GetPassword());
    api.PrivateKey = platform::ToWindows1252(cuentas.GetPrivateKey());
    live_->CargarConfiguracion(cuentas.SettingsFile(), seccion);
}

void LiveServices::AsignarServidorLive(const QString &host, int puerto)
{
    live_->AsignarServidor(host);
    live_->AsignarPuerto(puerto);
}

void LiveServices::EscribirLog(const QString &texto, int nivel) { v_.EscribirLog(texto, nivel); }

void LiveServices::LiveDesconectado()
{
    EscribirLog(platform::Translate("LIVE Results server disconnected"), 4);
    if (PanelLive)
        PanelLive->setVisible(false);
}

void LiveServices::MostrarClientesLive(int cuantos)
{
    EscribirLog(platform::Translate("Live clients connected: %1").arg(cuantos), 6);
    if (!PanelLive)
        return;
    // Zero followers hides the panel instead of showing a 0.
    if (cuantos <= 0) {
        PanelLive->setVisible(false);
        return;
    }
    // "%.0n" groups thousands with the locale's separator even where the locale leaves four digits ungrouped.
    const QString texto = manager::FormatW(QStringLiteral("%.0n"), {double(cuantos)});
    lLiveSessionCount->setText(texto);
    // The width is set anew for each count, the text plus 10 pixels, so the box grows and shrinks
    // with the number of digits.
    lLiveSessionCount->setFixedWidth(lLiveSessionCount->fontMetrics().horizontalAdvance(texto) + 10);
    PanelLive->setVisible(true);
}

std::int64_t LiveServices::TiempoCarreraMs() const { return MsRedondeados(v_.LeerTiempoCarrera()); }

// Goes through the session's outputs instead of calling ActualizarInfoLive directly, so the
// wrapped outputs receive the session info as well.
void LiveServices::EnviarInfoSesion() { v_.Sesion().Salidas->EnviarInfoSesion(); }

void LiveServices::EnviarResultadosLive()
{
    if (v_.Carrera)
        v_.Carrera->Clasificacion.EnviarResultadosLive();
}

// The namespace qualifier is needed: inside the class the bare name means this method.
bool LiveServices::EnArranque() const { return timing::EnArranque; }

bool LiveServices::EnviarEntrenamientos() const
{
    const manager::TLiveConfig *cuentas = Cuentas();
    // No account store counts as practice uploads switched off.
    return cuentas && cuentas->GetSendPracticeResults();
}

void LiveServices::QueuePractice(int idEntreno, const QString &guid, const QByteArray &json, Completion completion)
{
    // Without an account store nothing is queued and the completion is not called.
    if (const manager::TLiveConfig *cuentas = Cuentas())
        live_->Api().QueuePractice(cuentas->Account(), idEntreno, guid.toLatin1(), json, std::move(completion));
}

bool LiveServices::ServicioVisores() const { return v_.visoresVentana_ != nullptr; }

void LiveServices::DesconectarVisor(int fila)
{
    if (!v_.visoresVentana_)
        return;
    // The row is an index into the service's client list, the order ClientesVisores also returns,
    // and is turned into the client's id here. A row outside the list, such as -1, does nothing.
    const QList<ClienteRemoto> clientes = v_.ServicioVisores().Clientes();
    if (fila >= 0 && fila < clientes.size())
        v_.ServicioVisores().Desconectar(clientes.at(fila).id);
}

QList<QPair<QString, QDateTime>> LiveServices::ClientesVisores() const
{
    // Stays empty when there is no viewer window.
    QList<QPair<QString, QDateTime>> lista;
    if (v_.visoresVentana_)
        for (const ClienteRemoto &c : v_.ServicioVisores().Clientes())
            lista.append({c.par, c.inicio});
    return lista;
}

}  // namespace timing
