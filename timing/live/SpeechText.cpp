/*
 * Fills the placeholders in one pass from left to right. Inserted values are not scanned again, so
 * a name containing "%t" is spoken literally.
 */
#include "SpeechText.h"

namespace timing {

QString RellenarTextoLocucion(const QString &plantilla, const TValoresLocucion &valores)
{
    static const QString clase = QStringLiteral("{{class}}");
    QString texto;
    texto.reserve(plantilla.size() + valores.nombre.size());
    for (qsizetype i = 0; i < plantilla.size(); ++i) {
        const QChar c = plantilla[i];
        if (c == QLatin1Char('%') && i + 1 < plantilla.size()) {
            const QChar n = plantilla[i + 1];
            if (n == QLatin1Char('s') || n == QLatin1Char('t')) {
                texto += n == QLatin1Char('s') ? valores.nombre : valores.tiempo;
                ++i;
                continue;
            }
        }
        if (c == QLatin1Char('{') && QStringView(plantilla).mid(i).startsWith(clase)) {
            texto += valores.clase;
            // The loop's own increment takes the last character: "{{class}}" has nine, so i moves
            // eight here.
            i += clase.size() - 1;
            continue;
        }
        texto += c;
    }
    return texto;
}

}  // namespace timing
