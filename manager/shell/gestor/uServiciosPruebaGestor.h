#pragma once

#include "ResultadosPrueba.h"
#include "uImpresionGestor.h"

namespace manager {

class TFrmGestion;

// What the race meeting windows reach through the main window: its recent races and its pipe to the timing
// program. The other windows' services keep their defaults until those windows exist.
class TServiciosPruebaGestor : public TServiciosPrueba {
public:
    explicit TServiciosPruebaGestor(TFrmGestion &gestion) : gestion_(gestion), salida_(gestion) {}

    bool Disponible(TServicioPrueba servicio) const override;
    // The report window of the manager's checks; the entry validation report (it opens with the race's title)
    // offers the box that hides empty reports.
    void MostrarInforme(const QString &titulo, const std::vector<LineaInforme> &lineas) override;
    void AbrirCampeonato(TPrueba &prueba) override;
    void ActualizarCampeonato(const TPrueba &prueba) override;
    void Imprimir(ResultadosPrueba &resultados, QWidget *ventana) override;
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
    TSalidaGestor salida_;
};

}  // namespace manager
