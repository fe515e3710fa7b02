#pragma once

// Race control's dialogs as the race window shows them: the start question, the race file and its description,
// the stop-and-go penalty and the next-run countdown.

#include "RaceServices.h"

#include <optional>

class QWidget;

namespace timing {

class DialogosVentana : public RaceDialogs {
public:
    explicit DialogosVentana(QWidget &ventana) : ventana_(ventana) {}

    int Relanzar(const QString &descripcion, bool practica, bool hayVueltas) override;
    QString ElegirFicheroCarrera() override;
    std::optional<QString> PedirDescripcion(const QString &actual) override;
    bool SiguienteCarrera() override;
    std::optional<QString> StopAndGo(const TCoche &coche) override;
    void Imprimir() override;

    // The pause of the next-run countdown: the setting's seconds while automatic start of the next run is on.
    static int PausaSiguienteCarrera();

    // The relaunch question gets this answer without showing itself, until it is set back to nothing: a start
    // whose answer the director already gave.
    void ResponderRelanzar(std::optional<int> respuesta) { respuestaRelanzar_ = respuesta; }

private:
    QWidget &ventana_;
    std::optional<int> respuestaRelanzar_;
};

}  // namespace timing
