// One replay frame with 60 cars on a 200-point path at 25 frames a second (target under 2 ms), alone and with the
// replay window painting it, reading and drawing a 100 x 100 tile design at 50 pixels a cell as the open
// dialog's preview does (target under 300 ms), and the designer's open dialog previewing a 40 x 30 design
// (target under 100 ms).
#include "BenchApplication.h"
#include "ReplayCar.h"
#include "ReplayControls.h"
#include "TrackDesign.h"
#include "uAjustes.h"
#include "uCoche.h"
#include "uLapSimulator.h"
#include "uOpenKTD.h"
#include "uTrackSimulator.h"
#include "ufrmSondrevo.h"

#include <QBuffer>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double Second = 1.0 / 86400.0;

struct BenchCar : timing::ReplayCar {
    int id = 0;
    int DriverId() const override { return id; }
    int GridPosition() const override { return id; }
    QString ShortName() const override { return QStringLiteral("CAR %1").arg(id); }
    QString Name() const override { return ShortName(); }
    QColor Colour() const override { return QColor::fromHsv(id * 6 % 360, 200, 230); }
    double AverageLapTime() const override { return 12 * Second; }
    int EstimatedFinalLaps() const override { return 1000; }
    bool Stopped() const override { return false; }
};

void BM_ReplayTick60Cars(benchmark::State &state)
{
    bench::EnsureApplication();
    timing::TTrackPath path;
    path.SetImageSize(QSize(1200, 800));
    path.Draw(50, 0, 0);
    // An oval of 200 points.
    for (int k = 0; k < 200; ++k) {
        const double a = 2 * M_PI * k / 200;
        path.AddPoint(600 + static_cast<int>(500 * std::cos(a)), 400 + static_cast<int>(300 * std::sin(a)));
    }
    timing::TLapSimulator &sim = path.Simulator();
    double now = 1;
    sim.SetClock([&now] { return now; });
    sim.SetFPS(25);
    std::vector<std::unique_ptr<BenchCar>> cars;
    for (int i = 1; i <= 60; ++i) {
        cars.push_back(std::make_unique<BenchCar>());
        cars.back()->id = i;
        sim.AddCar(*cars.back());
        for (int lap = 0; lap < 500; ++lap)
            sim.AddLap(i, (i + lap) % 60 + 1, (10 + (i % 7) * 0.3 + (lap % 3) * 0.1) * Second);
    }
    sim.Start();
    const timing::TCarSimulation &first = *sim.FindCar(1);
    for (auto _ : state) {
        now += 0.040 * Second;
        sim.Tick();
        // Every car keeps replaying stored laps: the replay starts over well before they run out.
        if (first.currentLap >= 400) {
            state.PauseTiming();
            sim.Start();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(sim.HighestLap());
}
BENCHMARK(BM_ReplayTick60Cars)->Unit(benchmark::kMicrosecond);

// A track simulator file of a 1200 x 800 pixel picture (24 x 16 m) with an oval of 200 points.
QString WriteReplayTrack(const QTemporaryDir &dir)
{
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(QColor(40, 110, 40));
    picture.save(dir.filePath(QStringLiteral("oval.bmp")), "BMP");
    timing::TTrackPath path;
    path.SetImageSize(picture.size());
    path.Draw(50, 0, 0);
    for (int k = 0; k < 200; ++k) {
        const double a = 2 * M_PI * k / 200;
        path.AddPoint(600 + static_cast<int>(500 * std::cos(a)), 400 + static_cast<int>(300 * std::sin(a)));
    }
    QStringList lines{viewer::TTrackSimulator::Signature, QStringLiteral("oval.bmp"), timing::DoubleToHex(2400),
                      timing::DoubleToHex(1600)};
    lines += path.SaveToStrings();
    QFile file(dir.filePath(QStringLiteral("oval.kts")));
    file.open(QIODevice::WriteOnly);
    file.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n\r\n");
    return file.fileName();
}

// The frame as the lap list window runs it: the tick moves the markers, the docked replay window paints the track
// and the 60 markers.
void BM_ReplayFrameWithWindow60Cars(benchmark::State &state)
{
    bench::EnsureApplication();
    timing::Ajustes = timing::TAjustes{};
    timing::Ajustes.Sondrevo.Enabled = true;
    QTemporaryDir dir;
    struct Circuit : timing::CircuitLayouts {
        QString file;
        std::optional<timing::TrazadoCircuito> Trazado(int) override
        {
            return timing::TrazadoCircuito{file, timing::TipoTrazado::Simulador, 0};
        }
    } circuit;
    circuit.file = WriteReplayTrack(dir);
    timing::ReplayControls controls;
    controls.AsignarCircuitos(&circuit);
    controls.Preparar(1);
    controls.resize(900, 600);
    controls.show();
    timing::TLapSimulator &sim = controls.Simulador().Path().Simulator();
    double now = 1;
    sim.SetClock([&now] { return now; });
    timing::TListaCoches cars;
    for (int i = 1; i <= 60; ++i) {
        auto *car = new timing::TCoche;
        car->IdPiloto = i;
        car->PosicionSalida = i;
        car->Abreviatura = QStringLiteral("CAR %1").arg(i);
        car->Color = platform::FromQColor(QColor::fromHsv(i * 6 % 360, 200, 230));
        cars << car;
        controls.AgregarCoche(*car);
        for (int lap = 0; lap < 500; ++lap)
            sim.AddLap(i, (i + lap) % 60 + 1, (10 + (i % 7) * 0.3 + (lap % 3) * 0.1) * Second);
    }
    controls.btnStartSimClick();
    QImage frame(controls.Ventana().imgTrack->size(), QImage::Format_ARGB32_Premultiplied);
    const timing::TCarSimulation &first = *sim.FindCar(1);
    for (auto _ : state) {
        now += 0.040 * Second;
        sim.Tick();
        controls.Ventana().imgTrack->render(&frame);
        if (first.currentLap >= 400) {
            state.PauseTiming();
            controls.BtnStopSimClick();
            controls.btnStartSimClick();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(frame.constBits());
    controls.hide();
    cars.Vaciar();
    timing::Ajustes = timing::TAjustes{};
}
BENCHMARK(BM_ReplayFrameWithWindow60Cars)->Unit(benchmark::kMicrosecond);

void BM_ReadAndRenderDesign100x100(benchmark::State &state)
{
    bench::EnsureApplication();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.rcp"));
    {
        designer::TrackDesign design;
        design.Resize(100, 100);
        const int ids[] = {0, 1, 2, 3, 4, 5, 6, 100, 201, 305, 404};
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 100; ++c) {
                designer::TTile &cell = *design.Cell(r, c);
                cell.Assign(design.TileForId(ids[(r * 7 + c) % 11]));
                cell.SetRotation((r + c) % 4);
            }
        design.SaveToFile(file);
    }
    // The preview's bitmap lives on between designs, as a picture control's does.
    QImage picture;
    double readMs = 0;
    double renderMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        designer::TrackDesign design;
        design.LoadFromFile(file);
        readMs += timer.nsecsElapsed() / 1e6;
        timer.restart();
        design.RenderToBitmap(picture, false, false, 0);
        benchmark::DoNotOptimize(picture.constBits());
        renderMs += timer.nsecsElapsed() / 1e6;
    }
    state.counters["read_ms"] = benchmark::Counter(readMs / state.iterations());
    state.counters["render_ms"] = benchmark::Counter(renderMs / state.iterations());
}
BENCHMARK(BM_ReadAndRenderDesign100x100)->Unit(benchmark::kMillisecond);

// A selection in the designer's open dialog: the file read into the dialog's design, its size shown and its
// picture drawn at 50 pixels a cell (2000 x 1500).
void BM_OpenDialogPreview40x30(benchmark::State &state)
{
    bench::EnsureApplication();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("club.rcp"));
    {
        designer::TrackDesign design;
        design.Resize(40, 30);
        const int ids[] = {0, 1, 2, 3, 4, 5, 6, 100, 201, 305, 404};
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 40; ++c) {
                designer::TTile &cell = *design.Cell(r, c);
                cell.Assign(design.TileForId(ids[(r * 7 + c) % 11]));
                cell.SetRotation((r + c) % 4);
            }
        design.SaveToFile(file);
    }
    designer::TOpenKTDDialog dialog;
    for (auto _ : state) {
        dialog.DoSelectionChange(file);
        benchmark::DoNotOptimize(dialog.PreviewBitmap().constBits());
    }
}
BENCHMARK(BM_OpenDialogPreview40x30)->Unit(benchmark::kMillisecond);

}  // namespace
