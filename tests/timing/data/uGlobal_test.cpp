/*
 * Exercises the helpers that work on plain values: times and numbers to text and back, version
 * texts, translated texts and small list and string operations. Most tests feed a table of inputs
 * and compare the results. The locale and the interface language are shared by the whole process,
 * so a test that changes one puts it back, by a guard object or by explicit calls at its end. The
 * tests that expect a decimal point depend on this.
 */
#include "uGlobal.h"

#include "Exception.h"
#include "LocaleGuard.h"
#include "MoCatalogue.h"
#include "TempDir.h"
#include "Translate.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>
#include <QtEndian>
#include "KolvarTest.h"

using namespace timing;
using testsupport::LocaleGuard;
using testsupport::MoCatalogue;

TEST(SharedValues, FixedTexts)
{
    EXPECT_EQ(GUIDNulo, QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    EXPECT_EQ(SinTiempoLargo, QStringLiteral("--:--:--"));
    EXPECT_EQ(FormatoHora, QStringLiteral("h:nn:ss"));
    // The lap texts are functions rather than constants because their decimal separator depends on
    // the current locale.
    EXPECT_EQ(SinTiempoVuelta(), QStringLiteral("--:--.---"));
    EXPECT_EQ(FormatoVuelta(), QStringLiteral("nn:ss.zzz"));
}

TEST(SharedValues, DisplayTextsFollowTheLocaleDecimalSeparator)
{
    EXPECT_EQ(FormatoVuelta(), QStringLiteral("nn:ss.zzz"));
    {
        // The guard lives just for this block, so the locale is back before the next check. The
        // Spanish guard further down lasts to the end of the test.
        LocaleGuard aleman{QLocale(QLocale::German, QLocale::Germany)};
        EXPECT_EQ(FormatoTiempo(MsATiempo(5000)), QStringLiteral("ss,zzz"));
    }
    // Back in a locale with a point, the texts made with the comma are made again.
    EXPECT_EQ(FormatoTiempo(MsATiempo(5000)), QStringLiteral("ss.zzz"));
    EXPECT_EQ(SinTiempoVuelta(), QStringLiteral("--:--.---"));
    LocaleGuard spanish{QLocale(QLocale::Spanish, QLocale::Spain)};
    EXPECT_EQ(DecimalSeparator(), QStringLiteral(","));
    EXPECT_EQ(SinTiempoVuelta(), QStringLiteral("--:--,---"));
    EXPECT_EQ(FormatoVuelta(), QStringLiteral("nn:ss,zzz"));
    EXPECT_EQ(FormatoTiempo(MsATiempo(5000)), QStringLiteral("ss,zzz"));
    EXPECT_EQ(TiempoATexto(3, MsATiempo(45678)), QStringLiteral("45,678"));
    // 75678 ms is 1 minute and 15.678 seconds. The check on TextoATiempo below reads the same text
    // back, comma included, to the same number.
    EXPECT_EQ(FormatearTiempo(FormatoVuelta(), MsATiempo(75678)), QStringLiteral("01:15,678"));
    EXPECT_EQ(TiempoALectura(true, true, false, MsATiempo(5250), true, nullptr), QStringLiteral("5,250 segundos"));
    EXPECT_EQ(TiempoAMs(TextoATiempo(QStringLiteral("01:15,678"))), 75678);
    // File texts keep the point whatever the locale.
    EXPECT_EQ(FloatAPunto(1234.5), QStringLiteral("1234.50"));
    EXPECT_DOUBLE_EQ(TextoAFloat(QStringLiteral("2.5")), 2.5);
    EXPECT_DOUBLE_EQ(TextoAFloat(QStringLiteral("2,5")), 2.5);
}

TEST(SharedValues, VersionTexts)
{
    const ProgramVersion v = ProgramVersionNumbers();
    EXPECT_EQ(v.major, KOLVAR_VERSION_MAJOR);
    EXPECT_EQ(v.build, KOLVAR_VERSION_BUILD);
    const QString expected = QStringLiteral("%1.%2.%3 Build %4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
    EXPECT_EQ(VersionPrograma(), expected);
    EXPECT_EQ(TextoVersion(), QStringLiteral("Kolvar ") + expected);

    QString text;
    // An empty path stands for the running program. The pattern has two places, filled by the
    // major and minor numbers; the remaining numbers are left out.
    EXPECT_TRUE(VersionFichero(QString(), QStringLiteral("v%d.%d"), text));
    EXPECT_EQ(text, QStringLiteral("v%1.%2").arg(v.major).arg(v.minor));
    EXPECT_TRUE(VersionFichero(QCoreApplication::applicationFilePath(), QStringLiteral("Kolvar"), text));
    EXPECT_EQ(text, expected);
    testsupport::TempDir dir;
    // A file of one byte carries no version. The call must return false and also clear the text,
    // which still holds the result of the previous call.
    EXPECT_FALSE(VersionFichero(dir.write(QStringLiteral("other.bin"), "x"), QStringLiteral("Kolvar"), text));
    EXPECT_TRUE(text.isEmpty());
}

TEST(SharedTexts, FollowTheInterfaceLanguage)
{
    testsupport::TempDir dir;
    dir.write(QStringLiteral("en/LC_MESSAGES/kolvar.mo"),
              MoCatalogue({{"hora", "hour"}, {"segundos", "seconds"}, {"Sesión", "Session"}}));
    // The folder is set before the language so that the switch finds the catalogue just written.
    platform::SetCatalogueFolder(dir.path());
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("en")));
    EXPECT_EQ(Text(SharedText::Session), QStringLiteral("Session"));
    EXPECT_EQ(Text(SharedText::Interval), QStringLiteral("Intervalo"));  // not in the catalogue
    // One hour and seven seconds have no minutes, so that part is left out instead of reading as
    // zero.
    EXPECT_EQ(TiempoALectura(false, true, false, MsATiempo(3600000 + 7000), false, nullptr),
              QStringLiteral("1 hour  7 seconds"));
    platform::SetLanguage(QStringLiteral("es"));
    // Language and folder are put back before the temporary folder goes away, so later tests do
    // not look for a catalogue in it.
    platform::SetCatalogueFolder(QString());
    EXPECT_EQ(Text(SharedText::Session), QStringLiteral("Sesión"));
    EXPECT_STREQ(SourceText(SharedText::Kolvar), "Kolvar");
}

