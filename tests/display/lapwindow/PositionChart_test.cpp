#include "LapSession.h"
#include "LineasVuelta.h"
#include "PositionChart.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace viewer {
namespace {

// Cars beyond the table's 21 colours start it again instead of reading past its end.
TEST(PositionChart, CarColoursCycleThroughTheTable)
{
    struct Caso {
        int indice;
        QRgb color;
    };
    const Caso casos[] = {
        {0, 0x00FF00}, {19, 0xFFFF00}, {20, 0xC0C0C0}, {21, 0x00FF00}, {79, 0x10FFFF}, {-1, 0xC0C0C0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(PositionChart::ColorCoche(c.indice).rgb() & 0xFFFFFF, c.color) << c.indice;
}

// Every car's label fits the label column, whichever car is listed last; a name too long for 40 % of the chart is
// cut there.
TEST(PositionChart, TheLabelColumnHoldsTheWidestName)
{
    LapSessionView vista;
    LapSession sesion(vista);
    const QString t = QStringLiteral("00:00:10.000"), v = QStringLiteral("00:10.000");
    sesion.Estado({}, {QStringLiteral("1\t1\tMaximiliano Fernández"), QStringLiteral("2\t2\tEva")},
                  {LineaVuelta(1, QStringLiteral("Maximiliano Fernández"), 1, t, v),
                   LineaVuelta(1, QStringLiteral("Maximiliano Fernández"), 2, QStringLiteral("00:00:20.000"), v),
                   LineaVuelta(2, QStringLiteral("Eva"), 1, QStringLiteral("00:00:11.000"), v)});
    ASSERT_EQ(sesion.Clasificacion().back()->Nombre.trimmed(), QStringLiteral("Eva"));
    PositionChart grafica(sesion);
    grafica.resize(900, 300);
    grafica.PrepararGraficoPosiciones(true);
    const QFontMetrics fm(grafica.Fuente());
    for (const manager::TCoche *c : sesion.Clasificacion())
        EXPECT_LE(fm.horizontalAdvance(QString::number(c->Orden) + QLatin1Char('-') + c->Nombre), grafica.AnchoEtiqueta())
            << c->Nombre.toStdString();

    grafica.resize(200, 300);
    grafica.PrepararGraficoPosiciones(true);
    EXPECT_LE(grafica.AnchoEtiqueta(), 200 * 40 / 100 + 4);
}

}  // namespace
}  // namespace viewer
