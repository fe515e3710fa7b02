#pragma once

#include <QString>

namespace timing {

// The words that speech puts between numbers and names, for one spoken language.
struct TTTSlanguage {
    QString Nombre;  // the language's name
    QString vuelta, vueltas, hora, horas, minuto, minutos, segundo, segundos, MejorTiempo, en, posicion, coche;
};

}  // namespace timing
