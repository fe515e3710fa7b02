#include "RaceStoreWindow.h"

#include "DriverRecords.h"
#include "Exception.h"
#include "ManagerServices.h"
#include "RaceRecords.h"
#include "uCoche.h"
#include "uDBPiloto.h"
#include "uFrmMain.h"
#include "uListaVueltas.h"

namespace timing {

RaceStoreWindow::RaceStoreWindow(TFrmMain &ventana, ManagerServices &gestor) : v_(ventana), g_(gestor) {}

RaceStoreWindow::~RaceStoreWindow() = default;

DriverRecords &RaceStoreWindow::Pilotos(const QString &conexion)
{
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
        v_.EscribirLog(QString::fromLatin1(que) + QStringLiteral(": ") + platform::ExceptionText(e), 4);
    }
}

void RaceStoreWindow::GuardarVuelta(int idCarrera, const TVueltaCorredor &vuelta)
{
    Guardar("Error saving lap", [&](const QString &c) { RaceRecords(c).GuardarVuelta(idCarrera, vuelta); });
}

void RaceStoreWindow::GuardarFechaCarrera(int idCarrera, const QDateTime &hora)
{
    Guardar("Error saving race start", [&](const QString &c) { RaceRecords(c).GuardarFechaCarrera(idCarrera, hora); });
}

void RaceStoreWindow::GuardarFechaFinCarrera(int idCarrera, const QDateTime &hora)
{
    Guardar("Error saving race end", [&](const QString &c) { RaceRecords(c).GuardarFechaFinCarrera(idCarrera, hora); });
}

void RaceStoreWindow::GuardarMejorTiempo(const TCoche &coche)
{
    if (coche.IdPiloto > 0)
        Guardar("Error saving best time", [&](const QString &c) { DriverRecords(c).GuardarMejorTiempo(coche); });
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
    Guardar("Error saving practice", [&](const QString &) {
        v_.VueltasSesion().GuardarEntrenamiento(v_.Configuracion(), g_.CarpetaEntrenamientos(), coche,
                                                g_.PracticaEnviada(), g_.HoraInicioSesion(), duracion);
    });
}

void RaceStoreWindow::AsignarTransponder(TCoche &coche, const QString &, bool avisarGestor)
{
    Guardar("Error saving the transponder", [&](const QString &c) {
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
