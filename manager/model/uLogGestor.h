#pragma once

#include <QString>

#include <functional>

// The manager's debug log as the model writes to it. The shell connects its log file; until then nothing is kept.
namespace manager {

using TLogGestorSalida = std::function<void(const QString &linea)>;

void FijarLogGestor(TLogGestorSalida salida);
bool LogGestorActivo();
// One DEBUG line; dropped while no log is connected.
void LogGestor(const QString &linea);

}  // namespace manager
