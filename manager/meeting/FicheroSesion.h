#pragma once

// The race files of the sessions that are not runs: registration by detection and free practice. Both are handed
// to the timing program like a run's file.

#include <QString>
#include <QStringList>

namespace manager {

class ResultadosPrueba;
class TPrueba;

inline const QString FicheroInscripcionDeteccion = QStringLiteral("registration.rcf");
inline const QString FicheroEntreno = QStringLiteral("entreno.rcf");

// The registration session: the race's name, id, last-lap limit, minimum lap time, championship and class.
QStringList LineasInscripcionDeteccion(const TPrueba &prueba, const QString &nombreClase);

// Where the practice's top list comes from: none yet (no stage), the first stage (no qualifying heats yet), or the
// qualifying heats' classification.
enum class TFuenteEntreno { Ninguna, PrimeraEtapa, Mangas };
// Which one a race has: the first stage until the qualifying heats exist.
TFuenteEntreno FuenteEntreno(const ResultadosPrueba &resultados);

// The free practice: the race's name and limits, no duration, and the classification of the source reloaded (the
// first stage's as Qn round in Qn formats, else as pre-qualifying round), at most MaxTQ rows.
QStringList LineasEntreno(ResultadosPrueba &resultados);

}  // namespace manager
