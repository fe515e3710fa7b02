// The race window's race control: it owns TCarrera and keeps the handler names as entry points.

#include "uFrmMain.h"

#include "Exception.h"
#include "LapKeys.h"
#include "OperatorCommands.h"
#include "RaceControl.h"
#include "RaceDialogsWindow.h"
#include "RoutineLine.h"
#include "uKolvar.h"
#include "uLVLog.h"

#include <QApplication>

namespace timing {

namespace {

// The race window's event log for race control.
class RegistroVentana : public RaceLog {
public:
    // Only a reference is kept, so the window must outlive this object; the window owns it through
    // piezasCarrera_.
    explicit RegistroVentana(TFrmMain &ventana) : ventana_(ventana) {}
    void Escribir(std::optional<int> dorsal, const QString &texto, int nivel) override
    {
        ventana_.EscribirLog(dorsal, texto, nivel);
    }
    void IniciarActualizacion() override
    {
        // FrmLOG may be null, and then the call does nothing, so race control can bracket its log
        // writes without knowing whether a log window exists.
        if (FrmLOG)
            FrmLOG->IniciarActualizacion();
    }
    void FinalizarActualizacion() override
    {
        if (FrmLOG)
            FrmLOG->FinalizarActualizacion();
    }
    void GuardarFichero(const QString &fichero, bool anadir) override
    {
        if (FrmLOG)
            FrmLOG->GuardarFichero(fichero, QString(), anadir);
    }

private:
    TFrmMain &ventana_;
};

// The race window's timers, started and stopped as race control says.
class TemporizadoresVentana : public RaceTimers {
public:
    TemporizadoresVentana(QTimer &crono, QTimer &lanzada) : crono_(crono), lanzada_(lanzada) {}
    // start() takes no interval here: the timer runs at whatever CrearCarrera has set, 333 ms.
    void TimerCrono(bool activo) override { activo ? crono_.start() : crono_.stop(); }
    void TimerLanzada(bool activo, int intervaloMs) override
    {
        if (!activo) {
            lanzada_.stop();
            return;
        }
        // A QTimer with interval 0 fires on every pass of the event loop, and a negative interval
        // is not valid, so 0 or -50 becomes 1 ms. Calling start() on a running timer restarts its
        // wait from now.
        lanzada_.setInterval(std::max(intervaloMs, 1));
        lanzada_.start();
    }

private:
    QTimer &crono_;
    QTimer &lanzada_;
};

}  // namespace

// What race control uses of the window: its log and its timers.
struct PiezasCarrera {
    PiezasCarrera(TFrmMain &ventana, QTimer &crono, QTimer &lanzada) : registro(ventana), timers(crono, lanzada) {}
    RegistroVentana registro;
    TemporizadoresVentana timers;
};

// Builds race control and ties it to the window. The other methods here use Carrera without
// testing it, so this must run before any of them, and before CrearContadores and CrearGestor,
// which also write into Carrera->S.
void TFrmMain::CrearCarrera()
{
    Carrera = {new TCarrera(relojCarrera_, ContadorInicio), [](TCarrera *c) { delete c; }};
    // The deleter is written here, where PiezasCarrera is a complete type, so its destructor is
    // known at the point of deletion.
    piezasCarrera_ = {new PiezasCarrera(*this, TimerCrono, TimerLanzada), [](PiezasCarrera *p) { delete p; }};
    // S receives plain pointers to objects the window keeps owning. They must stay alive for as
    // long as race control may log, start a timer or open a dialog.
    Carrera->S.Registro = &piezasCarrera_->registro;
    Carrera->S.Timers = &piezasCarrera_->timers;
    dialogosVentana_ = std::make_unique<DialogosVentana>(*this);
    Carrera->S.Dialogos = dialogosVentana_.get();
    // 333 ms gives about three clock ticks a second. The 2000 ms below is only a starting value:
    // TemporizadoresVentana::TimerLanzada sets a new interval each time it starts that timer.
    TimerCrono.setInterval(333);
    TimerLanzada.setInterval(2000);
    connect(&TimerCrono, &QTimer::timeout, this, &TFrmMain::TimerCronoTimer);
    connect(&TimerLanzada, &QTimer::timeout, this, &TFrmMain::TimerLanzadaTimer);
    // Comes after the log, timers and dialogs are assigned, so that loading the parameters can
    // already use them.
    Carrera->CargarParametros();
    LapKeyFilter::Acciones teclas;
    // Tells whether a key counts laps: true only while a race is started and the lookup finds a
    // car for the key. Outside a race the lookup is skipped, coche stays null and the answer is
    // false.
    teclas.esTecla = [this](int teclaQt) {
        TCoche *coche = nullptr, *piloto = nullptr;
        if (CarreraIniciada())
            Configuracion().Coches.BuscarPorTecla(TeclaDeQt(teclaQt), coche, piloto);
        return coche != nullptr;
    };
    // Converts the Qt key with the same TeclaDeQt as the test above, so both look at the same key
    // code.
    teclas.contar = [this](int teclaQt) { Carrera->Comandos.DeteccionManual(TeclaDeQt(teclaQt)); };
    // Installed on the application, the filter sees key events whichever window has the focus. The
    // race window is its parent and deletes it, which also ends the use of the two lambdas that
    // capture this.
    qApp->installEventFilter(new LapKeyFilter(std::move(teclas), this));
}

IReceptorVueltas &TFrmMain::ReceptorVueltas() { return *Carrera; }

void TFrmMain::Vuelta(const QString &origen, TCoche *coche, const QString &transponder, std::int64_t ms,
                      TCoche *piloto, int impactos, int intensidad)
{
    Carrera->Vuelta(origen, coche, transponder, ms, piloto, impactos, intensidad);
}

void TFrmMain::ArrancarReloj() { Carrera->Control.ArrancarReloj(); }

void TFrmMain::ArrancarDecodificadores() { Carrera->Control.ArrancarDecodificadores(); }

// Timer handlers log a failure and go on: the next tick tries again.
void TFrmMain::TimerCronoTimer()
{
    // Qt does not support exceptions that leave a slot and pass through its event loop, so they
    // are caught here and logged at level 4. Only types derived from std::exception are handled.
    try {
        Carrera->Control.TimerCronoTimer();
    } catch (const std::exception &e) {
        EscribirLog(platform::RoutineLine("TimerCronoTimer", platform::ExceptionText(e)), 4);
    }
}

void TFrmMain::TimerLanzadaTimer()
{
    try {
        Carrera->Control.TimerLanzadaTimer();
    } catch (const std::exception &e) {
        EscribirLog(platform::RoutineLine("TimerLanzadaTimer", platform::ExceptionText(e)), 4);
    }
}

void TFrmMain::BtnPausaClick() { Carrera->Control.BtnPausaClick(); }

void TFrmMain::BtnInicioClick() { Carrera->Preparacion.BtnInicioClick(); }

void TFrmMain::BtnEntrenarClick() { Carrera->Preparacion.BtnEntrenarClick(); }

RaceDialogs &TFrmMain::Dialogos() { return *Carrera->S.Dialogos; }

void TFrmMain::FinalizarPiloto1Click()
{
    // With no car selected the click does nothing; FinalizarPiloto takes a reference and so needs
    // a real car.
    if (TCoche *c = CocheSeleccionado())
        Carrera->Comprobaciones.FinalizarPiloto(*c);
}

void TFrmMain::StopGo1Click()
{
    if (TCoche *c = CocheSeleccionado()) {
        Carrera->Comandos.StopGo(*c);
        // The list shows a stop-and-go mark after the driver's name, so the car's row is refreshed
        // once StopGo has acted on it.
        modeloCoches_->Refrescar(c);
    }
}

void TFrmMain::Leerclasificacin1Click() { Carrera->Clasificacion.LeerClasificacion(int(ListaCoches().size())); }

void TFrmMain::BtnLeeTop3Click() { Carrera->Comandos.BtnLeeTop3Click(); }

void TFrmMain::BtnLeeTiempoClick() { Carrera->Comandos.BtnLeeTiempoClick(); }

void TFrmMain::IntervaloArranque(int ms)
{
    // Changes the pace of a start-up timer that is already running and restarts its wait from now.
    // A stopped timer stays stopped, so this call cannot set off a start by itself.
    if (TimerStartup.isActive())
        TimerStartup.start(ms);
}

void TFrmMain::TimerDebugTimer()
{
    // Stopped first, so each start of the timer gives a single simulated detection even if the
    // timer is a repeating one.
    TimerDebug.stop();
    SimularDeteccion(QStringLiteral("XXXXXX"));
}

void TFrmMain::PrepararCarrera(bool practica, bool preguntar, bool porPiloto)
{
    Carrera->Preparacion.PrepararCarrera(practica, preguntar, porPiloto);
}

void TFrmMain::IniciarDetenerCarrera(bool preguntar) { Carrera->Preparacion.IniciarDetenerCarrera(preguntar); }

void TFrmMain::ActualizarClasificacion() { Carrera->Clasificacion.ActualizarClasificacion(); }

bool TFrmMain::VerificarFinCarrera(TCoche *coche, double t)
{
    // A null car gives false without reaching race control, which takes the car by reference.
    return coche && Carrera->Comprobaciones.VerificarFinCarrera(*coche, t);
}

void TFrmMain::FinalizarCarrera(bool sinReinicio) { Carrera->Fin.FinalizarCarrera(sinReinicio); }

void TFrmMain::CalcularVentanaRelevo() { Carrera->Control.CalcularVentanaRelevo(); }

void TFrmMain::SimularDeteccion(const QString &transponder) { Carrera->Comandos.SimularDeteccion(transponder); }

void TFrmMain::RelojDetector(std::int64_t ms) { Carrera->S.Reloj.SeguirDetector(ms); }

bool TFrmMain::FormCloseQuery() { return Carrera->Comandos.FormCloseQuery(); }

}  // namespace timing
