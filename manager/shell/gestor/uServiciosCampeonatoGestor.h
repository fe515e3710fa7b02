#pragma once

#include "ServiciosCampeonato.h"

namespace manager {

class TFrmGestion;

// What the championship windows reach through the main window: its race windows, its folder opener and the
// results-service account window it was given.
class TServiciosCampeonatoGestor : public TServiciosCampeonato {
public:
    explicit TServiciosCampeonatoGestor(TFrmGestion &gestion) : gestion_(gestion) {}

    void AbrirVentanaPrueba(const TPrueba &prueba, bool ocultarPaginas) override;
    void CerrarVentanaPrueba(int pruebaId) override;
    void RefrescarBuscador() override;
    bool PuedeElegirCampeonato() const override { return true; }
    int ElegirCampeonato(QWidget *padre) override;
    TEnvioWebCampeonato &EnvioWeb() override;
    void AbrirCarpeta(const QString &carpeta) override;

private:
    TFrmGestion &gestion_;
};

}  // namespace manager
