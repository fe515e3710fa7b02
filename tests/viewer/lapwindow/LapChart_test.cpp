#include "LapChart.h"

#include "CocheGrafico.h"

#include <QCoreApplication>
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

}  // namespace
