#pragma once

// The best results window: each driver's best practice and race result per class and duration, grouped by class
// and duration.

#include "BestListWindow.h"

namespace timing {

class TFrmBestPractices : public TFrmListaMejores {
    Q_OBJECT
public:
    explicit TFrmBestPractices(QWidget *anfitrion);

    // Rebuilds the rows from results already in display order.
    void MostrarResultados(const QList<TMejorResultado> &lista);
    // Selects the first row of the driver.
    void SeleccionarEntreno(int idPiloto);
    // The result of the selected row, or none.
    const TMejorResultado *Seleccionado() const;

private:
    QList<TMejorResultado> resultados_;
};

}  // namespace timing
