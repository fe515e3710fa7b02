#include "CarListColumns.h"

#include <QStringList>

#include <algorithm>

namespace timing {

namespace {

constexpr Qt::Alignment Izq = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Der = Qt::AlignRight | Qt::AlignVCenter;

const TColumnaLista kColumnas[NumeroColumnasLista] = {
    {"Num", "Num", Izq, 44, "999"},
    {"C", "Color", Izq, 20, ""},
    {"Abr", "Abreviatura", Izq, 50, "WWW"},
    {"Piloto", "Piloto", Izq, 170, ""},
    {"Pos", "Pos", Der, 50, "99"},
    {"Vueltas", "Vueltas", Der, 65, "999(99+)"},
    {"Total", "Total", Der, 100, "00:00:00.000"},
    {"Intervalo", "Intervalo", Der, 80, "+999.999"},
    {"Gap", "Gap", Der, 75, "+999.999"},
    {"Ultima", "Ultima", Der, 75, "99.999"},
    {"Mejor", "Mejor", Der, 100, "99.999 (999)"},
    {"Media", "Media", Der, 75, "99.999"},
    {"Est.", "Est.", Der, 160, "999 V - 00:00:00.000"},
    {"Transponder", "Transponder", Der, 100, "99999999"},
    {"StdDev", "Desviación Std", Izq, 50, "99.999"},
    // Below zero when the deviation passes the mean lap (one lap of minutes among laps of seconds).
    {"Cons.", "Consistencia", Izq, 50, "-100.00%"},
    {"Media Últimas", "Media Últimas", Izq, 50, "99.999"},
    {"Clase", "Clase", Izq, 120, ""},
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

QString TextoColumnasLista(const ColumnasListaInt &valores)
{
    QStringList partes;
    for (int v : valores)
        partes << QString::number(v);
    return partes.join(QLatin1Char(','));
}

ColumnasListaInt LeerOrdenColumnas(const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char(','));
    std::array<bool, NumeroColumnasLista> colocada{};
    std::array<int, NumeroColumnasLista> orden{};
    orden.fill(-1);
    for (int lugar = 0; lugar < NumeroColumnasLista && lugar < partes.size(); ++lugar) {
        bool ok = false;
        const int id = partes[lugar].trimmed().toInt(&ok);
        if (ok && id >= 0 && id < NumeroColumnasLista && !colocada[std::size_t(id)]) {
            orden[std::size_t(lugar)] = id;
            colocada[std::size_t(id)] = true;
        }
    }
    for (int lugar = 0; lugar < NumeroColumnasLista; ++lugar) {
        int &id = orden[std::size_t(lugar)];
        if (id >= 0)
            continue;
        id = colocada[std::size_t(lugar)] ? int(std::find(colocada.begin(), colocada.end(), false) - colocada.begin())
                                          : lugar;
        colocada[std::size_t(id)] = true;
    }
    return orden;
}

ColumnasListaInt LeerAnchosColumnas(const QString &texto, const ColumnasListaInt &actuales)
{
    ColumnasListaInt anchos = actuales;
    const QStringList partes = texto.split(QLatin1Char(','));
    for (int id = 0; id < NumeroColumnasLista && id < partes.size(); ++id) {
        bool ok = false;
        const int ancho = partes[id].trimmed().toInt(&ok);
        if (ok && ancho >= 0)
            anchos[std::size_t(id)] = ancho;
    }
    return anchos;
}

}  // namespace timing
