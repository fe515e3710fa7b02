/*
 * Keeps a single output function, created on first use and empty until FijarLogGestor sets it;
 * LogGestor drops lines meanwhile.
 */
#include "uLogGestor.h"

namespace manager {

namespace {
TLogGestorSalida &SalidaLog()
{
    static TLogGestorSalida salida;
    return salida;
}
}  // namespace

void FijarLogGestor(TLogGestorSalida salida) { SalidaLog() = std::move(salida); }

bool LogGestorActivo() { return static_cast<bool>(SalidaLog()); }

void LogGestor(const QString &linea)
{
    if (SalidaLog())
        SalidaLog()(linea);
}

}  // namespace manager
