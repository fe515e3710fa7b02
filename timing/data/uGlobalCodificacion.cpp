// Base64, GUIDs, hex dumps and the settings scrambler.

#include "uGlobal.h"

#include "GuidText.h"

#include <QtEndian>

namespace timing {

namespace {

// Key update of the scrambler; both directions feed it the scrambled byte.
constexpr std::uint32_t ScrambleMult = 52845;
// Stored texts depend on both constants: with another value, the bytes after the first would
// decode differently.
constexpr std::uint32_t ScrambleAdd = 22719;

// The sum is cut to 16 bits before the multiplication, so the result stays below 2^32, and the
// final cast keeps its low 16 bits. Key 0x5A3C with scrambled byte 0x1B gives 0xD1CA.
std::uint16_t NextKey(std::uint16_t key, std::uint8_t cipher)
{
    return std::uint16_t(std::uint32_t(std::uint16_t(key + cipher)) * ScrambleMult + ScrambleAdd);
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Braces go only as a pair; a text with just one of them keeps it.
QString WithoutBraces(const QString &guid)
{
    QString s = guid.trimmed();
    if (s.startsWith(QLatin1Char('{')) && s.endsWith(QLatin1Char('}')))
        s = s.mid(1, s.size() - 2);
    return s;
}

}  // namespace

QString CodificarBase64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

QUuid NuevoGuid()
{
    // A failed generator must never hand out the null GUID: uploads are told apart by it.
    QUuid guid;
    do
        guid = QUuid::createUuid();
    while (guid.isNull());
    return guid;
}

QString DigestoAHex(const QUuid &guid) { return platform::GuidMemoryHex(guid); }

QString DigestoAHex(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex()); }

QString GuidToText(const QUuid &guid) { return platform::GuidBraced(guid); }

// Compares the texts without parsing them, so two empty texts count as equal.
bool SameGuid(const QString &a, const QString &b)
{
    return WithoutBraces(a).compare(WithoutBraces(b), Qt::CaseInsensitive) == 0;
}

QString VolcadoHex(const QByteArray &bytes)
{
    QString chars;
    chars.reserve(bytes.size());
    // The cast matters where char is signed: bytes from 128 up would otherwise be negative and
    // turn into dots.
    for (char b : bytes)
        chars += std::uint8_t(b) < 32 ? QChar(QLatin1Char('.')) : QChar(QLatin1Char(b));
    return QStringLiteral("[%1 bytes] ").arg(bytes.size()) + QString::fromLatin1(bytes.toHex().toUpper()) +
           QStringLiteral(" | ") + chars;
}

QString CifrarTexto(const QByteArray &plain, std::uint16_t startKey)
{
    std::uint16_t key = startKey;
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // Only the key's high byte masks the data. With start key 0x5A3C, "AA" becomes 0x41 ^ 0x5A
        // = 1B, then 0x41 ^ 0xD1 = 90, so the result is "1B90".
        const auto c = std::uint8_t(std::uint8_t(plain[i]) ^ std::uint8_t(key >> 8));
        cipher[i] = char(c);
        key = NextKey(key, c);
    }
    return QString::fromLatin1(cipher.toHex().toUpper());
}

QByteArray DescifrarTexto(const QString &hex, std::uint16_t startKey)
{
    std::uint16_t key = startKey;
    QByteArray plain(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
        const std::uint8_t c = high < 0 || low < 0 ? 32 : std::uint8_t(high * 16 + low);
        plain[i] = char(c ^ std::uint8_t(key >> 8));
        // The key advances with the scrambled byte, as in CifrarTexto. A pair replaced by 32
        // therefore also disturbs the key for the bytes after it.
        key = NextKey(key, c);
    }
    return plain;
}

}  // namespace timing
