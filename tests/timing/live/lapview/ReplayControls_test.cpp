/*
 * Works the replay's controls through clicks, menu items, wheel events and settings, and checks
 * what the simulator, its window and the global settings do in answer. Every test gets new
 * controls wired to a small host, which records what they report and says whether the race runs,
 * and to a map of circuit layouts. A race of three cars supplies the cars and their laps. Where
 * cars run, a test loads a track, adds the cars, then their laps, and starts the replay. Times are
 * fractions of a day, and two tests put in their own clock so that a Tick shows an exact moment.
 */
#include "ReplayControls.h"

#include "LapViewTestSupport.h"
#include "ReplayTestSupport.h"
#include "TrackDesign.h"
#include "uAjustes.h"
#include "uLapSimulator.h"
#include "ufrmSondrevo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QWheelEvent>

using namespace timing;

namespace {

// Keeps what the controls report in plain fields the tests read back. The race state is set from
// the test, and cars stays null until the fixture points it at its race.
struct ReplayTabHost : ReplayHost {
    QStringList log;  // "level|text"
    bool running = false;
    const TListaCoches *cars = nullptr;
    // Metres; -1 until the controls report a length.
    double length = -1;
    int settingsChanged = 0;
    void AjustesCambiados() override { ++settingsChanged; }
    void Log(const QString &text, int level) override { log << QString::number(level) + QLatin1Char('|') + text; }
    bool CarreraIniciada() const override { return running; }
    const TListaCoches *Coches() const override { return cars; }
    void LongitudPista(double metres) override { length = metres; }
};

// Answers from the map alone: an id with no entry has no layout, which is not the same as a layout
// whose file name is empty.
struct ReplayTabCircuits : CircuitLayouts {
    std::map<int, TrazadoCircuito> layouts;
    std::optional<TrazadoCircuito> Trazado(int id) override
    {
        const auto it = layouts.find(id);
        return it == layouts.end() ? std::nullopt : std::optional(it->second);
    }
};

// The settings are a global, so the fixture sets them before each test and puts the defaults back
// after it.
class ReplayTab : public ::testing::Test {
protected:
    ReplayTab()
    {
        // The controls member is already built when this body runs, so it is built on whatever the
        // settings held before. The reset in the destructor keeps one test's settings out of the
        // construction of the next.
        Ajustes = TAjustes{};
        Ajustes.Sondrevo.Enabled = true;
        controls.AsignarAnfitrion(&host);
        controls.AsignarCircuitos(&circuits);
        host.cars = &race.lista;
    }
    ~ReplayTab() override { Ajustes = TAjustes{}; }

