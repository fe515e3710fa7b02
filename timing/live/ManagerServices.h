#pragma once

// The race window's side of the championship manager: the pipe that hands over runs and carries the notifications,
// the loading of a race file into the window, and the saving of a finished session with its files, database rows
// and result pages. The logic lives in CanalGestor, RaceHandOver and ResultsSaver; this class gives them the real
// window and race control, and gives race control the saving and the pipe.

#include "CanalGestor.h"
#include "RaceHandOver.h"
#include "RaceServices.h"
#include "RaceWindowServices.h"
#include "ResultsSaver.h"

#include <functional>

namespace timing {

class RaceRecords;
class TFrmMain;
class TSesionCarrera;

class ManagerServices : public IGestorCarreras,
                        public ManagerPipeHost,
                        public RaceHandOverHost,
                        public ResultsSaverHost {
public:
    // Race control's outputs and manager link become this object's while it lives; the outputs that are not about
    // saving or web files go on to the ones race control had before.
    explicit ManagerServices(TFrmMain &ventana);
    ~ManagerServices() override;
    ManagerServices(const ManagerServices &) = delete;
    ManagerServices &operator=(const ManagerServices &) = delete;

    CanalGestor &Canal() { return canal_; }
    RaceHandOver &CargaCarrera() { return carga_; }
    ResultsSaver &Guardado() { return guardado_; }
    // The name the pipe is served under (or would be, in practice mode).
    QString NombreTuberia() const { return nombreTuberia_; }

    // The open dialog of the open command: the chosen race file, empty when cancelled. Tests answer it.
    std::function<QString(const QString &carpeta)> DialogoAbrir;

    // The window's open and save commands.
    void BtnAbrirCarreraClick();
    void BtnGrabarClick();
    // The session is a practice run on a race's definition (not one of each driver's, nor the -practice mode).
    bool PracticaDeCarrera() const;

    // ---- IGestorCarreras (ConfirmarCarrera is shared with the pipe) ----
    bool ConfirmarCarrera(const QString &fichero, bool preguntar) override;
    void CargarCarrera() override;
    bool ActivarTuberia() override;
    void DesactivarTuberia(const QString &nombre) override;
    void EnviarActualizacionInscripcion(TCoche *coche) override;
    void EnviarActualizacionPrincipal() override;
    void RegistrarInscripcionCoche(TCoche *coche) override;

    // ---- What the three pieces share ----
    void EscribirLog(const QString &texto, int nivel) override;
    TConfiguracion &Configuracion() override;
    bool CarreraIniciada() const override;
    void LimpiarDatosSinGuardar() override;
    void CargarLog(const QString &ficheroLog) override;
    QString NombreBase() const override;
    TListaVueltas &Vueltas() override;
    bool EntrenamientoPorPiloto() const override;

    // ---- ManagerPipeHost ----
    bool DatosSinGuardar() const override;
    QString Descripcion() const override;
    void RestaurarInstancia() override;
    bool ReiniciarSesion() override;
    void LimpiarSimulacion() override;
    QString CargarCarrera(const QString &fichero, bool inscripcion) override;
    void MostrarCarreraCargada() override;
    bool SesionTieneVueltas() const override;
    void PrepararCarrera(bool entrenamiento, bool preguntar, bool porPiloto) override;
    void LimpiarFicheroCarrera() override;
    void FinalizarCarrera(bool forzada) override;
    void InsertarInscripcion(TCoche &coche, int idPrueba) override;
    void CambiarIdioma(const QString &codigo) override;

    // ---- RaceHandOverHost ----
    void AsignarFicheroCarrera(const QString &fichero) override;
    bool CarreraTieneVueltas(int idCarrera) override;
    void ReiniciarConfiguracion() override;
    void CargarTextosDesde(const QString &fichero) override;
    void LeerFechasCarrera(int idCarrera) override;
    void CargarResultadosCarrera(TConfiguracion &config) override;
    void ApagarSemaforo() override;
    void OlvidarCarreraAnterior() override;
    void MostrarDefinicion() override;
    void OrdenarYClasificar() override;
    void PrepararRejillaVueltas() override;
    void AgregarVueltaRejilla(const TVueltaCorredor &vuelta) override;
    void MostrarRejillaVueltas() override;
    void CalcularVueltasRapidas(TCoche &coche) override;
    void RefrescarEquipos() override;
    void MostrarVueltasLider(int vueltas) override;
    void MostrarVueltaRapida(TCoche &coche) override;
    void MostrarPrimero(TCoche &coche) override;
    void MostrarReloj(double t) override;
    void RedibujarGrafica() override;
    bool HayCoches() const override;
    QString ElegirFicheroCarrera(const QString &carpeta) override;
    void LimpiarEntrenamiento() override;

    // ---- ResultsSaverHost ----
    void GuardarConfiguracion() override;
    double Duracion() const override;
    int VueltasCarrera() const override;
    VueltaRapidaSesion VueltaRapida() const override;
    DatosResultados DatosDocumentos() const override;
    bool GuardarGrafica(const QString &fichero) override;
    QString TablaVueltasHTML() override;
    void EnviarActualizacion() override;
    QString CarpetaEntrenamientos() override;
    QList<TCoche *> CochesEnPantalla() const override;
    QDateTime HoraInicioSesion() const override;
    PracticeUploader::Completion PracticaEnviada() override;
    bool PedirFicheroCarrera() override;
    bool SesionEntrenamientoPorPiloto() const override;

private:
    class SalidasCarrera;
    class EnlaceGestor;

    QString LeerCarrera(const QString &fichero, bool inscripcion, bool avisar);
    TSesionCarrera &Sesion() const;
    RaceRecords Registros() const;
    QString ConexionBaseDatos() const;

    TFrmMain &v_;
    CanalGestor canal_;
    RaceHandOver carga_;
    ResultsSaver guardado_;
    QString nombreTuberia_ = CanalGestor::Nombre;
    std::unique_ptr<SalidasCarrera> salidas_;
    std::unique_ptr<EnlaceGestor> enlace_;
    ManagerLink *gestorAnterior_ = nullptr;
};

}  // namespace timing
