/*
 * Pins down the text that the FormatW family builds from a format and a list of typed arguments,
 * and the errors it raises. Most tests are tables of format, arguments and expected text or
 * message, run row by row through expectCases or expectErrors. Floating conversions are also
 * compared with snprintf on generated values and tried under a German default locale. The
 * remaining tests cover long results, writing into a fixed buffer, the step that replaces floating
 * conversions ahead of the others, and TrimW.
 */
#include "uFormatW.h"

#include <QLocale>
#include "KolvarTest.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>

using namespace manager;
using namespace Qt::StringLiterals;

namespace {

// Readable failures: gtest prints std::string, not QString.
std::string u8(const QString &text) { return text.toStdString(); }

struct Case {
    QString format;
    FormatArgs args;
    QString expected;
};

// Runs each row under a trace of its format, so a failure names the row. An exception is turned
// into a failure of that row alone, and the rows after it still run.
void expectCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.format));
        try {
            EXPECT_EQ(u8(FormatW(c.format, c.args)), u8(c.expected));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "raised: " << e.what();
        }
    }
}

const QString kName = QStringLiteral("Alessandro Bartolomeo Zuc");  // 25 characters

TEST(FormatW, IntegersWidthAndPrecision)
{
    // Precision sets the least number of digits, the sign comes on top, and the width then pads
    // with blanks: for "%6.3d" and -5 the steps are "005", "-005" and "  -005". The smallest
    // 32-bit and 64-bit values are included because their magnitude does not fit the signed type
    // of the same size. In "%x" a negative number shows the digits of its own size, 8 for a 32-bit
    // argument and 16 for a 64-bit one.
    expectCases({
        {u"%d"_s, {42}, u"42"_s},
        {u"%5d|"_s, {42}, u"   42|"_s},
        {u"%-5d|"_s, {42}, u"42   |"_s},
        {u"%1d"_s, {12345}, u"12345"_s},                   // the width never cuts
        {u"%.3d"_s, {-5}, u"-005"_s},
        {u"%6.3d|"_s, {-5}, u"  -005|"_s},
        {u"%.0d"_s, {0}, u"0"_s},
        {u"%.16d"_s, {7}, u"0000000000000007"_s},
        {u"%.20d"_s, {123}, u"123"_s},                     // above 16 the precision is ignored
        {u"%d"_s, {INT_MIN}, u"-2147483648"_s},
        {u"%d"_s, {std::int64_t(-9000000000)}, u"-9000000000"_s},
        {u"%d"_s, {std::numeric_limits<std::int64_t>::min()}, u"-9223372036854775808"_s},
        {u"%.12d"_s, {std::int64_t(-9000000000)}, u"-009000000000"_s},
        {u"%u"_s, {-1}, u"4294967295"_s},                  // negative 32-bit: its unsigned 32-bit value
        {u"%u"_s, {std::int64_t(-1)}, u"18446744073709551615"_s},
        {u"%U"_s, {7u}, u"7"_s},
        {u"%x"_s, {255}, u"FF"_s},
        {u"%.4x"_s, {255}, u"00FF"_s},
        {u"%8.4X|"_s, {255}, u"    00FF|"_s},
        {u"%x"_s, {-1}, u"FFFFFFFF"_s},
        {u"%x"_s, {std::int64_t(0x1234567890ABLL)}, u"1234567890AB"_s},
        {u"%x"_s, {std::int64_t(-2)}, u"FFFFFFFFFFFFFFFE"_s},
    });
}

TEST(FormatW, PointerShowsAllItsDigits)
{
    // Two hexadecimal digits per byte: with 8-byte pointers that is 16, so ABCDEF gets 10 zeros in
    // front and "%24p" adds 8 blanks. Computing it keeps the test valid for other pointer sizes.
    const int digits = int(sizeof(void *)) * 2;
    const void *p = reinterpret_cast<const void *>(std::uintptr_t(0xABCDEF));
    const QString hex = QString(digits - 6, u'0') + u"ABCDEF"_s;
    EXPECT_EQ(u8(FormatW(u"%p"_s, {p})), u8(hex));
    EXPECT_EQ(u8(FormatW(u"[%24p]"_s, {p})), u8(u'[' + QString(24 - digits, u' ') + hex + u']'));
    EXPECT_EQ(u8(FormatW(u"%p"_s, {static_cast<const void *>(nullptr)})), u8(QString(digits, u'0')));
}

