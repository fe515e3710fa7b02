#pragma once

// What the race data asks of parts of the program that sit above it: the drivers table, the race window, the
// results service and the team windows. Each is provided by its owner; a missing one (nullptr) is skipped.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace platform { class SqlWriteQueue; }

namespace timing {

class TCoche;
class TListaCoches;

// The drivers table as the race-file reader uses it (the drivers window's record operations).
class DriverDirectory {
public:
    virtual ~DriverDirectory() = default;
    virtual void CargarPiloto(TCoche &coche, int idPiloto) = 0;
    virtual void CargarPilotoInscripcion(TCoche &coche, int idInscripcion) = 0;
    virtual void BuscarPilotoTransponder(TListaCoches &lista, TCoche &coche, const QString &transponder) = 0;
    // Stores the car's driver; a new row gives the car its id (a row that cannot be stored is reported to the
    // operator and leaves the id 0).
    virtual void GuardarPiloto(TCoche &coche) = 0;
    // Between these, the drivers of a whole race file are looked up and stored together (many cars at once).
    virtual void IniciarLote() {}
    virtual void TerminarLote() {}
};

// A batch of the directory while the object lives.
class LoteDePilotos {
public:
    explicit LoteDePilotos(DriverDirectory *pilotos) : pilotos_(pilotos)
    {
        if (pilotos_)
            pilotos_->IniciarLote();
    }
    ~LoteDePilotos()
    {
        if (pilotos_)
            pilotos_->TerminarLote();
    }
    LoteDePilotos(const LoteDePilotos &) = delete;
    LoteDePilotos &operator=(const LoteDePilotos &) = delete;

private:
    DriverDirectory *pilotos_;
};

// The race window, as the race data sees it.
class RaceWindowLink {
public:
    virtual ~RaceWindowLink() = default;
    // The race starts with all cars together (Le Mans start).
    virtual bool LeMans() const = 0;
    // The "Contar primera detección" box takes the value of a reloaded lap file.
    virtual void MostrarPrimeraVuelta(bool contar) = 0;
    // Tells the manager that the run's stored results changed ("UpdateMain:%d:%d").
    virtual void EnviarActualizacionPrincipal() = 0;
};

// The results service's practice uploads.
class PracticeUploader {
public:
    // Practice id, failed, the service's reply. Runs on the uploader's worker thread.
    using Completion = std::function<void(int idEntreno, bool fallo, const QString &respuesta)>;

    virtual ~PracticeUploader() = default;
    // The selected account takes practice results.
    virtual bool EnviarEntrenamientos() const = 0;
    virtual void QueuePractice(int idEntreno, const QString &guid, const QByteArray &json, Completion completion) = 0;
};

// The team windows of relay races.
class TeamWindows {
public:
    virtual ~TeamWindows() = default;
    virtual void RefrescarEquipo(TCoche &coche) = 0;
};

// The team windows of the running program; nullptr until the race window has them.
inline TeamWindows *VentanasEquipo = nullptr;

// What a race definition works with: the program's database connection (by its Qt Sql name; the drivers window
// owns it) and the services above.
struct ServiciosCarrera {
    QString conexion;
    DriverDirectory *pilotos = nullptr;
    RaceWindowLink *ventana = nullptr;
    PracticeUploader *live = nullptr;
    // The connection's queue of writes that never wait for another program's lock; none: written at once.
    platform::SqlWriteQueue *escrituras = nullptr;
};

// Logs a line about a car (its race number goes with it) or about none.
void LogCoche(const TCoche *coche, const QString &texto, int nivel);

}  // namespace timing
