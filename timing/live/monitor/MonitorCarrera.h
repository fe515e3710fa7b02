#pragma once

// The monitor as race control and the options window see it: race control's monitor calls (clock view, lamps,
// clock and lap texts, repaints, paging) and the options' monitor calls, both reaching the one monitor window.

#include "RaceServices.h"
#include "uAjustesServicios.h"
#include "uFrmMonitor.h"

#include <memory>
#include <vector>

namespace timing {

class TSesionCarrera;

// What the panels read of the session: the clock timer, the last passing, the fastest-lap car.
class ContextoSesion : public ContextoPanel {
public:
    explicit ContextoSesion(TSesionCarrera &s) : s_(s) {}
    bool RelojEnMarcha() const override;
    TCoche *UltimoCoche() const override;
    void OlvidarUltimoCoche() override;
    int NumeroVueltaRapida() const override;
    platform::TColor ColorVueltaRapida() const override;

private:
    TSesionCarrera &s_;
};

// Race control's monitor calls. The race window's displays forward their monitor calls here.
class PantallasMonitor : public RaceDisplays {
public:
    PantallasMonitor(TFrmMonitor &monitor, TSesionCarrera &s) : m_(monitor), s_(s) {}

    void MostrarReloj(const QString &texto) override { m_.MostrarReloj(texto); }
    int VistaMonitorActual() const override { return m_.VistaCrono(); }
    void MostrarVistaMonitor(int vista) override { m_.ActivarVistaCrono(vista); }
    void SemaforoMonitor(std::optional<int> cuenta) override;
    void MostrarVueltasLider(const QString &texto) override { m_.MostrarVueltas(texto); }
    void MostrarDescripcion(const QString &titulo, const QString &detalle) override;
    void PrepararMonitor() override;
    void RepintarMonitor() override;
    void RefrescarMonitores() override { RepintarMonitor(); }
    void IniciarPaginacionMonitor() override;
    void ActualizarTopQEntreno() override;
    void MostrarTop10(const TListaCoches &topQ) override;
    // The lap view's best practices, best first, for the TOP BEST LAP side list.
    struct MejorEntreno {
        QString nombre;
        double tiempo = 0;  // days
    };
    std::function<QList<MejorEntreno>()> MejoresEntrenos;
    // The cars the TOP BEST LAP list shows, one per best practice.
    const TListaCoches &ListaMejoresEntrenos() const { return listaMejores_; }

private:
    TFrmMonitor &m_;
    TSesionCarrera &s_;
    std::vector<std::unique_ptr<TCoche>> mejores_;
    TListaCoches listaMejores_;
};

// The options window's monitor calls.
class AjustesMonitorVentana : public IMonitorAjustes {
public:
    explicit AjustesMonitorVentana(TFrmMonitor &monitor) : m_(monitor) {}
    void AplicarAjustesMonitor() override;
    void AplicarLogoMonitor(bool mostrar, const QString &logo) override { m_.CargarLogo(mostrar ? logo : QString()); }
    void AplicarColumnas(const TAjustesMonitor &monitor) override { m_.AplicarColumnas(monitor); }
    void AsignarDecimales(int decimales) override { m_.AsignarDecimales(decimales); }
    void AplicarColores(const TColoresMonitor &colores) override { m_.AplicarColores(colores); }
    void ActualizarColumnaDiferencia(bool mostrar) override { m_.ActualizarColumnaDiferencia(mostrar); }
    std::optional<int> PantallaVisible() const override { return m_.PantallaActual(); }
    std::optional<TopQualify> TopQualifyVentana() const override;

private:
    TFrmMonitor &m_;
};

}  // namespace timing
