/*
 * Turns a snapshot of the race window's state into a table of flags with one slot per menu entry,
 * without touching a widget. A local helper writes visibility and enabling together, while the
 * check mark is written on its own. The result depends on the argument alone, so a menu opened on
 * a new state needs a new call.
 */
#include "CarListMenu.h"

namespace timing {

TReglasMenuCoches ReglasMenuCoches(const TEstadoMenuCoches &s)
{
    using E = EntradaMenuCoches;
    // Starts with every flag false: an entry given no rule below would stay hidden.
    TReglasMenuCoches r{};
    auto fijar = [&r](E e, bool visible, bool habilitada) {
        r[std::size_t(e)].visible = visible;
        r[std::size_t(e)].habilitada = habilitada;
    };
    const bool hayCoches = s.coches >= 1;
    fijar(E::IniciarCrono, s.enMarcha && !s.leMans, s.seleccion);
    fijar(E::OrdenaSalida, !s.enMarcha, hayCoches);
    fijar(E::Subir, !s.enMarcha, s.seleccion);
    fijar(E::Bajar, !s.enMarcha, s.seleccion);
    fijar(E::SeparadorSubir, !s.enMarcha, s.seleccion);
    fijar(E::DetenerCrono, s.enMarcha, s.seleccion);
    fijar(E::StopGo, s.enMarcha, s.seleccion);
    fijar(E::Copiar, true, hayCoches);
    fijar(E::Buscar, true, hayCoches);
    fijar(E::DetectarTransponder, true, s.enMarcha && s.practica);
    // With the clock running, registering stays open in a registration session or in practice by
    // driver; pasting reuses this condition.
    const bool inscribir = s.registro || !s.enMarcha || s.practicaPorPiloto;
    fijar(E::InscribirPiloto, inscribir, true);
    fijar(E::PegarInscripciones, true, inscribir && s.gestorPropio && s.slot && s.portapapelesConTexto);
    // One car has nothing to rotate with: in slot mode the entry then shows disabled.
    fijar(E::RotarPistas, s.slot, s.slot && s.coches > 1);
    fijar(E::Verificar, true, !s.enMarcha && !s.slot && hayCoches);
    fijar(E::Propiedades, true, s.seleccion);
    fijar(E::MostrarSesiones, s.seleccion, true);
    // The practice history is a driver's: shown for a selected row like the sessions.
    fijar(E::SesionesEntrenamiento, s.seleccion, true);
    fijar(E::LeerTodas, s.seleccion, true);
    // The helper leaves the check mark untouched, so it is set directly.
    r[std::size_t(E::LeerTodas)].marcada = s.leerTodas;
    fijar(E::ReiniciarMejorVuelta, true, s.seleccion);
    fijar(E::BorrarInscripcion, s.seleccion, s.seleccion);
    fijar(E::AsignarPiloto, s.seleccion && !s.practicaPorPiloto && s.sinPiloto, true);
    fijar(E::AdministrarEquipo, s.seleccion && s.equipo, true);
    fijar(E::SeparadorEquipo, s.seleccion && s.equipo, true);
    fijar(E::AnadirVuelta, s.hayVueltas, true);
    fijar(E::LeerClasificacion, s.hayVueltas, s.vozLocal);
    fijar(E::RestarVuelta, s.hayVueltas, true);
    // Set visible while no race runs, then it follows "Añadir vuelta" like its neighbours.
    fijar(E::SeparadorVerificar, s.hayVueltas, true);
    fijar(E::VolcarLog, s.hayVueltas, true);
    return r;
}

}  // namespace timing
