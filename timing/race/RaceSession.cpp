/*
 * Builds a race session that can run with no window attached: every service pointer starts at a
 * do-nothing or global-log default owned by the session, and an owner may later point it at its
 * own implementation. The remaining methods choose the time limit that applies to a car, pass
 * timer and log requests on to whichever services are set, and turn times into words.
 */
#include "RaceSession.h"

#include "RaceSettings.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uLVLog.h"

#include <QRandomGenerator>

namespace timing {

namespace {
// Without a race window the lines go to the program's event log routines.
class RegistroGlobal : public RaceLog {
public:
    void Escribir(std::optional<int> dorsal, const QString &texto, int nivel) override
    {
        // Level 6 lines are dropped while OcultarDepuracion is set; other levels go on to the log
        // form, if there is one.
        if (nivel == 6 && OcultarDepuracion)
            return;
        if (FrmLOG)
            FrmLOG->Agregar(dorsal, texto, nivel);
    }
};
// A session without a window shows its rows nowhere: a classification tells nobody of each one.
struct PantallasSinVentana : RaceDisplays {
    void FilasCambiadas(const TListaCoches &) override {}
};
}  // namespace

struct TSesionCarrera::Defaults {
    RaceSound sonido;
    RaceSpeech voz;
    PantallasSinVentana pantallas;
    RaceOutputs salidas;
    RaceStore almacen;
    LapCounters contadores;
    TrackSimulatorLink simulador;
    ManagerLink gestor;
    RaceDialogs dialogos;
    RaceTimers timers;
    RegistroGlobal registro;
};

// The service pointers aim into defaults_, so they stay valid exactly as long as the session does.
TSesionCarrera::TSesionCarrera(const platform::PerformanceClock &reloj, std::int64_t &contadorInicio)
    : Reloj(reloj, contadorInicio), defaults_(std::make_unique<Defaults>())
{
    Sonido = &defaults_->sonido;
    Voz = &defaults_->voz;
    Pantallas = &defaults_->pantallas;
    Salidas = &defaults_->salidas;
    Almacen = &defaults_->almacen;
    Contadores = &defaults_->contadores;
    Simulador = &defaults_->simulador;
    Gestor = &defaults_->gestor;
    Dialogos = &defaults_->dialogos;
    Timers = &defaults_->timers;
    Registro = &defaults_->registro;
    Ahora = [] { return QDateTime::currentDateTime(); };
    // bounded excludes its upper limit, hence n + 1: for n = 3 the result is 0 to 3. Zero or a
    // negative n gives 0.
    Aleatorio = [](int n) { return n > 0 ? int(QRandomGenerator::global()->bounded(n + 1)) : 0; };
}

TSesionCarrera::~TSesionCarrera() = default;

double TSesionCarrera::ReferenciaDuracion(const TCoche &coche) const
{
    return EntrenamientoPorPiloto && coche.TiempoEntreno > 0 ? coche.TiempoEntreno : Duracion;
}

int TSesionCarrera::TipoReferencia(const TCoche &coche) const
{
    // Same condition as ReferenciaDuracion, so limit and type always match: a car's own practice
    // time goes with type 0.
    return EntrenamientoPorPiloto && coche.TiempoEntreno > 0 ? 0 : TipoDuracion;
}

void TSesionCarrera::ActivarTimerCrono(bool activo)
{
    TimerCronoActivo = activo;
    Timers->TimerCrono(activo);
}

void TSesionCarrera::ActivarTimerLanzada(bool activo)
{
    TimerLanzadaActivo = activo;
    // The interval is read at this call; changing IntervaloLanzadaMs later needs another call to
    // reach the timer.
    Timers->TimerLanzada(activo, IntervaloLanzadaMs);
}

void TSesionCarrera::LogCoche(const TCoche &coche, const QString &texto, int nivel)
{
    Registro->Escribir(coche.Dorsal, texto, nivel);
}

QString TSesionCarrera::TextoDuracion(double duracion)
{
    const std::int64_t total = TiempoASegundos(duracion);
    // 7265 seconds split into 2, 1 and 5: plural hours, singular minute, plural seconds.
    const std::int64_t partes[3] = {total / 3600, total / 60 % 60, total % 60};
    const SharedText singular[3] = {SharedText::Hour, SharedText::Minute, SharedText::Second};
    const SharedText plural[3] = {SharedText::Hours, SharedText::Minutes, SharedText::Seconds};
    QStringList textos;
    for (int i = 0; i < 3; ++i)
        if (partes[i] != 0)
            textos << QString::number(partes[i]) + QLatin1Char(' ') + Text(partes[i] == 1 ? singular[i] : plural[i]);
    // A duration of zero seconds gives a null string, without the final period.
    return textos.isEmpty() ? QString() : textos.join(QLatin1Char(' ')) + QLatin1Char('.');
}

QString TSesionCarrera::Lectura(double t)
{
    return TiempoALectura(true, true, false, t, false, IdiomaLocucion);
}

}  // namespace timing
