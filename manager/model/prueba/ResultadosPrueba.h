#pragma once

// The results page of the race meeting window without the window: the race tree, the per-stage result lists, the
// classification and run views as tables, and the entry validation report.

#include "uInscripcion.h"
#include "uManga.h"
#include "uPrueba.h"
#include "uResultadoCarrera.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace manager {

class TDatos;

class ResultadosPrueba {
public:
    ResultadosPrueba(TDatos &datos, int pruebaId);
    ~ResultadosPrueba();
    ResultadosPrueba(const ResultadosPrueba &) = delete;
    ResultadosPrueba &operator=(const ResultadosPrueba &) = delete;

    TDatos &Datos() const { return datos_; }
    TPrueba &Prueba() const { return *prueba_; }

private:
    TDatos &datos_;
    std::unique_ptr<TPrueba> prueba_;
};

}  // namespace manager
