#pragma once

#include <QSqlDatabase>

#include <vector>

namespace manager {

// Points of one classification position.
struct TPuntos {
    int posicion = 0;
    int puntos = 0;
};

// A points table (TIPO_PUNTUACION with its PUNTOS rows) in memory. Positions without a row get the last row's
// points.
class TClasificacionPuntos {
public:
    // Reloads the table from PUNTOS, ascending by position. A failed query leaves the rows read so far; the
    // ascending flag and the default points are set in every case.
    void Cargar(const QSqlDatabase &db, int idPuntuacion);
    // Sets the points of a position, adding its row when it has none; the ascending flag and the default points
    // follow the rows.
    void Fijar(int posicion, int puntos);
    const TPuntos *Buscar(int posicion) const;
    // 0 for an empty table; the row's points, or the default points for a position without a row.
    int PuntosDe(int posicion) const;
    void Clear();

    // True when better positions get fewer points (a low-points table).
    bool Ascendente() const { return ascendente_; }
    int PuntosDefecto() const { return puntosDefecto_; }
    int Count() const { return static_cast<int>(filas_.size()); }
    const TPuntos &Items(int i) const { return filas_.at(static_cast<size_t>(i)); }

private:
    void ActualizarExtremos();

    std::vector<TPuntos> filas_;
    bool ascendente_ = false;
    int puntosDefecto_ = 0;
};

}  // namespace manager
