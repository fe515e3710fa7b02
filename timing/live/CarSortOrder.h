#pragma once

// Sort orders of the race window's car list: one comparator per sortable column, the finish order used at the end
// of a race, and the list's sort state.

#include "uCoche.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace timing {

// A column comparator: negative when `a` goes first in ascending order; the result is negated when `ascendente`
// is false.
using ComparadorCoches = int (*)(const TCoche &a, const TCoche &b, bool ascendente);

int CompararNumero(const TCoche &a, const TCoche &b, bool ascendente);
int CompararSalida(const TCoche &a, const TCoche &b, bool ascendente);
int CompararAbreviatura(const TCoche &a, const TCoche &b, bool ascendente);
int CompararPiloto(const TCoche &a, const TCoche &b, bool ascendente);
int CompararPosicion(const TCoche &a, const TCoche &b, bool ascendente);
int CompararVueltas(const TCoche &a, const TCoche &b, bool ascendente);
int CompararTotal(const TCoche &a, const TCoche &b, bool ascendente);
int CompararUltima(const TCoche &a, const TCoche &b, bool ascendente);
int CompararMejor(const TCoche &a, const TCoche &b, bool ascendente);
int CompararMedia(const TCoche &a, const TCoche &b, bool ascendente);
int CompararEstimacion(const TCoche &a, const TCoche &b, bool ascendente);
int CompararDesviacion(const TCoche &a, const TCoche &b, bool ascendente);
int CompararConsistencia(const TCoche &a, const TCoche &b, bool ascendente);
int CompararMediaUltimas(const TCoche &a, const TCoche &b, bool ascendente);

// Finish order: more laps first, then CompararTiempoTotal.
int CompararLlegada(const TCoche *a, const TCoche *b);
// Smaller total first (0 counting as the largest); equal totals: a car with laps before one without, else the
// lap difference.
int CompararTiempoTotal(const TCoche *a, const TCoche *b);

// The comparator of a column id; nullptr for a column that does not sort (colour, interval, gap, transponder,
// class) or an unknown id.
ComparadorCoches ComparadorColumna(int columna);

// What a column's sort reads of a car: its values as read and the whole milliseconds they compare by, worked out
// once per car. Texts are kept apart, so that keys move as plain values.
struct ClaveCoche {
    TCoche *coche = nullptr;
    double valor = 0;
    double total = 0;
    std::int64_t totalMs = 0;
    int vueltas = 0, posicion = 0;
    int texto = -1;  // of ClavesCoches::textos
};

// The keys of a sort, by index as it left the list, and the texts of a text column: as read and as compared.
struct ClavesCoches {
    std::vector<ClaveCoche> claves;
    std::vector<QString> textos;
    std::vector<QByteArray> latin1;
};

// The car list's sort state: a column id and the direction.
class CarSortOrder {
public:
    int Columna() const { return columna_; }
    bool Ascendente() const { return ascendente_; }
    void Establecer(int columna, bool ascendente)
    {
        columna_ = columna;
        ascendente_ = ascendente;
    }
    // A header click: the current column flips its direction; another column becomes the sort column, ascending.
    void Click(int columna);
    // Sorts the cars by the state; a column without a comparator leaves the order as it is. Stable, so equal cars
    // keep their places. The sort remembers what it read of each car: when one car alone changed since (or one
    // was added at the end), only that car moves, to the place the stable sort gives it.
    void Ordenar(TListaCoches &coches) const;

private:
    int columna_ = 0;
    bool ascendente_ = true;
    // The keys of the last sort and what they were read with; none when that sort left no known order (values
    // that do not compare).
    mutable ClavesCoches claves_;
    mutable int columnaVista_ = -1;
    mutable int numeracionVista_ = -1;
    mutable bool ascendenteVisto_ = true;
};

// Sorts the cars by start position, ascending.
void OrdenarPorSalida(TListaCoches &coches);

}  // namespace timing
