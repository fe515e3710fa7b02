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

private:
    std::array<int, NumeroColumnasLista> anchos_{};
    std::array<bool, NumeroColumnasLista> marcadas_{};
};

}  // namespace timing
