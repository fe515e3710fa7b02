#pragma once

#include <QString>

namespace timing {

class TConfiguracion;

// The web address of a race's results page: the site (the results service's API address without its "/api"
// ending) with the championship and race keys, or else the event and race keys; empty when the race has neither.
QString UrlResultados(const QString &direccionApi, const TConfiguracion &config);

}  // namespace timing
