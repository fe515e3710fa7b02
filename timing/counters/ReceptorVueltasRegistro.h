#pragma once

#include "ReceptorVueltas.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <thread>

namespace timing {

// A passing as it reached the lap processor.
struct TVueltaRecibida {
    QString origen;
    TCoche *coche = nullptr;
    QString transponder;
    std::int64_t ms = 0;
    TCoche *piloto = nullptr;
    int impactos = 0;
    int intensidad = 0;
    std::thread::id hilo;  // the thread the call came on
};

// Keeps every passing it is given. Stands where the lap processor goes until race control provides it, and lets
// tests see what the lap counters deliver.
class TReceptorVueltasRegistro : public IReceptorVueltas {
public:
    void Vuelta(const QString &origen, TCoche *coche, const QString &transponder, std::int64_t ms, TCoche *piloto,
                int impactos, int intensidad) override
    {
        Vueltas.append({origen, coche, transponder, ms, piloto, impactos, intensidad, std::this_thread::get_id()});
    }

    QList<TVueltaRecibida> Vueltas;
};

}  // namespace timing
