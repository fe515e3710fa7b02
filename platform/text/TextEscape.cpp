/*
 * Escapes text for embedding in JSON strings and in HTML.
 */
#include "TextEscape.h"

namespace timing {

QString EscaparJSON(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        switch (c.unicode()) {
        case '"': r += QLatin1String("\\\""); break;
        case '\\': r += QLatin1String("\\\\"); break;
        case '\b': r += QLatin1String("\\b"); break;
        case '\f': r += QLatin1String("\\f"); break;
        case '\n': r += QLatin1String("\\n"); break;
        case '\r': r += QLatin1String("\\r"); break;
        case '\t': r += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                r += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                r += c;
        }
    }
    return r;
}

QString EscaparHTML(const QString &texto)
{
    QString r = texto.toHtmlEscaped();
    // toHtmlEscaped leaves the apostrophe alone. It is replaced afterwards, because the "&" of
    // "&#39;" would otherwise be escaped again.
    r.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return r;
}

}  // namespace timing
