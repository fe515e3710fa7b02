#pragma once

// A list printed as a table: a title block, the column captions on every page, one line per row with alternating
// backgrounds and cells in red where the list shows them red. Until the manager's list report is shared, the
// championship prints its lists here.

#include "ClasificacionCampeonato.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {
class TMWPrintObject;
}

namespace manager {

struct TListaImprimible {
    QString titulo;        // left, first line
    QString textoDerecha;  // right, first line
    QString linea2;        // centred under them
    std::vector<TColumnaLista> columnas;
    std::vector<QStringList> filas;
    std::vector<std::vector<bool>> rojas;  // per row and column; missing entries are black
};

// Lays the list out on A4 pages, landscape when its columns are wider than a portrait page; columns narrower
// than the page's width are stretched to it no more than their own width, wider ones shrink to fit.
void ImprimirLista(platform::TMWPrintObject &motor, const TListaImprimible &lista);

}  // namespace manager
