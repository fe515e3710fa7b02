// Car entries of the race window: deleting cars, pasted entries, waiting for a transponder, the manual clock
// start, best laps and the manual lap corrections. Race control keeps the session; these are the operator's
// commands on it.

#include "uFrmMain.h"

#include "CarEntries.h"
#include "Exception.h"
#include "Prompt.h"
#include "Translate.h"
#include "uFormatW.h"
#include "uAjustes.h"
#include "uGlobal.h"
#include "uLVLog.h"
#include "uConfig.h"
#include "uListaVueltas.h"

#include <QApplication>
#include <QClipboard>
#include <QSqlDatabase>

namespace timing {

namespace {
using platform::Tr;
}  // namespace

// Takes the car out of the race but does not free it: the log line still reads its number and name
// after the removal, and both callers here delete it afterwards.
void TFrmMain::EliminarCoche(TCoche *coche)
{
    TSesionCarrera &s = Sesion();
    ActualizacionRegistro masivo(*s.Registro);
    QuitarVentanasCoche(*coche);
    // Zero means that no car holds the fastest lap, so it is ruled out before comparing; otherwise
    // a car numbered 0 would match.
    if (s.NumeroVueltaRapida != 0 && s.NumeroVueltaRapida == coche->Dorsal)
        Carrera->Mejores.ReiniciarVueltaRapidaSesion();
    Carrera->Procesador.EliminarCoche(*coche);
    EscribirLog(coche->Dorsal, manager::FormatW(Tr("Coche eliminado. [%s]"), {coche->Nombre}), 1);
    SincronizarFilas();
    // Needed even when SincronizarFilas finds nothing to do, since it hands the model the
    // fastest-lap number that may just have been reset.
    RefrescarFilas();
}

void TFrmMain::ReiniciarCoche(TCoche *coche)
{
    // The same test as in EliminarCoche. The car stays in the race here, so its row needs
    // repainting but no synchronising.
    if (Sesion().NumeroVueltaRapida != 0 && Sesion().NumeroVueltaRapida == coche->Dorsal)
        Carrera->Mejores.ReiniciarVueltaRapidaSesion();
    Carrera->Procesador.ReiniciarCoche(*coche);
    RefrescarFilas();
}

void TFrmMain::Eliminar1Click()
{
    const QList<TCoche *> seleccion = CochesSeleccionados();
    if (seleccion.isEmpty())
        return;
    const QString pregunta =
        seleccion.size() == 1
            ? manager::FormatW(Tr("¿Desea eliminar al piloto \"%s\"?"),
                               {QString(QString::number(seleccion[0]->Dorsal) + QLatin1Char('-') +
                                        seleccion[0]->Nombre)})
            : manager::FormatW(platform::TrPlural("¿Desea eliminar %d inscripción seleccionada?",
                                                  "¿Desea eliminar las %d inscripciones seleccionadas?", seleccion.size()),
                                 {int(seleccion.size())});
    if (platform::Prompt(platform::PromptKind::Warning, pregunta, {platform::Button::Yes, platform::Button::No}) !=
        platform::Button::Yes)
        return;
    TSesionCarrera &s = Sesion();
    // Runs from last to first: with three cars selected, i takes 2, 1 and 0. The selection is a
    // separate list, so removing cars does not disturb it. A car with no practice time of its own
    // is saved with the session's duration.
    for (auto i = seleccion.size(); i-- > 0;) {
        TCoche *coche = seleccion[i];
        // Its practice is kept before the car goes.
        s.Almacen->GuardarEntrenamiento(*coche, coche->TiempoEntreno > 0 ? coche->TiempoEntreno : s.Duracion);
        EliminarCoche(coche);
        delete coche;
    }
    // Sent once after the whole batch, when the deleted cars are out of the list, and not while
    // the window is still starting.
    if (!arrancando_)
        s.Salidas->EnviarResultadosLive(TiempoAMs(LeerTiempoCarrera()), CarreraIniciada(), s.Config.Coches);
}

void TFrmMain::AgregarCocheCarrera(TCoche *coche) { Carrera->Procesador.AgregarCocheCarrera(coche); }

int TFrmMain::PrimerNumeroLibre() const { return Carrera->Procesador.PrimerNumeroLibre(); }

void TFrmMain::AsignarPistaLibre(TCoche *coche) { Carrera->Procesador.AsignarPistaLibre(*coche); }

void TFrmMain::PegarInscripciones1Click() { PegarInscripciones(QApplication::clipboard()->text()); }

void TFrmMain::PegarInscripciones(const QString &texto)
{
    // release() gives up the smart pointer's ownership, so from here on the race has to hold the
    // car.
    for (auto &coche : CochesPegados(texto, Configuracion().Coches))
        AgregarCocheCarrera(coche.release());
}

void TFrmMain::Detectartransponder1Click()
{
    // With nothing selected, a car already waiting keeps waiting; choosing another replaces it, as
    // the session holds a single one.
    if (TCoche *c = CocheSeleccionado())
        Sesion().CocheEsperandoTransponder = c;
}

void TFrmMain::IniciarCrono1Click()
{
    TCoche *c = CocheSeleccionado();
    if (!c)
        return;
    if (!platform::AskYesNo(manager::FormatW(Tr("Desea iniciar el crono para %s (%d)"), {c->Nombre, c->Dorsal})))
        return;
    // The race time is read after the question is answered, so the car resumes at the moment of
    // the answer and not of the click.
    Carrera->Comprobaciones.ReanudarCoche(*c, LeerTiempoCarrera());
    ActualizarClasificacion();
    EscribirLog(c->Dorsal, manager::FormatW(Tr("Crono iniciado manualmente para %s (%d)"), {c->Nombre, c->Dorsal}),
                5);
}

void TFrmMain::ReinicarMejorVuelta1Click()
{
    TCoche *c = CocheSeleccionado();
    if (!c)
        return;
    if (!platform::AskYesNo(manager::FormatW(Tr("Desea eliminar la mejor vuelta de %s (%d)"), {c->Nombre, c->Dorsal})))
        return;
    // Logged before the reset, while TiempoMejor still holds the lap to report.
    EscribirLog(c->Dorsal,
                manager::FormatW(Tr("Mejor vuelta eliminada (%s)"),
                                 {FormatearTiempo(Carrera->Filas.FormatoVuelta, c->TiempoMejor)}),
                2);
    c->TiempoMejor = 0;
    c->VueltaMejor = 0;
    Carrera->Filas.ActualizaCoche(c, true);
}

// Merges the selected car into destino and deletes the selected one, so destino alone survives.
// Nothing happens when either is missing, when both are the same car, or when the operator
// declines.
void TFrmMain::AsignarDatosCoche(TCoche *destino)
{
    TCoche *origen = CocheSeleccionado();
    if (!origen || !destino || origen == destino)
        return;
    if (!platform::AskYesNo(manager::FormatW(Tr("¿Asignar datos de %s a %s?"), {origen->Nombre, destino->Nombre})))
        return;
    TSesionCarrera &s = Sesion();
    // The driver's car takes the unregistered car's place on the track: whether it runs and whether it finished.
    // A Le Mans start puts every car on the track at once; otherwise a car is on it from its start pass.
    const auto enPista = [&s](const TCoche *c) {
        return s.CarreraIniciada() && (s.LeMans || c->HoraSalida > 0) && !c->Finalizado && !c->EsEquipo;
    };
    // Both differences are taken now because the takeover below overwrites destino's state. If
    // origen is on the track and destino is not, the result is 1; the reverse gives -1, and equal
    // states give 0.
    const int cambioEnPista = int(enPista(origen)) - int(enPista(destino));
    const int cambioFinalizados = int(origen->Finalizado) - int(destino->Finalizado);
    const QString transponderDestino = destino->Transponder;
    // The driver keeps the transponder it had among its own.
    destino->AgregarTransponder(transponderDestino, QString(), destino->Clase);
    // Class 0 counts as no class. Origen borrows the driver's class before the takeover, so that
    // an unclassified car does not bring its missing class along: with classes 0 and 3, both hold
    // 3 when Asignar runs.
    if (origen->Clase == 0 && destino->Clase != 0) {
        origen->Clase = destino->Clase;
        origen->SetClase(destino->NombreClase);
    }
    // The driver takes over the unregistered car's race and laps.
    destino->Asignar(*origen, true);
    // What the laps give, which now are the driver's.
    destino->Desviacion = origen->Desviacion;
    destino->Consistencia = origen->Consistencia;
    destino->MediaUltimas = origen->MediaUltimas;
    destino->Detecciones = origen->Detecciones;
    destino->Finalizado = origen->Finalizado;
    destino->TerminoAntes = origen->TerminoAntes;
    destino->TransponderTemporal = !Ajustes.Carrera.RegistrarCambioTranspondersCarreras;
    if (!destino->TransponderTemporal) {
        // Puts the driver's own transponder back first, so AsignarTransponder starts from it
        // whatever Asignar left there. A temporary change skips this step.
        destino->Transponder = transponderDestino;
        Carrera->Procesador.AsignarTransponder(*destino, origen->Transponder, true);
    }
    // Whatever destino needs from origen must be read above this point, as the object is gone
    // after the delete.
    EliminarCoche(origen);
    delete origen;
    if (cambioEnPista != 0)
        MostrarCochesEnPista(s.CochesEnPista + cambioEnPista);
    s.CochesFinalizados = std::max(0, s.CochesFinalizados + cambioFinalizados);
    Carrera->Filas.ActualizaCoche(destino, true);
    if (!s.EntrenamientoPorPiloto && s.Config.manager == TConfiguracion::Kolgest)
        gestor_->EnviarActualizacionInscripcion(destino);
    ActualizarClasificacion();
}

void TFrmMain::ActualizarMejoresPiloto(TCoche *coche, double tiempoVuelta)
{
    Carrera->Mejores.ActualizarMejoresPiloto(*coche, tiempoVuelta);
}

bool TFrmMain::TeclaRapidaEnUso(const TCoche *coche, int tecla) const
{
    // The car itself is skipped, so keeping its own key is no clash. With a null coche, the whole
    // list is checked.
    for (const TCoche *c : Carrera->S.Config.Coches)
        if (c != coche && c->Tecla == tecla)
            return true;
    return false;
}

void TFrmMain::AjustarVueltas(int cambio, const char *texto)
{
    TCoche *c = CocheSeleccionado();
    if (!c)
        return;
    // Corrections add up: two laps added and one taken off leave 1, and taking one off from 0
    // leaves -1.
    c->VueltasAjuste += cambio;
    Sesion().ModificacionesPendientes = true;
    EscribirLog(c->Dorsal, Tr(texto), 2);
    // Stored at once, as the lap list's corrections are: a race only, and only a registered driver's laps.
    if (!Sesion().Entrenamiento && !Sesion().EntrenamientoPorPiloto && c->IdPiloto > 0) {
        try {
            GuardarVueltasAjusteBD(Configuracion().BaseDatos(), Configuracion().run, *c);
        } catch (const std::exception &e) {
            // A failed save only reaches the log: the correction stays in memory and still counts
            // in the standings.
            EscribirLog(c->Dorsal, QStringLiteral("Error saving the added laps: ") + platform::ExceptionText(e), 4);
        }
    }
    ActualizarClasificacion();
}

void TFrmMain::Aadirvuelta1Click() { AjustarVueltas(1, "CORRECCION: Vuelta añadida"); }

void TFrmMain::Restarvuelta1Click() { AjustarVueltas(-1, "CORRECCION: Vuelta descontada"); }

void TFrmMain::LeertodasClick()
{
    // The menu's tick is not set here; PopupMenu1Popup passes this flag to the menu rules each
    // time the menu opens.
    if (TCoche *c = CocheSeleccionado())
        c->LeerVueltas = !c->LeerVueltas;
}

void TFrmMain::Volcarclasificacin1Click()
{
    ActualizacionRegistro masivo(*Sesion().Registro);
    // Brought up to date before the dump, so the log gets the current standings.
    ActualizarClasificacion();
    EscribirLog(Tr("Clasificación de carrera"), 2);
    Carrera->Clasificacion.VolcarClasificacionLog();
}

}  // namespace timing
