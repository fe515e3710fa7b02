#pragma once

// Row colours of the race meeting window's lists (the Windows BGR values turned round).

#include <QColor>

#include <algorithm>

namespace manager {

// Even rows 0xF7E7E7, odd rows 0xFFF7F7.
inline QColor ColorFila(int fila) { return fila % 2 == 0 ? QColor(0xE7, 0xE7, 0xF7) : QColor(0xF7, 0xF7, 0xFF); }
// An entry whose name holds the search text: 0xF7D827.
inline QColor ColorCoincidencia() { return QColor(0x27, 0xD8, 0xF7); }
// The shaded colour: 0x1020 less in the BGR value, so 0x20 less red and 0x10 less green.
inline QColor Sombreado(const QColor &c) { return QColor(std::max(c.red() - 0x20, 0), std::max(c.green() - 0x10, 0), c.blue()); }

}  // namespace manager
