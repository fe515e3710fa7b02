#pragma once

#include <QString>

namespace timing {

// One of a driver's extra transponders: shown as "code=description", with its class id.
struct TTransponderExtra {
    QString codigo;
    QString descripcion;
    int clase = 0;
    QString Linea() const { return codigo + QLatin1Char('=') + descripcion; }
    bool operator==(const TTransponderExtra &) const = default;
};

}  // namespace timing
