#include "ManagerGlobal.h"

#include <QLocale>
#include "KolvarTest.h"

#include "Exception.h"

using namespace manager;

namespace {

// Switches the default locale for one test.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

}  // namespace

TEST(ManagerGlobal, GuidRoutines)
{
    EXPECT_EQ(GuidAHex(GuidVacio), QString(32, QLatin1Char('0')));
    const QUuid g(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    // Memory order: the first three fields little-endian, the last eight bytes as they are.
    EXPECT_EQ(GuidAHex(g), QStringLiteral("33221100554477668899AABBCCDDEEFF"));
    EXPECT_EQ(GuidATexto(g), QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    EXPECT_TRUE(GuidNulo(GuidVacio));
    EXPECT_TRUE(GuidIguales(g, QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"))));
    const QUuid fresh = NuevoGuid();
    EXPECT_FALSE(GuidNulo(fresh));
    EXPECT_FALSE(GuidIguales(fresh, NuevoGuid()));
}

TEST(ManagerGlobal, QuitarExtension)
{
    const std::pair<const char *, const char *> cases[] = {
        {"race.final.rcf", "race"}, {"carrera", "carrera"}, {"carrera.", "carrera."}, {".", "."}, {"", ""}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(QuitarExtension(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(ManagerGlobal, TextHelpers)
{
    EXPECT_EQ(BoolATexto(true), QStringLiteral("true"));
    EXPECT_EQ(BoolATexto(false), QStringLiteral("false"));
    const QStringList list{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("dos")};
    EXPECT_EQ(IndiceEnLista(QStringLiteral("DOS"), list), 1);
    EXPECT_EQ(IndiceEnLista(QStringLiteral("tres"), list), -1);
    QString element = QStringLiteral("<piloto");
    AnadirAtributo(element, QStringLiteral("nombre"), QStringLiteral("O'Neil & \"Hijos\" <1>"));
    EXPECT_EQ(element, QStringLiteral("<piloto nombre='O&apos;Neil &amp; &quot;Hijos&quot; &lt;1&gt;'"));
    EXPECT_EQ(CampoATexto(QVariant()), QString());
    EXPECT_EQ(CampoATexto(QVariant(QStringLiteral("  Ana\t"))), QStringLiteral("Ana"));
    EXPECT_EQ(CampoATexto(QVariant(42)), QStringLiteral("42"));
}

TEST(ManagerGlobal, TextoAFloatAcceptsEitherSeparator)
{
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Spanish, QLocale::Spain)}) {
        LocaleScope scope(locale);
        EXPECT_DOUBLE_EQ(TextoAFloat(QStringLiteral("3,5")), 3.5) << locale.name().toStdString();
        EXPECT_DOUBLE_EQ(TextoAFloat(QStringLiteral("3.5")), 3.5) << locale.name().toStdString();
        EXPECT_THROW(TextoAFloat(QStringLiteral("tres")), platform::EConvertError);
        EXPECT_THROW(TextoAFloat(QString()), platform::EConvertError);
    }
}

TEST(ManagerGlobal, TextoAFloatDefUsesOnlyTheLocaleSeparator)
{
    LocaleScope scope(QLocale::c());
    EXPECT_EQ(TextoAFloatDef(QString(), 7), 0);
    EXPECT_DOUBLE_EQ(TextoAFloatDef(QStringLiteral("3.5"), 7), 3.5);
    EXPECT_EQ(TextoAFloatDef(QStringLiteral("3,5"), 7), 7);
    EXPECT_EQ(TextoAFloatDef(QStringLiteral("x"), -1), -1);
}

TEST(ManagerGlobal, DurationFormats)
{
    const double second = 1.0 / 86400;
    const struct {
        double days;
        const char *pattern;
        const char *text;
    } cases[] = {
        {59.999 * second, "ss.zzz", "59.999"},
        {60 * second, "nn:ss.zzz", "01:00.000"},
        {(59 * 60 + 59.5) * second, "nn:ss.zzz", "59:59.500"},
        {3600 * second, "hh:nn:ss.zzz", "01:00:00.000"},
        {(2 * 3600 + 3 * 60 + 4.005) * second, "hh:nn:ss.zzz", "02:03:04.005"},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(FormatoTiempo(k.days), QString::fromLatin1(k.pattern)) << k.text;
        EXPECT_EQ(TiempoATexto(k.days), QString::fromLatin1(k.text));
    }
}

TEST(ManagerGlobal, MinutosAHMS)
{
    const struct {
        double minutes;
        int h, m, s;
    } cases[] = {{2.7, 0, 2, 42}, {125.25, 2, 5, 15}, {0.995, 0, 0, 60}, {60, 1, 0, 0}, {0, 0, 0, 0}};
    for (const auto &k : cases) {
        int h = -1, m = -1, s = -1;
        MinutosAHMS(k.minutes, h, m, s);
        EXPECT_EQ(h, k.h) << k.minutes;
        EXPECT_EQ(m, k.m) << k.minutes;
        EXPECT_EQ(s, k.s) << k.minutes;
    }
}
