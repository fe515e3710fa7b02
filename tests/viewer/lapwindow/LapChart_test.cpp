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
        if (i > 0)
            EXPECT_EQ(marcas[i] - marcas[i - 1], c.paso);
    }
}

INSTANTIATE_TEST_SUITE_P(Carreras, LapChartAxis,
                         ::testing::Values(Caso{3, 1}, Caso{8, 1}, Caso{9, 1}, Caso{10, 2}, Caso{40, 5}, Caso{300, 50},
                                           Caso{4000, 500}),
                         [](const auto &info) { return std::to_string(info.param.vueltas) + "Vueltas"; });

}  // namespace
