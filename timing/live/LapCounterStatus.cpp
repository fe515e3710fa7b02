#include "LapCounterStatus.h"

#include "Translate.h"

#include <algorithm>

namespace timing {

QString TextoEstadoContador(bool conectado, const QString &texto, bool depuracionSerie)
{
    if (!conectado)
        return platform::Translate("Sin conexión");
    return depuracionSerie ? texto + QStringLiteral(" DEBUG MODE") : texto;
}

StaggeredStart::Paso StaggeredStart::Tick(const TListaCoches &coches)
{
    Paso paso;
    ++salida_;
    const int indice = coches.IndicePorSalida(salida_);
    if (indice > 0) {
        paso.coche = coches[indice - 1];
        ++lanzados_;
    }
    int ultima = 0;
    for (const TCoche *c : coches)
        ultima = std::max(ultima, c->PosicionSalida);
    paso.completa = lanzados_ >= coches.size() || salida_ >= ultima;
    return paso;
}

}  // namespace timing
