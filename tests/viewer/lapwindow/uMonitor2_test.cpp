// The information panel as the lap window's "Monitor" tab shows it: the animations stepped by hand (one step is one
// tick of the panel's timer), the band of the cars that have not started, and the automatic font size.
#include "LineasVuelta.h"
#include "uVistaVueltas.h"

#include <QAction>
#include <QTabWidget>

#include <functional>

#include <gtest/gtest.h>

namespace viewer {
namespace {

class PanelDelVisor : public ::testing::Test {
protected:
    // Three cars; the race has started and cars 1 and 2 have done their first lap, car 3 has not passed yet.
    void SetUp() override
    {
        w = std::make_unique<TFrmListaVueltas>(OpcionesVistaVueltas{});
        w->KolvarEstado(QStringLiteral("Final A"),
                        {QStringLiteral("1\t1\tAna"), QStringLiteral("2\t2\tBea"), QStringLiteral("3\t3\tCarla")}, {});
        w->KolvarInicio(QStringLiteral("Final A"), 0);
        Vuelta(1, 1, 20000, 20000);
        Vuelta(2, 1, 20500, 20500);
        Calma();
    }
    void Vuelta(int coche, int vuelta, qint64 total, qint64 tiempo)
    {
        const QString nombres[] = {QStringLiteral("Ana"), QStringLiteral("Bea"), QStringLiteral("Carla")};
        w->KolvarVuelta(LineaVuelta(coche, nombres[coche - 1], vuelta, Hora(total), Hora(tiempo).mid(3)));
        w->PantallaAlDia();
    }
    // Every animation run to its end.
    void Calma()
    {
        for (int i = 0; i < 20 && P().AnimacionActiva(); ++i)
            P().TimerAnimacion();
        ASSERT_FALSE(P().AnimacionActiva());
    }
    TPanelInformacion &P() { return w->Panel(); }
    const TCoche *Coche(int numero) const
    {
        for (const TCoche *c : w->Sesion().Clasificacion())
            if (c->Numero == numero)
                return c;
        return nullptr;
    }
    // The top of the car's row on the panel.
    int Top(int numero) const
    {
        int a = 1;
        for (const TCoche *c : w->Sesion().Clasificacion()) {
            if (c->Numero == numero)
                return w->Panel().TopFila(a);
            ++a;
        }
        return -1;
    }
    // The colour left of the car's row, on the line of its frame.
    QColor Marco(int numero) { return P().Filas().pixelColor(P().MargenIzquierdo() - 2, Top(numero) + P().AltoFila() / 2); }
    // Whether a pixel of the car's row has exactly this colour.
    bool ColorEnFila(int numero, const QColor &color)
    {
        const QImage &filas = P().Filas();
        const int y0 = Top(numero), x1 = std::min(filas.width(), P().MargenIzquierdo() + P().TotalAncho());
        for (int y = y0; y < y0 + P().AltoFila(); ++y)
            for (int x = P().MargenIzquierdo(); x < x1; ++x)
                if (filas.pixelColor(x, y) == color)
                    return true;
        return false;
    }

