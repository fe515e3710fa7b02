/*
 * Checks how durations and dates turn into text and back. A duration is a double that counts days,
 * so the tests state times in whole milliseconds and convert them through DesdeMs and TiempoAMs.
 * The written forms come from TiempoATexto, FormatoTiempo and FormatearTiempo, and TextoATiempo
 * reads them back. The spoken forms come from TiempoALectura, which also depends on the global
 * DecimalesLectura; the SpokenTime fixture saves and restores it, and the tests set it before the
 * calls that depend on it.
 */
#include "uGlobal.h"

#include "Exception.h"
#include "LocaleGuard.h"
#include "uIdiomas.h"

#include <array>
#include <limits>
#include <utility>
#include <QLocale>

#include "KolvarTest.h"

using namespace timing;


namespace {

// Durations in milliseconds, in 64 bits because 1000 hours is 3,600,000,000 and would overflow a
// 32-bit int.
constexpr std::int64_t Second = 1000;
constexpr std::int64_t Minute = 60 * Second;
constexpr std::int64_t Hour = 60 * Minute;

// Turns milliseconds into the day unit: 24 * Hour becomes 1.0.
double DesdeMs(std::int64_t ms) { return MsATiempo(ms); }

}  // namespace

TEST(Duration, MillisecondsSurviveTheDayUnit)
{
    // Many of these have no exact value as a fraction of a day, so a conversion that cut instead
    // of rounding could lose a millisecond. The values around 24 hours check that whole days are
    // kept.
    for (std::int64_t ms : {std::int64_t(0), std::int64_t(1), std::int64_t(999), 59 * Second + 999, 24 * Hour - 1,
                            24 * Hour, 36 * Hour + 7, 1000 * Hour + 1})
        EXPECT_EQ(TiempoAMs(DesdeMs(ms)), ms) << ms;
}

TEST(Duration, TiempoAMsRoundsToTheNearestMillisecond)
{
    EXPECT_EQ(TiempoAMs(1.4 / 86400000), 1);
    EXPECT_EQ(TiempoAMs(1.6 / 86400000), 2);
    EXPECT_EQ(TiempoAMs(59999.6 / 86400000), 60000);
    // A mean of whole milliseconds that ends in a half rounds up, as the stored results do, though the days that
    // hold it read a hair under the half.
    for (const auto [total, vueltas, media] : {std::array<std::int64_t, 3>{100011, 2, 50006}, {101530, 20, 5077},
                                               {100031, 2, 50016}, {-100011, 2, -50006}}) {
        // 100011 / 2 is 50005.5 and must give 50006, while -50005.5 must give -50006, so halves
        // move away from zero. Dividing in two steps lets in the small error that the rounding has
        // to absorb.
        const double dias = double(total) / 86400000 / double(vueltas);
        EXPECT_EQ(TiempoAMs(dias), media) << total << " / " << vueltas;
    }
}

TEST(Duration, ATimeThatIsNotANumberOrPastAnyRaceIsTheLongestTime)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Infinities and huge values keep their sign, but NaN gives the positive limit whichever sign
    // it carries.
    for (const auto &[t, ms] : {std::pair{nan, MsSinFin}, {-nan, MsSinFin}, {inf, MsSinFin}, {-inf, -MsSinFin},
                                {1e300, MsSinFin}, {-1e300, -MsSinFin}}) {
        EXPECT_EQ(TiempoAMs(t), ms) << t;
        // Every text made of such a time stays in range (the sanitizer stops at an overflow).
        EXPECT_FALSE(FormatearTiempo(FormatoTiempo(t), t).isEmpty()) << t;
        EXPECT_FALSE(TiempoATexto(3, t).isEmpty()) << t;
        EXPECT_FALSE(TiempoALectura(true, true, false, t, false, nullptr).isEmpty()) << t;
    }
    // A real time, even of 1000 hours, must stay below the limit, or it could not be told from an
    // endless one.
    EXPECT_LT(TiempoAMs(DesdeMs(1000 * Hour)), MsSinFin);
}

