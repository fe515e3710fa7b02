#pragma once

// The best-laps window: the best lap of every driver in every class on the current circuit, grouped by class.

#include "BestLapsList.h"
#include "BestListWindow.h"

namespace timing {

class TFrmBestLaps : public TFrmListaMejores {
    Q_OBJECT
public:
    explicit TFrmBestLaps(QWidget *anfitrion);

    BestLapsList &Datos() { return datos_; }
    const BestLapsList &Datos() const { return datos_; }
    // Orders the records and shows them.
    void Ordenar();
    // Shows the records in their present order.
    void Mostrar();
    void CargarMejorPiloto(TCoche &coche) const { datos_.CargarMejorPiloto(coche); }
    // Selects the driver's row in the class; its record, or none.
    const RecordVueltaRapida *SeleccionarCoche(int idPiloto, int clase);
    void ActualizarMejorVuelta(const TCoche &coche, bool practica);
    void ActualizarCoches(QList<const TCoche *> &coches);
    // The record of the selected row, or none.
    const RecordVueltaRapida *Seleccionado() const;

private:
    BestLapsList datos_;
};

}  // namespace timing
