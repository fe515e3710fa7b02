#include "LapChart.h"

#include "CocheGrafico.h"

#include <QCoreApplication>
#include <QLineSeries>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Caso {
    int vueltas;
    double paso;  // between two labels
};

class LapChartAxis : public ::testing::TestWithParam<Caso> {};

// The lap axis labels whole laps only (labels at 0, 2.25, 4.5 ... read "0 2 4 6 9" and put each point left of its
// lap), at most about ten of them, from 0 past the last lap.
TEST_P(LapChartAxis, LabelsWholeLaps)
{
    const Caso c = GetParam();
    manager::TCoche coche(7, QStringLiteral("Piloto"));
    for (int v = 1; v <= c.vueltas; ++v)
        coche.Puntos.append(QPointF(v, (20.0 + v % 3) / 86400.0));
    viewer::LapChart grafica;
    grafica.AgregarCoche(coche);
    grafica.RefrescarAhora();
    const QList<double> marcas = grafica.MarcasVueltas();
    ASSERT_FALSE(marcas.isEmpty());
    EXPECT_EQ(marcas.first(), 0);
    EXPECT_GE(marcas.last() + c.paso, c.vueltas) << "the last lap lies within the labelled range";
    EXPECT_LE(marcas.size(), 11);
    for (int i = 0; i < marcas.size(); ++i) {
        EXPECT_EQ(marcas[i], std::round(marcas[i])) << "label " << i << " at " << marcas[i];
        if (i > 0) {
            EXPECT_EQ(marcas[i] - marcas[i - 1], c.paso);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Carreras, LapChartAxis,
                         ::testing::Values(Caso{3, 1}, Caso{8, 1}, Caso{9, 1}, Caso{10, 2}, Caso{40, 5}, Caso{300, 50},
                                           Caso{4000, 500}),
                         [](const auto &info) { return std::to_string(info.param.vueltas) + "Vueltas"; });

// A long race is taken a part at a time, yet the axes hold every lap from the first part on: a change of an axis
// lays out every line again, so they change once, before the lines fill.
TEST(LapChart, TheAxesHoldEveryLapWhileALongRaceIsTakenInParts)
{
    constexpr int Vueltas = 100000;
    manager::TCoche primero(1, QStringLiteral("Ana")), segundo(2, QStringLiteral("Bea"));
    for (int v = 1; v <= Vueltas; ++v) {
        primero.Puntos.append(QPointF(v, 20.0 / 86400.0));
        // The second car holds the slowest and the fastest lap, near its end.
        const double s = v == Vueltas - 1 ? 35.0 : v == Vueltas ? 12.0 : 21.0;
        segundo.Puntos.append(QPointF(v, s / 86400.0));
    }
    viewer::LapChart grafica;
    grafica.AgregarCoche(primero);
    grafica.AgregarCoche(segundo);
    grafica.RefrescarAhora();
    ASSERT_GT(grafica.PuntosCoche(primero), 0);
    ASSERT_EQ(grafica.PuntosCoche(segundo), 0) << "a part is taken at a time";
    const auto rango = grafica.RangoTiempos();
    EXPECT_LT(rango.first, 12.0);
    EXPECT_GT(rango.second, 35.0);
    EXPECT_EQ(grafica.MarcasVueltas().last(), Vueltas);

    for (int i = 0; i < 10 && grafica.PuntosCoche(segundo) == 0; ++i)
        QCoreApplication::processEvents();
    EXPECT_GT(grafica.PuntosCoche(segundo), 0);
    EXPECT_EQ(grafica.RangoTiempos(), rango);
}

// A lap time (days) that wanders, so that runs of laps keep their lowest and highest apart.
double TiempoVuelta(int v) { return (20.0 + (v * 7919 % 13) * 0.37 + (v % 97 == 0 ? 9.0 : 0.0)) / 86400.0; }

// The chart follows a race a lap or a few at a time: its lines end up as they are drawn when the whole race is taken
// at once, through the runs' merging of a long race. A lap a refresh changes the end of the line (a point appended
// or moved), not the whole line.
struct CasoSeguir {
    int vueltas;
    int porRefresco;  // laps between two refreshes
};

class LapChartFollow : public ::testing::TestWithParam<CasoSeguir> {};

TEST_P(LapChartFollow, NewLapsChangeTheEndOfTheLineAsATakeOfTheWholeRaceDraws)
{
    const CasoSeguir c = GetParam();
    manager::TCoche siguiendo(1, QStringLiteral("Ana")), entera(1, QStringLiteral("Ana"));
    viewer::LapChart grafica, referencia;
    grafica.AgregarCoche(siguiendo);
    referencia.AgregarCoche(entera);
    auto *linea = qobject_cast<QLineSeries *>(grafica.chart()->series().first());
    ASSERT_NE(linea, nullptr);
    int reemplazos = 0;
    QObject::connect(linea, &QXYSeries::pointsReplaced, [&] { ++reemplazos; });
    for (int v = 1; v <= c.vueltas; ++v) {
        siguiendo.Puntos.append(QPointF(v, TiempoVuelta(v)));
        entera.Puntos.append(QPointF(v, TiempoVuelta(v)));
        if (v % c.porRefresco == 0 || v == c.vueltas)
            grafica.RefrescarAhora();
    }
    // The first lap, then each merging of runs (at 1,001 and 2,002 laps), lays the whole line out again.
    if (c.porRefresco == 1) {
        EXPECT_LE(reemplazos, 1 + c.vueltas / 1001);
    }
    referencia.RefrescarAhora();
    EXPECT_EQ(grafica.LineaCoche(siguiendo), referencia.LineaCoche(entera));
    EXPECT_EQ(grafica.RangoTiempos(), referencia.RangoTiempos());
    EXPECT_EQ(grafica.MarcasVueltas(), referencia.MarcasVueltas());
}

INSTANTIATE_TEST_SUITE_P(Carreras, LapChartFollow,
                         ::testing::Values(CasoSeguir{60, 1}, CasoSeguir{2300, 1}, CasoSeguir{2300, 7}),
                         [](const auto &info) {
                             return std::to_string(info.param.vueltas) + "VueltasCada" +
                                    std::to_string(info.param.porRefresco);
                         });

// Behind another tab of a shown window the chart takes nothing; shown again it catches up at once with every lap.
TEST(LapChart, BehindAnotherTabItTakesNothingAndCatchesUpWhenShown)
{
    manager::TCoche coche(3, QStringLiteral("Bea"));
    QTabWidget pestanas;
    pestanas.addTab(new QWidget, QStringLiteral("Monitor"));
    auto *grafica = new viewer::LapChart;
    pestanas.addTab(grafica, QStringLiteral("Gráfica"));
    pestanas.show();
    grafica->AgregarCoche(coche);
    for (int v = 1; v <= 40; ++v) {
        coche.Puntos.append(QPointF(v, TiempoVuelta(v)));
        grafica->RefrescarAhora();
    }
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(grafica->PuntosCoche(coche), 0);

    pestanas.setCurrentWidget(grafica);
    EXPECT_EQ(grafica->PuntosCoche(coche), 40);
    EXPECT_GE(grafica->MarcasVueltas().last(), 40);
    coche.Puntos.append(QPointF(41, TiempoVuelta(41)));
    grafica->RefrescarAhora();
    EXPECT_EQ(grafica->PuntosCoche(coche), 41) << "shown, it follows every lap";
}

}  // namespace
