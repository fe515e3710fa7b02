#include "uTransparencia.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A window on a background of one colour with a red square in the middle and a blue one in a corner.
class VentanaTransparente : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), fondo);
        p.fillRect(QRect(40, 40, 20, 20), Qt::red);
        p.fillRect(QRect(0, 0, 10, 10), Qt::blue);
    }

public:
    QColor fondo = ToQColor(TColor(0x5FE100));
};

}  // namespace

TEST(Transparencia, PixelsOfTheKeyColourVanishTheOthersStay)
{
    VentanaTransparente v;
    v.resize(100, 100);
    AplicarTransparencia(&v, TColor(0x5FE100));  // red 0, green 225, blue 95
    const QRegion r = v.mask();
    EXPECT_TRUE(r.contains(QPoint(50, 50)));
    EXPECT_TRUE(r.contains(QPoint(5, 5)));
    EXPECT_FALSE(r.contains(QPoint(80, 80)));
    EXPECT_FALSE(r.contains(QPoint(20, 70)));
}

TEST(Transparencia, ASecondColourReplacesTheFirst)
{
    VentanaTransparente v;
    v.resize(100, 100);
    AplicarTransparencia(&v, TColor(0x5FE100));
    AplicarTransparencia(&v, TColor(0x0000FF));  // red
    const QRegion r = v.mask();
    EXPECT_FALSE(r.contains(QPoint(50, 50)));
    EXPECT_TRUE(r.contains(QPoint(80, 80)));
    EXPECT_TRUE(r.contains(QPoint(5, 5)));
}