// With the shipped English catalogue every shared text reads in English: the log's "Final de carrera. Pista
// cerrada." and the race duration's "minutos" stayed Spanish. Only the few that read the same in both are alike.
TEST(SharedTexts, HaveTheirEnglishInTheShippedCatalogue)
{
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("en_US")));
    const QSet<SharedText> iguales = {SharedText::Kolvar, SharedText::Pos, SharedText::Gap, SharedText::Top10};
    // The loop runs from 0 to Session, so a text with a higher value would go unchecked.
    for (int i = 0; i <= int(SharedText::Session); ++i) {
        const auto texto = SharedText(i);
        // The comparison works both ways: a text outside the set must differ from its source, and
        // one inside the set must be equal to it.
        EXPECT_EQ(Text(texto) == QString::fromUtf8(SourceText(texto)), iguales.contains(texto)) << SourceText(texto);
    }
    EXPECT_EQ(Text(SharedText::Minutes), QStringLiteral("minutes"));
    platform::SetLanguage(QStringLiteral("es"));
}

TEST(Numbers, TextoAFloat)
{
    const std::pair<const char *, double> good[] = {
        {"1.5", 1.5}, {"1,5", 1.5}, {" 2.25 ", 2.25}, {"-3", -3}, {"1e3", 1000}, {"0", 0},
    };
    for (const auto &[text, value] : good)
        EXPECT_DOUBLE_EQ(TextoAFloat(QString::fromUtf8(text)), value) << text;
    // Unlike a plain conversion, "nan" and "inf" are refused, as are an empty text, a second
    // separator and trailing letters.
    for (const char *bad : {"", "abc", "1.2.3", "1,5,0", "nan", "inf", "1.5x"})
        EXPECT_THROW(TextoAFloat(QString::fromUtf8(bad)), platform::EConvertError) << bad;
}

TEST(Numbers, TextoAFloatDef)
{
    // An empty text gives 0, not the default; the default of 7 is for text that cannot be read as
    // a number.
    EXPECT_DOUBLE_EQ(TextoAFloatDef(QString(), 7), 0);
    EXPECT_DOUBLE_EQ(TextoAFloatDef(QStringLiteral("x"), 7), 7);
    EXPECT_DOUBLE_EQ(TextoAFloatDef(QStringLiteral("2,5"), 7), 2.5);
}

TEST(Numbers, SmallTexts)
{
    EXPECT_EQ(FloatAPunto(3.14159), QStringLiteral("3.14"));
    EXPECT_EQ(FloatAPunto(-2), QStringLiteral("-2.00"));
    EXPECT_EQ(SiNo(true), QStringLiteral("SI"));
    EXPECT_EQ(SiNo(false), QStringLiteral("NO"));
    const std::pair<int, const char *> modes[] = {
        {0, "New turn and relay window start together"},
        {1, "New turn starts in the middle of relay window"},
        {2, "New turn starts after relay window"},
        {3, "Unknown"},
        {-1, "Unknown"},
    };
    for (const auto &[mode, text] : modes)
        EXPECT_EQ(TextoModoRelevo(mode), QString::fromUtf8(text));
    // States outside 0 to 2 fall back to icon 1, the same as state 0.
    const std::pair<int, int> icons[] = {{0, 1}, {1, 0}, {2, 22}, {3, 1}, {-1, 1}};
    for (const auto &[state, icon] : icons)
        EXPECT_EQ(IconoEstado(state), icon) << state;
}

