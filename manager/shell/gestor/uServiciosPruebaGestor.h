#pragma once

#include "ResultadosPrueba.h"

namespace manager {

class TFrmGestion;

// What the race meeting windows reach through the main window: its recent races and its pipe to the timing
// program. The other windows' services keep their defaults until those windows exist.
class TServiciosPruebaGestor : public TServiciosPrueba {
public:
    explicit TServiciosPruebaGestor(TFrmGestion &gestion) : gestion_(gestion) {}

    void AgregarReciente(const TPrueba &prueba) override;
    bool CheckPipe() override;
    bool KolvarEnMarcha() override;
    bool PipeConectado() override;
    bool ConectarPipe(int esperaMs) override;
    void ConectarPipeMasTarde(int esperaMs) override;
    bool EnviarPipe(const QString &orden) override;
    TOpcionesKolvar OpcionesKolvar() const override;

private:
    TFrmGestion &gestion_;
};

}  // namespace manager
