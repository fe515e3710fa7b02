/*
 * Checks how a window's rectangle is brought back onto a screen. AreaDePantalla picks the area the
 * rectangle overlaps most, or the one at the given index when it overlaps none, and EncajarEnArea
 * then shrinks and moves the rectangle to lie inside it. The first tests use made-up screens, and
 * the last puts a real window through MantenerEnPantalla.
 */
#include "WindowPlacement.h"

#include "KolvarTest.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace platform;

namespace {

// A primary screen of 1600 x 1000 with a 40-pixel panel at the bottom, and a second one of 1280 x 1024 on its right.
const QRect Primaria(0, 0, 1600, 960);
const QRect Segunda(1600, 0, 1280, 1024);

TEST(WindowPlacement, ARectangleIsFittedIntoTheScreenItIsMostlyOn)
{
    const struct {
        const char *caso;
        QRect rect;
        QRect esperado;
    } casos[] = {
        {"on the primary screen", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"off to the right of every screen", {5000, 100, 800, 600}, {800, 100, 800, 600}},
        {"below every screen", {2000, 3000, 400, 300}, {1200, 660, 400, 300}},
        {"negative position", {-300, -200, 800, 600}, {0, 0, 800, 600}},
        {"title bar above the screen", {200, -30, 800, 600}, {200, 0, 800, 600}},
        {"bigger than the screen", {100, 100, 2288, 1753}, {0, 0, 1600, 960}},
        {"bigger and off to the left", {-3000, 50, 2000, 500}, {0, 50, 1600, 500}},
        {"on the second screen, past its bottom", {1700, 900, 800, 600}, {1700, 424, 800, 600}},
        {"mostly on the second screen", {1400, 100, 800, 600}, {1600, 100, 800, 600}},
        {"mostly on the primary screen", {1000, 100, 800, 600}, {800, 100, 800, 600}},
        {"past the second screen's right edge", {2800, 200, 400, 300}, {2480, 200, 400, 300}},
        {"filling the primary screen exactly", {0, 0, 1600, 960}, {0, 0, 1600, 960}},
    };
    // Of {1400, 100, 800, 600}, 200 columns lie on the primary screen and 600 on the second, so
    // the second is chosen and the left edge moves to 1600. At x 5000 no screen is touched, so the
    // area at index 0 is used and the left edge becomes 1600 - 800 = 800.
    for (const auto &c : casos)
        EXPECT_EQ(EncajarEnArea(c.rect, AreaDePantalla(c.rect, {Primaria, Segunda}, 0)), c.esperado) << c.caso;
}

TEST(WindowPlacement, WithoutAScreenTheRectangleStays)
{
    EXPECT_EQ(AreaDePantalla({10, 10, 100, 100}, {}, 0), QRect());
    EXPECT_EQ(EncajarEnArea({-50, 10, 100, 100}, QRect()), QRect(-50, 10, 100, 100));
    EXPECT_EQ(AreaDePantalla({5000, 10, 100, 100}, {Segunda, Primaria}, 1), Primaria) << "the primary by its index";
}

// On the test's real screen: a window restored off the screen and larger than it comes back whole, and one that is
// maximised is the window manager's.
TEST(WindowPlacement, AWindowComesBackOntoItsScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget ventana;
    ventana.move(area.right() + 500, area.top() - 300);
    ventana.resize(area.width() + 400, 200);
    ventana.show();
    MantenerEnPantalla(&ventana);
    EXPECT_TRUE(area.contains(ventana.frameGeometry())) << ventana.frameGeometry().x() << "," << ventana.frameGeometry().y();
    // The frame with its borders, not just the inside of the window, has to match the width of the
    // area.
    EXPECT_EQ(ventana.frameGeometry().width(), area.width());

    QWidget hija(&ventana);
    // A child's position is relative to its parent, so negative values do not mean it is off the
    // screen.
    hija.setGeometry(-100, -100, 50, 50);
    MantenerEnPantalla(&hija);
    EXPECT_EQ(hija.geometry(), QRect(-100, -100, 50, 50)) << "a child window is its parent's";
}

}  // namespace
