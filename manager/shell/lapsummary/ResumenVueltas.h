#pragma once
// "Ver resumen": a run's lap file in the lap window, with the run's stored results over the cars.
#include "uVistaVueltas.h"

#include <QString>

class QWidget;

namespace manager {

class TDatos;

// The run's stored results over the cars of a lap file.
class ResultadosCochesGestor : public viewer::IResultadosCoches {
public:
    explicit ResultadosCochesGestor(TDatos &datos) : datos_(datos) {}
    void CargarResultadosCoches(int carrera, TListaCoches &coches) override;

private:
    TDatos &datos_;
};

// Opens the lap window (a top-level window of its own, deleted on close) on the run's lap file; none when the file
// is missing or cannot be read (logged).
viewer::TFrmListaVueltas *AbrirResumenVueltas(QWidget *principal, TDatos &datos, int carreraId, const QString &fichero,
                                             const QString &titulo, const QString &ficheroAjustes);

}  // namespace manager
