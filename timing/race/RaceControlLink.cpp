/*
 * Answers the lap counters' calls straight from TCarrera and keeps no state of its own, so each
 * answer reflects the session at that moment. Clock corrections, a clock start and the end of the
 * race act on the same session.
 */
#include "RaceControlLink.h"

#include "RaceControl.h"

namespace timing {

bool TEnlaceCarrera::CarreraIniciada() const { return c_.S.CarreraIniciada(); }
double TEnlaceCarrera::LeerTiempoCarrera() { return c_.S.LeerTiempoCarrera(); }
double TEnlaceCarrera::TiempoInicial() const { return c_.S.Reloj.TiempoInicial; }
double TEnlaceCarrera::TiempoPausa() const { return c_.S.Reloj.TiempoPausa; }
std::int64_t TEnlaceCarrera::ContadorInicio() const { return c_.S.Reloj.ContadorInicio(); }

void TEnlaceCarrera::CorregirDesfaseMs(std::int64_t ms)
{
    // The correction adds up over calls: an offset of 120 and a call with -20 leave 100.
    c_.S.Reloj.DesfaseMs = std::int32_t(c_.S.Reloj.DesfaseMs + ms);
}

void TEnlaceCarrera::ArrancarReloj() { c_.Control.ArrancarReloj(); }
void TEnlaceCarrera::FinalizarCarrera(bool sinReinicio) { c_.Fin.FinalizarCarrera(sinReinicio); }
bool TEnlaceCarrera::Entrenamiento() const { return c_.S.Entrenamiento; }
bool TEnlaceCarrera::PreparandoEntrenamiento() const { return c_.S.PreparandoEntrenamiento; }
// The session's own list, not a copy: changes made through the pointer are changes to the race.
TListaCoches *TEnlaceCarrera::Coches() { return &c_.S.Config.Coches; }
bool TEnlaceCarrera::CronoLemans() const { return c_.S.Param.CronoLemans; }
// Lasts until CargarParametros sets the parameter from the settings again.
void TEnlaceCarrera::MarcarCronoLemans() { c_.S.Param.CronoLemans = true; }
std::int32_t TEnlaceCarrera::TiempoMinimoVueltaMs() const { return c_.S.TiempoMinimoVueltaMs(); }
void TEnlaceCarrera::AsignarRuido(int ruido) { c_.S.RuidoDecodificador = ruido; }
void TEnlaceCarrera::ReproducirAlarma(int id) { c_.S.Alarma(id); }

}  // namespace timing
