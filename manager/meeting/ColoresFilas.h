#pragma once

// Row colours and icons of the race meeting window's lists (the colours are Windows BGR values turned round).

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QStyle>

#include <algorithm>

namespace manager {

// Even rows 0xF7E7E7, odd rows 0xFFF7F7.
inline QColor ColorFila(int fila) { return fila % 2 == 0 ? QColor(0xE7, 0xE7, 0xF7) : QColor(0xF7, 0xF7, 0xFF); }
// An entry whose name holds the search text: 0xF7D827.
inline QColor ColorCoincidencia() { return QColor(0x27, 0xD8, 0xF7); }
// The shaded colour: 0x1020 less in the BGR value, so 0x20 less red and 0x10 less green.
inline QColor Sombreado(const QColor &c) { return QColor(std::max(c.red() - 0x20, 0), std::max(c.green() - 0x10, 0), c.blue()); }

// The icons, made once: the style reads their pictures from files each time it is asked. Never freed, so that
// no picture outlives the application object.
inline QIcon IconoEstandar(QStyle::StandardPixmap cual) { return QApplication::style()->standardIcon(cual); }
inline const QIcon &IconoHecho()
{
    static const QIcon *icono = new QIcon(IconoEstandar(QStyle::SP_DialogApplyButton));
    return *icono;
}
inline const QIcon &IconoPendiente()
{
    static const QIcon *icono = new QIcon(IconoEstandar(QStyle::SP_FileIcon));
    return *icono;
}
inline const QIcon &IconoConflicto()
{
    static const QIcon *icono = new QIcon(IconoEstandar(QStyle::SP_MessageBoxWarning));
    return *icono;
}

}  // namespace manager