    std::unique_ptr<TFrmListaVueltas> w;
};

// A new best lap of the session: the row disappears and comes back three times in six steps of 200 ms, then stays.
TEST_F(PanelDelVisor, ANewBestLapBlinksThreeTimesInOnePointTwoSeconds)
{
    Vuelta(2, 2, 39500, 19000);
    const TCoche *bea = Coche(2);
    ASSERT_EQ(w->Sesion().CocheMejorVuelta(), bea);
    std::vector<bool> visible{P().FilaDibujada(bea)};
    for (int paso = 0; paso < 8; ++paso) {
        P().TimerAnimacion();
        visible.push_back(P().FilaDibujada(bea));
    }
    EXPECT_EQ(visible, (std::vector<bool>{true, false, true, false, true, false, true, true, true}));
    EXPECT_EQ(6 * TPanelInformacion::IntervaloMs, 1200);
    EXPECT_EQ(P().ColorTexto(bea), P().ColorMejorVuelta);
    // Another lap of the same holder is no new best-lap car: no blinking.
    Calma();
    Vuelta(1, 2, 40100, 20100);
    P().TimerAnimacion();
    EXPECT_TRUE(P().FilaDibujada(bea));
}

// After a passing the frame fades from yellow to dark yellow in eight steps, then goes, and the lap window forgets
// the passing.
TEST_F(PanelDelVisor, AfterAPassingTheFrameFadesInEightStepsThenGoes)
{
    Vuelta(3, 1, 21000, 21000);
    ASSERT_EQ(w->Sesion().UltimoCoche(), Coche(3));
    const QRgb colores[] = {0xFFFF00, 0xF0F000, 0xE7E700, 0xE0E000, 0xD0D000, 0xC0C000, 0xB0B000, 0xA0A000};
    for (int paso = 0; paso < 8; ++paso) {
        EXPECT_EQ(Marco(3), QColor::fromRgb(colores[paso])) << "step " << paso;
        EXPECT_EQ(Marco(1).alpha(), 0) << "only the car that passed has a frame";
        P().TimerAnimacion();
    }
    EXPECT_EQ(Marco(3).alpha(), 0);
    EXPECT_EQ(w->Sesion().UltimoCoche(), nullptr);
    EXPECT_FALSE(P().AnimacionActiva());
}

// While the clock runs a car that has not passed the line is grey on the dark blue band, without shadow; once the
// clock stops it is shown as the others.
TEST_F(PanelDelVisor, WhileTheClockRunsACarThatHasNotStartedIsGreyOnTheBand)
{
    const QColor banda(0x49, 0x4A, 0x82), gris(0xA0, 0xA0, 0xA0);
    auto enBanda = [&](int numero) {
        return P().Filas().pixelColor(P().MargenIzquierdo() + P().TotalAncho() / 2, Top(numero) - 1) == banda;
    };
    ASSERT_TRUE(w->Sesion().RelojEnMarcha());
    EXPECT_TRUE(enBanda(3));
    EXPECT_EQ(P().ColorTexto(Coche(3)), gris);
    EXPECT_TRUE(ColorEnFila(3, gris));
    EXPECT_FALSE(ColorEnFila(3, P().ColorSombra));
    // A car that runs: no band, its text with its shadow.
    EXPECT_FALSE(enBanda(1));
    EXPECT_TRUE(ColorEnFila(1, P().ColorSombra));

    // Paused, running again, ended: the band follows the clock.
    const struct {
        std::function<void()> orden;
        bool banda;
    } pasos[] = {{[&] { w->KolvarPausa(true); }, false}, {[&] { w->KolvarPausa(false); }, true}, {[&] { w->KolvarFin(); }, false}};
    for (const auto &paso : pasos) {
        paso.orden();
        EXPECT_EQ(w->Sesion().RelojEnMarcha(), paso.banda);
        EXPECT_EQ(enBanda(3), paso.banda);
        EXPECT_EQ(P().ColorTexto(Coche(3)) == gris, paso.banda);
    }
}

// With every column hidden but the name, the font grows to the largest size at which the name's template fits the
// panel shown on the "Monitor" tab.
TEST_F(PanelDelVisor, OnlyTheNameShownMakesTheFontAsLargeAsTheNameAllows)
{
    w->resize(1000, 700);
    w->show();
    w->PageControl1->setCurrentIndex(3);
    const int todas = P().TamanoFuente();
    for (int i = 0; i < w->ColumnasMonitor.size(); ++i)
        w->ColumnasMonitor[i]->setChecked(i == 2);
    w->AplicarColumnasMonitor();
    const int solo = P().TamanoFuente();
    EXPECT_GT(solo, todas);
    const int ancho = P().Fondo().width() - 2 * P().MargenIzquierdo() - 6;
    auto cabe = [&] { return P().ColumnaN(3).ancho + P().Separacion() <= ancho; };
    EXPECT_TRUE(cabe()) << "size " << solo;
    P().SetTamanoFuente(solo + 1);
    EXPECT_FALSE(cabe()) << "size " << solo + 1;
    for (int c = 1; c <= TPanelInformacion::NumColumnas; ++c)
        EXPECT_EQ(P().ColumnaN(c).visible, c == 3) << "column " << c;
}

}  // namespace
}  // namespace viewer
