/*
 * Serves the race windows' requests by passing them to the main window, its connection to the
 * timing program or a modal dialog. Disponible decides which services can be used at the moment,
 * and methods that need the database or an optional handler also check for it themselves. Dialog
 * results reach the caller's objects only after acceptance. Changes to a race are passed on to the
 * open championship and event windows that concern it.
 */
#include "uServiciosPruebaGestor.h"

#include "uFrmEvento.h"

#include "uArranqueGestor.h"
#include "uFormCampeonato.h"
#include "uFrmConflictos.h"
#include "uFrmResultadoCarrera.h"
#include "uFormClasificacionVueltaRapida.h"
#include "uFrmPuntos.h"
#include "ImpresionPrueba.h"
#include "uFrmGestion.h"
#include "uSAPI5.h"

namespace manager {

// Three services need nothing further, the lap viewer needs its handler to be set, and the listed
// register services need open data. A service named in none of these tests is reported as
// unavailable.
bool TServiciosPruebaGestor::Disponible(TServicioPrueba servicio) const
{
    if (servicio == TServicioPrueba::AbrirCampeonato || servicio == TServicioPrueba::Imprimir ||
        servicio == TServicioPrueba::OpcionesVueltaRapida)
        return true;
    if (servicio == TServicioPrueba::VerVueltas)
        return bool(gestion_.VerVueltas);
    // The driver register needs the database.
    const bool abierta = gestion_.Datos() && gestion_.Datos()->Abierta();
    return abierta && (servicio == TServicioPrueba::InscribirPilotos || servicio == TServicioPrueba::ElegirPiloto ||
                       servicio == TServicioPrueba::DialogoInscripcion ||
                       servicio == TServicioPrueba::Puntuaciones);
}

void TServiciosPruebaGestor::MostrarInforme(const QString &titulo, const std::vector<LineaInforme> &lineas)
{
    TFrmConflictos informe(&gestion_);
    LlenarInforme(informe, titulo, lineas);
    informe.exec();
}

// Fills the report without showing it, so the same lines can go into a window that the caller owns
// and runs.
void TServiciosPruebaGestor::LlenarInforme(TFrmConflictos &informe, const QString &titulo, const std::vector<LineaInforme> &lineas)
{
    informe.setWindowTitle(titulo);
    bool validacion = false;
    for (const LineaInforme &l : lineas) {
        // Level 9 must be tested before the general case, since it would also pass the test for 1
        // or more and become an ordinary title. It also marks the report as a validation.
        if (l.Nivel == 9) {
            informe.AgregarTexto(l.Texto, QStringLiteral("Verdana"), true, false, true, Qt::black, 12);
            validacion = true;
        } else if (l.Nivel >= 1) {
            informe.AgregarTitulo(l.Texto, l.Nivel);
        } else {
            // Levels of 0 or below are detail lines.
            informe.AgregarDetalle(l.Texto, 1);
        }
    }
    // The box that hides empty reports belongs to the entry validation, not to the distribution previews.
    if (validacion && !titulo.startsWith(QStringLiteral("Simulación")))
        informe.MostrarCasilla();
}

bool TServiciosPruebaGestor::EditarResultado(TResultadoCarrera &resultado)
{
    TFrmResultadoCarrera dialogo(&gestion_);
    dialogo.MostrarResultado(&resultado);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    // The result is changed only here, after acceptance, so a cancelled dialog leaves the caller's
    // object as it was.
    dialogo.LeerResultado(&resultado);
    return true;
}

// The three references carry the starting values in and the chosen ones out; they stay unchanged
// when the dialog is cancelled.
bool TServiciosPruebaGestor::OpcionesVueltaRapida(int &vueltas, int &metodo, int &consecutivas)
{
    TFormClasificacionVueltaRapida dialogo(&gestion_);
    dialogo.SetOpciones({vueltas, metodo, consecutivas});
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    TOpcionesVueltaRapida o;
    dialogo.LeerOpciones(o);
    vueltas = o.vueltas;
    metodo = o.metodo;
    consecutivas = o.consecutivas;
    return true;
}

// Opens the points window on the given table and returns the one selected when it closes, however
// it was closed. Without a data object it returns -1.
int TServiciosPruebaGestor::VerPuntuaciones(int idPuntuacion)
{
    if (!gestion_.Datos())
        return -1;
    TFrmPuntos puntos(*gestion_.Datos(), &gestion_);
    puntos.SeleccionarPuntuacion(idPuntuacion);
    puntos.exec();
    return puntos.PuntuacionSeleccionada();
}

void TServiciosPruebaGestor::AbrirCampeonato(TPrueba &prueba)
{
    // An id of 0 or less means that the race belongs to no championship, so there is nothing to
    // open.
    if (prueba.campeonato_id > 0)
        gestion_.AbrirCampeonato(prueba.campeonato_id);
}

void TServiciosPruebaGestor::ActualizarCampeonato(const TPrueba &prueba)
{
    // The test for an id above 0 keeps a race without championship from matching a window whose
    // own id is 0.
    for (TFrmCampeonato *c : gestion_.VentanasCampeonato())
        if (prueba.campeonato_id > 0 && c->CampeonatoId() == prueba.campeonato_id)
            c->Actualizar();
}

void TServiciosPruebaGestor::ActualizarEvento(const TPrueba &prueba)
{
    // More than one event window may contain the race, so the loop does not stop at the first
    // match.
    for (TFrmEvento *e : gestion_.VentanasEvento())
        if (e->ContienePrueba(prueba.prueba_id))
            e->ActualizarPrueba(prueba);
}

void TServiciosPruebaGestor::Imprimir(ResultadosPrueba &resultados, QWidget *ventana)
{
    TImpresionPrueba impresion(resultados, EntornoListados(gestion_, salida_, ventana));
    impresion.UsarEtiquetas();
    impresion.Imprimir();
}

bool TServiciosPruebaGestor::VerVueltas(int carreraId, const QString &fichero, const QString &titulo)
{
    // The handler is optional; when it is not set the result is false and nothing is called.
    return gestion_.VerVueltas && gestion_.VerVueltas(carreraId, fichero, titulo);
}

QString TServiciosPruebaGestor::LogoImpresion() const { return LogoPaginas(gestion_); }

void TServiciosPruebaGestor::AbrirPaginaTemporal(const QString &fichero)
{
    // The page is registered before it is opened, so it is already on the list of temporary files
    // whatever the opening does.
    salida_.RegistrarTemporal(fichero);
    // The empty file that reserved the name goes too.
    if (fichero.endsWith(QLatin1String(".html")))
        salida_.RegistrarTemporal(fichero.chopped(5));
    salida_.AbrirPagina(fichero);
}

void TServiciosPruebaGestor::AgregarReciente(const TPrueba &prueba) { gestion_.AgregarReciente(prueba); }
void TServiciosPruebaGestor::LlamarRecogecoches(const QString &nombres)
{
    // Without a voice window the call is silently skipped.
    if (TFrmSAPI5 *voz = VentanaVoz())
        voz->Speak(voz->LlamadaRecogecoches(nombres), false, false);
}
bool TServiciosPruebaGestor::CheckPipe() { return gestion_.CheckPipe(); }
bool TServiciosPruebaGestor::KolvarEnMarcha() { return gestion_.Conexion().KolvarEnMarcha(); }
bool TServiciosPruebaGestor::PipeConectado() { return gestion_.Conexion().Conectado(); }
// This call may block for up to the given wait, whereas ConectarPipeMasTarde hands its period to
// the connection and returns no result.
bool TServiciosPruebaGestor::ConectarPipe(int esperaMs) { return gestion_.Conexion().ConectarEsperando(esperaMs); }
void TServiciosPruebaGestor::ConectarPipeMasTarde(int esperaMs) { gestion_.Conexion().ConectarDurante(esperaMs); }
bool TServiciosPruebaGestor::EnviarPipe(const QString &orden) { return gestion_.Conexion().EnviarOrden(orden); }

void TServiciosPruebaGestor::BloquearDeteccion(bool bloquear) { gestion_.BloquearDeteccion(bloquear); }

TOpcionesKolvar TServiciosPruebaGestor::OpcionesKolvar() const
{
    TOpcionesKolvar o;
    o.carpetaPrograma = gestion_.CarpetaEjecutable();
    o.debug = ModoDebug;
    // The ini path is passed on only when IniEnLinea is set; otherwise it stays empty.
    o.ficheroIni = IniEnLinea ? FicheroIni : QString();
    return o;
}

}  // namespace manager
