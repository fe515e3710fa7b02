// A track drawn and exported in the designer, read by the timing program's circuit dialog and replayed by the
// viewer's track simulator loader.
#include "WindowFixture.h"

#include "CircuitPicture.h"
#include "ReplayCar.h"
#include "uFrmCircuito.h"
#include "uLapSimulator.h"
#include "uTrackSimulator.h"

#include <QLineEdit>
#include <QSqlDatabase>

namespace {

constexpr double Second = 1.0 / 86400.0;

struct Car : timing::ReplayCar {
    int DriverId() const override { return 7; }
    int GridPosition() const override { return 1; }
    QString ShortName() const override { return QStringLiteral("ANA"); }
    QString Name() const override { return QStringLiteral("Ana"); }
    QColor Colour() const override { return Qt::red; }
    double AverageLapTime() const override { return 10 * Second; }
    int EstimatedFinalLaps() const override { return 10; }
    bool Stopped() const override { return false; }
};

class AcrossPrograms : public designertest::WindowFixture {
protected:
    void SetUp() override
    {
        DrawLoop();
        design = dir.file(QStringLiteral("club.rcp"));
        form.SaveToFile(design);
        simulator = dir.file(QStringLiteral("club.kts"));
        files.names.push_back(simulator);
        form.ExportSimulator(false);
        total = form.Design().Path().TotalLength();
        ASSERT_GT(total, 0);
    }

    QString design;
    QString simulator;
    double total = 0;
};

TEST_F(AcrossPrograms, CircuitDialogShowsTheTrackWithItsPathLength)
{
    timing::TFrmCircuito dialog(QSqlDatabase(), dir.path());
    dialog.ElegirFichero = [this] { return simulator; };
    dialog.BtnLoadTrackSimulatorClick();
    EXPECT_EQ(dialog.ETrackLength->text(), timing::TextoLongitud(total / 100));
    EXPECT_EQ(dialog.ETrackSimulatorFile->text(), simulator);
    ASSERT_FALSE(dialog.Imagen().isNull());
    // The design file itself gives the same picture source and length.
    const timing::DibujoCircuito fromDesign = timing::CargarTrazadoCircuito(design, QSize(400, 300), {});
    ASSERT_TRUE(fromDesign.longitud);
    EXPECT_DOUBLE_EQ(*fromDesign.longitud, total / 100);
}

TEST_F(AcrossPrograms, ViewerReplaysCarsAlongTheSamePath)
{
    viewer::TTrackSimulator replay;
    replay.LoadFromFile(simulator);
    EXPECT_DOUBLE_EQ(replay.Path().TotalLength(), total);
    EXPECT_EQ(replay.TrackWidth(), 500);
    EXPECT_EQ(replay.Scale(), 50) << "one pixel a centimetre in the picture";
    timing::TLapSimulator &sim = replay.Path().Simulator();
    double now = 1;
    sim.SetClock([&now] { return now; });
    Car car;
    sim.AddCar(car);
    sim.AddLap(car.Key(), 1, 10 * Second);
    sim.AddLap(car.Key(), 1, 10 * Second);
    replay.Start(false);
    QList<QPointF> seen;
    for (int k = 0; k < 8; ++k) {
        now += 1 * Second;
        sim.Tick();
        const timing::TCarSimulation &c = *sim.FindCar(car.Key());
        seen << QPointF(c.position.x, c.position.y);
    }
    // Every position lies on the drawn loop through the centres of cells 1 to 4 across and 1 to 3 down: about
    // 75 to 225 cm across and 75 to 175 cm down.
    for (const QPointF &p : seen) {
        EXPECT_GE(p.x(), 70);
        EXPECT_LE(p.x(), 230);
        EXPECT_GE(p.y(), 70);
        EXPECT_LE(p.y(), 180);
    }
    EXPECT_NE(seen.first(), seen.last());
    replay.Stop();
}

}  // namespace
