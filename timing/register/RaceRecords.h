#pragma once

// The drivers window's operations on the race and practice tables: a run's laps, stored results and dates, the
// practice marks and deletions, and the circuit record. They need no window; the drivers window owns one.

#include "SqlQuery.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace timing {

class TCoche;
class TConfiguracion;
class TVueltaCorredor;

class RaceRecords {
public:
    // `conexion`: the Qt Sql name of the program's database connection.
    explicit RaceRecords(QString conexion);

    QSqlDatabase DB() const;

    // The statements of the writes below, for the queue of writes that never wait for a lock.
    static platform::SqlStatement SentenciaVuelta(int idCarrera, const TVueltaCorredor &vuelta);
    static platform::SqlStatement SentenciaFechaCarrera(int idCarrera, const QDateTime &fecha);
    static platform::SqlStatement SentenciaFechaFinCarrera(int idCarrera, const QDateTime &fecha);
    static platform::SqlStatement SentenciaRecordCircuito(int idCircuito, const QString &titular, double tiempo);

    bool CarreraTieneVueltas(int idCarrera);
    void GuardarVuelta(int idCarrera, const TVueltaCorredor &vuelta);
    // Copies the run's stored results into the cars of the definition (found by their registration).
    void CargarResultadosCarrera(TConfiguracion &config);
    void GuardarFechaCarrera(int idCarrera, const QDateTime &fecha);
    void GuardarFechaFinCarrera(int idCarrera, const QDateTime &fecha);
    // The run's start and end; both now when the row or a value is missing.
    void LeerFechasCarrera(int idCarrera, QDateTime &inicio, QDateTime &fin);
    // Runs on the thread of the database connection (the UI thread); a failure is logged.
    void MarcarEntrenoEnviado(int idEntreno);
    void AnularMejorVueltaEntreno(const TCoche &coche);
    // Deletes a practice with its laps and result; a run of a meeting is never deleted here.
    void EliminarEntreno(int idEntreno);
    // Deletes a circuit's practices and detaches its races, in one transaction; `progreso` shows each step.
    void EliminarDatosCircuito(int idCircuito, const std::function<void(const QString &)> &progreso = {});
    void GuardarRecordCircuito(int idCircuito, const QString &titular, double tiempo);
    int VueltasEntrenamiento(int idPiloto, int idCircuito);
    // The circuit's best lap among race and practice results (of one driver, or of all with 0); time 0 and an
    // invalid date when there is none.
    void RecordCircuito(int idPiloto, int idCircuito, QDateTime &fecha, double &tiempo);

private:
    QString conexion_;
};

}  // namespace timing
