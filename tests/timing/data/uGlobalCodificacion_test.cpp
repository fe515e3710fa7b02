/*
 * Checks the byte and GUID texts and the reversible scrambler, using fixed expected values where
 * the exact output matters and round trips elsewhere. CifrarTexto turns each byte into two hex
 * digits and DescifrarTexto undoes it, provided both get the same 16-bit start key.
 */
#include "uGlobal.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include "KolvarTest.h"

using namespace timing;


TEST(Encodings, CodificarBase64)
{
    // One, two and three bytes cover both padding lengths and none. FF FE encodes to slashes,
    // which pins the standard alphabet rather than the URL one.
    const std::pair<QByteArray, const char *> cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {QByteArray("\xFF\xFE", 2), "//4="},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(CodificarBase64(bytes), QString::fromLatin1(text)) << text;
}

TEST(Encodings, VolcadoHex)
{
    EXPECT_EQ(VolcadoHex(QByteArray("\x41\x0A", 2)), QStringLiteral("[2 bytes] 410A | A."));
    EXPECT_EQ(VolcadoHex(QByteArray()), QStringLiteral("[0 bytes]  | "));
    // The length is explicit because the data starts with a zero byte. Bytes below 0x20 print as
    // dots, 0x20 stays a space and E9 is read as Latin-1.
    EXPECT_EQ(VolcadoHex(QByteArray("\x00\x1F\x20\xE9", 4)), QStringLiteral("[4 bytes] 001F20E9 | .. é"));
}

TEST(Guids, TextForms)
{
    const QUuid guid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));
    // Data1, Data2 and Data3 are little-endian in memory.
    EXPECT_EQ(DigestoAHex(guid), QStringLiteral("33221100554477668899aabbccddeeff"));
    EXPECT_EQ(GuidToText(guid), QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    EXPECT_EQ(GuidToText(QUuid()), GUIDNulo);
    // A digest prints in its own byte order, without the swapping a GUID gets.
    EXPECT_EQ(DigestoAHex(QCryptographicHash::hash("", QCryptographicHash::Md5)),
              QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(Guids, SameGuidIgnoresCaseAndBraces)
{
    const QString upper = QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_TRUE(SameGuid(upper, QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")));
    // The second text may lack braces and differ in case, yet a single changed digit, as below,
    // still tells two GUIDs apart.
    EXPECT_TRUE(SameGuid(upper, QStringLiteral("00112233-4455-6677-8899-aabbccddeeff")));
    EXPECT_FALSE(SameGuid(upper, QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEF0}")));
    EXPECT_FALSE(SameGuid(upper, GUIDNulo));
}

TEST(Guids, NuevoGuidIsNeverNullNorRepeated)
{
    const QRegularExpression form(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"));
    QSet<QUuid> seen;
    for (int i = 0; i < 100; ++i) {
        const QUuid guid = NuevoGuid();
        EXPECT_FALSE(guid.isNull());
        EXPECT_TRUE(form.match(GuidToText(guid)).hasMatch());
        seen.insert(guid);
    }
    // The set drops repeats, so a size of 100 means that no two draws were equal.
    EXPECT_EQ(seen.size(), 100);
}

TEST(Scrambler, KnownCipherText)
{
    // Passwords already stored in settings files depend on these exact bytes.
    EXPECT_EQ(CifrarTexto("secret", ScrambleStartKey), QStringLiteral("297E20F12434"));
    EXPECT_EQ(DescifrarTexto(QStringLiteral("297E20F12434"), ScrambleStartKey), QByteArray("secret"));
}

TEST(Scrambler, RoundTripOfAnyLengthAndByte)
{
    QByteArray all;
    // 7 shares no factor with 256, so any 256 steps in a row pass through every byte value, zero
    // included.
    for (int i = 0; i < 1000; ++i)
        all += char(i * 7 % 256);
    for (const QByteArray &plain : {QByteArray(), QByteArray("x"), QByteArray(255, 'a'), all}) {
        // 0 and 0xFFFF are the ends of the key's range, where 16-bit arithmetic is most likely to
        // go wrong.
        for (std::uint16_t key : {ScrambleStartKey, std::uint16_t(0), std::uint16_t(0xFFFF)}) {
            const QString hex = CifrarTexto(plain, key);
            EXPECT_EQ(hex.size(), plain.size() * 2);
            EXPECT_FALSE(hex.contains(QRegularExpression(QStringLiteral("[^0-9A-F]"))));
            EXPECT_EQ(CifrarTexto(plain, key), hex) << "deterministic";
            EXPECT_EQ(DescifrarTexto(hex, key), plain);
            EXPECT_EQ(DescifrarTexto(hex.toLower(), key), plain);
        }
    }
}

TEST(Scrambler, KeyChangesEveryByte)
{
    const QString a = CifrarTexto("aaaa", ScrambleStartKey);
    // Equal plain bytes must give different cipher bytes, so the key has to move on after the
    // first one.
    EXPECT_NE(a.mid(0, 2), a.mid(2, 2));
    EXPECT_NE(CifrarTexto("aaaa", 1), CifrarTexto("aaaa", 2));
}

TEST(Scrambler, BadHexPairsCountAsBlankCipherBytes)
{
    // 0x20 XOR the high byte of the start key (0x5A) is 'z'.
    EXPECT_EQ(DescifrarTexto(QStringLiteral("ZZ"), ScrambleStartKey), QByteArray("z"));
    // The odd thirteenth digit forms no pair and is dropped, leaving the six bytes of the word.
    EXPECT_EQ(DescifrarTexto(QStringLiteral("297E20F124345"), ScrambleStartKey), QByteArray("secret"));
}