TEST(Duration, TiempoASegundosDropsMillisecondsAndKeepsDays)
{
    EXPECT_EQ(TiempoASegundos(DesdeMs(3 * Second)), 3);
    // Milliseconds are cut, not rounded: 2.999 seconds counts as 2.
    EXPECT_EQ(TiempoASegundos(DesdeMs(2 * Second + 999)), 2);
    EXPECT_EQ(TiempoASegundos(DesdeMs(24 * Hour + Hour + Second + 999)), 86400 + 3600 + 1);
}

struct DisplayCase {
    // Used below one minute only. 0 keeps the separator, as in "45.", and -1 drops that as well.
    int decimals;
    std::int64_t ms;
    const char *text;
};

TEST(Duration, TiempoATexto)
{
    // The size of the time picks the form: seconds with the chosen decimals, then minutes with one
    // decimal, then hours with none. Digits are cut, so 45.678 with two decimals reads 45.67.
    const DisplayCase cases[] = {
        {2, 45 * Second + 678, "45.67"},
        {2, Minute + 15 * Second + 678, "01:15.6"},
        {2, 3 * Hour + 2 * Minute + Second, "03:02:01"},
        {3, 45 * Second + 678, "45.678"},
        {0, 45 * Second + 678, "45."},
        {-1, 5 * Second, "05"},
        {3, 0, "00.000"},
        {3, 59 * Second + 999, "59.999"},
        {3, Minute, "01:00.0"},  // exactly one minute is no longer "00.000"
        {3, 59 * Minute + 59 * Second + 999, "59:59.9"},
        {3, Hour, "01:00:00"},  // exactly one hour is no longer "00:00.0"
        {3, 25 * Hour, "25:00:00"},
        {3, 100 * Hour + 61 * Second, "100:01:01"},
        {3, -(45 * Second + 678), "-45.678"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TiempoATexto(c.decimals, DesdeMs(c.ms)), QString::fromUtf8(c.text)) << c.ms << " d=" << c.decimals;
}

TEST(Duration, TiempoATextoRoundsSubMillisecondsFirst)
{
    // 59999.6 ms becomes 60000 before the form is chosen. Choosing first would pick the seconds
    // form for a full minute.
    EXPECT_EQ(TiempoATexto(3, 59999.6 / 86400000), QStringLiteral("01:00.0"));
}

TEST(Duration, FormatoTiempoBoundaries)
{
    // The limits belong to the larger form: exactly one minute already shows minutes, and exactly
    // one hour shows hours.
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "ss.zzz"},
        {59 * Second + 999, "ss.zzz"},
        {Minute, "nn:ss.zzz"},
        {59 * Minute + 59 * Second + 999, "nn:ss.zzz"},
        {Hour, "hh:nn:ss"},
        {30 * Hour, "hh:nn:ss"},
    };
    for (const auto &[ms, format] : cases)
        EXPECT_EQ(FormatoTiempo(DesdeMs(ms)), QString::fromUtf8(format)) << ms;
}

TEST(Duration, FormatearTiempoLetsTheLargestUnitCarryTheWhole)
{
    // The largest unit in the pattern is not wrapped, so 61 minutes under "nn" reads 61 and 75
    // seconds under "ss" reads 75. A single letter means no padding, which is why 7 ms under "z"
    // prints as "7". Quoted text is copied, letter case is ignored, and a negative time gets one
    // sign in front.
    const std::tuple<const char *, std::int64_t, const char *> cases[] = {
        {"hh:nn:ss.zzz", 25 * Hour + Second + 500, "25:00:01.500"},
        {"h:nn:ss", Hour + 2 * Minute + 3 * Second, "1:02:03"},
        {"hh:nn:ss", 2 * Minute, "00:02:00"},
        {"nn:ss.zzz", 61 * Minute, "61:00.000"},
        {"ss.zzz", 75 * Second + 678, "75.678"},
        {"HH:NN:SS", 5 * Hour + 4 * Minute + 3 * Second, "05:04:03"},
        {"s.z", 5 * Second + 7, "5.7"},
        {"'hs='ss", 5 * Second, "hs=05"},
        {"nn:ss.zzz", -(Minute + 5), "-01:00.005"},
        {"", 5 * Second, ""},
    };
    for (const auto &[pattern, ms, text] : cases)
        EXPECT_EQ(FormatearTiempo(QString::fromUtf8(pattern), DesdeMs(ms)), QString::fromUtf8(text)) << pattern;
}

