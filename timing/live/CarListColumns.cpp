/*
 * Describes the columns of the car list and keeps their widths and visibility, together with the
 * text form in which order and widths are stored. A column's id is its row in kColumnas, and
 * widths and saved orders refer to it. TextoColumnasLista writes the numbers, and the two Leer
 * functions read them back, replacing unusable entries instead of failing.
 */
#include "CarListColumns.h"

#include "Translate.h"

#include <QStringList>

#include <algorithm>

namespace timing {

namespace {

using platform::N_;

constexpr Qt::Alignment Izq = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Der = Qt::AlignRight | Qt::AlignVCenter;

// The row position is the column id, so moving a row changes the meaning of texts saved earlier.
const TColumnaLista kColumnas[NumeroColumnasLista] = {
    {N_("Num"), N_("Num"), Izq, 44, "999"},
    {N_("C"), N_("Color"), Izq, 20, ""},
    {N_("Abr"), N_("Abreviatura"), Izq, 50, "WWW"},
    {N_("Piloto"), N_("Piloto"), Izq, 170, "Jean-Philippe Martin"},
    {N_("Pos"), N_("Pos"), Der, 50, "99"},
    {N_("Vueltas"), N_("Vueltas"), Der, 65, "999(99+)"},
    {N_("Total"), N_("Total"), Der, 100, "00:00:00.000"},
    {N_("Intervalo"), N_("Intervalo"), Der, 80, "+999.999"},
    {N_("Gap"), N_("Gap"), Der, 75, "+999.999"},
    {N_("Ultima"), N_("Ultima"), Der, 75, "99.999"},
    {N_("Mejor"), N_("Mejor"), Der, 100, "99.999 (999)"},
    {N_("Media"), N_("Media"), Der, 75, "99.999"},
    {N_("Est."), N_("Est."), Der, 160, "999 V - 00:00:00.000"},
    {N_("Transponder"), N_("Transponder"), Der, 100, "99999999"},
    {N_("StdDev"), N_("Desviación Std"), Izq, 50, "99.999"},
    // Below zero when the deviation passes the mean lap (one lap of minutes among laps of seconds).
    {N_("Cons."), N_("Consistencia"), Izq, 50, "-100.00%"},
    {N_("Media Últimas"), N_("Media Últimas"), Izq, 50, "99.999"},
    {N_("Clase"), N_("Clase"), Izq, 120, ""},
};

}  // namespace

// The id is not checked; it must lie between 0 and NumeroColumnasLista - 1.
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
    // at() throws for an id out of range, before the unchecked access on the next line.
    marcadas_.at(i) = !marcadas_.at(i);
    // Hiding a column loses its width: when shown again it gets AnchoMostrada, not the width it
    // had.
    anchos_[i] = marcadas_[i] ? AnchoMostrada : 0;
}

QString TextoColumnasLista(const ColumnasListaInt &valores)
{
    QStringList partes;
    for (int v : valores)
        partes << QString::number(v);
    return partes.join(QLatin1Char(','));
}

// Returns a complete order in which each id appears once, whatever the text holds. The first loop
// places the valid entries and leaves -1 for bad, repeated or missing ones; the second fills those
// gaps.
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
        // A gap takes the id equal to its own place or, if that is used, the lowest free one. For
        // "2,0,2" the first two places hold 2 and 0, the repeated 2 becomes 1, and the rest follow
        // as 3, 4 and so on. There are as many ids as places, so a free one exists.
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
    // Entries go by column id, not by place on screen. "60,,-5" sets column 0 to 60 and leaves the
    // others at their current width; 0 is accepted, being the width of a hidden column.
    for (int id = 0; id < NumeroColumnasLista && id < partes.size(); ++id) {
        bool ok = false;
        const int ancho = partes[id].trimmed().toInt(&ok);
        if (ok && ancho >= 0)
            anchos[std::size_t(id)] = ancho;
    }
    return anchos;
}

}  // namespace timing
