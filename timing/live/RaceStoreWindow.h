#pragma once

// Race control's stores as the race window has them: the drivers table, the run's laps and dates in the program's
// database, the practice files, and the manager's registration.

#include "RaceServices.h"

#include <memory>

namespace platform { struct SqlStatement; }

namespace timing {

class DriverRecords;
class ManagerServices;
class TFrmMain;

class RaceStoreWindow : public RaceStore {
public:
    RaceStoreWindow(TFrmMain &ventana, ManagerServices &gestor);
    ~RaceStoreWindow() override;

    void GuardarVuelta(int idCarrera, const TVueltaCorredor &vuelta) override;
    void GuardarFechaCarrera(int idCarrera, const QDateTime &hora) override;
    void GuardarFechaFinCarrera(int idCarrera, const QDateTime &hora) override;
    void GuardarMejorTiempo(const TCoche &coche) override;
    void GuardarRecordPiloto(const TCoche &coche) override;
    void BuscarPilotoTransponder(TListaCoches &lista, TCoche &coche, const QString &tx) override;
    void GuardarEntrenamiento(TCoche &coche, double duracion) override;
    void AsignarTransponder(TCoche &coche, const QString &anterior, bool avisarGestor) override;

private:
    // The program's database connection; empty while the drivers window is not there.
    QString Conexion() const;
    // Runs one store; a failure is logged and the race goes on (the end of the session stores everything again).
    void Guardar(const char *que, const std::function<void(const QString &conexion)> &guardar);
    // A write of the running race: it never waits for another program's lock and is never lost (the database's
    // queue of writes keeps it in order until it is stored).
    void Escribir(const platform::SqlStatement &sentencia);
    // The drivers table on the connection, kept with its prepared statements: each unknown transponder looks
    // its driver up.
    DriverRecords &Pilotos(const QString &conexion);

    TFrmMain &v_;
    ManagerServices &g_;
    std::unique_ptr<DriverRecords> pilotos_;
};

}  // namespace timing