TEST(Lists, ExtraerElemento)
{
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"12,34", "12", "34"}, {"34", "34", ""}, {"", "", ""}, {",5", "", "5"}, {"a,b,c", "a", "b,c"},
    };
    for (const auto &[list, item, rest] : cases) {
        // The item starts as "old" so that an empty result shows it was really overwritten. The
        // list is changed in place: "a,b,c" yields "a" and keeps "b,c", and without a comma the
        // whole list becomes the item.
        QString l = QString::fromUtf8(list), i = QStringLiteral("old");
        ExtraerElemento(l, i);
        EXPECT_EQ(i, QString::fromUtf8(item)) << list;
        EXPECT_EQ(l, QString::fromUtf8(rest)) << list;
    }
}

TEST(Lists, ContarOcurrencias)
{
    // Matches do not overlap: in "aaa" the search goes on after the first two letters, so the
    // count is 1. An empty part counts as 0.
    const std::tuple<const char *, const char *, int> cases[] = {
        {"ab", "abcab", 2}, {"aa", "aaaa", 2}, {"aa", "aaa", 1}, {"", "abc", 0}, {"x", "", 0}, {"z", "abc", 0},
    };
    for (const auto &[part, text, count] : cases)
        EXPECT_EQ(ContarOcurrencias(QString::fromUtf8(part), QString::fromUtf8(text)), count) << part << "/" << text;
}

TEST(Lists, RellenarDerecha)
{
    // The text is padded or cut to the width and one separating space is then added, so the result
    // is one longer than the width: 6 characters for a width of 5.
    EXPECT_EQ(RellenarDerecha(QStringLiteral("ABC"), 5), QStringLiteral("ABC   "));
    EXPECT_EQ(RellenarDerecha(QStringLiteral("ABCDEFG"), 5), QStringLiteral("ABCDE "));
    EXPECT_EQ(RellenarDerecha(QString(), 0), QStringLiteral(" "));
}

TEST(Lists, DesescaparTexto)
{
    EXPECT_EQ(DesescaparTexto(QStringLiteral("a\\tb\\nc\\r")), QStringLiteral("a\tb\nc\r"));
    // The size is checked because a zero character inside a QString does not end it.
    const QString zero = DesescaparTexto(QStringLiteral("x\\0y"));
    ASSERT_EQ(zero.size(), 3);
    EXPECT_EQ(zero[1], QChar(0));
    // An unknown escape and a lone backslash at the end stay as they are.
    EXPECT_EQ(DesescaparTexto(QStringLiteral("\\x \\")), QStringLiteral("\\x \\"));
}

TEST(Lists, IndiceEnLista)
{
    const QStringList list{QStringLiteral("X"), QStringLiteral("Ñandú"), QStringLiteral("ñandú")};
    // Case is ignored for accented letters too. Entries 1 and 2 both match, and the first one
    // wins.
    EXPECT_EQ(IndiceEnLista(QStringLiteral("ÑANDÚ"), list), 1);
    EXPECT_EQ(IndiceEnLista(QStringLiteral("y"), list), -1);
    EXPECT_EQ(IndiceEnLista(QStringLiteral("x"), {}), -1);
}

TEST(Lists, VaciarListaObjetosFreesFromLastToFirst)
{
    struct Tracked {
        int id;
        std::vector<int> *freed;
        // Each object records its id when destroyed, which makes the order of deletion visible.
        // The vector it writes to must outlive the objects.
        ~Tracked() { freed->push_back(id); }
    };
    std::vector<int> freed;
    QList<Tracked *> list{new Tracked{0, &freed}, new Tracked{1, &freed}, new Tracked{2, &freed}};
    VaciarListaObjetos(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(freed, (std::vector<int>{2, 1, 0}));

    // The same call must also accept a std::vector of pointers.
    std::vector<Tracked *> one{new Tracked{7, &freed}};
    VaciarListaObjetos(one);
    EXPECT_TRUE(one.empty());
    EXPECT_EQ(freed.back(), 7);
}

TEST(Lists, WideABufferHoldsUtf16LittleEndian)
{
    // Each character takes two bytes, low byte first: the euro sign 0x20AC becomes AC 20. The
    // length 6 is given explicitly because the zero bytes would otherwise end the literal early.
    EXPECT_EQ(WideABuffer(QStringLiteral("Añ€")), QByteArray("A\0\xF1\0\xAC\x20", 6));
    EXPECT_TRUE(WideABuffer(QString()).isEmpty());
}
