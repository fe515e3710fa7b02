#pragma once

// Speech texts typed by the user: their placeholders are filled by plain substitution, so a stray "%" or any
// other format sequence is spoken as it stands and never breaks the announcement.

#include <QString>

namespace timing {

struct TValoresLocucion {
    QString nombre;  // "%s": the car's spoken name
    QString tiempo;  // "%t": a time in words
    QString clase;   // "{{class}}": the class's spoken name
};

QString RellenarTextoLocucion(const QString &plantilla, const TValoresLocucion &valores);

}  // namespace timing
