/*
 * Builds the link from the API address and the race's keys. The championship is tried first, so a
 * race with both keys gets the championship link.
 */
#include "ResultsLink.h"

#include "uConfig.h"

namespace timing {

namespace {

bool ClaveResultados(const QString &clave)
{
    return !clave.isEmpty() && clave != QStringLiteral("00000000000000000000000000000000");
}

}  // namespace

QString UrlResultados(const QString &direccionApi, const TConfiguracion &config)
{
    // Cuts the last four characters whatever they are: 24 characters leave 20, and fewer than four
    // leave an empty site.
    const QString sitio = direccionApi.left(std::max<qsizetype>(0, direccionApi.size() - 4));
    if (ClaveResultados(config.championshipGuid))
        return QStringLiteral("%1/championship/%2/%3").arg(sitio, config.championshipGuid, config.raceGuid);
    if (ClaveResultados(config.eventoGuid))
        return QStringLiteral("%1/event/%2/%3").arg(sitio, config.eventoGuid, config.raceGuid);
    return {};
}

}  // namespace timing
