#pragma once

// Lap-by-lap classification of one run: the laps of its session file grouped by lap number, each group ranked.

#include "VueltasSesion.h"

#include <vector>

namespace manager {

class TClasificacionVueltas {
public:
    // Ranking of each lap group: by total race time, or by the car's best lap so far.
    enum Tipo { PorVueltas = 0, PorMejorTiempo = 1 };

    void Limpiar();
    // Reads the session file's laps of those cars (the list stays the caller's); a missing or empty file, or no
    // cars, gives no groups. Group n holds every car's lap n, also when a car's lap numbers skip one.
    void Cargar(const QString &fichero, TListaCoches *coches);
    // Sorts every group and ranks its laps 1, 2, ...; an unknown type shows its error once and changes nothing.
    bool Ordenar(int tipo);

    const TListaVueltas &Vueltas() const { return vueltas_; }
    int NumGrupos() const { return int(grupos_.size()); }
    const std::vector<TVueltaCorredor *> &Grupo(int n) const { return grupos_.at(size_t(n - 1)); }

private:
    TListaVueltas vueltas_;
    std::vector<std::vector<TVueltaCorredor *>> grupos_;
    TListaCoches *coches_ = nullptr;
};

}  // namespace manager
