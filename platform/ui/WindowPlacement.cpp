/*
 * Fits rectangles and windows into the work area of the screen they mostly cover. The arithmetic
 * takes plain rectangles, and one local helper reads the real screens for it. MantenerEnPantalla
 * applies it to a window's outer frame.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

QRect EncajarEnArea(const QRect &rect, const QRect &area)
{
    if (area.isEmpty())
        return rect;
    const QSize tamano = rect.size().boundedTo(area.size());
    // The size is cut first, so the upper limit cannot fall below the lower one, which clamp
    // requires. QRect's right() is the last column inside, hence the + 1: in an area 1920 wide
    // from 0, a window 800 wide at 1500 moves to 1120.
    const int x = std::clamp(rect.x(), area.left(), area.right() + 1 - tamano.width());
    const int y = std::clamp(rect.y(), area.top(), area.bottom() + 1 - tamano.height());
    return {QPoint(x, y), tamano};
}

QRect AreaDePantalla(const QRect &rect, const QList<QRect> &areas, int primaria)
{
    if (areas.isEmpty())
        return {};
    qint64 mayor = 0;
    QRect elegida = areas.value(primaria, areas.constFirst());
    for (const QRect &area : areas) {
        const QRect comun = area.intersected(rect);
        const qint64 superficie = qint64(comun.width()) * comun.height();
        if (!comun.isEmpty() && superficie > mayor) {
            mayor = superficie;
            elegida = area;
        }
    }
    return elegida;
}

namespace {

QRect AreaDePantallaReal(const QRect &rect)
{
    QList<QRect> areas;
    int primaria = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        if (s == QGuiApplication::primaryScreen())
            primaria = int(areas.size());
        areas << s->availableGeometry();
    }
    return AreaDePantalla(rect, areas, primaria);
}

}  // namespace

QRect EncajarEnPantalla(const QRect &rect)
{
    return EncajarEnArea(rect, AreaDePantallaReal(rect));
}

void MantenerEnPantalla(QWidget *ventana)
{
    if (!ventana || !ventana->isWindow() || (ventana->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect marco = ventana->frameGeometry();
    const QRect area = AreaDePantallaReal(marco);
    const QRect encajado = EncajarEnArea(marco, area);
    if (encajado == marco)
        return;
    // The frame's borders and title bar stay around the client area; a minimum size may keep the window larger
    // than the screen, and then its top-left corner is on it.
    const QSize bordes = marco.size() - ventana->size();
    if (encajado.size() != marco.size())
        ventana->resize(encajado.size() - bordes);
    // The size is read again because a minimum size may have refused the resize; the place is then
    // worked out for the size the window really has.
    ventana->move(EncajarEnArea(QRect(marco.topLeft(), ventana->size() + bordes), area).topLeft());
}

}  // namespace platform
