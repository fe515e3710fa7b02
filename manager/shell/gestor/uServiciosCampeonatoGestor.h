#pragma once

#include "ServiciosCampeonato.h"
#include "ServiciosEvento.h"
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

// What the event windows reach through the main window: the race windows, the run start, the run sheets and the
// event finder.
class TServiciosEventoGestor : public TServiciosEvento {
public:
    explicit TServiciosEventoGestor(TFrmGestion &gestion) : gestion_(gestion), salida_(gestion), ventanas_(gestion) {}

    void AbrirPrueba(int pruebaId) override;
    void AbrirVentanaPrueba(const TPrueba &prueba) override;
    bool IniciarCarrera(int pruebaId, int carreraId) override;
    TVentanasPrueba *VentanasPrueba() override { return &ventanas_; }
    TEntornoListados EntornoListados(QWidget *padre) override;
    void EventoCerrado() override;

private:
    TFrmGestion &gestion_;
    TSalidaGestor salida_;
    TVentanasPruebaGestor ventanas_;
};

}  // namespace manager