TEST(FormatW, StringsOfEveryKind)
{
    // The literal is split after \x91 because the "a" that follows is a hexadecimal digit and
    // would be read as part of the escape.
    const char *utf8 = "\xC3\x91" "and\xC3\xBA";  // "Ñandú" in UTF-8
    expectCases({
        {u"%s"_s, {u"Ωmega 東京"_s}, u"Ωmega 東京"_s},
        {u"%s"_s, {utf8}, u"Ñandú"_s},
        {u"%s"_s, {std::string(utf8)}, u"Ñandú"_s},
        {u"%s"_s, {FormatArg::shortString("short")}, u"short"_s},
        {u"%s"_s, {'A'}, u"A"_s},
        {u"%s"_s, {'\xE9'}, u"\uFFFD"_s},  // a lone byte above 127 is no UTF-8 character
        {u"%s"_s, {QChar(0x0416)}, u"Ж"_s},
        {u"%s"_s, {u'Ж'}, u"Ж"_s},
        {u"%s"_s, {u"wide C text"}, u"wide C text"_s},
        {u"%s"_s, {QVariant(u"variant"_s)}, u"variant"_s},
        {u"%s"_s, {QVariant(42)}, u"42"_s},
        {u"[%s]"_s, {QVariant()}, u"[]"_s},
        {u"[%s]"_s, {QVariant::fromValue(nullptr)}, u"[]"_s},
        {u"[%S]"_s, {u""_s}, u"[]"_s},
        {u"%s"_s, {u"50% off"_s}, u"50% off"_s},  // argument text is never parsed
    });
}

TEST(FormatW, StringPrecisionAndJustification)
{
    // Precision counts characters after decoding, not bytes, so "%.2s" keeps both "Ñ", which takes
    // two bytes, and "a". A dot with no digits means precision 0. The flag character U+1F3C1 takes
    // two UTF-16 units: a precision of 2 would split it and so keeps only "a", while 3 keeps it
    // whole.
    expectCases({
        {u"%.3s"_s, {u"abcdef"_s}, u"abc"_s},
        {u"%.2s"_s, {"\xC3\x91" "and\xC3\xBA"}, u"Ña"_s},
        {u"%.3s"_s, {std::string("abcdef")}, u"abc"_s},
        {u"[%.0s]"_s, {u"abc"_s}, u"[]"_s},
        {u"[%.0s]"_s, {'A'}, u"[]"_s},
        {u"[%.0s]"_s, {QChar(u'Z')}, u"[Z]"_s},  // a wide character ignores the precision
        {u"[%.s]"_s, {u"abc"_s}, u"[]"_s},
        {u"[%6s]"_s, {"ab"}, u"[    ab]"_s},
        {u"[%-6s]"_s, {std::string("ab")}, u"[ab    ]"_s},
        {u"[%-6s]"_s, {"\xC3\x91"}, u"[Ñ     ]"_s},
        {u"[%-3s]"_s, {QChar(u'Z')}, u"[Z  ]"_s},
        {u"[%-20.20s]"_s, {kName}, u"[Alessandro Bartolome]"_s},
        {u"[%-20.20s]"_s, {u"Paula"_s}, u"[Paula               ]"_s},
        {u"[%20.20s]"_s, {u"Paula"_s}, u"[               Paula]"_s},
        // A cut never leaves half of a surrogate pair behind.
        {u"[%.2s]"_s, {u"a\U0001F3C1b"_s}, u"[a]"_s},
        {u"[%.3s]"_s, {u"a\U0001F3C1b"_s}, u"[a\U0001F3C1]"_s},
    });
}

