#pragma once

// A race of a few cars with their laps counted into a session lap list, for the lap-view tests.

#include "KolvarTest.h"
#include "LapCorrections.h"
#include "LapGrid.h"

#include <memory>

namespace lapviewtest {

inline double S(double segundos) { return segundos / 86400.0; }

class Carrera {
public:
    explicit Carrera(int coches)
    {
        for (int i = 1; i <= coches; ++i) {
            auto *c = new timing::TCoche;
            c->Dorsal = i;
            c->Numero = i;
            c->IdPiloto = 100 + i;
            c->SetNombre(QStringLiteral("Piloto %1").arg(i));
            lista << c;
        }
    }
    ~Carrera()
    {
        vueltas.Clear();
        lista.Vaciar();
    }

    // The car counts a lap of so many seconds, as the lap processor adds it; the grid shows it.
    timing::TVueltaCorredor *Vuelta(int coche, double segundos, timing::LapGridModel *rejilla = nullptr)
    {
        timing::TCoche *c = lista[coche - 1];
        auto *v = new timing::TVueltaCorredor;
        c->Vueltas += 1;
        c->TotalTiempo += S(segundos);
        c->UltimaVuelta = S(segundos);
        v->Coche = c;
        v->NumeroVuelta = c->Vueltas;
        v->TiempoVuelta = S(segundos);
        v->TiempoTotal = c->TotalTiempo;
        vueltas.AgregarVuelta(v);
        c->RecalcularMejorVuelta();
        v->MejorHastaAhora = c->TiempoMejor;
        if (rejilla)
            rejilla->AgregarVuelta(v);
        return v;
    }

    timing::TListaCoches lista;
    timing::TListaVueltas vueltas;
};

}  // namespace lapviewtest
