#pragma once

// The columns of the race window's car list: captions, alignment, widths and the "Mostrar Columnas" choice.
// Columns are known by their id (the ColumnaCoche value), which stays with a column that was dragged elsewhere.

#include <QString>
#include <Qt>
#include <array>

namespace timing {

struct TColumnaLista {
    const char *titulo;  // header caption
    const char *menu;    // entry of "Mostrar Columnas"
    Qt::Alignment alineacion;
    int ancho;
    const char *muestra;  // widest value the column typically shows
};

inline constexpr int NumeroColumnasLista = 18;
const TColumnaLista &ColumnaLista(int id);

// Widths by column id; a hidden column has width 0.
class CarListColumns {
public:
    static constexpr int AnchoMostrada = 80;

    CarListColumns();
    int Ancho(int id) const { return anchos_.at(std::size_t(id)); }
    bool Marcada(int id) const { return marcadas_.at(std::size_t(id)); }
    // A click on the entry: its check flips; the column takes width 80 when checked, 0 when not.
    void Alternar(int id);
    void EstablecerAncho(int id, int ancho) { anchos_.at(std::size_t(id)) = ancho; }
    void Marcar(int id, bool marcada) { marcadas_.at(std::size_t(id)) = marcada; }

private:
    std::array<int, NumeroColumnasLista> anchos_{};
    std::array<bool, NumeroColumnasLista> marcadas_{};
};

// The list's layout as the settings file keeps it (section "LISTA_CLASIFICACION"): "OrdenColumnas" holds, for
// each place from the left, the column shown there, and "AnchoColumnas" the width of each column, both as
// comma-separated numbers.
using ColumnasListaInt = std::array<int, NumeroColumnasLista>;
QString TextoColumnasLista(const ColumnasListaInt &valores);
// The order a text gives. A place the text leaves out, or whose entry is not a column or names one already
// placed, takes its own column when that is still free, else the first free one: every column has one place.
ColumnasListaInt LeerOrdenColumnas(const QString &texto);
// The widths a text gives; a column the text leaves out, or whose entry is not a number of 0 or more, keeps its
// width in `actuales`.
ColumnasListaInt LeerAnchosColumnas(const QString &texto, const ColumnasListaInt &actuales);

}  // namespace timing
