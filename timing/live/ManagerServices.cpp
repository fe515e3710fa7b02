/*
 * Joins the race window and race control's session to three workers, canal_, carga_ and guardado_,
 * by answering the host interfaces through which they call back. The constructor puts its own
 * outputs and manager link into the session, and the destructor takes them out again, so this
 * object has to be built after the session and its outputs exist. Both ways of loading a race file
 * meet in LeerCarrera and go on to carga_, while the save command goes to guardado_. Little is
 * stored here: session state is read from the window on each call, and the database connection is
 * looked up by name when needed.
 */
#include "ManagerServices.h"
#include "FileDialogs.h"
#include "Prompt.h"

#include "DriverRecords.h"
#include "Exception.h"
#include "RaceControl.h"
#include "RaceRecords.h"
#include "RoutineLine.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uDBPiloto.h"
#include "uFrmListaVueltas.h"
#include "uFrmMain.h"
#include "uKolvar.h"
#include "uLVLog.h"
#include "uOpciones.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QSqlDatabase>

namespace timing {

namespace {
using platform::Tr;
}  // namespace

// Race control's outputs: the saving of a finished race and the web files are this object's; everything else (the
// viewers, the live-results stream) goes on to the outputs race control had.
class ManagerServices::SalidasCarrera : public RaceOutputs {
public:
    // Both references are borrowed. The header declares guardado_ before salidas_, so this object
    // is destroyed before the saver it points to.
    SalidasCarrera(ResultsSaver &guardado, RaceOutputs &siguiente) : guardado_(guardado), siguiente_(siguiente) {}

    // The one output that stops here: the previous outputs are not told about a save, so the
    // answer is the saver's alone.
    std::optional<bool> GuardarResultados() override { return guardado_.GuardarResultados(); }
    // The saver and the previous outputs both have web work, so the call goes to both, the saver
    // first.
    void ExportarClasificacionWeb() override
    {
        guardado_.SalidaWebEnVivo();
        siguiente_.ExportarClasificacionWeb();
    }
    void PrepararSalidaWeb() override
    {
        guardado_.PrepararSalidaWeb();
        siguiente_.PrepararSalidaWeb();
    }

    // From here down the calls are plain forwarding. Dropping one would cut the viewers or the
    // live stream off from that event while this object is installed.
    void EnviarInfoSesion() override { siguiente_.EnviarInfoSesion(); }
    void EnviarEstadoCompleto() override { siguiente_.EnviarEstadoCompleto(); }
    void EnviarVuelta(TCoche &coche) override { siguiente_.EnviarVuelta(coche); }
    void EnviarLineaVuelta(const TVueltaCorredor &vuelta) override { siguiente_.EnviarLineaVuelta(vuelta); }
    void EnviarCocheFinalizado(const TCoche &coche) override { siguiente_.EnviarCocheFinalizado(coche); }
    void EnviarReloj() override { siguiente_.EnviarReloj(); }
    void EnviarPausa(bool enPausa) override { siguiente_.EnviarPausa(enPausa); }
    void EnviarFinCarrera() override { siguiente_.EnviarFinCarrera(); }
    void EnviarResultadosLive(std::int64_t ms, bool enMarcha, const TListaCoches &coches) override
    {
        siguiente_.EnviarResultadosLive(ms, enMarcha, coches);
    }
    void ExportarResultados(const QString &base) override { siguiente_.ExportarResultados(base); }