TEST(FormatW, StarTakesWidthAndPrecisionFromArguments)
{
    // Each "*" uses up one argument before the value, even when that argument is unsuitable and
    // counts as 0. A negative width is dropped, not taken as left justification as in C. In "%*:s
    // %s" the star reads 2 as an index, so argument 2, "b", is shown and the next conversion goes
    // on with argument 3, "c".
    expectCases({
        {u"[%*d]"_s, {5, 42}, u"[   42]"_s},
        {u"[%-*d]"_s, {4, 7}, u"[7   ]"_s},
        {u"[%*.*s]"_s, {6, 2, u"abcdef"_s}, u"[    ab]"_s},
        {u"[%.*f]"_s, {1, 2.25}, u"[2.3]"_s},
        {u"[%*.*f]"_s, {7, 3, 3.14159}, u"[  3.142]"_s},
        {u"[%*d]"_s, {u"x"_s, 42}, u"[42]"_s},           // not an integer: 0
        {u"[%*d]"_s, {std::int64_t(5), 42}, u"[42]"_s},  // 64-bit is not a 32-bit integer either
        {u"[%*d]"_s, {-5, 42}, u"[42]"_s},
        {u"[%.*s]"_s, {-1, u"abc"_s}, u"[abc]"_s},        // negative precision: none
        {u"%s %*d %s"_s, {u"a"_s, 3, 7, u"z"_s}, u"a   7 z"_s},
        {u"%*:s %s"_s, {2, u"a"_s, u"b"_s, u"c"_s}, u"b c"_s},  // "*" index
    });
}

TEST(FormatW, ExplicitIndexesAndTheImplicitOneAfterTheHighest)
{
    // A conversion without an index takes the argument after the highest one used so far, not
    // after the latest. In "%1:s %0:s %s" the highest is 1, so the last "%s" shows argument 2
    // although argument 0 was used just before it.
    expectCases({
        {u"%1:s %0:s %s"_s, {u"a"_s, u"b"_s, u"c"_s}, u"b a c"_s},
        {u"%0:s %0:s %s"_s, {u"a"_s, u"b"_s}, u"a a b"_s},
        {u"%2:s %s"_s, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}, u"c d"_s},
        {u"%s %0:s %s"_s, {u"a"_s, u"b"_s}, u"a a b"_s},
        {u"%1:-4d|%0:4s|"_s, {u"x"_s, 9}, u"9   |   x|"_s},
        {u"%1:.2f %0:d %s"_s, {3, 1.5, u"n"_s}, u"1.50 3 n"_s},
    });
}

TEST(FormatW, PercentSigns)
{
    // Arguments that no conversion uses raise no error, as the rows "a%%b%%" and "no conversions"
    // show.
    expectCases({
        {u"100%"_s, {}, u"100"_s},          // a trailing lone "%" is dropped
        {u"%%d"_s, {}, u"%d"_s},
        {u"a%%b%%"_s, {5}, u"a%b%"_s},
        {u"%d%%"_s, {50}, u"50%"_s},
        {u""_s, {}, u""_s},
        {u"no conversions"_s, {1}, u"no conversions"_s},
        // The format ending inside a conversion ends the text there, without error.
        {u"abc%5"_s, {}, u"abc"_s},
        {u"abc%1:"_s, {}, u"abc"_s},
        {u"abc%-"_s, {}, u"abc"_s},
        {u"abc%."_s, {}, u"abc"_s},
        {u"x%1:-5.2"_s, {1, 2}, u"x"_s},
        {u"%d then %3"_s, {1}, u"1 then "_s},
    });
}