TEST(Duration, TextoATiempoReadsByPosition)
{
    // Fields are found by where they stand, and hours may have more than two digits. Short
    // decimals are filled on the right, so "45.6" is 600 ms and not 6.
    const std::pair<const char *, std::int64_t> cases[] = {
        {"01:02:03.456", Hour + 2 * Minute + 3 * Second + 456},
        {"02:03.456", 2 * Minute + 3 * Second + 456},
        {"03.456", 3 * Second + 456},
        {"01-02-03,456", Hour + 2 * Minute + 3 * Second + 456},  // separators are not examined
        {"25:00:00.000", 25 * Hour},
        {"100:00:00.001", 100 * Hour + 1},
        {"576:00:00.000", 576 * Hour},  // 24 days: the longest time a file holds
        {"01:15.6", Minute + 15 * Second + 600},
        {"45.6", 45 * Second + 600},
        {"45", 45 * Second},
    };
    for (const auto &[text, ms] : cases)
        EXPECT_EQ(TiempoAMs(TextoATiempo(QString::fromUtf8(text))), ms) << text;
}

TEST(Duration, TextoATiempoRejectsBadTexts)
{
    // Fields need their full two digits, minutes and seconds stop at 59, and signs are refused.
    // 576 hours is the last accepted value, so one millisecond more throws. The twenty-digit hour
    // does not fit in 64 bits and must be refused, not wrapped.
    for (const char *text : {"", "ab.cde", "5.3", "-1.000", "01:60.000", "00:00:61.000", "1:02:03.456",
                             "01:02:03.45x", "0x:02.000", "01:02:+3.456", "576:00:00.001",
                             "99999999999999999999:00:00.000"})
        EXPECT_THROW(TextoATiempo(QString::fromUtf8(text)), platform::EConvertError) << text;
}

TEST(Duration, LongFormRoundTripsEveryDuration)
{
    for (std::int64_t ms : {std::int64_t(0), 59 * Second + 999, Minute, Hour - 1, Hour, 24 * Hour - 1, 24 * Hour,
                            25 * Hour + Minute + Second + 1, 99 * Hour + 59 * Minute, 150 * Hour + 999}) {
        // This pattern loses nothing, because hours carry whole days and milliseconds are written
        // out: 25 hours stays "25", not a day and "01".
        const QString text = FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), DesdeMs(ms));
        EXPECT_EQ(TiempoAMs(TextoATiempo(text)), ms) << text.toStdString();
    }
}

TEST(Dates, YyyymmddTexts)
{
    EXPECT_EQ(FechaAAAAMMDD(QDate(2024, 3, 7)), QStringLiteral("20240307"));
    EXPECT_EQ(LeerFechaAAAAMMDD(QStringLiteral("20240307")), QDate(2024, 3, 7));
    // A letter, month 13, 30 February and a text one digit short. Bad dates give a null date,
    // where bad durations throw.
    for (const char *bad : {"", "2024x307", "20241301", "20240230", "2024030"})
        EXPECT_TRUE(LeerFechaAAAAMMDD(QString::fromUtf8(bad)).isNull()) << bad;
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// Supplies two sets of spoken words and protects DecimalesLectura. TearDown runs even when a check
// fails, so a changed setting does not reach later tests.
class SpokenTime : public ::testing::Test {
protected:
    void SetUp() override { saved_ = DecimalesLectura; }
    void TearDown() override { DecimalesLectura = saved_; }

    // Builds a language from its name and the singular and plural of each unit. There is no place
    // here for a third form.
    static TTTSlanguage Language(const char *name, const char *hour, const char *hours, const char *minute,
                                 const char *minutes, const char *second, const char *seconds)
    {
        TTTSlanguage l;
        l.Nombre = QString::fromUtf8(name);
        l.PonerPalabra(PalabraVoz::hora, QString::fromUtf8(hour));
        l.PonerPalabra(PalabraVoz::horas, QString::fromUtf8(hours));
        l.PonerPalabra(PalabraVoz::minuto, QString::fromUtf8(minute));
        l.PonerPalabra(PalabraVoz::minutos, QString::fromUtf8(minutes));
        l.PonerPalabra(PalabraVoz::segundo, QString::fromUtf8(second));
        l.PonerPalabra(PalabraVoz::segundos, QString::fromUtf8(seconds));
        return l;
    }

    // Czech needs another form for 2 to 4, such as "hodiny". It is not among these words, so
    // TiempoALectura has to supply it on recognising the name.
    const TTTSlanguage czech = Language("Czech", "hodina", "hodin", "minuta", "minut", "sekunda", "sekund");
    const TTTSlanguage english = Language("English", "hour", "hours", "minute", "minutes", "second", "seconds");

private:
    int saved_ = 0;
};

struct SpokenCase {
    bool decimals, words, sayZero;
    std::int64_t ms;
    // Forces three decimals whatever the setting: 5.25 seconds reads "5.250" even with
    // DecimalesLectura at 0.
    bool threeDecimals;
    // Copied into the global before the call. A setting of 9 gives the same three decimals as 3
    // would.
    int decimalesLectura;
    int language;  // 0 none, 1 Czech, 2 English
    const char *text;
};

}  // namespace

