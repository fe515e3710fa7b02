/*
 * Small stateless helpers that turn text into numbers, lists or bytes and values into display
 * text. Most work on their arguments alone and return a new value, while ExtraerElemento consumes
 * the list it is given. Bad input mostly yields a fallback such as 0, -1 or an empty text;
 * TextoAFloat is the one that throws, and TextoAFloatDef wraps it for callers that prefer a
 * default.
 */
#include "uGlobal.h"

#include "Exception.h"
#include "Translate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>

namespace timing {

// ---------------------------------------------------------------------------------------------------------------
// Shared texts

QString TextoVersion() { return Text(SharedText::Kolvar) + QLatin1Char(' ') + VersionPrograma(); }

// ---------------------------------------------------------------------------------------------------------------
// Numbers and small texts

double TextoAFloat(const QString &text)
{
    // Comma and point both serve as the decimal mark: " 12,5 " gives 12.5. Thousands separators
    // are not understood, so "1.234,5" becomes "1.234.5" and throws.
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

double TextoAFloatDef(const QString &text, double defaultValue)
{
    // Empty text gives 0 whatever the default; text of blanks alone fails to convert and gets the
    // default.
    if (text.isEmpty())
        return 0;
    try {
        return TextoAFloat(text);
    } catch (const platform::EConvertError &) {
        return defaultValue;
    }
}

QString FloatAPunto(double value) { return QString::number(value, 'f', 2); }

QString SiNo(bool value) { return value ? QStringLiteral("SI") : QStringLiteral("NO"); }

QString TextoModoRelevo(int mode)
{
    switch (mode) {
    case 0: return platform::Translate("New turn and relay window start together");
    case 1: return platform::Translate("New turn starts in the middle of relay window");
    case 2: return platform::Translate("New turn starts after relay window");
    default: return QStringLiteral("Unknown");
    }
}

QString TextoTiempoMinimoVuelta(double t)
{
    return platform::Translate("Min lap time: %1").arg(FormatearTiempo(QStringLiteral("ss.zzz"), t));
}

int IconoEstado(int runState)
{
    switch (runState) {
    case 1: return 0;
    case 2: return 22;
    default: return 1;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Texts and lists

void ExtraerElemento(QString &list, QString &item)
{
    // "a,b" gives "a" and leaves "b". The last item empties the list, so a loop can run until it
    // is empty.
    const qsizetype comma = list.indexOf(QLatin1Char(','));
    if (comma < 0) {
        item = list;
        list.clear();
        return;
    }
    item = list.left(comma);
    list.remove(0, comma + 1);
}

int ContarOcurrencias(const QString &part, const QString &text)
{
    if (part.isEmpty() || text.isEmpty())
        return 0;
    // Counts by the length lost: "a,b,c" without its commas shrinks from 5 to 3, so 2. Overlapping
    // matches count once.
    const qsizetype rest = QString(text).remove(part).size();
    return int((text.size() - rest) / part.size());
}

QString RellenarDerecha(const QString &text, int width)
{
    if (width < 0)
        return QString();
    // The result is width + 1 long, so a blank always follows the column: "abc" at width 2 gives
    // "ab ".
    return text.left(width).leftJustified(width + 1, QLatin1Char(' '));
}

QString DesescaparTexto(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\\t"), QStringLiteral("\t"));
    result.replace(QLatin1String("\\0"), QString(QChar(0)));
    result.replace(QLatin1String("\\r"), QStringLiteral("\r"));
    result.replace(QLatin1String("\\n"), QStringLiteral("\n"));
    return result;
}

int IndiceEnLista(const QString &text, const QStringList &list)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QByteArray WideABuffer(const QString &text)
{
    // Two bytes per UTF-16 unit, low byte first, without BOM or terminator.
    QByteArray buffer(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<char16_t>(text.utf16(), text.size(), buffer.data());
    return buffer;
}

}  // namespace timing
