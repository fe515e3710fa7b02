// A three-car race counted through race control, replayed on a track simulator file as it runs.
#include "RaceTestSupport.h"
#include "ReplayControls.h"
#include "ReplayRaceLink.h"
#include "ReplayTestSupport.h"
#include "uLapSimulator.h"

#include <gtest/gtest.h>

#include <QSlider>
#include <QToolButton>

namespace {

using namespace timing;

struct ReplayDisplays : racetest::Pantallas {
    ReplayControls *replay = nullptr;
    void AgregarVueltaRejilla(TVueltaCorredor &lap) override { replay->AgregarVuelta(lap); }
    void FinSimulacion() override { replay->FinSimulacion(); }
};

struct RaceCars : ReplayHost {
    const TListaCoches *cars = nullptr;
    const TListaCoches *Coches() const override { return cars; }
};

struct OneCircuit : CircuitLayouts {
    QString file;
    std::optional<TrazadoCircuito> Trazado(int) override { return TrazadoCircuito{file, TipoTrazado::Simulador, 0}; }
};

class ReplayedRace : public racetest::Carrera {
protected:
    ReplayedRace() : link([this] { return &replay; })
    {
        Ajustes.Sondrevo.Enabled = true;
        displays.replay = &replay;
        c->S.Pantallas = &displays;
        c->S.Simulador = &link;
        circuit.file = replaytest::WriteTrack(carpeta, QStringLiteral("oval.kts"), Qt::white);
        host.cars = &c->S.Config.Coches;
        replay.AsignarAnfitrion(&host);
        replay.AsignarCircuitos(&circuit);
        replay.Preparar(1);
        // The replay runs on the race's clock.
        Simulator().SetClock([this] { return reloj.counter() / 1e6 / 86400.0; });
        for (auto [number, tx, name] : {std::tuple{1, "A1", "Ana"}, std::tuple{2, "B2", "Bea"},
                                        std::tuple{3, "C3", "Carla"}})
            replay.AgregarCoche(*Coche(number, QString::fromLatin1(tx), QString::fromLatin1(name)));
    }
    TLapSimulator &Simulator() { return replay.Simulador().Path().Simulator(); }
    // Race time runs in frames of 40 ms (25 a second); the passings due are counted before each frame.
    // Race time runs on after the race clock stops at the end.
    void RunUntil(std::int64_t ms)
    {
        if (clockStartUs < 0)
            clockStartUs = reloj.counter() - c->S.Reloj.CuentaMs() * 1000;
        while ((reloj.counter() - clockStartUs) / 1000 + 40 <= ms) {
            reloj.advanceMs(40);
            const std::int64_t now = (reloj.counter() - clockStartUs) / 1000;
            while (!passings.empty() && passings.front().first <= now) {
                Paso(QString::fromLatin1(passings.front().second), passings.front().first);
                passings.erase(passings.begin());
            }
            Simulator().Tick();
        }
    }
    // Where the car's marker is along the straight line (cm from the grid's left edge); 0 while it has none.
    double MarkerX(int driver)
    {
        const TCarSimulation *car = Simulator().FindCar(driver);
        return car->markerLocation.isEmpty() ? 0 : car->position.x;
    }

    ReplayControls replay;
    ReplayRaceLink link;
    ReplayDisplays displays;
    RaceCars host;
    OneCircuit circuit;
    std::vector<std::pair<std::int64_t, const char *>> passings;
    std::int64_t clockStartUs = -1;
};

// Each lap is spread over the five points of the line in equal parts of its time, so a car that has replayed t
// seconds of a lap of L seconds stands 100 cm x 5t/L along it (until the last point); a car that finished the
// race leaves the track; the replay runs one counted lap behind the race.
TEST_F(ReplayedRace, MarkersMoveByTheCountedLapTimes)
{
    Empezar(true, 2);
    ASSERT_EQ(replay.Simulador().GetState(), TLapSimulator::Running);
    replay.SimPlaySpeed->setEnabled(false);
    // First crossings, then Ana laps in 10 s, Bea in 20 s, Carla in 12 s.
    passings = {{1000, "A1"}, {1000, "B2"}, {1000, "C3"}, {11000, "A1"}, {13000, "C3"},
                {21000, "A1"}, {21000, "B2"}, {25000, "C3"}, {41000, "B2"}};
    struct Moment {
        std::int64_t ms;
        double ana, bea, carla;  // cm from the grid's left edge; 0: no marker
    };
    for (const Moment &m : {Moment{8000, 0, 0, 0},
                            // Ana 4 s into her 10 s lap, Carla 2 s into her 12 s lap, Bea has no lap yet.
                            Moment{15000, 100 + 200, 0, 100 + 83.3},
                            // Ana has finished; Bea 3 s into her 20 s lap; Carla past the line's length, 1 s
                            // to go: her marker waits on the last point it reached.
                            Moment{24000, 0, 100 + 75, 100 + 300}}) {
        RunUntil(m.ms);
        EXPECT_NEAR(MarkerX(101), m.ana, 4) << m.ms;
        EXPECT_NEAR(MarkerX(102), m.bea, 4) << m.ms;
        EXPECT_NEAR(MarkerX(103), m.carla, 4) << m.ms;
    }
    EXPECT_EQ(Simulator().FindCar(101)->markerLocation.isEmpty(), true);

    // Bea's last lap ends the race: the replay stops and its speed bar is usable again.
    RunUntil(42000);
    EXPECT_FALSE(c->S.CarreraIniciada());
    EXPECT_EQ(replay.Simulador().GetState(), TLapSimulator::Stopped);
    EXPECT_FALSE(replay.btnStartSim->isChecked());
    EXPECT_TRUE(replay.SimPlaySpeed->isEnabled());
}

}  // namespace
