#pragma once

// The race window's team editor and practice history, opened from its car list and from the car dialog.

namespace timing {

class TCoche;
class TFrmMain;

// The team editor for a team car ("Administrar e&quipo", the car dialog's "Componentes").
void EditarEquipoCarrera(TFrmMain &ventana, TCoche &equipo);
// The practice history of the car's driver on the current circuit ("Entrenamientos").
void MostrarEntrenosCoche(TFrmMain &ventana, const TCoche &coche);

}  // namespace timing
