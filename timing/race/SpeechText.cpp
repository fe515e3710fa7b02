/*
 * Fills placeholders in announcement texts by literal search and replace, returning a new string
 * and leaving the caller's text as it was.
 */
#include "SpeechText.h"

#include "uClases.h"

namespace timing {

QString RellenarTextoVoz(const QString &plantilla, const QStringList &valores)
{
    static const QString marcador = QStringLiteral("%s");
    QString resultado;
    resultado.reserve(plantilla.size() + 32);
    qsizetype desde = 0;
    qsizetype siguiente = 0;
    for (;;) {
        const qsizetype p = plantilla.indexOf(marcador, desde);
        // Either running out ends the loop, and the tail copied after it keeps what is left: "%s,
        // %s" with the single value "7" gives "7, %s".
        if (p < 0 || siguiente >= valores.size())
            break;
        resultado += QStringView(plantilla).mid(desde, p - desde);
        resultado += valores[siguiente++];
        // The search resumes in the template, so a "%s" inside an inserted value is not filled.
        desde = p + marcador.size();
    }
    resultado += QStringView(plantilla).mid(desde);
    return resultado;
}

QString ReemplazarMarcador(const QString &texto, const QString &marcador, const QString &valor)
{
    QString r = texto;
    return r.replace(marcador, valor, Qt::CaseSensitive);
}

QString ReemplazarPrimero(const QString &texto, const QString &marcador, const QString &valor)
{
    // Repeated calls fill successive occurrences, as long as the inserted value does not contain
    // the placeholder.
    const qsizetype p = texto.indexOf(marcador);
    if (p < 0)
        return texto;
    QString r = texto;
    return r.replace(p, marcador.size(), valor);
}

QString ReemplazarClase(const QString &texto, const QString &valor)
{
    // replace() edits in place, hence the copy.
    QString r = texto;
    return r.replace(MarcadorClase(), valor, Qt::CaseInsensitive);
}

}  // namespace timing