TEST(FormatW, FloatingConversionsInTheCLocale)
{
    // In "%e" the precision counts all significant digits, not those after the point: 3 gives
    // "-1.23E-004", and the default shows 15. Rounding can carry into the exponent, as 9.96 to one
    // digit becomes "1E+001". "%g" drops trailing zeros and turns to an exponent when the whole
    // part needs more digits than the precision, as 1234.5 does with 3, or when the value is below
    // 0.0001. 12.125 is exact in binary, so it is a true half and goes up to 12.13.
    expectCases({
        {u"%f"_s, {1.0 / 3}, u"0.33"_s},
        {u"%.3f"_s, {2.0}, u"2.000"_s},
        {u"%.0f"_s, {2.5}, u"3"_s},          // halves round away from zero
        {u"%.0f"_s, {-2.5}, u"-3"_s},
        {u"%.2f"_s, {12.125}, u"12.13"_s},
        {u"%.2f"_s, {12.375}, u"12.38"_s},
        {u"%.2f"_s, {1.005}, u"1.00"_s},     // 1.005 is stored a hair below
        {u"%.2f"_s, {-0.001}, u"0.00"_s},    // no minus sign on a zero
        {u"%.20f"_s, {1.5}, u"1.50"_s},      // above 18: the default precision
        {u"%.18f"_s, {0.5}, u"0.500000000000000000"_s},
        {u"[%8.2f]"_s, {1.5}, u"[    1.50]"_s},
        {u"[%-8.2F]"_s, {1.5}, u"[1.50    ]"_s},
        {u"%f"_s, {1e20}, u"100000000000000000000.00"_s},
        {u"%f"_s, {FormatArg::currency(9.99)}, u"9.99"_s},
        {u"%f"_s, {1.5f}, u"1.50"_s},
        {u"%e"_s, {1234.5}, u"1.23450000000000E+003"_s},
        {u"%.3e"_s, {-0.000123456}, u"-1.23E-004"_s},
        {u"%.1e"_s, {9.96}, u"1E+001"_s},
        {u"%.2e"_s, {1e-300}, u"1.0E-300"_s},
        {u"%.3e"_s, {0.0}, u"0.00E+000"_s},
        {u"%.2e"_s, {125.0}, u"1.3E+002"_s},
        {u"%g"_s, {0.5}, u"0.5"_s},
        {u"%g"_s, {100.0}, u"100"_s},
        {u"%g"_s, {0.0}, u"0"_s},
        {u"%g"_s, {-123456789.0}, u"-123456789"_s},
        {u"%g"_s, {1e20}, u"1E+020"_s},
        {u"%g"_s, {0.0001}, u"0.0001"_s},
        {u"%g"_s, {0.00001}, u"1E-005"_s},
        {u"%.3g"_s, {1234.5}, u"1.23E+003"_s},
        {u"%.3g"_s, {0.012345}, u"0.0123"_s},
        {u"%n"_s, {1234567.891}, u"1,234,567.89"_s},
        {u"%.3n"_s, {1234.5}, u"1,234.500"_s},
        {u"%.0n"_s, {999.5}, u"1,000"_s},
        {u"%n"_s, {-1234.0}, u"-1,234.00"_s},
        {u"%n"_s, {123.0}, u"123.00"_s},
        {u"%m"_s, {1234.5}, u"1,234.50"_s},
        {u"%.0m"_s, {1234.5}, u"1,235"_s},
        {u"%m"_s, {FormatArg::currency(-2.5)}, u"-2.50"_s},
        {u"%f %e %g"_s, {NAN, INFINITY, -INFINITY}, u"NAN INF -INF"_s},
    });
}

// The C library rounds the same way except at exact halves; its exponent has at least 2 digits where ours has 3.
std::string cFormat(const char *format, int precision, double value)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, precision, value);
    std::string text = buffer;
    // Only a text made up entirely of "-", "0" and "." loses its sign: "-0.00" becomes "0.00", but
    // "-0.01" stays.
    if (text.rfind("-0", 0) == 0 && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);  // no minus sign on a zero
    // The exponent digits start two places after "E", past its sign. "1.5E+03" has two of them and
    // gets one zero, giving "1.5E+003"; a text without "E" is left alone.
    const size_t e = text.find('E');
    if (e != std::string::npos && text.size() - e - 2 < 3)
        text.insert(e + 2, 3 - (text.size() - e - 2), '0');
    return text;
}

TEST(FormatW, FloatingConversionsAgreeWithTheCLibraryAwayFromHalves)
{
    // Full-precision values between 1e-3 and 1e6 never sit exactly on a half at these precisions.
    std::mt19937_64 random(20240518);
    // The generator has a fixed seed, so a failing value comes back on the next run with the same
    // library.
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-3, 5);
    for (int i = 0; i < 3000; ++i) {
        const double value = (i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random));
        const int decimals = i % 7;
        const int significant = 1 + i % 15;
        // Hexadecimal notation prints the value exactly, so a failure can be reproduced without
        // rounding.
        SCOPED_TRACE(testing::Message() << std::hexfloat << value);
        EXPECT_EQ(u8(FormatW(u"%.*f"_s, {decimals, value})), cFormat("%.*f", decimals, value));
        // The C library counts the digits after the point while "%e" here counts them all, hence
        // one less for the same text.
        EXPECT_EQ(u8(FormatW(u"%.*e"_s, {significant, value})), cFormat("%.*E", significant - 1, value));
        EXPECT_EQ(u8(FormatW(u"%.*g"_s, {significant, value})), cFormat("%.*G", significant, value));
    }
}

