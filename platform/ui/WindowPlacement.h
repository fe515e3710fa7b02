#pragma once

// Windows kept on a screen: a saved or computed place that lies off every screen, or is larger than the screen,
// is moved and shrunk into the work area of the screen it is mostly on.

#include <QList>
#include <QRect>

class QWidget;

namespace platform {

// `rect` moved into `area` and, where it is larger, shrunk to it.
QRect EncajarEnArea(const QRect &rect, const QRect &area);

// Of the work areas of the screens, the one `rect` covers most; the primary one (index `primaria`) when it covers
// none. An empty rectangle without areas.
QRect AreaDePantalla(const QRect &rect, const QList<QRect> &areas, int primaria);

// `rect` fitted into the work area of the screen it is mostly on (of the primary screen when on none).
QRect EncajarEnPantalla(const QRect &rect);

// A top-level window moved and shrunk, frame and title bar included, onto the screen it is mostly on. Maximised,
// full-screen and child windows are left as they are.
void MantenerEnPantalla(QWidget *ventana);

}  // namespace platform
