/*
 * Adapters through which race control, the panels and the options window reach the monitor window
 * and the session. Calls pass on to the window or read the session; the state kept here is the
 * list of best practices that ActualizarTopQEntreno fills. The monitor is given the addresses of
 * the session's car list and of that list, so both have to outlive its use of them.
 */
#include "MonitorCarrera.h"

#include "ColourScheme.h"
#include "RaceSession.h"
#include "uAjustes.h"
#include "uConfig.h"

namespace timing {

bool ContextoSesion::RelojEnMarcha() const { return s_.TimerCronoActivo; }
TCoche *ContextoSesion::UltimoCoche() const { return s_.UltimoCoche; }
void ContextoSesion::OlvidarUltimoCoche() { s_.UltimoCoche = nullptr; }
int ContextoSesion::NumeroVueltaRapida() const { return s_.NumeroVueltaRapida; }
platform::TColor ContextoSesion::ColorVueltaRapida() const
{
    return CalcularEsquema(Ajustes.Colores.ModoNocturno, Ajustes.Colores).VueltaRapida;
}

void PantallasMonitor::SemaforoMonitor(std::optional<int> cuenta)
{
    if (!cuenta) {
        m_.ActivarSemaforo(false);
        // The lamps are put out as well as hidden, because MostrarSemaforo also sends their states
        // through enviarLuz.
        m_.MostrarSemaforo(0);
        return;
    }
    m_.ActivarSemaforo(true);
    m_.MostrarSemaforo(*cuenta);
}

void PantallasMonitor::MostrarDescripcion(const QString &titulo, const QString &detalle)
{
    m_.MostrarDescripcion(detalle.isEmpty() ? titulo : titulo + QStringLiteral(" - ") + detalle);
}

void PantallasMonitor::PrepararMonitor()
{
    // Interval 0 stops the paging timer before the offset goes back to the first row, so a late
    // tick cannot move it again.
    m_.IniciarPaginacion(0);
    m_.Clasificacion().AsignarDesplazamiento(0);
    m_.AsignarLista(&s_.Config.Coches);
    m_.AplicarTamanoLetra();
    m_.ActualizarColumnaDiferencia(Ajustes.Pantalla.MostrarDiferenciaTiempos);
}

void PantallasMonitor::RepintarMonitor()
{
    m_.AsignarLista(&s_.Config.Coches);
}

void PantallasMonitor::IniciarPaginacionMonitor()
{
    m_.Repintar();
    // Paging starts only while no race is started and once there are laps. The pause is a text in
    // seconds: "8" becomes 8000 ms, and text that is no number counts as 5.
    if (!s_.CarreraIniciada() && Ajustes.Monitor.ActivarPaginacion && s_.Vueltas.Count() > 0)
        m_.IniciarPaginacion(TextoAEnteroDef(Ajustes.Monitor.PausaMonitorPilotos.valor.trimmed(), 5) * 1000);
}

void PantallasMonitor::ActualizarTopQEntreno()
{
    if (!MejoresEntrenos || !MostrarTopQPractice())
        return;
    const QList<MejorEntreno> mejores = MejoresEntrenos();
    // The cars are kept and reused: the panel remembers cars by address between paints.
    while (mejores_.size() < std::size_t(mejores.size()))
        mejores_.push_back(std::make_unique<TCoche>());
    // The list is refilled in place and keeps its address, so the monitor can recognise it and
    // just queue a repaint.
    listaMejores_.clear();
    for (qsizetype i = 0; i < mejores.size(); ++i) {
        TCoche &c = *mejores_[std::size_t(i)];
        c.Posicion = int(i) + 1;
        c.Nombre = mejores[i].nombre;
        c.TiempoMejor = mejores[i].tiempo;
        listaMejores_.append(&c);
    }
    m_.AsignarTopQ(&listaMejores_, true);
}

void PantallasMonitor::MostrarTop10(const TListaCoches &topQ)
{
    if (MostrarTopQualify())
        m_.AsignarTopQ(&topQ, false);
}

std::optional<IMonitorAjustes::TopQualify> AjustesMonitorVentana::TopQualifyVentana() const
{
    return TopQualify{m_.AnchoTop(), m_.TopQualify().Negrita};
}

void AjustesMonitorVentana::AplicarAjustesMonitor()
{
    m_.AplicarColores(Ajustes.Monitor.Colores);
    m_.AplicarColumnas(Ajustes.Monitor, true);
    m_.AsignarDecimales(TextoAEnteroDef(Ajustes.Monitor.MaxDecimales.valor.trimmed(), 3));
}

}  // namespace timing
