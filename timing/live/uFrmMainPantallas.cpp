// What race control shows on the race window: clock, leader laps, cars on track, leader, fastest lap,
// description, the lap counter's status and the car list's rows and order.

#include "uFrmMain.h"

#include "ReplayControls.h"
#include "ReplayRaceLink.h"
#include "uFrmListaVueltas.h"
#include "uFrmCoche.h"
#include "uFrmEquipo.h"
#include "uFrmSesiones.h"
#include "uGlobal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace timing {

namespace {

// Race code reaches the window only through this object, held as Carrera->S.Pantallas. A call
// changes the window's own widgets, is passed on to the monitor, or both. Calls meant for the
// monitor or the lap list do nothing while that window does not exist, so race code needs no test
// of its own.
class PantallasVentana : public RaceDisplays {
public:
    explicit PantallasVentana(TFrmMain &v) : v_(v) {}

    void MostrarReloj(const QString &texto) override
    {
        v_.lCrono->setText(texto);
        if (PantallasMonitor *m = Monitor())
            m->MostrarReloj(texto);
    }
    int VistaMonitorActual() const override
    {
        const PantallasMonitor *m = Monitor();
        // VistaNinguna stands for "no monitor", so a caller can compare views without first asking
        // whether there is one.
        return m ? m->VistaMonitorActual() : VistaNinguna;
    }
    void MostrarVistaMonitor(int vista) override
    {
        if (PantallasMonitor *m = Monitor())
            m->MostrarVistaMonitor(vista);
    }
    void SemaforoMonitor(std::optional<int> cuenta) override
    {
        if (PantallasMonitor *m = Monitor())
            m->SemaforoMonitor(cuenta);
    }
    void PrepararMonitor() override
    {
        if (PantallasMonitor *m = Monitor())
            m->PrepararMonitor();
    }
    void IniciarPaginacionMonitor() override
    {
        if (PantallasMonitor *m = Monitor())
            m->IniciarPaginacionMonitor();
    }
    void ActualizarTopQEntreno() override
    {
        if (PantallasMonitor *m = Monitor())
            m->ActualizarTopQEntreno();
    }
    void MostrarEnPista(const QString &texto) override
    {
        v_.PEnPista->setText(texto);
        // The same panel carries the cars on track and the start countdown. The large figure comes
        // up only when the text is the running count itself: with CuentaAtras at 5, "5" shows it,
        // while another text, or a count of 0, passes an empty string and hides it.
        const int cuenta = v_.Sesion().CuentaAtras;
        MostrarCuentaGrande(cuenta > 0 && texto == QString::number(cuenta) ? texto : QString());
    }
    void PintarPanelEnPista(std::uint32_t color, bool rojo) override
    {
        // The palette is copied and only its Window colour replaced, so the text colour stays.
        // When rojo is set the colour passed in is not used.
        QPalette p = v_.PEnPista->palette();
        p.setColor(QPalette::Window, rojo ? QColor(Qt::red) : platform::ToQColor(platform::TColor(color)));
        v_.PEnPista->setPalette(p);
    }
    void MostrarVueltasLider(const QString &texto) override
    {
        v_.lVueltas->setText(texto);
        QFont f = v_.lVueltas->font();
        // The size follows the race's lap limit, not the text shown, so it does not jump as the
        // leader's count gains digits. AsignarVueltasCarrera sets the same font by the same rule.
        f.setPointSize(RaceParameters::TamanosVueltas(v_.Sesion().VueltasCarrera).ventana);
        v_.lVueltas->setFont(f);
        if (PantallasMonitor *m = Monitor())
            m->MostrarVueltasLider(texto);
    }
    void MostrarPrimero(const QString &texto) override { v_.PPrimero->setText(texto); }
    void MostrarVueltaRapida(const QString &texto) override { v_.PVueltaRapida->setText(texto); }
    void MostrarRecordCircuito() override { v_.MostrarRecordCircuito(); }
    void MostrarDescripcion(const QString &titulo, const QString &detalle) override
    {
        // Without a detail no separator is left hanging: "Final" alone stays "Final", and with "10
        // min" it reads "Final - 10 min". The monitor gets the two parts separately and lays them
        // out itself.
        v_.lDescripcion->setText(detalle.isEmpty() ? titulo : titulo + QStringLiteral(" - ") + detalle);
        if (PantallasMonitor *m = Monitor())
            m->MostrarDescripcion(titulo, detalle);
    }
    void EstadoSesion(bool enCurso) override
    {
        // The start mode and the classification do not change while a session is prepared or runs.
        v_.CBSalida->setEnabled(!enCurso);
        v_.CBClasificacion->setEnabled(!enCurso);
        v_.MostrarEstadoSesion();
    }
    void EstadoPausa(bool) override { v_.MostrarEstadoSesion(); }
    void AjustarFormatoTiempos() override { v_.RefrescarFilas(); }
    void MostrarEstadoContador(bool conectado, const QString &nombre) override
    {
        v_.MostrarEstadoContador(conectado, nombre);
    }
    void FilaCambiada(const TCoche &coche) override
    {
        // Three cases, cheapest first: the car already has a row and only that row is refreshed;
        // race control has a row for it that the list lacks, so one is appended; neither knows it,
        // and the whole list is synchronised.
        if (const int f = v_.ModeloCoches().FilaDe(&coche); f >= 0)
            v_.ModeloCoches().RefrescarFilaAlVolver(f);
        else if (const TFilaListaCarrera *fila = TFilasCarrera::FilaDe(coche)) {
            v_.ModeloCoches().Agregar(fila->Coche);  // a new row joins at the end, as a full sync puts it
            if (coche.EsEquipo)
                v_.ListaEquipos().CrearEquipo(*fila->Coche);
        }
        else
            v_.SincronizarFilas();
    }
    void FilasCambiadas(const TListaCoches &) override
    {
        // Rows race control added are in the list once it follows the rows; a classification repaints them all.
        v_.SincronizarFilas();
        v_.ModeloCoches().RefrescarTodoAlVolver();
    }
    void OrdenarListaCoches() override { v_.AplicarOrden(); }
    // The flag is the list's direction: set for the position and best-lap columns (1st first, fastest first),
    // clear for the laps column (most laps first).
    void OrdenarColumnas(int columnaLista, int, bool ascendente) override
    {
        // The order is stored before it is applied because AplicarOrden takes no arguments and
        // works from what is stored. The second column number is ignored here.
        v_.EstablecerOrden(columnaLista, ascendente);
        v_.AplicarOrden();
    }
    void AjustarAlturaListaCoches() override { v_.PedirAjusteAlturaListaCoches(); }
    void RepintarMonitor() override
    {
        // The window's rows are synchronised even when there is no monitor to repaint.
        v_.SincronizarFilas();
        if (PantallasMonitor *m = Monitor())
            m->RepintarMonitor();
    }
    void RefrescarMonitores() override
    {
        v_.RefrescarFilas();
        if (PantallasMonitor *m = Monitor())
            m->RefrescarMonitores();
    }
    void AgregarVueltaRejilla(TVueltaCorredor &vuelta) override { v_.AgregarVueltaRejilla(vuelta); }
    void RepintarRejilla() override { v_.RepintarRejilla(); }
    void QuitarVueltasCoche(TCoche &coche) override { v_.QuitarVueltasCocheRejilla(coche); }
    void AgregarVueltaLapLog(TCoche &coche, int alarma) override { v_.AgregarVueltaLapLog(coche, alarma); }
    void LimpiarLapLog() override { v_.LimpiarLapLog(); }
    void AsignarTiempoMinimo(double t) override { v_.AsignarTiempoMinimoRejilla(t); }
    void CargarMejoresHistoricos() override { v_.CargarMejoresHistoricos(); }
    void ActualizarMejorVuelta(TCoche &coche, bool entrenamiento) override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->ActualizarMejorVuelta(coche, entrenamiento);
    }
    void RegistrarMejorResultado(TCoche &coche, bool entrenamiento, double duracion) override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->RegistrarMejorResultado(coche, entrenamiento, duracion);
    }
    void CargarVueltasRapidas() override { v_.CargarVueltasRapidasLista(); }
    void FinSimulacion() override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->Repeticion().FinSimulacion();
    }
    void MostrarTop10(const TListaCoches &topQ) override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->MostrarTop10(topQ);
        if (PantallasMonitor *m = Monitor())
            m->MostrarTop10(topQ);
    }
    void SesionNueva(TCoche &coche) override { v_.ListaSesiones().NuevaSesion(coche); }
    void SesionAgregarVuelta(TVueltaCorredor &vuelta) override { v_.ListaSesiones().AgregarVuelta(vuelta); }
    void SesionColores(TCoche &coche) override { v_.ListaSesiones().ActualizarColoresSesion(coche); }
    bool TransponderDetectado(TCoche &, const QString &tx) override
    {
        TFrmCoche *dialogo = v_.FrmCocheDetectando;
        // False tells the caller that no car dialog was waiting for a transponder, so the
        // detection was not used up here.
        if (!dialogo)
            return false;
        // The pointer is cleared before the dialog is told. One request thus takes one
        // transponder, and if the dialog asks for another while handling this one, that new
        // request is not wiped out afterwards.
        v_.FrmCocheDetectando = nullptr;
        dialogo->TransponderDetectado(tx);
        return true;
    }
    void EquipoCambiarPiloto(TCoche &equipo, TCoche &miembro) override
    {
        v_.ListaEquipos().CrearEquipo(equipo);
        v_.ListaEquipos().CambiarPiloto(equipo, &miembro);
    }
    void EquipoActualizar(TCoche &equipo, TVueltaCorredor *) override
    {
        TListaEquipos &equipos = v_.ListaEquipos();
        // The team is created before the updates that work on it. The lap argument is unused:
        // ActualizarVuelta gets only the team.
        equipos.CrearEquipo(equipo);
        equipos.Actualizar();
        equipos.ActualizarVuelta(equipo);
    }

