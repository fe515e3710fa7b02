/*
 * Converts decimal and hexadecimal text to integers and accepts only text that is a number from
 * end to end, without spaces or prefixes. The strict functions throw EConvertError; the other two
 * call them and give the fallback instead.
 */
#include "TextConversion.h"

#include "Exception.h"

#include <limits>

namespace timing {

namespace {

platform::EConvertError NotAnInteger(const QString &text)
{
    return platform::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

}  // namespace

qint32 StrictInt(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Refuses empty text and a sign on its own.
    if (i == text.size())
        throw NotAnInteger(text);
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            throw NotAnInteger(text);
        value = value * 10 + (u - u'0');
        // One above the maximum is let through so that -2147483648 can be read; without the minus
        // it is refused after the loop. Testing at each digit also keeps long text from
        // overflowing value.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            throw NotAnInteger(text);
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        throw NotAnInteger(text);
    return static_cast<qint32>(value);
}

qint32 IntOrDefault(const QString &text, qint32 fallback)
{
    try {
        return StrictInt(text);
    } catch (const platform::EConvertError &) {
        return fallback;
    }
}

quint64 StrictHex(const QString &text, int bits)
{
    if (text.isEmpty())
        throw NotAnInteger(text);
    quint64 value = 0;
    int used = 0;  // significant bits so far
    for (QChar c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            throw NotAnInteger(text);
        if (value == 0 && digit == 0)
            continue;  // leading zeros cost nothing
        // The first digit counts only its significant bits: 1FF needs 1+4+4 = 9 and fails for 8
        // bits, while 0FF needs 8 and passes.
        used = value == 0 ? (digit >= 8 ? 4 : digit >= 4 ? 3 : digit >= 2 ? 2 : 1) : used + 4;
        if (used > bits)
            throw NotAnInteger(text);
        value = (value << 4) | quint64(digit);
    }
    return value;
}

qint32 HexPairOrDefault(const QString &text, qint32 fallback)
{
    try {
        // Eight bits limit the value, not the length: 0012 gives 18.
        return static_cast<qint32>(StrictHex(text, 8));
    } catch (const platform::EConvertError &) {
        return fallback;
    }
}

}  // namespace timing
