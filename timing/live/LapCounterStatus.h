#pragma once

// The lap counter as the race window's toolbar shows it.

#include <QString>

namespace timing {

// The status text: the counter's name (" DEBUG MODE" added in serial debug mode) while connected, "Sin conexión"
// otherwise.
QString TextoEstadoContador(bool conectado, const QString &texto, bool depuracionSerie);

}  // namespace timing
