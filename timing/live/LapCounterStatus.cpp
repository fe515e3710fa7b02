/*
 * Chooses the toolbar's status text; the connection is tested first, so debug mode shows only
 * while connected.
 */
#include "LapCounterStatus.h"

#include "Translate.h"

namespace timing {

QString TextoEstadoContador(bool conectado, const QString &texto, bool depuracionSerie)
{
    if (!conectado)
        return platform::Translate("Sin conexión");
    return depuracionSerie ? texto + QStringLiteral(" DEBUG MODE") : texto;
}

}  // namespace timing
