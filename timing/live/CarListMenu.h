#pragma once

// Which entries of the car list's context menu are visible, enabled and checked, from the state of the race
// window when the menu opens.

#include <array>

namespace timing {

enum class EntradaMenuCoches {
    IniciarCrono, OrdenaSalida, Subir, Bajar, SeparadorSubir, DetenerCrono, StopGo, Copiar, Buscar,
    DetectarTransponder, InscribirPiloto, PegarInscripciones, RotarPistas, Verificar, Propiedades,
    MostrarSesiones, SesionesEntrenamiento, LeerTodas, ReiniciarMejorVuelta, BorrarInscripcion, AsignarPiloto, AdministrarEquipo,
    SeparadorEquipo, LeerClasificacion, AnadirVuelta, RestarVuelta, SeparadorVerificar, VolcarLog,
};
inline constexpr int NumeroEntradasMenuCoches = int(EntradaMenuCoches::VolcarLog) + 1;

struct TEstadoMenuCoches {
    bool enMarcha = false;           // the race clock runs
    bool leMans = false;
    bool seleccion = false;          // a row is selected
    int coches = 0;                  // rows of the list
    bool slot = false;               // the options' slot (lane) mode
    bool practica = false;
    bool practicaPorPiloto = false;
    bool registro = false;           // a registration session
    bool gestorPropio = false;       // the race names no manager, or the timing program itself
    bool portapapelesConTexto = false;
    bool hayVueltas = false;         // the session has at least one lap
    bool vozLocal = false;           // the local speech output is active
    // The selected car.
    bool leerTodas = false;
    bool sinPiloto = false;          // driver id -1
    bool equipo = false;
};

struct TEntradaMenu {
    bool visible = false;
    bool habilitada = false;
    bool marcada = false;
};

using TReglasMenuCoches = std::array<TEntradaMenu, NumeroEntradasMenuCoches>;

TReglasMenuCoches ReglasMenuCoches(const TEstadoMenuCoches &estado);

}  // namespace timing