// The floating conversions follow the default locale; the test main pins the C locale.
class FormatWLocale : public ::testing::Test {
protected:
    // The default locale belongs to the whole process, so TearDown has to put the old one back or
    // later tests would see German separators.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    // A QLocale built without arguments copies the current default. The fixture is constructed
    // before SetUp runs, so this holds the locale from before the change.
    QLocale saved_;
};

TEST_F(FormatWLocale, SeparatorsAndCurrencyOfTheDefaultLocale)
{
    // "%n" and "%m" group thousands with the locale's separator, while "%f", "%e" and "%g" take
    // only its decimal comma. "%m" also places the currency sign where the locale wants it, here
    // after a no-break space.
    expectCases({
        {u"%.3n"_s, {1234.5}, u"1.234,500"_s},
        {u"Время: %.3n 秒"_s, {1234.5}, u"Время: 1.234,500 秒"_s},
        {u"%.2f"_s, {1234.5}, u"1234,50"_s},
        {u"%e"_s, {1234.5}, u"1,23450000000000E+003"_s},
        {u"%g"_s, {0.25}, u"0,25"_s},
        {u"%m"_s, {1234.5}, u"1.234,50\u00A0€"_s},
        {u"%d %s"_s, {1234, u"x"_s}, u"1234 x"_s},  // integers never take separators
    });
}

TEST(FormatW, LongResultsAreReturnedWhole)
{
    // The lengths lie around 4096 and 8192, and the two extra characters of "a%sb" take 4094 to
    // exactly 4096, so a result cut short at such a size would show. The "%*d" line reaches the
    // same sizes by padding alone.
    for (int length : {4094, 4095, 4096, 8190, 8191, 8192, 20000}) {
        SCOPED_TRACE(length);
        const QString text(length, u'x');
        EXPECT_EQ(FormatW(u"%s"_s, {text}), text);
        EXPECT_EQ(FormatW(u"a%sb"_s, {text}).size(), length + 2);
        EXPECT_EQ(FormatW(u"[%*d]"_s, {length, 1}).size(), length + 2);
    }
    // Formats of 3072 characters or more start with a buffer of their own length.
    const QString longFormat = QString(5000, u'-') + u"%s|%d"_s;
    EXPECT_EQ(FormatW(longFormat, {u"end"_s, 7}), QString(5000, u'-') + u"end|7"_s);
    // Many short conversions make the result outgrow its format: 2000 times "%d," is 6000
    // characters, while the numbers 0 to 1999 with their commas take 6890 + 2000 = 8890.
    QString many;
    for (int i = 0; i < 2000; ++i)
        many += u"%d,"_s;
    FormatArgs numbers;
    QString expected;
    for (int i = 0; i < 2000; ++i) {
        numbers.push_back(i);
        expected += QString::number(i) + u',';
    }
    EXPECT_EQ(FormatW(many, numbers), expected);
}

TEST(FormatW, EntryPointsAgree)
{
    const QString name = u"Ñandú"_s;
    EXPECT_EQ(FormatW("%s: %d", {name, 5}), u"Ñandú: 5"_s);
    // The same arguments are passed as a ready-made list as well as in braces, and both have to
    // give one text.
    const FormatArgs args{name, 5};
    EXPECT_EQ(FormatW("%s: %d", args), u"Ñandú: 5"_s);
    EXPECT_EQ(WideFormat("%s: %d", args), u"Ñandú: 5"_s);
    // The result may be the format itself, short or long.
    for (int length : {10, 5000}) {
        QString text = QString(length, u'a') + u"%d"_s;
        // One string is both result and format, so the format must be read to its end before the
        // result replaces it. With 5000 letters the format is also above the 3072 characters named
        // earlier.
        WideFmtStr(text, text, {7});
        EXPECT_EQ(text, QString(length, u'a') + u"7"_s);
    }
}