    // Circuit 1 uses a track simulator file on a picture of that brightness.
    void LoadTrack(int brightness = 120, const QString &name = QStringLiteral("oval.kts"))
    {
        // The layout has to be in the map before Preparar asks for circuit 1.
        circuits.layouts[1] = {replaytest::WriteTrack(dir, name, replaytest::GreyOfBrightness(brightness)),
                               TipoTrazado::Ninguno, 0};
        controls.Preparar(1);
    }
    TLapSimulator &Simulator() { return controls.Simulador().Path().Simulator(); }
    // The delta goes in as the vertical angle, where 120 is one notch of an ordinary wheel.
    // sendEvent delivers at once, so the font size can be checked right after the call.
    void Wheel(int delta, Qt::KeyboardModifiers modifiers)
    {
        TImagenPista *image = controls.Ventana().imgTrack;
        QWheelEvent event(QPointF(5, 5), image->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(image, &event);
    }

    // Members are destroyed in reverse order: the controls go first, while the race, the circuits
    // and the host they were given still exist, and the directory with the track files goes last.
    testsupport::TempDir dir;
    ReplayTabHost host;
    ReplayTabCircuits circuits;
    lapviewtest::Carrera race{3};
    ReplayControls controls;
};

// The marker's ring and label box follow the picture's brightness: silver with a box on dark pictures, black
// with a box on light ones, the car's colour without a box in between.
TEST_F(ReplayTab, MarkerColoursFollowTheBrightnessOfTheTrackPicture)
{
    const QColor carColour(200, 30, 30);
    race.lista[0]->Color = platform::FromQColor(carColour);
    race.lista[0]->Abreviatura = QStringLiteral("ANA");
    struct Case {
        int brightness;
        QColor ring;
        bool box;
    };
    for (const Case &c : {Case{100, QColor(192, 192, 192), true}, Case{110, carColour, false},
                          Case{120, QColor(0, 0, 0), true}}) {
        LoadTrack(c.brightness, QStringLiteral("b%1.kts").arg(c.brightness));
        ASSERT_EQ(controls.Simulador().Path().BackgroundBrightness(), c.brightness);
        // Taken out and added again after the track is loaded, so that the marker examined is one
        // made over this picture.
        controls.EliminarCoche(*race.lista[0]);
        controls.AgregarCoche(*race.lista[0]);
        const QImage marker = Simulator().FindCar(race.lista[0]->IdPiloto)->Marker();
        const int h = marker.height();
        EXPECT_EQ(QColor(marker.pixel(0, h / 2)).rgb(), c.ring.rgb()) << c.brightness;
        // The right end of the label box lies beyond the label's text.
        const QColor boxCorner = QColor::fromRgba(marker.pixel(marker.width() - 2, h - 2));
        // fromRgba keeps the pixel's alpha, which the check for no box relies on; a QColor built
        // straight from the pixel value would be opaque whatever the picture holds.
        if (c.box)
            EXPECT_EQ(boxCorner.rgb(), c.ring.rgb()) << c.brightness;
        else
            EXPECT_EQ(boxCorner.alpha(), 0) << c.brightness;
    }
}

TEST_F(ReplayTab, CtrlAndTheWheelStepTheMarkerFontWithinItsLimits)
{
    LoadTrack();
    struct Case {
        int from;
        int delta;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    // The size stays within 10 and 40: a step up from 40 or down from 10 changes nothing. A delta
    // of 0 counts as a step down, 20 to 19, and without Ctrl the wheel leaves the size alone.
    for (const Case &c : {Case{20, 120, Qt::ControlModifier, 21}, Case{20, -120, Qt::ControlModifier, 19},
                          Case{20, 0, Qt::ControlModifier, 19}, Case{40, 120, Qt::ControlModifier, 40},
                          Case{10, -120, Qt::ControlModifier, 10}, Case{20, 120, Qt::NoModifier, 20}}) {
        Simulator().SetFontSize(c.from);
        Wheel(c.delta, c.modifiers);
        EXPECT_EQ(Simulator().FontSize(), c.expected) << c.from << " " << c.delta;
    }
}

TEST_F(ReplayTab, FontMenuItemsWaitForAPath)
{
    // No track is loaded yet, so this step is ignored and the size stays at 10. After loading, two
    // steps up and one down give 11, 12, 11.
    controls.Ventana().AumentarCtrl1->trigger();
    EXPECT_EQ(Simulator().FontSize(), 10);
    LoadTrack();
    controls.Ventana().AumentarCtrl1->trigger();
    controls.Ventana().AumentarCtrl1->trigger();
    controls.Ventana().DisminuirCtrl1->trigger();
    EXPECT_EQ(Simulator().FontSize(), 11);
}

TEST_F(ReplayTab, ClosingTheFloatingWindowDocksItBack)
{
    LoadTrack();
    TFrmSondrevo &window = controls.Ventana();
    ASSERT_TRUE(window.Acoplada());
    controls.chkAcoplarSondrevo->click();
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(Ajustes.Sondrevo.Embedded);

    // close() returns false because the window refuses to close and goes back into its panel
    // instead. The check box and the setting follow, as if the user had docked it.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(controls.chkAcoplarSondrevo->isChecked());
    EXPECT_FALSE(window.isWindow());
    EXPECT_EQ(window.parentWidget(), controls.PanelSondrevo);
    EXPECT_TRUE(Ajustes.Sondrevo.Embedded);
}

// Only a track simulator file (any letter case) enables the replay; a design shows its picture; a file that
// cannot be read switches the replay off and says why.
TEST_F(ReplayTab, TheCircuitsLayoutDecidesWhetherTheReplayIsEnabled)
{
    const QString kts = replaytest::WriteTrack(dir, QStringLiteral("CAPS.KTS"), Qt::white);
    const QString rcp = dir.file(QStringLiteral("small.rcp"));
    {
        designer::TrackDesign design;
        design.Resize(4, 2);
        design.SaveToFile(rcp);
    }
    struct Case {
        QString file;
        bool enabled;
        bool picture;
        QString log;
    };
    const QString missing = dir.file(QStringLiteral("gone.kts"));
    // The number before the bar is the level passed to Log. An empty file name gets the same
    // message as a design, but leaves no picture.
    for (const Case &c : {Case{kts, true, true, "6|Layout has kts format. Sondrevo enabled"},
                          Case{rcp, false, true, "6|Layout has not kts format. Sondrevo disabled"},
                          Case{QString(), false, false, "6|Layout has not kts format. Sondrevo disabled"},
                          Case{missing, false, false,
                               "4|Error al cargar diseño del circuito: File doesn't exist " + missing}}) {
        // The case before may have switched the replay off and left a picture. Both are put back,
        // so that each row shows the effect of its own file.
        Ajustes.Sondrevo.Enabled = true;
        controls.ActivarSimulador(true);
        controls.Ventana().CargarImagenPista({});
        host.log.clear();
        circuits.layouts[2] = {c.file, TipoTrazado::Ninguno, 0};
        controls.CargarCircuitoSimulador(2);
        EXPECT_TRUE(host.log.contains(c.log)) << c.file.toStdString() << host.log.join('\n').toStdString();
        EXPECT_EQ(controls.ChkTrackSimulator->isEnabled(), c.enabled) << c.file.toStdString();
        EXPECT_EQ(controls.ChkTrackSimulator->isChecked(), c.enabled) << c.file.toStdString();
        EXPECT_EQ(bool(Ajustes.Sondrevo.Enabled), c.enabled) << c.file.toStdString();
        // The controls are not shown in this test, so isVisible() would be false in every row;
        // isVisibleTo tells whether the button would show along with them.
        EXPECT_EQ(controls.btnStartSim->isVisibleTo(&controls), c.enabled) << c.file.toStdString();
        EXPECT_EQ(!controls.Ventana().Fondo().isNull(), c.picture) << c.file.toStdString();
    }
    // The 4 x 2 design is drawn; the track simulator file gave its length in metres.
    EXPECT_DOUBLE_EQ(host.length, 4.0);
}

// Starting from the tab while the race runs puts every car on its counted lap; with the race stopped every car
// starts at its first lap. At 0 frames a second the replay refuses to start and says so.
TEST_F(ReplayTab, StartButtonPlacesTheCarsOnTheirLaps)
{
    LoadTrack();
    for (TCoche *car : race.lista)
        controls.AgregarCoche(*car);
    // Cars 1 and 2 get three laps each, of 11 and 12 seconds; car 3 gets none.
    for (int lap = 1; lap <= 3; ++lap)
        for (int car = 1; car <= 2; ++car)
            controls.AgregarVuelta(*race.Vuelta(car, 10 + car));
    for (bool running : {false, true}) {
        // Stopped first, so that the click in the second round is a new start that places the cars
        // again.
        controls.BtnStopSimClick();
        host.running = running;
        controls.btnStartSim->click();
        EXPECT_EQ(controls.Simulador().GetState(), TLapSimulator::Running);
        EXPECT_TRUE(controls.btnStartSim->isChecked());
        // currentLap counts from 0, so three counted laps put driver 101 on lap 2 when the race
        // runs. Driver 103 has no laps and stays at 0 either way.
        EXPECT_EQ(Simulator().FindCar(101)->currentLap, running ? 2 : 0);
        EXPECT_EQ(Simulator().FindCar(103)->currentLap, 0);
    }
    controls.BtnPauseSim->click();
    EXPECT_EQ(controls.Simulador().GetState(), TLapSimulator::Paused);
    controls.BtnPauseSim->click();
    EXPECT_EQ(controls.Simulador().GetState(), TLapSimulator::Running);

    controls.BtnStopSim->click();
    controls.EFPS->setValue(0);
    EXPECT_EQ(int(Ajustes.Sondrevo.FPS), 0);
    host.log.clear();
    controls.btnStartSim->click();
    EXPECT_EQ(controls.Simulador().GetState(), TLapSimulator::Stopped);
    // A click checks the button by itself, so the refused start has to uncheck it again.
    EXPECT_FALSE(controls.btnStartSim->isChecked());
    EXPECT_EQ(host.log, QStringList{"4|Simulation cannot start at 0 frames per second"});
}

TEST_F(ReplayTab, ClockShowsMinutesSecondsAndTenths)
{
    LoadTrack();
    controls.AgregarCoche(*race.lista[0]);
    controls.AgregarVuelta(*race.Vuelta(1, 100));
    double now = 1;
    // The clock reads now by reference: moving the variable on moves the replay's time without
    // waiting.
    Simulator().SetClock([&now] { return now; });
    controls.btnStartSim->click();
    // 65.005 s is 1 min 5.005 s, shown as 01:05.0. The 5 ms keep rounding in the day fraction from
    // landing just below 65 s. The lap lasts 100 s, so the lap count is still 0.
    now += lapviewtest::S(65.005);
    Simulator().Tick();
    EXPECT_EQ(controls.lSimTime->text(), QStringLiteral("01:05.0"));
    EXPECT_EQ(controls.lSimLapCount->text(), QStringLiteral("0"));
}

// Cars without a registered driver all have driver id 0: each still gets its own marker and its own laps, also
// after one of them is given a driver, and removing one leaves the other.
TEST_F(ReplayTab, CarsWithoutADriverHaveAMarkerEach)
{
    LoadTrack();
    for (int i : {0, 1}) {
        race.lista[i]->IdPiloto = 0;
        race.lista[i]->Abreviatura = QStringLiteral("T%1").arg(i + 1);
        controls.AgregarCoche(*race.lista[i]);
    }
    controls.AgregarCoche(*race.lista[2]);
    controls.AgregarVuelta(*race.Vuelta(1, 10));
    controls.AgregarVuelta(*race.Vuelta(2, 20));
    // The driver changes between two laps of the same car. The next lap must still find the marker
    // made under id 0, which gives the first car two laps.
    race.lista[0]->IdPiloto = 300;
    controls.AgregarVuelta(*race.Vuelta(1, 11));
    // Looks cars up by label, since the driver id cannot tell these two apart.
    const auto car = [this](const QString &label) -> const TCarSimulation * {
        for (const auto &c : Simulator().Cars())
            if (c->label == label)
                return c.get();
        return nullptr;
    };
    ASSERT_EQ(Simulator().Cars().size(), 3U);
    const TCarSimulation *first = car(QStringLiteral("T1"));
    const TCarSimulation *second = car(QStringLiteral("T2"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->key, second->key);
    EXPECT_EQ(first->lapCount, 2);
    EXPECT_EQ(second->lapCount, 1);
    EXPECT_DOUBLE_EQ(second->laps[0].lapTime, lapviewtest::S(20));

    // Both move, each by its own lap: 4 s into a 10 s lap and into a 20 s lap.
    double now = 1;
    Simulator().SetClock([&now] { return now; });
    controls.btnStartSim->click();
    now += lapviewtest::S(4);
    Simulator().Tick();
    EXPECT_FALSE(first->markerLocation.isEmpty());
    EXPECT_FALSE(second->markerLocation.isEmpty());
    // After 4 s the first car has done 4/10 of its lap and the second 4/20, so the first is
    // further along, which here means a larger x.
    EXPECT_GT(first->position.x, second->position.x);

    // The car now has id 300, though it was added with 0. Its simulated car goes away here, so the
    // pointer first must not be used from this point on.
    controls.EliminarCoche(*race.lista[0]);
    ASSERT_EQ(Simulator().Cars().size(), 2U);
    EXPECT_NE(car(QStringLiteral("T2")), nullptr);
}

// The settings as the options window accepted them reach the replay; switching it on waits for a track
// simulator file, and the options window hears that the replay stayed off.
TEST_F(ReplayTab, AcceptedSettingsReachTheReplay)
{
    LoadTrack();
    Ajustes.Sondrevo.FPS = 12;
    Ajustes.Sondrevo.ShowPath = true;
    Ajustes.Sondrevo.Embedded = false;
    Ajustes.Sondrevo.Enabled = false;
    controls.AplicarAjustes();
    EXPECT_EQ(controls.EFPS->value(), 12);
    EXPECT_EQ(Simulator().FPS(), 12);
    EXPECT_TRUE(controls.ChkTrackSImulatorPath->isChecked());
    EXPECT_TRUE(controls.Simulador().Path().Visible());
    EXPECT_FALSE(controls.chkAcoplarSondrevo->isChecked());
    EXPECT_FALSE(controls.Ventana().Acoplada());
    EXPECT_FALSE(controls.ChkTrackSimulator->isChecked());

    // Circuit 1 has a track simulator file, so this time the replay may be switched on.
    Ajustes.Sondrevo.Embedded = true;
    Ajustes.Sondrevo.Enabled = true;
    controls.AplicarAjustes();
    EXPECT_TRUE(controls.Ventana().Acoplada());
    EXPECT_TRUE(controls.ChkTrackSimulator->isChecked());

    circuits.layouts[2] = {QString(), TipoTrazado::Ninguno, 0};
    controls.CargarCircuitoSimulador(2);
    // Loading circuit 2, which has no file, switched the setting off. It is set again as the
    // options window would, and the count starts from 0 so that only the report from
    // AplicarAjustes is counted.
    Ajustes.Sondrevo.Enabled = true;
    host.settingsChanged = 0;
    controls.AplicarAjustes();
    EXPECT_FALSE(controls.ChkTrackSimulator->isChecked());
    EXPECT_FALSE(bool(Ajustes.Sondrevo.Enabled));
    EXPECT_EQ(host.settingsChanged, 1);
}

}  // namespace
