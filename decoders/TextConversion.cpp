/*
 * Turns device text into numbers, rejecting a text as a whole when one character does not fit. Two
 * templates do the parsing for both QString and raw bytes, with TextOf and Unit hiding the
 * difference between them. The OrDefault functions wrap the strict ones and turn the exception
 * into the fallback.
 */
#include "TextConversion.h"

#include "Exception.h"

#include <limits>

namespace timing {

namespace {

QString TextOf(const QString &text) { return text; }
QString TextOf(QByteArrayView text) { return QString::fromLatin1(text); }

template <typename Text>
platform::EConvertError NotAnInteger(const Text &text)
{
    return platform::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(TextOf(text)));
}

char16_t Unit(QChar c) { return c.unicode(); }
// Goes through unsigned char so that byte 0xE9 becomes 0x00E9 and not 0xFFE9 where char is signed.
char16_t Unit(char c) { return static_cast<unsigned char>(c); }

int HexDigit(char16_t u)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

template <typename Text>
qint32 StrictIntOf(const Text &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (Unit(text[i]) == u'-' || Unit(text[i]) == u'+')) {
        negative = Unit(text[i]) == u'-';
        ++i;
    }
    // Catches both an empty text and a lone sign.
    if (i == text.size())
        throw NotAnInteger(text);
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = Unit(text[i]);
        if (u < u'0' || u > u'9')
            throw NotAnInteger(text);
        value = value * 10 + (u - u'0');
        // Lets 2147483648 pass for now, because with a minus it is the lowest qint32. Testing at
        // each digit also keeps value from overflowing qint64, however long the text is.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            throw NotAnInteger(text);
    }
    if (negative)
        value = -value;
    // Only 2147483648 without a minus can still fail here.
    if (value > std::numeric_limits<qint32>::max())
        throw NotAnInteger(text);
    return static_cast<qint32>(value);
}

template <typename Text>
quint64 StrictHexOf(const Text &text, int bits)
{
    if (text.isEmpty())
        throw NotAnInteger(text);
    quint64 value = 0;
    int used = 0;  // significant bits so far
    for (auto c : text) {
        const int digit = HexDigit(Unit(c));
        if (digit < 0)
            throw NotAnInteger(text);
        if (value == 0 && digit == 0)
            continue;  // leading zeros cost nothing
        // The first significant digit counts just the bits it needs, each later one 4: "1FF" takes
        // 1 + 4 + 4 = 9 bits and fails for bits = 8, while "0FF" takes 8 and passes.
        used = value == 0 ? (digit >= 8 ? 4 : digit >= 4 ? 3 : digit >= 2 ? 2 : 1) : used + 4;
        if (used > bits)
            throw NotAnInteger(text);
        value = (value << 4) | quint64(digit);
    }
    return value;
}

}  // namespace

qint32 StrictInt(const QString &text) { return StrictIntOf(text); }
qint32 StrictInt(QByteArrayView text) { return StrictIntOf(text); }
quint64 StrictHex(const QString &text, int bits) { return StrictHexOf(text, bits); }
quint64 StrictHex(QByteArrayView text, int bits) { return StrictHexOf(text, bits); }

qint32 IntOrDefault(const QString &text, qint32 fallback)
{
    try {
        return StrictInt(text);
    } catch (const platform::EConvertError &) {
        return fallback;
    }
}

qint32 HexPairOrDefault(QByteArrayView text, qint32 fallback)
{
    try {
        // The 8-bit limit keeps a parsed result within 0 to 255, so the cast loses nothing.
        return static_cast<qint32>(StrictHex(text, 8));
    } catch (const platform::EConvertError &) {
        return fallback;
    }
}

}  // namespace timing