    // Lets the destructor of ManagerServices put the previous outputs back.
    RaceOutputs &Siguiente() const { return siguiente_; }

private:
    ResultsSaver &guardado_;
    RaceOutputs &siguiente_;
};

// Race control's messages to the manager ("NextRace:", "InscriptionStop:") go through the pipe.
class ManagerServices::EnlaceGestor : public ManagerLink {
public:
    // The connection comes as a function, not as a name, because the drivers' window that owns the
    // database may not exist yet when this link is built.
    EnlaceGestor(CanalGestor &canal, std::function<QString()> conexion) : canal_(canal), conexion_(std::move(conexion)) {}
    bool Conectado() const override { return canal_.Conectado(); }
    void EnviarMensajeGestor(const QString &texto) override { canal_.EnviarMensajeGestor(texto); }
    void RegistrarInscripcionCoche(TCoche &coche) override { canal_.RegistrarInscripcionCoche(&coche); }
    // Gives the name of the PRUEBA row only if that row is marked closed. No database, an id of 0
    // or less, an unknown id and a row still open all give nullopt, so a caller cannot tell them
    // apart.
    std::optional<QString> PruebaCerrada(int idPrueba) override
    {
        const QString conexion = conexion_();
        if (conexion.isEmpty() || idPrueba <= 0)
            return std::nullopt;
        // The false argument stops Qt from opening the connection as a side effect of this lookup.
        const QVariant nombre = platform::SqlScalar(
            QSqlDatabase::database(conexion, false),
            QStringLiteral("SELECT nombre FROM PRUEBA WHERE prueba_id=:prueba AND cerrada<>0"),
            {{QStringLiteral(":prueba"), idPrueba}});
        if (!nombre.isValid())
            return std::nullopt;
        return nombre.toString();
    }

private:
    CanalGestor &canal_;
    std::function<QString()> conexion_;
};

// The session's Salidas must already be set, since it is dereferenced here. Its Gestor may be
// null, because it is only remembered and later restored.
ManagerServices::ManagerServices(TFrmMain &ventana)
    : v_(ventana), canal_(*this), carga_(*this), guardado_(*this, Ajustes.General)
{
    TSesionCarrera &s = Sesion();
    salidas_ = std::make_unique<SalidasCarrera>(guardado_, *s.Salidas);
    enlace_ = std::make_unique<EnlaceGestor>(canal_, [this] { return ConexionBaseDatos(); });
    // Has to be read before s.Gestor is replaced below; otherwise the destructor would restore a
    // pointer to its own link, which is about to be destroyed.
    gestorAnterior_ = s.Gestor;
    s.Salidas = salidas_.get();
    s.Gestor = enlace_.get();
    DialogoAbrir = [this](const QString &carpeta) {
        return platform::OpenFileName(&v_, Tr("Fichero de configuración Kolvar"), carpeta,
                                      Tr("Fichero de Configuracion de Carrera (*.rcf)"));
    };
}

ManagerServices::~ManagerServices()
{
    // Race control may outlive this object only in the window's own teardown order; give it back what it had.
    if (v_.Carrera) {
        TSesionCarrera &s = Sesion();
        // Restores only what is still ours, so outputs or a link installed later by someone else
        // stay in place. This runs in the destructor's body, while salidas_ and enlace_ still
        // exist.
        if (s.Salidas == salidas_.get())
            s.Salidas = &salidas_->Siguiente();
        if (s.Gestor == enlace_.get())
            s.Gestor = gestorAnterior_;
    }
}

// Const, yet it returns a session that can be changed: v_ is a reference, so the constness of this
// object does not extend to the window.
TSesionCarrera &ManagerServices::Sesion() const { return v_.Sesion(); }

// An empty name means there is no drivers' window and so no database; PruebaCerrada and
// CarreraTieneVueltas test for it before they query.
QString ManagerServices::ConexionBaseDatos() const { return FrmPilotos ? FrmPilotos->DB().connectionName() : QString(); }

RaceRecords ManagerServices::Registros() const { return RaceRecords(ConexionBaseDatos()); }

// ---------------------------------------------------------------------------------------------------------------
// Commands

void ManagerServices::BtnAbrirCarreraClick() { carga_.BtnAbrirCarreraClick(FicheroIni); }

// True only when all three conditions hold. With InicioEntrenamiento false and EsCarrera() false,
// a session with EntrenamientoPorPiloto set gives false and can be saved; without it the result is
// true and BtnGrabarClick refuses. DatosSinGuardar uses the same test, so such a session is not
// reported as unsaved either.
bool ManagerServices::PracticaDeCarrera() const
{
    const TSesionCarrera &s = Sesion();
    return !InicioEntrenamiento && !s.EsCarrera() && !s.EntrenamientoPorPiloto;
}

void ManagerServices::BtnGrabarClick()
{
    // A practice run on a race's definition would write its laps over the race's own.
    if (PracticaDeCarrera()) {
        platform::ShowMessage(platform::Translate("Una sesión de entrenamiento no se guarda como resultado de la carrera"));
        return;
    }
    guardado_.BtnGrabarClick(InicioEntrenamiento);
}

// ---------------------------------------------------------------------------------------------------------------
// IGestorCarreras

bool ManagerServices::ConfirmarCarrera(const QString &fichero, bool preguntar)
{
    return carga_.ConfirmarCarrera(fichero, preguntar);
}

// Unlike the overload with a file name, this one leaves auto_start as the file set it. An empty
// refusal means the file was loaded.
void ManagerServices::CargarCarrera()
{
    // Started by the manager with the file, the run keeps the automatic start the file asks for. A refusal is shown
    // to the operator; the window starts with what could be read.
    const QString refusal = LeerCarrera(FicheroCarreraInicial, false, true);
    if (!refusal.isEmpty())
        EscribirLog(platform::RoutineLine("CargarCarrera", refusal), 4);
}

bool ManagerServices::ActivarTuberia()
{
    // Set before the attempt, so NombreTuberia() gives this name even when the pipe could not be
    // created.
    nombreTuberia_ = CanalGestor::Nombre;
    QString error;
    // The race window logs the creation itself.
    if (canal_.Servidor().Activate(nombreTuberia_, &error))
        return true;
    EscribirLog(platform::Translate("Kolvar pipe not created: ") + error, 4);
    return false;
}

// Closes the server and only records the given name; nothing is served under it.
void ManagerServices::DesactivarTuberia(const QString &nombre)
{
    canal_.Servidor().Close();
    nombreTuberia_ = nombre;
}

void ManagerServices::EnviarActualizacionInscripcion(TCoche *coche) { canal_.EnviarActualizacionInscripcion(coche); }

void ManagerServices::EnviarActualizacionPrincipal() { canal_.EnviarActualizacionPrincipal(); }

void ManagerServices::RegistrarInscripcionCoche(TCoche *coche) { canal_.RegistrarInscripcionCoche(coche); }

// ---------------------------------------------------------------------------------------------------------------
// Shared

void ManagerServices::EscribirLog(const QString &texto, int nivel) { v_.EscribirLog(texto, nivel); }

TConfiguracion &ManagerServices::Configuracion() { return v_.Configuracion(); }

bool ManagerServices::CarreraIniciada() const { return v_.CarreraIniciada(); }

// Clears the pending mark only; the laps and cars stay as they are.
void ManagerServices::LimpiarDatosSinGuardar() { Sesion().ModificacionesPendientes = false; }

void ManagerServices::CargarLog(const QString &ficheroLog)
{
    if (FrmLOG)
        FrmLOG->CargarFichero(ficheroLog);
}

QString ManagerServices::NombreBase() const { return Sesion().FicheroCarrera; }

TListaVueltas &ManagerServices::Vueltas() { return v_.VueltasSesion(); }

bool ManagerServices::EntrenamientoPorPiloto() const { return Sesion().EntrenamientoPorPiloto; }

// ---------------------------------------------------------------------------------------------------------------
// ManagerPipeHost

bool ManagerServices::DatosSinGuardar() const
{
    // A practice on a race's definition leaves nothing to save: its laps are no result of the race.
    return Sesion().ModificacionesPendientes && !PracticaDeCarrera();
}

QString ManagerServices::Descripcion() const { return v_.lDescripcion->text(); }

void ManagerServices::RestaurarInstancia() { v_.RestaurarInstancia(); }

bool ManagerServices::ReiniciarSesion() { return v_.ReiniciarSesion(); }

// Without the settings window there is no language list to check against, so the code goes to the
// window as received.
void ManagerServices::CambiarIdioma(const QString &codigo)
{
    // Through the settings, so that a later save of the options keeps the manager's choice; a language this program
    // does not offer changes nothing.
    if (!FrmOpciones)
        return v_.CambiarIdioma(codigo);
    if (FrmOpciones->Modelo().Idiomas().BuscarIdioma(codigo))
        FrmOpciones->EstablecerIdioma(codigo);
}

// The race replay keeps no cars of its own yet.
void ManagerServices::LimpiarSimulacion() {}

// Used for the manager's orders: the refusal is returned as text instead of being shown to the
// operator, and an empty text means success.
QString ManagerServices::CargarCarrera(const QString &fichero, bool inscripcion)
{
    const QString refusal = LeerCarrera(fichero, inscripcion, false);
    // Reading the file set the automatic start from its own key; the manager's order decides it.
    auto_start = canal_.InicioAutomatico();
    return refusal;
}

// Common path of both loads. The practice flag is cleared before the file is read, so it stays
// cleared even if the load is refused. The avisar argument is true for the file given at start and
// false for the manager's orders.
QString ManagerServices::LeerCarrera(const QString &fichero, bool inscripcion, bool avisar)
{
    // A race file is a run, not a practice per driver; a practice order makes it one again when it starts.
    Sesion().EntrenamientoPorPiloto = false;
    return carga_.CargarCarrera(fichero, inscripcion, FicheroIni, avisar);
}

void ManagerServices::MostrarCarreraCargada()
{
    v_.MostrarDescripcion();
    v_.RefrescarFilas();
}

bool ManagerServices::SesionTieneVueltas() const { return v_.VueltasSesion().Count() > 0; }

void ManagerServices::PrepararCarrera(bool entrenamiento, bool preguntar, bool porPiloto)
{
    v_.PrepararCarrera(entrenamiento, preguntar, porPiloto);
}

void ManagerServices::LimpiarFicheroCarrera() { v_.Carrera->AsignarFicheroCarrera(QString()); }

void ManagerServices::FinalizarCarrera(bool forzada) { v_.FinalizarCarrera(forzada); }

void ManagerServices::InsertarInscripcion(TCoche &coche, int idPrueba)
{
    DriverRecords(ConexionBaseDatos()).InsertarInscripcion(coche, idPrueba);
}


// ---------------------------------------------------------------------------------------------------------------
// RaceHandOverHost

void ManagerServices::AsignarFicheroCarrera(const QString &fichero) { v_.AsignarFicheroCarrera(fichero); }

// Without a database the answer is the same as for a race with no stored laps.
bool ManagerServices::CarreraTieneVueltas(int idCarrera)
{
    return !ConexionBaseDatos().isEmpty() && Registros().CarreraTieneVueltas(idCarrera);
}

void ManagerServices::ReiniciarConfiguracion() { v_.ReiniciarConfiguracion(); }

void ManagerServices::CargarTextosDesde(const QString &fichero)
{
    if (!FrmOpciones)
        return;
    TModeloAjustes &modelo = FrmOpciones->Modelo();
    // The settings file itself: back to its own texts, which the model kept when a stage file replaced them.
    if (fichero == FicheroIni)
        modelo.TextosParaCarrera(0, 0);
    else
        modelo.CargarTextosDesde(fichero);
}

// The two session fields passed here are the ones DatosDocumentos later copies into the result
// documents.
void ManagerServices::LeerFechasCarrera(int idCarrera)
{
    TSesionCarrera &s = Sesion();
    Registros().LeerFechasCarrera(idCarrera, s.HoraInicioCarrera, s.HoraFinCarrera);
}

void ManagerServices::CargarResultadosCarrera(TConfiguracion &config) { Registros().CargarResultadosCarrera(config); }

void ManagerServices::ApagarSemaforo() { Sesion().Pantallas->SemaforoMonitor(std::nullopt); }

// Rows are added only in a registration session, and only for cars with no ItemLista, so a car
// already on screen does not get a second row.
void ManagerServices::MostrarDefinicion()
{
    // A registration session keeps its rows; the cars the file added get theirs.
    if (Configuracion().registration)
        for (TCoche *coche : Configuracion().Coches)
            if (!coche->ItemLista)
                v_.AgregarCoche(coche);
    v_.MostrarConfigVueltasRapidas();
    v_.MostrarParametrosCarrera();
    v_.EstablecerOrden(int(ColumnaCoche::Pos), true);
}

void ManagerServices::OrdenarYClasificar()
{
    v_.AplicarOrden();
    v_.ActualizarClasificacion();
}

void ManagerServices::PrepararRejillaVueltas() { Sesion().Pantallas->AsignarTiempoMinimo(v_.TiempoMinimoVuelta()); }

// Pass a lap from Vueltas() itself, not a copy or a const object: the grid receives it without
// const, and changing an object declared const is undefined behaviour.
void ManagerServices::AgregarVueltaRejilla(const TVueltaCorredor &vuelta)
{
    // The lap belongs to the session's list, which the grid shows as it is.
    Sesion().Pantallas->AgregarVueltaRejilla(const_cast<TVueltaCorredor &>(vuelta));
}

// AgregarVueltaRejilla requests no repaint of its own, so a batch of laps can be added and painted
// once here.
void ManagerServices::MostrarRejillaVueltas() { Sesion().Pantallas->RepintarRejilla(); }

void ManagerServices::CalcularVueltasRapidas(TCoche &coche) { v_.Carrera->Clasificacion.CalcularVueltasRapidas(coche); }

// Only cars marked as teams are refreshed, and nothing happens when there are no team windows.
void ManagerServices::RefrescarEquipos()
{
    if (!VentanasEquipo)
        return;
    for (TCoche *coche : Configuracion().Coches)
        if (coche->EsEquipo)
            VentanasEquipo->RefrescarEquipo(*coche);
}

void ManagerServices::OlvidarCarreraAnterior() { v_.Carrera->Preparacion.OlvidarCoches(); }

void ManagerServices::MostrarVueltasLider(int vueltas) { v_.MostrarVueltasLider(vueltas); }

void ManagerServices::MostrarVueltaRapida(TCoche &coche) { v_.Carrera->Mejores.MostrarVueltaRapida(coche); }

void ManagerServices::MostrarPrimero(TCoche &coche)
{
    TSesionCarrera &s = Sesion();
    // A borrowed pointer, so the car must stay alive while it is the leader. The number is kept
    // beside it as a separate value.
    s.CocheLider = &coche;
    s.NumeroLider = coche.Dorsal;
    // The name always fills 20 characters: one of 25 loses its last 5, one of 3 gets 17 spaces.
    // Giving both texts to a single arg() call keeps a percent sign in a name from being taken as
    // a placeholder.
    s.Pantallas->MostrarPrimero(
        QStringLiteral("   %1 - %2").arg(coche.NumeroVisible(), coche.Nombre.left(20).leftJustified(20)));
}

// VueltaRapida() passes RelojFinal on to the saver, so the value has to be stored here as well as
// displayed.
void ManagerServices::MostrarReloj(double t)
{
    // The reopened race's clock: a save writes it to the lap file again.
    Sesion().RelojFinal = t;
    v_.Carrera->Control.MostrarReloj(t);
}

void ManagerServices::RedibujarGrafica()
{
    if (v_.FrmListaVueltas)
        v_.FrmListaVueltas->RefrescarGrafica();
}

bool ManagerServices::HayCoches() const { return !v_.Configuracion().Coches.isEmpty(); }

// An empty result means the dialog was cancelled or none is set.
QString ManagerServices::ElegirFicheroCarrera(const QString &carpeta)
{
    return DialogoAbrir ? DialogoAbrir(carpeta) : QString();
}

// Both flags must go together: if EntrenamientoPorPiloto stayed set, PracticaDeCarrera would be
// false for a later practice on a race's definition, and its laps could then be saved.
void ManagerServices::LimpiarEntrenamiento()
{
    TSesionCarrera &s = Sesion();
    s.Entrenamiento = false;
    s.EntrenamientoPorPiloto = false;
}

// ---------------------------------------------------------------------------------------------------------------
// ResultsSaverHost

void ManagerServices::GuardarConfiguracion()
{
    // Skipped without a word when there is no settings window or no settings path to write to.
    if (FrmOpciones && !FicheroIni.isEmpty())
        FrmOpciones->GuardarConfiguracion(FicheroIni);
}

// The race definition keeps its own duration or lap count when the window runs the other kind.
double ManagerServices::Duracion() const
{
    const TSesionCarrera &s = Sesion();
    // With a session duration of 30 and 20 in the definition, type 0 gives 30 and any other type
    // gives 20.
    return s.TipoDuracion == 0 ? s.Duracion : s.Config.duration;
}

int ManagerServices::VueltasCarrera() const
{
    const TSesionCarrera &s = Sesion();
    // With 15 laps in the session and 12 in the definition, type 1 gives 15. If the session holds
    // SinVueltas, or the type is not 1, the result is 12.
    return s.TipoDuracion == 1 && s.VueltasCarrera != TSesionCarrera::SinVueltas ? s.VueltasCarrera
                                                                                 : s.Config.VueltasDuracion;
}

VueltaRapidaSesion ManagerServices::VueltaRapida() const
{
    const TSesionCarrera &s = Sesion();
    return {s.NumeroVueltaRapida, s.TiempoVueltaRapida, s.RelojFinal};
}

// The configuration and the laps are passed as pointers into the session, so the result must not
// outlive it and shows later changes to them. The fields set after those two are values taken at
// this moment.
DatosResultados ManagerServices::DatosDocumentos() const
{
    const TSesionCarrera &s = Sesion();
    DatosResultados d;
    d.config = &s.Config;
    d.vueltas = &s.Vueltas;
    // A negative count, such as -1, reaches the documents as 0.
    d.vueltasLider = std::max(s.VueltasLider, 0);
    d.vueltaRapida = s.TiempoVueltaRapida;
    d.dorsalVueltaRapida = s.NumeroVueltaRapida;
    d.reloj = s.Reloj.UltimaLectura();
    d.entrenamiento = s.Entrenamiento;
    d.entrenamientoPorPiloto = s.EntrenamientoPorPiloto;
    d.porVueltas = s.TipoDuracion == 1;
    d.vueltasCarrera = VueltasCarrera();
    d.duracion = s.Duracion;
    d.inicio = s.HoraInicioCarrera;
    d.fin = s.HoraFinCarrera;
    return d;
}

bool ManagerServices::GuardarGrafica(const QString &fichero) { return v_.GuardarGraficaJPEG(fichero); }

QString ManagerServices::TablaVueltasHTML() { return v_.TablaVueltasHTML(); }

void ManagerServices::EnviarActualizacion() { canal_.EnviarActualizacion(); }

// Builds the path without creating the folder. The fifth of March gives Entrenamientos, the
// four-digit year, Mar and 05 under an English locale; the month's name follows the default
// locale, so another language gives another folder. The date is read once, so midnight cannot
// split the path between two days.
QString ManagerServices::CarpetaEntrenamientos()
{
    const QDate hoy = Sesion().Ahora().date();
    return QDir(CarpetaAplicacion)
        .filePath(QStringLiteral("Entrenamientos/") + hoy.toString(QStringLiteral("yyyy")) + QLatin1Char('/') +
                  QLocale().toString(hoy, QStringLiteral("MMM")) + QLatin1Char('/') +
                  hoy.toString(QStringLiteral("dd")));
}

QList<TCoche *> ManagerServices::CochesEnPantalla() const { return v_.ListaCoches(); }

QDateTime ManagerServices::HoraInicioSesion() const { return Sesion().HoraInicioSesion; }

PracticeUploader::Completion ManagerServices::PracticaEnviada()
{
    // Runs on the uploader's thread: the log and the database are the UI thread's.
    QPointer<TFrmMain> ventana(&v_);
    // Captures the guarded window pointer and not this object, since the upload may finish after
    // both are gone.
    return [ventana](int idEntreno, bool fallo, const QString &respuesta) {
        // Posting to qApp makes the inner function run in the UI thread's event loop. The guarded
        // pointer is tested there, where the window lives, and not on the uploader's thread.
        QMetaObject::invokeMethod(
            qApp,
            [ventana, idEntreno, fallo, respuesta] {
                // If the window has closed meanwhile, the outcome is neither logged nor marked in
                // the database.
                if (!ventana)
                    return;
                const QString formato = fallo ? QStringLiteral("Practice [%1] sending to result site failed. %2")
                                              : QStringLiteral("Practice [%1] sent to results site. %2");
                // Practice 42 with the answer OK is logged as "Practice [42] sent to results site.
                // OK".
                ventana->EscribirLog(formato.arg(idEntreno).arg(respuesta), 6);
                // Only a successful upload is marked, so a failed one is not recorded as sent. The
                // connection name is looked up here because Qt allows a database connection to be
                // used only in its own thread.
                if (!fallo && FrmPilotos)
                    RaceRecords(FrmPilotos->DB().connectionName()).MarcarEntrenoEnviado(idEntreno);
            },
            Qt::QueuedConnection);
    };
}

// Stricter than EntrenamientoPorPiloto(), which reads the per-driver flag alone: here the session
// must also be a practice.
bool ManagerServices::SesionEntrenamientoPorPiloto() const
{
    const TSesionCarrera &s = Sesion();
    return s.Entrenamiento && s.EntrenamientoPorPiloto;
}

bool ManagerServices::PedirFicheroCarrera() { return v_.Carrera->Preparacion.GuardarCarrera(); }

}  // namespace timing
