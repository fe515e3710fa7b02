#pragma once

#include "ServiciosCampeonato.h"
#include "uImpresionGestor.h"

namespace manager {

class TFrmGestion;

// What the championship windows reach through the main window: its race windows, its folder opener and the
// results-service account window it was given.
class TServiciosCampeonatoGestor : public TServiciosCampeonato {
public:
    explicit TServiciosCampeonatoGestor(TFrmGestion &gestion) : gestion_(gestion), salida_(gestion) {}

    void AbrirVentanaPrueba(const TPrueba &prueba, bool ocultarPaginas) override;
    void CerrarVentanaPrueba(int pruebaId) override;
    void RefrescarBuscador() override;
    bool PuedeElegirCampeonato() const override { return true; }
    int ElegirCampeonato(QWidget *padre) override;
    TEnvioWebCampeonato &EnvioWeb() override;
    void AbrirCarpeta(const QString &carpeta) override;
    TEntornoListados EntornoListados(QWidget *padre) override;

private:
    TFrmGestion &gestion_;
    TSalidaGestor salida_;
};

}  // namespace manager