private:
    // Asked again at each call and not kept, so a monitor that appears or goes later is followed
    // without telling this object.
    PantallasMonitor *Monitor() const { return v_.MonitorCarrera(); }

    // The start countdown in large figures over the middle of the race window; it goes when the count ends or
    // stops coming.
    void MostrarCuentaGrande(const QString &texto)
    {
        // An empty text hides the label but never creates it, so a session without a countdown
        // does not build one.
        if (texto.isEmpty()) {
            if (cuenta_)
                cuenta_->hide();
            return;
        }
        QWidget *zona = &v_;
        // Built at the first count and reused afterwards. The window is the label's parent and the
        // label is the timer's, so both are deleted with the window, and testing cuenta_ covers
        // ocultar_ too.
        if (!cuenta_) {
            cuenta_ = new QLabel(zona);
            cuenta_->setObjectName(QStringLiteral("LCuentaAtrasGrande"));
            cuenta_->setAlignment(Qt::AlignCenter);
            // Clicks pass through to the controls underneath, which stay usable while the figure
            // covers them.
            cuenta_->setAttribute(Qt::WA_TransparentForMouseEvents);
            cuenta_->setStyleSheet(QStringLiteral("background:rgba(0,0,0,170);color:#FF3030;border-radius:12px"));
            ocultar_ = new QTimer(cuenta_);
            ocultar_->setSingleShot(true);
            // Longer than one second, so a count that steps every second restarts the timer before
            // it fires, while a count that breaks off disappears by itself.
            ocultar_->setInterval(1500);
            QObject::connect(ocultar_, &QTimer::timeout, cuenta_, &QWidget::hide);
        }
        // Half the window's shorter side, but at least 120 pixels. A window of 1280 x 800 gives a
        // box of 400 and a figure 240 pixels high; one of 300 x 200 gives 120 and 72.
        const int lado = std::max(120, std::min(zona->width(), zona->height()) / 2);
        QFont f = cuenta_->font();
        f.setBold(true);
        f.setPixelSize(std::max(40, lado * 3 / 5));
        cuenta_->setFont(f);
        cuenta_->setText(texto);
        // The box is square until the text needs more: at a side of 400, a text 420 pixels wide
        // makes it 444, which leaves 12 on each side.
        const int ancho = std::max(lado, QFontMetrics(f).horizontalAdvance(texto) + 24);
        // Taken before the box moves. A hidden label gives an empty rectangle, which adds nothing
        // to the united area below.
        const QRect antes = cuenta_->isVisible() ? cuenta_->geometry() : QRect();
        cuenta_->setGeometry((zona->width() - ancho) / 2, (zona->height() - lado) / 2, ancho, lado);
        // Widgets added to the window after the label would otherwise be drawn over it.
        cuenta_->raise();
        cuenta_->show();
        // The box is translucent: what lies under its whole rectangle, old and new, is painted again with it, so
        // that the figure before never shows through.
        zona->update(antes.united(cuenta_->geometry()));
        cuenta_->update();
        // Starting a running timer begins its interval again, so the limit counts from the latest
        // figure.
        ocultar_->start();
    }

    TFrmMain &v_;
    // Goes null by itself if the window's destruction deletes the label first.
    QPointer<QLabel> cuenta_;
    QTimer *ocultar_ = nullptr;
};

}  // namespace

// Connects the race to this window. The race session receives plain pointers while the window
// keeps ownership through its unique_ptr members, so the race must not use either one after those
// members are gone.
void TFrmMain::CrearPantallasCarrera()
{
    CrearPanelSesiones();
    CrearMonitor();
    pantallasVentana_ = std::make_unique<PantallasVentana>(*this);
    Carrera->S.Pantallas = pantallasVentana_.get();
    // The lap list is looked up at each use, so the link can be made before that window exists and
    // yields null while there is none.
    simuladorVentana_ = std::make_unique<ReplayRaceLink>(
        [this] { return FrmListaVueltas ? &FrmListaVueltas->Repeticion() : nullptr; });
    Carrera->S.Simulador = simuladorVentana_.get();
}

}  // namespace timing