TEST_F(SpokenTime, TiempoALectura)
{
    // Without a language the words are Spanish. After hours, absent minutes still leave their
    // space, hence the double spaces in "1 hora  5.25 segundos". Zero is silent unless sayZero is
    // set.
    const SpokenCase cases[] = {
        {true, true, false, Hour + 5 * Second + 250, false, 2, 0, "1 hora  5.25 segundos"},
        {true, true, false, 3 * Second, false, 2, 1, "3 sekundy"},
        {false, true, false, 0, false, 2, 0, ""},
        {false, true, true, 0, false, 2, 0, "0 segundos"},
        {true, true, false, 0, false, 2, 0, ""},  // "0.00" is zero as well
        {true, true, true, 0, false, 2, 0, "0.00 segundos"},
        {true, true, false, Second, false, 2, 0, "1 segundo"},
        {true, false, false, Second, false, 2, 0, "1 "},
        {true, false, false, 2 * Second, false, 2, 0, "2 "},
        {true, true, false, 4 * Second, false, 2, 0, "4 segundos"},
        {true, false, false, 5 * Second + 250, false, 2, 0, "5.25 "},
        {false, true, false, 5 * Second + 999, false, 2, 0, "5 segundos"},
        {true, true, false, 5 * Second + 250, true, 0, 0, "5.250 segundos"},
        {true, true, false, 5 * Second + 250, false, 0, 0, "5 segundos"},
        {true, true, false, 5 * Second + 250, false, 9, 0, "5.250 segundos"},
        {true, true, false, 2 * Hour + 3 * Minute, false, 2, 0, "2 horas 3 minutos "},
        {true, true, false, 25 * Hour, false, 2, 0, "25 horas  "},
        {true, true, false, Minute + Second, false, 2, 0, "1 minuto 1 segundo"},
        {true, true, false, 2 * Hour + 3 * Minute + 4 * Second, false, 2, 1, "2 hodiny 3 minuty 4 sekundy"},
        {true, true, false, 5 * Hour + 7 * Minute + 12 * Second + 500, false, 1, 1, "5 hodin 7 minut 12.5 sekund"},
        {true, true, false, Hour + Minute + 3 * Second, false, 2, 2, "1 hour 1 minute 3 seconds"},
        {true, true, false, 12 * Minute + 7 * Second + 10, false, 2, 2, "12 minutes 7.01 seconds"},
    };
    for (const auto &c : cases) {
        // The setting is not a parameter, so it has to be in place before the call.
        DecimalesLectura = c.decimalesLectura;
        const TTTSlanguage *language = c.language == 1 ? &czech : c.language == 2 ? &english : nullptr;
        EXPECT_EQ(TiempoALectura(c.decimals, c.words, c.sayZero, DesdeMs(c.ms), c.threeDecimals, language),
                  QString::fromUtf8(c.text))
            << c.text;
    }
}

