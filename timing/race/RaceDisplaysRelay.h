/*
 * Forwards each display call to the next display with the same arguments and hands back its
 * answer. Relays can be stacked: a call on the outermost passes inward until a display handles it
 * without forwarding. A derived display overrides the calls it cares about, and the rest need no
 * code there.
 */
#pragma once

#include "RaceServices.h"

namespace timing {

// Race control's displays passed on unchanged: a display that takes part of the calls derives from it and
// forwards the rest to the displays that were there before it.
class RaceDisplaysRelay : public RaceDisplays {
public:
    // The next display is fixed for the relay's lifetime and not owned, so it must outlive the
    // relay.
    explicit RaceDisplaysRelay(RaceDisplays &siguiente) : s_(siguiente) {}
    // The way for a derived display to pass on a call it overrides, as the reference itself is
    // private. Without that the displays further in do not get the call.
    RaceDisplays &Siguiente() const { return s_; }

    void MostrarReloj(const QString &texto) override { s_.MostrarReloj(texto); }
    void MarcarRelojActivo() override { s_.MarcarRelojActivo(); }
    // Queries are relayed like commands: the answer is that of the display further in, unless a
    // derived class gives its own.
    int VistaMonitorActual() const override { return s_.VistaMonitorActual(); }
    void MostrarVistaMonitor(int vista) override { s_.MostrarVistaMonitor(vista); }
    // The optional goes on as it is, so a missing count stays distinct from a count of 0.
    void SemaforoMonitor(std::optional<int> cuenta) override { s_.SemaforoMonitor(cuenta); }
    void MostrarEnPista(const QString &texto) override { s_.MostrarEnPista(texto); }
    void PintarPanelEnPista(std::uint32_t color, bool rojo) override { s_.PintarPanelEnPista(color, rojo); }
    void MostrarVueltasLider(const QString &texto) override { s_.MostrarVueltasLider(texto); }
    void MostrarPrimero(const QString &texto) override { s_.MostrarPrimero(texto); }
    void MostrarVueltaRapida(const QString &texto) override { s_.MostrarVueltaRapida(texto); }
    void MostrarRecordCircuito() override { s_.MostrarRecordCircuito(); }
    void MostrarDescripcion(const QString &titulo, const QString &detalle) override { s_.MostrarDescripcion(titulo, detalle); }
    void EstadoSesion(bool enCurso) override { s_.EstadoSesion(enCurso); }
    void EstadoPausa(bool enPausa) override { s_.EstadoPausa(enPausa); }
    void AjustarFormatoTiempos() override { s_.AjustarFormatoTiempos(); }
    void MostrarEstadoContador(bool conectado, const QString &nombre) override { s_.MostrarEstadoContador(conectado, nombre); }
    void PrepararMonitor() override { s_.PrepararMonitor(); }
    void RepintarMonitor() override { s_.RepintarMonitor(); }
    void RefrescarMonitores() override { s_.RefrescarMonitores(); }
    void IniciarPaginacionMonitor() override { s_.IniciarPaginacionMonitor(); }
    void ActualizarTopQEntreno() override { s_.ActualizarTopQEntreno(); }
    void BannerInicioCarrera() override { s_.BannerInicioCarrera(); }
    void BannerFinCarrera() override { s_.BannerFinCarrera(); }
    // The pointer is passed on unchecked: a null car reaches the next display as null.
    void BannerUltimoCoche(TCoche *coche) override { s_.BannerUltimoCoche(coche); }
    void BannerActualizar(const TListaCoches &coches) override { s_.BannerActualizar(coches); }
    void ScoreboardTiempo(double t) override { s_.ScoreboardTiempo(t); }
    void ScoreboardReset() override { s_.ScoreboardReset(); }
    void ScoreboardPaso(const TCoche &coche, double t) override { s_.ScoreboardPaso(coche, t); }
    // A derived display that wants the car passings has to override this as well as
    // ScoreboardPaso, or race control hears only the inner display's wish.
    bool ScoreboardPasos() const override { return s_.ScoreboardPasos(); }
    void FilaCambiada(const TCoche &coche) override { s_.FilaCambiada(coche); }
    void FilasCambiadas(const TListaCoches &coches) override { s_.FilasCambiadas(coches); }
    void OrdenarListaCoches() override { s_.OrdenarListaCoches(); }
    void OrdenarColumnas(int columnaLista, int columnaMonitor, bool inversa) override { s_.OrdenarColumnas(columnaLista, columnaMonitor, inversa); }
    void AjustarAlturaListaCoches() override { s_.AjustarAlturaListaCoches(); }
    // Laps and cars go by reference through the whole chain, so every display works on the same
    // object and sees changes made by one before it.
    void AgregarVueltaRejilla(TVueltaCorredor &vuelta) override { s_.AgregarVueltaRejilla(vuelta); }
    void RepintarRejilla() override { s_.RepintarRejilla(); }
    void QuitarVueltasCoche(TCoche &coche) override { s_.QuitarVueltasCoche(coche); }
    void AgregarVueltaLapLog(TCoche &coche, int alarma) override { s_.AgregarVueltaLapLog(coche, alarma); }
    void LimpiarLapLog() override { s_.LimpiarLapLog(); }
    void ActualizarMejorVuelta(TCoche &coche, bool entrenamiento) override { s_.ActualizarMejorVuelta(coche, entrenamiento); }
    void RegistrarMejorResultado(TCoche &coche, bool entrenamiento, double duracion) override { s_.RegistrarMejorResultado(coche, entrenamiento, duracion); }
    void CargarVueltasRapidas() override { s_.CargarVueltasRapidas(); }
    void AsignarTiempoMinimo(double t) override { s_.AsignarTiempoMinimo(t); }
    void MostrarTop10(const TListaCoches &topQ) override { s_.MostrarTop10(topQ); }
    void SesionNueva(TCoche &coche) override { s_.SesionNueva(coche); }
    void SesionAgregarVuelta(TVueltaCorredor &vuelta) override { s_.SesionAgregarVuelta(vuelta); }
    void SesionColores(TCoche &coche) override { s_.SesionColores(coche); }
    void EquipoCambiarPiloto(TCoche &equipo, TCoche &miembro) override { s_.EquipoCambiarPiloto(equipo, miembro); }
    // As with the banner's car, a null lap goes on unchanged.
    void EquipoActualizar(TCoche &equipo, TVueltaCorredor *vuelta) override { s_.EquipoActualizar(equipo, vuelta); }
    void FinSimulacion() override { s_.FinSimulacion(); }
    void CargarMejoresHistoricos() override { s_.CargarMejoresHistoricos(); }
    // The result goes back to the caller, so an override that does not forward decides alone, and
    // one that does must choose which answer to return.
    bool TransponderDetectado(TCoche &coche, const QString &tx) override { return s_.TransponderDetectado(coche, tx); }

private:
    // A call added to RaceDisplays needs its forwarding line in this class too; with a default
    // body in the base it would otherwise end here unnoticed.
    RaceDisplays &s_;
};

}  // namespace timing
