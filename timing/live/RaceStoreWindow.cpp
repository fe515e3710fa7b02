/*
 * Sends what race control wants kept to its stores by two paths. Laps, race dates and best times
 * become SQL statements that Escribir puts in the database's queue of writes. Driver lookups,
 * practices and transponder changes run at once inside Guardar, which logs a failure instead of
 * passing it on. Both paths skip their work while FrmPilotos is null.
 */
#include "RaceStoreWindow.h"

#include "DriverRecords.h"
#include "Exception.h"
#include "ManagerServices.h"
#include "RaceRecords.h"
#include "RoutineLine.h"
#include "SqlWriteQueue.h"
#include "TimingDatabase.h"
#include "uCoche.h"
#include "uDBPiloto.h"
#include "uFrmMain.h"
#include "uListaVueltas.h"

namespace timing {

RaceStoreWindow::RaceStoreWindow(TFrmMain &ventana, ManagerServices &gestor) : v_(ventana), g_(gestor) {}

// Defined here because the header only declares DriverRecords, and unique_ptr needs the complete
// type to delete it.
RaceStoreWindow::~RaceStoreWindow() = default;

DriverRecords &RaceStoreWindow::Pilotos(const QString &conexion)
{
    // Another connection name replaces the kept object, so a reference from an earlier call must
    // not be held.
    if (!pilotos_ || pilotos_->DB().connectionName() != conexion)
        pilotos_ = std::make_unique<DriverRecords>(conexion);
    return *pilotos_;
}

QString RaceStoreWindow::Conexion() const { return FrmPilotos ? FrmPilotos->DB().connectionName() : QString(); }

void RaceStoreWindow::Guardar(const char *que, const std::function<void(const QString &conexion)> &guardar)
{
    const QString conexion = Conexion();
    if (conexion.isEmpty())
        return;
    try {
        guardar(conexion);
    } catch (const std::exception &e) {
        v_.EscribirLog(platform::RoutineLine(que, platform::ExceptionText(e)), 4);
    }
}

void RaceStoreWindow::Escribir(const platform::SqlStatement &sentencia)
{
    if (FrmPilotos)
        FrmPilotos->BaseDatos().Escrituras().Write(sentencia.sql, sentencia.values);
}

void RaceStoreWindow::GuardarVuelta(int idCarrera, const TVueltaCorredor &vuelta)
{
    Escribir(RaceRecords::SentenciaVuelta(idCarrera, vuelta));
}

void RaceStoreWindow::GuardarFechaCarrera(int idCarrera, const QDateTime &hora)
{
    Escribir(RaceRecords::SentenciaFechaCarrera(idCarrera, hora));
}

void RaceStoreWindow::GuardarFechaFinCarrera(int idCarrera, const QDateTime &hora)
{
    Escribir(RaceRecords::SentenciaFechaFinCarrera(idCarrera, hora));
}

void RaceStoreWindow::GuardarMejorTiempo(const TCoche &coche)
{
    // A car without a positive driver id writes nothing.
    if (coche.IdPiloto > 0)
        Escribir(DriverRecords::SentenciaMejorTiempo(coche));
}

void RaceStoreWindow::GuardarRecordPiloto(const TCoche &coche) { GuardarMejorTiempo(coche); }

void RaceStoreWindow::BuscarPilotoTransponder(TListaCoches &lista, TCoche &coche, const QString &tx)
{
    coche.Transponder = tx;  // also without a database; the drivers table search sets it too
    Guardar("Error looking for the transponder's driver",
            [&](const QString &c) { Pilotos(c).BuscarPilotoTransponder(lista, coche, tx); });
}

void RaceStoreWindow::GuardarEntrenamiento(TCoche &coche, double duracion)
{
    // The connection is not used, but Guardar still requires one: without the drivers window no
    // practice is saved.
    Guardar("Error saving practice", [&](const QString &) {
        v_.VueltasSesion().GuardarEntrenamiento(v_.Configuracion(), g_.CarpetaEntrenamientos(), coche,
                                                g_.PracticaEnviada(), g_.HoraInicioSesion(), duracion);
    });
}

void RaceStoreWindow::AsignarTransponder(TCoche &coche, const QString &, bool avisarGestor)
{
    Guardar("Error saving the transponder", [&](const QString &c) {
        // The steps share one Guardar, so an exception in the first skips the rest and the manager
        // is not told. A car without a driver id skips only GuardarPiloto.
        DriverRecords pilotos(c);
        if (coche.IdPiloto > 0)
            pilotos.GuardarPiloto(coche);
        if (avisarGestor) {
            pilotos.UpdateTxRegistration_CM(&coche);
            g_.EnviarActualizacionInscripcion(&coche);
        }
    });
}

}  // namespace timing
