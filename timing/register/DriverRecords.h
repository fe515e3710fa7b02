#pragma once

// The drivers window's record operations: moving a driver between the drivers table and a car. They need no
// window; the drivers window owns one and forwards to it.

#include "RaceDataServices.h"
#include "SqlQuery.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace platform {
class SqlQuery;
}

namespace timing {

class TCoche;
class TColeccionCapas;
class TListaCoches;

// A driver whose name holds this surname may use the practice-reset gesture of the lap processor. The drivers
// table has no column for it, so the name carries the mark.
inline const QString ApellidoReinicioEntreno = QStringLiteral("Quemblo");

class DriverRecords : public DriverDirectory {
public:
    // `conexion`: the Qt Sql name of the program's database connection.
    explicit DriverRecords(QString conexion);
    ~DriverRecords() override;

    // Provided by the windows that own them; each may stay empty.
    TColeccionCapas *Capas = nullptr;  // the monitor's classification picture, for photo and flag layers
    // The car's historical best result and best lap.
    std::function<void(TCoche &coche)> CargarMejoresDeCoche;
    // Makes a member the driver of a team car (the racing-team list); by default the car takes the member.
    std::function<void(TCoche &equipo, TCoche &miembro)> CambiarPiloto;

    QSqlDatabase DB() const;

    void CargarPiloto(TCoche &coche, int idPiloto) override;
    void CargarPilotoInscripcion(TCoche &coche, int idInscripcion) override;
    void BuscarPilotoTransponder(TListaCoches &lista, TCoche &coche, const QString &transponder) override;
    // Stores the car's driver: a new row for a car without one (the car takes its id), else an update of what
    // changed since the car was loaded from the row or last stored it, with the extra transponders, in one
    // transaction. A failure is shown to the operator and stores nothing.
    void GuardarPiloto(TCoche &coche) override;
    // A batch stores its drivers in one transaction, and finds drivers by transponder in a table of the codes
    // read once, kept up to date as it stores new ones.
    void IniciarLote() override;
    void TerminarLote() override;

    void GuardarTransponders(const TCoche &coche);
    void CargarTransponders(TCoche *coche);
    void CargarMiembrosEquipo(TCoche &equipo);
    void AsignarClase(TCoche &coche, int idClase) const;
    void GuardarMejorTiempo(const TCoche &coche);
    // Its statement, for the queue of writes that never wait for a lock.
    static platform::SqlStatement SentenciaMejorTiempo(const TCoche &coche);
    // Writes the car's transponder, alias and class into its registration, those that changed since it was read.
    void UpdateTxRegistration_CM(TCoche *coche);
    void InsertarInscripcion(TCoche &coche, int idPrueba);
    void ListaPilotos(QStringList &lista);
    int TransponderLibre();
    int NumeroInscripciones(int idPiloto);

private:
    void CargarPiloto(TCoche &coche, int idPiloto, bool conMiembros);
    void InsertarPiloto(TCoche &coche);
    void ActualizarPiloto(TCoche &coche);
    // Runs one of the load statements with the values. They are prepared once for the connection and kept (a
    // race file loads each of them for every car); the caller finishes the run.
    platform::SqlQuery &Consulta(const QString &sql, const QList<QPair<QString, QVariant>> &valores);

    // The drivers whose own or extra transponder is the code, lowest id first.
    QList<int> PilotosConTransponder(const QString &transponder);
    void AnotarTransponders(int idPiloto);

    struct Preparadas;
    struct Lote;
    QString conexion_;
    std::shared_ptr<Preparadas> preparadas_;
    std::unique_ptr<Lote> lote_;
};

}  // namespace timing
