#include "CarListColumns.h"

namespace timing {

namespace {

constexpr Qt::Alignment Izq = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Der = Qt::AlignRight | Qt::AlignVCenter;

const TColumnaLista kColumnas[NumeroColumnasLista] = {
    {"Num", "Num", Izq, 44},
    {"C", "Color", Izq, 20},
    {"Abr", "Abreviatura", Izq, 50},
    {"Piloto", "Piloto", Izq, 170},
    {"Pos", "Pos", Der, 50},
    {"Vueltas", "Vueltas", Der, 65},
    {"Total", "Total", Der, 100},
    {"Intervalo", "Intervalo", Der, 80},
    {"Gap", "Gap", Der, 75},
    {"Ultima", "Ultima", Der, 75},
    {"Mejor", "Mejor", Der, 100},
    {"Media", "Media", Der, 75},
    {"Est.", "Est.", Der, 160},
    {"Transponder", "Transponder", Der, 100},
    {"StdDev", "Desviación Std", Izq, 50},
    {"Cons.", "Consistencia", Izq, 50},
    {"Media Últimas", "Media Últimas", Izq, 50},
    {"Clase", "Clase", Izq, 120},
};

}  // namespace

const TColumnaLista &ColumnaLista(int id) { return kColumnas[id]; }

CarListColumns::CarListColumns()
{
    for (int id = 0; id < NumeroColumnasLista; ++id) {
        anchos_[std::size_t(id)] = kColumnas[id].ancho;
        marcadas_[std::size_t(id)] = true;
    }
}

void CarListColumns::Alternar(int id)
{
    const auto i = std::size_t(id);
    marcadas_.at(i) = !marcadas_.at(i);
    anchos_[i] = marcadas_[i] ? AnchoMostrada : 0;
}

}  // namespace timing
