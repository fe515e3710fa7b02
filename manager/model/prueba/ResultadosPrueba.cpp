// The results page of the race meeting window: tree, stage lists, views and validation report.

#include "ResultadosPrueba.h"

#include "uDatos.h"

namespace manager {

ResultadosPrueba::ResultadosPrueba(TDatos &datos, int pruebaId) : datos_(datos), prueba_(std::make_unique<TPrueba>(datos))
{
    prueba_->prueba_id = pruebaId;
    prueba_->Cargar();
}

ResultadosPrueba::~ResultadosPrueba() = default;

}  // namespace manager
