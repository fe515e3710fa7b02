#pragma once

// Cars and laps for the race benchmarks.

#include "uCoche.h"
#include "uListaVueltas.h"

#include <QList>
#include <QString>

namespace bench {

// Car `i` of a race: number, bib and grid place `i`, driver 1000 + i, transponder 5000 + i, "Piloto i".
inline timing::TCoche *NuevoCoche(int i)
{
    auto *c = new timing::TCoche;
    c->Numero = c->Dorsal = c->PosicionSalida = i;
    c->IdPiloto = 1000 + i;
    c->Transponder = QString::number(5000 + i);
    c->SetNombre(QStringLiteral("Piloto %1").arg(i));
    return c;
}

// `vueltas` laps of every car in passing order, about 20 s each, into `lista`.
inline void AgregarVueltas(const QList<timing::TCoche *> &coches, int vueltas, timing::TListaVueltas &lista)
{
    for (int n = 1; n <= vueltas; ++n)
        for (timing::TCoche *c : coches) {
            auto *v = new timing::TVueltaCorredor;
            v->Coche = c;
            v->NumeroVuelta = n;
            v->TiempoVuelta = (20000 + c->Dorsal * 7 + n % 13) / 86400000.0;
            v->TiempoTotal = n * v->TiempoVuelta;
            v->Origen = QStringLiteral("A");
            lista.AgregarVuelta(v);
        }
}

}  // namespace bench