TEST(FormatW, WideFormatBufStopsAtTheBufferLimit)
{
    QChar buffer[8];
    const QString format = u"%s-%d"_s;
    // The return value is the number of characters written, and the limit may be filled
    // completely: of the six in "abc-42", five fit and the last is dropped. The reader has to use
    // that count as the length, as the QString calls below do.
    EXPECT_EQ(WideFormatBuf(buffer, 5, format.constData(), format.size(), {u"abc"_s, 42}), 5);
    EXPECT_EQ(QString(buffer, 5), u"abc-4"_s);
    EXPECT_EQ(WideFormatBuf(buffer, 0, format.constData(), format.size(), {u"abc"_s, 42}), 0);
    EXPECT_EQ(WideFormatBuf(buffer, 8, format.constData(), format.size(), {u"abc"_s, 42}), 6);
    EXPECT_EQ(QString(buffer, 6), u"abc-42"_s);
}

TEST(FormatW, PrePassWritesIndexesAndReplacesFloatingConversions)
{
    // Floating conversions become finished text, and the others get their argument number written
    // out so that they still find their value. In "%s %.1f %d" argument 1 leaves the format, and
    // the "%d" must keep pointing at 2. For "%*d" the number written is that of the star's
    // argument, 0, and its value follows at 1, so the next conversion gets 2.
    const std::vector<Case> cases = {
        {u"%s %.1f %d"_s, {u"a"_s, 2.25, 3}, u"%0:s 2.3 %2:d"_s},
        {u"%*d %-5s"_s, {1, 2, u"x"_s}, u"%0:*d %2:-5s"_s},
        {u"%1:s %s"_s, {}, u"%1:s %2:s"_s},
        {u"100% %%d 50%"_s, {}, u"100% %%d 50%"_s},
        {u"[%6.1f]"_s, {-0.25}, u"[  -0.3]"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.format));
        EXPECT_EQ(u8(ReplaceFloatingArguments(c.format, c.args)), u8(c.expected));
    }
}

struct ErrorCase {
    QString format;
    FormatArgs args;
    QString message;
};

// Passes a row only if FormatW throws the wanted kind with the exact message. Handlers are tried
// in order, so the one for Error has to stand before the general one; a normal return is a failure
// too.
template <typename Error>
void expectErrors(const std::vector<ErrorCase> &cases)
{
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(u8(c.format));
        try {
            const QString result = FormatW(c.format, c.args);
            ADD_FAILURE() << "no error, result: " << u8(result);
        } catch (const Error &e) {
            EXPECT_EQ(u8(e.message()), u8(c.message));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "wrong kind of error: " << e.what();
        }
    }
}

TEST(FormatW, MissingArgumentsQuoteTheIndexedConversion)
{
    // The message shows the conversion with its argument number added, even where the format had
    // none. For "%*d" with one argument it names 0, the star's, although the value at 1 is the one
    // missing. A blank after "%" is quoted without a number.
    expectErrors<EConvertError>({
        {u"%d"_s, {}, u"No argument for format '%0:d'"_s},
        {u"Lap %d of %d"_s, {3}, u"No argument for format '%1:d'"_s},
        {u"%5:-8.2s"_s, {u"a"_s}, u"No argument for format '%5:-8.2s'"_s},
        {u"%f"_s, {}, u"No argument for format '%0:f'"_s},
        {u"%s %.2e"_s, {u"a"_s}, u"No argument for format '%1:.2e'"_s},
        {u"%*d"_s, {5}, u"No argument for format '%0:*d'"_s},
        {u"50% off"_s, {}, u"No argument for format '% '"_s},
        {u"%s and 50% off"_s, {u"a"_s}, u"No argument for format '% '"_s},
    });
}

