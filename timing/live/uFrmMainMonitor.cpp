// The public monitor of the race window: created with race control, shown and hidden by the toolbar button.

#include "uFrmMain.h"

#include "uAjustes.h"
#include "uFrmListaVueltas.h"
#include "ufrmBestLaps.h"
#include "uOpciones.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace timing {

namespace {

// Paints a value panel's background as the clock-state gradient of its background colour, under its text.
class DegradadoPanelReloj : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            if (auto *w = qobject_cast<QWidget *>(objeto)) {
                QPainter p(w);
                const QColor c = w->palette().color(QPalette::Window);
                PintarDegradado(p, w->rect(), std::uint32_t(platform::MakeColor(c.red(), c.green(), c.blue())));
            }
        return false;
    }
};

}  // namespace

void TFrmMain::PintarPanelesReloj(platform::TColor color)
{
    const platform::TColor texto = TextoLegible(esquema_.TextoMarcadores, color);
    for (QLabel *l : {lCrono, lVueltas, PEnPista}) {
        if (!l)
            continue;
        QPalette p = l->palette();
        p.setColor(QPalette::Window, platform::ToQColor(color));
        p.setColor(QPalette::WindowText, platform::ToQColor(texto));
        l->setAutoFillBackground(true);
        l->setPalette(p);
    }
}

// The best practices of the lap view's best-laps records, for the monitor's TOP BEST LAP list.
QList<PantallasMonitor::MejorEntreno> TFrmMain::MejoresEntrenosMonitor() const
{
    QList<PantallasMonitor::MejorEntreno> lista;
    if (!FrmListaVueltas || !FrmListaVueltas->BestLaps())
        return lista;
    for (const RecordVueltaRapida &r : FrmListaVueltas->BestLaps()->Datos().Primeros)
        lista.append({r.nombre, r.tiempo});
    return lista;
}

void TFrmMain::CrearMonitor()
{
    contextoMonitor_ = std::make_unique<ContextoSesion>(Sesion());
    frmMonitor_ = std::make_unique<TFrmMonitor>(contextoMonitor_.get());
    EnlaceMonitor &e = frmMonitor_->Enlace;
    e.carreraIniciada = [this] { return Sesion().CarreraIniciada(); };
    e.leMans = [this] { return Sesion().LeMans; };
    e.sesionEnCurso = [this] { return Sesion().SesionEnCurso || CarreraIniciada(); };
    e.iniciarEntreno = [this] {
        if (BtnEntrenar && BtnEntrenar->isEnabled())
            BtnEntrenar->trigger();
    };
    e.iniciarDetener = [this] {
        if (BtnInicio)
            BtnInicio->trigger();
    };
    e.alternarVoz = [this] { BtnActivarVozClick(); };
    e.pintarPanelesVentana = [this](platform::TColor color) { PintarPanelesReloj(color); };
    e.tecla = [this](QKeyEvent *k) { TeclaVentana(k); };
    e.cerrado = [this] {
        if (BtnVistaMonitor)
            BtnVistaMonitor->setChecked(false);
        Ajustes.Monitor.Mostrar = false;
    };
    auto *degradado = new DegradadoPanelReloj(this);
    for (QLabel *l : {lCrono, lVueltas, PEnPista})
        if (l)
            l->installEventFilter(degradado);
    pantallasMonitor_ = std::make_unique<PantallasMonitor>(*frmMonitor_, Sesion());
    pantallasMonitor_->MejoresEntrenos = [this] { return MejoresEntrenosMonitor(); };
    if (FrmOpciones)
        FrmOpciones->Configuracion().onSave(PasoGuardado::Monitor,
                                            [this](platform::IniFile &ini) { frmMonitor_->GuardarConfiguracion(ini); });
    ajustesMonitor_ = std::make_unique<AjustesMonitorVentana>(*frmMonitor_);
    frmMonitor_->AsignarLista(&Sesion().Config.Coches);
}

void TFrmMain::MostrarMonitorVentana(bool devolverFoco)
{
    frmMonitor_->MostrarMonitor(&Sesion().Config.Coches);
    if (BtnVistaMonitor)
        BtnVistaMonitor->setChecked(true);
    Ajustes.Monitor.Mostrar = true;
    if (MonitorEnMiPantalla())
        MonitorAlFrente();
    else if (devolverFoco && isVisible())
        activateWindow();
}

bool TFrmMain::MonitorEnMiPantalla() const
{
    return frmMonitor_ && frmMonitor_->isVisible() && isVisible() && frmMonitor_->screen() == screen();
}

// Sharing the race window's screen, the monitor would sink behind the maximised race window as soon as that took
// the focus back: it stays in front there. On a screen of its own the focus goes back to the race window.
void TFrmMain::MonitorAlFrente()
{
    frmMonitor_->raise();
    frmMonitor_->activateWindow();
}

void TFrmMain::PosicionInicial1Click()
{
    Ajustes.Monitor.Monitor_X = 0;
    Ajustes.Monitor.Monitor_Y = 0;
    BtnVistaMonitor->setChecked(true);
    MostrarMonitorVentana(true);
}

void TFrmMain::BtnVistaMonitorClick()
{
    if (frmMonitor_->isVisible()) {
        frmMonitor_->hide();
        BtnVistaMonitor->setChecked(false);
        Ajustes.Monitor.Mostrar = false;
    } else {
        MostrarMonitorVentana(true);
    }
}

}  // namespace timing
