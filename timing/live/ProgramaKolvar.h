#pragma once

#include "TrasInstalacion.h"
#include "uKolvar.h"

#include <QStringList>
#include <QTimer>
#include <memory>

namespace platform {
class SingleInstance;
class TerminationSignals;
}

namespace timing {

class DataFolderLock;
class TFrmMain;
struct TDispositivosContador;

// The timing program's start-up, from the data folder to the message loop.
class ProgramaKolvar {
public:
    struct Opciones {
        QString carpetaPrograma;          // empty: the program's own folder
        QString iniPorDefecto;            // empty: resources/kolvar.ini beside the program
        int esperaSplashMs = 2000;        // splash stays this long after the forms exist
        int esperaReinicioMs = 2000;      // -forceInstance: time for a restarted copy's predecessor to end
        int esperaArranqueMs = 1000;      // the race window finishes its start this long after its creation
        ServiciosInstalacion *servicios = nullptr;
        const TDispositivosContador *dispositivos = nullptr;  // the lap counters' devices; null: the machine's
    };

    ProgramaKolvar(QStringList arguments, Opciones opciones);
    ~ProgramaKolvar();

    // Steps up to the message loop. False: the program ends now (with ExitCode()).
    bool Arrancar();
    // Arrancar, then the message loop until the race window closes.
    int Ejecutar();

    int ExitCode() const { return exitCode_; }
    // Object names of the forms created by the start-up, in creation order.
    const QStringList &FormulariosCreados() const { return creados_; }

private:
    void CrearFormularios();
    void AtenderSenal();
    // The run a copy that died was timing, found in the data folder's lock, is offered once the window has started.
    void BuscarCarreraInterrumpida();
    // The data folder's lock names the race the window holds, for the start after a crash.
    void AnotarCarrera();

    QStringList arguments_;
    Opciones opciones_;
    std::unique_ptr<platform::SingleInstance> instancia_;
    // Held while this copy works on the data folder, whatever login session another copy runs in.
    std::unique_ptr<DataFolderLock> usoDatos_;
    QTimer anotarCarrera_;
    // The race the lock names, as last written.
    QString carreraAnotada_;
    int runAnotado_ = 0;
    QString descripcionAnotada_;
    // From the very start, before the pipe and the guards exist: a signal during start-up ends the program through
    // its close once start-up is done, so that nothing it made is left behind.
    std::unique_ptr<platform::TerminationSignals> senales_;
    int senalPendiente_ = 0;
    bool enBucle_ = false;  // the main loop runs
    QStringList creados_;
    bool finSolicitado_ = false;
    int exitCode_ = 0;
};

}  // namespace timing