TEST(FormatW, IncompatibleArgumentsAreConversionErrors)
{
    // Any address that is not null will do here, as the rows only need a pointer argument.
    const void *p = &kName;
    // Kinds are not converted into each other: an integer is refused by "%f", and a bool or a
    // character by the integer conversions. A variant is accepted by "%s" but not by "%m", even
    // when it holds a double.
    expectErrors<EConvertError>({
        {u"50% off"_s, {1}, u"Format '% ' invalid or incompatible with argument"_s},
        {u"%d"_s, {u"7"_s}, u"Format '%0:d' invalid or incompatible with argument"_s},
        {u"%d"_s, {true}, u"Format '%0:d' invalid or incompatible with argument"_s},
        {u"%u"_s, {'7'}, u"Format '%0:u' invalid or incompatible with argument"_s},
        {u"%x"_s, {1.5}, u"Format '%0:x' invalid or incompatible with argument"_s},
        {u"%p"_s, {5}, u"Format '%0:p' invalid or incompatible with argument"_s},
        {u"%s"_s, {1.5}, u"Format '%0:s' invalid or incompatible with argument"_s},
        {u"%s"_s, {5}, u"Format '%0:s' invalid or incompatible with argument"_s},
        {u"%s"_s, {p}, u"Format '%0:s' invalid or incompatible with argument"_s},
        {u"%s"_s, {false}, u"Format '%0:s' invalid or incompatible with argument"_s},
        {u"%s"_s, {FormatArg::object(p)}, u"Format '%0:s' invalid or incompatible with argument"_s},
        {u"%p"_s, {FormatArg::classRef(p)}, u"Format '%0:p' invalid or incompatible with argument"_s},
        {u"%p"_s, {FormatArg::interfaceRef(p)}, u"Format '%0:p' invalid or incompatible with argument"_s},
        {u"%f"_s, {5}, u"Format '%0:f' invalid or incompatible with argument"_s},
        {u"%1:-8.3n"_s, {1.0, u"x"_s}, u"Format '%1:-8.3n' invalid or incompatible with argument"_s},
        {u"%m"_s, {QVariant(1.5)}, u"Format '%0:m' invalid or incompatible with argument"_s},
    });
}

TEST(FormatW, InvalidSpecifiersQuoteTheRestOfTheFormat)
{
    // The quote runs from the offending "%" to the end of the format, with no argument number
    // added. Seven digits in a row are too many for a width or a precision, and "-" has to come
    // before the width, so "%5-d" is refused.
    expectErrors<EFormatError>({
        {u"%y"_s, {1}, u"Invalid Format Specifier: %y"_s},
        {u"Lap %k of %d"_s, {1, 2}, u"Invalid Format Specifier: %k of %d"_s},
        {u"ab %1234567d cd"_s, {1}, u"Invalid Format Specifier: %1234567d cd"_s},
        {u"%.1234567s"_s, {u"a"_s}, u"Invalid Format Specifier: %.1234567s"_s},
        {u"%1234567"_s, {}, u"Invalid Format Specifier: %1234567"_s},
        {u"%5-d"_s, {1}, u"Invalid Format Specifier: %5-d"_s},
        {u"%\td"_s, {1}, u"Invalid Format Specifier: %\td"_s},
        {u"%d %y"_s, {}, u"Invalid Format Specifier: %y"_s},  // found before the missing argument
    });
    // Six digits are still a valid run.
    EXPECT_EQ(FormatW(u"%.123456s"_s, {u"ok"_s}), u"ok"_s);
    // The two kinds stay apart, so callers can tell a broken format from a bad value.
    EXPECT_THROW(FormatW(u"%y"_s, {}), EFormatError);
    // A handler also catches derived classes, so reaching the first one would mean that
    // EFormatError is a kind of EConvertError. Callers that catch only EConvertError must not
    // receive a broken format.
    try {
        FormatW(u"%y"_s, {});
    } catch (const platform::EConvertError &) {
        ADD_FAILURE() << "an invalid specifier is not a conversion error";
    } catch (const platform::Exception &) {
    }
}

TEST(TrimW, RemovesCharactersBelow33AtBothEnds)
{
    // The limit lies between the blank, code 32, and "!", code 33, so control characters go and
    // "!x!" stays whole. Only the ends are trimmed, which is why the inner tab survives, and a
    // text made of such characters alone becomes empty.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"  abc  "_s, u"abc"_s},
        {u" \t\r\n \u0001"_s, u""_s},
        {u""_s, u""_s},
        {u"\ta b\tc\n"_s, u"a b\tc"_s},
        {u"\u001Fx\u0001"_s, u"x"_s},
        {u"!x!"_s, u"!x!"_s},
        {u"\u00A0x\u00A0"_s, u"\u00A0x\u00A0"_s},  // no-break space is code 160
        {u" Ñandú 東京 "_s, u"Ñandú 東京"_s},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(u8(text));
        EXPECT_EQ(u8(TrimW(text)), u8(expected));
    }
}

}  // namespace
