// The race meeting window's sessions that are not runs: free practice and registration by detection, with the
// entries the timing program reports while a registration session runs.

#include "uFrmPrueba.h"

#include "Exception.h"
#include "FicheroSesion.h"
#include "LanzadorCarrera.h"
#include "Prompt.h"
#include "RegistroPilotos.h"
#include "SqlQuery.h"
#include "ResultadosPrueba.h"
#include "TextFile.h"
#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "uInscripcion.h"
#include "uLogGestor.h"
#include "uPrueba.h"

#include <QAction>
#include <QComboBox>
#include <QDir>

namespace manager {

using platform::Translate;

void TFrmPrueba::ConectarDeteccion()
{
    BtnSesionInscripciones->setText(platform::Translate("D&etectar"));
    BtnSesionInscripciones->setToolTip(platform::Translate("Sesión de inscripciones por detección"));
    connect(BtnSesionInscripciones, &QAction::triggered, this, &TFrmPrueba::BtnSesionInscripcioneClick);
    connect(BtnIniciarEntreno, &QAction::triggered, this, &TFrmPrueba::BtnIniciarEntrenoClick);
}

// Registration needs four things at once: an open race, no block, no session in progress and no
// launch under way. Practice looks at the race and the launch alone, so it can still be started
// while a registration session runs.
void TFrmPrueba::ActualizarEstadoDeteccion()
{
    const bool abierta = !Prueba().cerrada;
    BtnSesionInscripciones->setEnabled(abierta && !deteccionBloqueada_ && !deteccionEnCurso_ && !lanzando_);
    BtnIniciarEntreno->setEnabled(abierta && !lanzando_);
}

namespace {
// The session's file written in the race folder (made when missing); empty, after a box saying why, when the race
// is closed or the file could not be written.
QString EscribirFicheroSesion(const TFrmPrueba &ventana, const QString &nombre, const std::function<QStringList()> &lineas)
{
    if (ventana.Prueba().cerrada) {
        platform::ShowWarning(Translate("La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"));
        return {};
    }
    QString ruta;
    try {
        // An empty folder path is turned into an exception, so that a race name unfit for a folder
        // ends in the same error box as a failed write.
        const QString carpeta = ventana.RutaCarpetaPrueba(true);
        if (carpeta.isEmpty())
            throw platform::Exception(ComprobarNombreCarpeta(ventana.Prueba().nombre));
        ruta = QDir(carpeta).filePath(nombre);
        // The lines are built inside the try by calling the function received, so a failure while
        // reading the race's data is also reported here and gives the caller an empty path.
        platform::SaveUnicodeLines(ruta, lineas());
    } catch (const std::exception &e) {
        platform::ShowError(FormatW(Translate("No se ha podido generar el fichero de configuración \"%s\""), {ruta}) +
                            QStringLiteral(". ") + platform::ExceptionText(e));
        return {};
    }
    return ruta;
}
}  // namespace

// Hands a written session file to the launcher and returns whether it was delivered. lanzando_
// stays true during the call, with the buttons refreshed on both sides of it, and both click
// handlers return at once while it is set, so a second launch can't start inside the first.
bool TFrmPrueba::LanzarSesion(const QString &ruta, int tipo)
{
    lanzando_ = true;
    ActualizarEstadoComandos();
    const bool entregado = LanzarCarrera(Servicios(), ruta, tipo);
    lanzando_ = false;
    ActualizarEstadoComandos();
    return entregado;
}

void TFrmPrueba::BtnSesionInscripcioneClick()
{
    if (lanzando_ || deteccionEnCurso_)
        return;
    // A closed race's entries stay as they are: no registration session for it.
    const QString ruta = EscribirFicheroSesion(*this, FicheroInscripcionDeteccion, [this] {
        return LineasInscripcionDeteccion(Prueba(), CBClase->currentText());
    });
    if (ruta.isEmpty())
        return;
    // The session is marked as running before the launch, so the blocked state is already in place
    // when the timing program receives the file. A launch that returns false takes the mark back.
    EstadoDeteccion(false);
    // The launcher showed why the file did not reach the timing program.
    if (!LanzarSesion(ruta, LanzarInscripcion))
        EstadoDeteccion(true);
}

// Practice touches neither detection flag, so a failed launch leaves nothing to undo and its
// result isn't used.
void TFrmPrueba::BtnIniciarEntrenoClick()
{
    if (lanzando_)
        return;
    const QString ruta = EscribirFicheroSesion(*this, FicheroEntreno, [this] { return LineasEntreno(*resultados_); });
    if (!ruta.isEmpty())
        LanzarSesion(ruta, LanzarEntreno);
}

// fin says whether the session has ended, so each flag takes its opposite: EstadoDeteccion(false)
// blocks detection through the services, sets both flags and relabels the button, and
// EstadoDeteccion(true) reverses all of that.
void TFrmPrueba::EstadoDeteccion(bool fin)
{
    Servicios().BloquearDeteccion(!fin);
    deteccionBloqueada_ = !fin;
    deteccionEnCurso_ = !fin;
    BtnSesionInscripciones->setText(fin ? platform::Translate("D&etectar") : platform::Translate("D&etección en curso"));
    ActualizarEstadoComandos();
}

// Changes the block alone and leaves deteccionEnCurso_ as it is, so a window can be blocked
// without having a session of its own. The button then goes grey but keeps its "D&etectar" text.
void TFrmPrueba::BloquearDeteccion(bool bloquear)
{
    deteccionBloqueada_ = bloquear;
    ActualizarEstadoComandos();
}

void TFrmPrueba::FinDeteccion() { EstadoDeteccion(true); }

// The entry is loaded before the two transponder fields are set, so that saving it doesn't put
// back older values held in memory for its other fields.
void TFrmPrueba::SetRegistrationTransponder(TInscripcion &e, const QString &codigo, const QString &alias)
{
    const QSqlDatabase db = resultados_->Datos().DB();
    e.Cargar(db);
    e.transponder = codigo;
    e.transponder_alias = alias;
    e.Grabar(db);
}

// Takes one entry reported by the timing program. An entry already in the model gets its
// transponder saved; an unknown one is loaded, checked against this race and its class, and then
// brought in by reading the entries again. Code and alias are used in the first case alone. Errors
// end in a box here and don't reach the caller.
void TFrmPrueba::InscripcionDetectada(int inscripcionId, const QString &codigo, const QString &alias)
{
    if (Prueba().cerrada) {
        LogGestor(platform::Translate("Registration %1 of the closed race %2 not changed").arg(inscripcionId).arg(PruebaId()));
        return;
    }
    try {
        if (TInscripcion *e = resultados_->Inscripciones.Buscar(inscripcionId)) {
            LogGestor(platform::Translate("SetRegistrationTransponder(%1, '%2', '%3')").arg(inscripcionId).arg(codigo, alias));
            SetRegistrationTransponder(*e, codigo, alias);
        } else {
            LogGestor(platform::Translate("Registration not found, create registration(transponder not setted)"));
            const QSqlDatabase db = resultados_->Datos().DB();
            TInscripcion nueva;
            // Both ids are filled in before the load, and the test that follows looks at the
            // object after it, so prueba_id is compared again with what the load left there.
            nueva.inscripcion_id = inscripcionId;
            nueva.prueba_id = PruebaId();
            nueva.Cargar(db);
            // Only an entry of this race, made for a driver, is taken.
            if (nueva.piloto_id <= 0 || nueva.prueba_id != PruebaId()) {
                LogGestor(platform::Translate("Registration %1 is not an entry of race %2").arg(inscripcionId).arg(PruebaId()));
                return;
            }
            if (!AceptarClaseInscripcion(nueva, Prueba())) {
                // Refused: the entry the timing program made goes, unless it already holds results.
                if (platform::SqlInteger(db, QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE inscripcion_id=:i"),
                                         {{QStringLiteral(":i"), inscripcionId}}) == 0)
                    nueva.Eliminar(db);
                return;
            }
            // The accepted entry exists here just as the local nueva; this reload is what puts it
            // into the model's list.
            CargarInscripciones();
        }
        // Reached after a saved transponder or an accepted entry; the refusals above return
        // earlier and leave the view as it was.
        ActualizarListaInscripciones();
        BtnActualizarVistaCarreraClick();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

}  // namespace manager