// The decimals setting of spoken times: with none there is no separator, and whole seconds take the word of their
// count as exact ones do.
TEST_F(SpokenTime, DecimalsOfTheSpokenSeconds)
{
    // Digits are cut, never rounded: 1.999 seconds reads "1 segundo" with no decimals and "1.9
    // segundos" with one. 0.4 seconds cut to none is zero, so nothing is said. Whole seconds such
    // as 3 lose their decimals, while 12 keeps them as "12.00". In Czech a fraction takes the
    // plural, so 2.5 is "sekund" although 2 is "sekundy".
    const struct {
        std::int64_t ms;
        int decimales;
        int language;  // 0 none, 1 Czech, 2 English
        const char *text;
    } cases[] = {
        {7 * Second + 250, 0, 0, "7 segundos"},
        {7 * Second + 250, 1, 0, "7.2 segundos"},
        {7 * Second + 250, 2, 0, "7.25 segundos"},
        {7 * Second + 250, 3, 0, "7.250 segundos"},
        {Second + 999, 0, 0, "1 segundo"},
        {Second + 999, 1, 0, "1.9 segundos"},
        {Second + 999, 0, 2, "1 second"},
        {2 * Second + 500, 0, 1, "2 sekundy"},
        {2 * Second + 500, 1, 1, "2.5 sekund"},
        {12 * Second, 0, 0, "12 segundos"},
        {12 * Second, 2, 0, "12.00 segundos"},
        {3 * Second, 3, 0, "3 segundos"},
        {400, 0, 0, ""},
        {400, 1, 0, "0.4 segundos"},
        {Minute + 5 * Second + 250, 0, 0, "1 minuto 5 segundos"},
        {Minute + 5 * Second + 250, 2, 0, "1 minuto 5.25 segundos"},
        {2 * Minute + 400, 0, 0, "2 minutos "},
        {Hour + Minute + Second + 999, 3, 2, "1 hour 1 minute 1.999 seconds"},
        {Hour + 30 * Second + 10, 0, 1, "1 hodina  30 sekund"},
    };
    for (const auto &c : cases) {
        DecimalesLectura = c.decimales;
        const TTTSlanguage *language = c.language == 1 ? &czech : c.language == 2 ? &english : nullptr;
        EXPECT_EQ(TiempoALectura(true, true, false, DesdeMs(c.ms), false, language), QString::fromUtf8(c.text))
            << c.ms << " ms, " << c.decimales << " decimals";
    }
    // The separator follows the locale, so one decimal reads "7,2" here. With no decimals there is
    // no separator for the locale to change.
    testsupport::LocaleGuard aleman{QLocale(QLocale::German, QLocale::Germany)};
    const double t = DesdeMs(7 * Second + 250);
    DecimalesLectura = 0;
    EXPECT_EQ(TiempoALectura(true, true, false, t, false, nullptr), QStringLiteral("7 segundos"));
    DecimalesLectura = 1;
    EXPECT_EQ(TiempoALectura(true, true, false, t, false, nullptr), QStringLiteral("7,2 segundos"));
}

TEST_F(SpokenTime, CzechIsRecognisedWhateverTheCase)
{
    // The copy differs from the fixture's language only in its name, so "minuty" shows that the
    // name was still recognised.
    TTTSlanguage upper = czech;
    upper.Nombre = QStringLiteral("CZECH");
    EXPECT_EQ(TiempoALectura(true, true, false, DesdeMs(2 * Minute), false, &upper), QStringLiteral("2 minuty "));
}

TEST_F(SpokenTime, AnsiFormIsUtf8WithDecimals)
{
    DecimalesLectura = 1;
    // This form takes neither a words nor a zero option: it speaks the units, and a zero time
    // gives no bytes at all.
    EXPECT_EQ(TiempoALecturaAnsi(true, DesdeMs(7 * Second + 340), &czech), QByteArray("7.3 sekund"));
    EXPECT_EQ(TiempoALecturaAnsi(false, DesdeMs(0), nullptr), QByteArray());
}
