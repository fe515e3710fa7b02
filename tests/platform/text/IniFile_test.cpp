/*
 * Checks how IniFile reads, changes and shares a settings file, by laying down exact bytes in a
 * fresh temporary folder, calling the object and comparing its answers or the bytes left on disk.
 * Many tests are tables of cases run in a loop, where a new Fixture per row keeps one row's file
 * apart from the next. Expected failures go through ErrorOf, which turns a FileError into its
 * message text. The tests about sharing need a fixed order: one object reads, the file is changed
 * as another program would, and then a save shows which side's values remain. Process-wide
 * settings such as the umask are held by objects in a scope, so they end with it.
 */
#include "Exception.h"
#include "IniFile.h"
#include "TextFile.h"

#include "FileFaults.h"
#include "TempDir.h"

#include <QFile>
#include "KolvarTest.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace platform;
using namespace testsupport;
using namespace Qt::StringLiterals;

namespace {

// A std::string is printed as text when EXPECT_EQ fails, so a wrong line end or value can be read
// straight from the message.
std::string Show(const QByteArray &bytes) { return bytes.toStdString(); }

// Puts the byte order mark first, then the low byte of every code unit before its high byte: Ł,
// U+0141, becomes 41 01. A character outside the basic plane goes through as its two surrogates,
// one after the other.
QByteArray Utf16LE(const QString &text)
{
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// A settings file in a fresh folder; `bytes` null: no file yet.
struct Fixture {
    // Must stay above path: members are initialised in order of declaration, and path is made by
    // calling dir.
    testsupport::TempDir dir;
    QString path;

    // Null and empty differ here. A null array only works out the path and leaves the folder
    // without the file, while an empty array that is not null still writes a file, with no bytes
    // in it.
    explicit Fixture(const QByteArray &bytes = QByteArray())
        : path(bytes.isNull() ? dir.file(u"kolvar.ini"_s) : dir.write(u"kolvar.ini"_s, bytes))
    {
    }
    QByteArray contents() const { return dir.read(u"kolvar.ini"_s); }
    bool exists() const { return QFile::exists(path); }
    // Another program's change in place, with a later time so that even a coarse clock tells it apart.
    void editInPlace(const QByteArray &bytes) const
    {
        // The times are taken before the write, since the write itself moves the modification
        // time.
        struct stat before {};
        ::stat(QFile::encodeName(path).constData(), &before);
        dir.write(u"kolvar.ini"_s, bytes);
        // The access time goes back as it was and the modification time becomes the old one plus
        // one second. A file written and edited within the same clock tick thus still gets a
        // different time, which a reader that compares times depends on.
        timespec times[2] = {before.st_atim, before.st_mtim};
        times[1].tv_sec += 1;
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    }
};

// Sets the umask for a scope and puts the former one back at its end. The mask belongs to the
// whole process, so without the destructor it would also apply to files made by later tests.
class Umask {
public:
    // umask() returns the mask it replaces, so one call both sets the new value and saves the old.
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

// Runs the call and gives the message of the FileError it throws, or an empty string if it throws
// nothing, so callers can use isEmpty() to mean success. An exception of another type passes
// through and fails the test.
template <typename F>
QString ErrorOf(F &&call)
{
    try {
        call();
    } catch (const FileError &e) {
        return e.message();
    }
    return {};
}

// The sections of a file read once.
std::vector<IniFile::SectionValues> ReadAllOnce(const QString &path)
{
    std::vector<IniFile::SectionValues> all;
    // The callback gets one section at a time. When the read throws, the sections gathered so far
    // are lost with the vector and the caller sees just the exception.
    IniFile::readAllOnce(path, [&all](const IniFile::SectionValues &section) { all.push_back(section); });
    return all;
}

}  // namespace

// One row: the file's bytes, the names asked for and the text that must come back. The label is
// printed on a mismatch, since the loop would otherwise not tell which row failed.
struct ReadCase {
    const char *what;
    QByteArray file;
    QString section;
    QString key;
    QString expected;
};

// Covers matching of names, trimming, quotes, comments, duplicates, line ends and encodings, with
// one small file per rule.
TEST(IniFile, ReadStringFollowsProfileRules)
{
    // A default that no row has as its value, so a missing key can be told from an empty one: "k="
    // must give an empty string, while a line "k" without an equals sign must give this text.
    const QString none = u"<default>"_s;
    // Blanks go first, then at most one matching pair of quotes: ""v"" becomes "v" with one pair
    // left, and "v' stays whole because its ends differ. With duplicates only the first key or
    // section counts, so j in the second [s] is missing even though the first [S] lacks it. A lone
    // byte E9 is not valid UTF-8, so that file is taken as Windows-1252 and gives é.
    const ReadCase cases[] = {
        {"plain", BYTES("[S]\r\nk=v\r\n"), u"S"_s, u"k"_s, u"v"_s},
        {"names without case", BYTES("[sEc]\r\nKey=v\r\n"), u"SEC"_s, u"kEY"_s, u"v"_s},
        {"blanks trimmed", BYTES("[S]\r\n \tk  =  v w \t\r\n"), u"S"_s, u"k"_s, u"v w"_s},
        {"header with blanks", BYTES(" [ S ] ; note\r\nk=v\r\n"), u"S"_s, u"k"_s, u"v"_s},
        {"double quotes", BYTES("[S]\r\nk=\"  v \"\r\n"), u"S"_s, u"k"_s, u"  v "_s},
        {"single quotes", BYTES("[S]\r\nk= 'v' \r\n"), u"S"_s, u"k"_s, u"v"_s},
        {"one pair only", BYTES("[S]\r\nk=\"\"v\"\"\r\n"), u"S"_s, u"k"_s, u"\"v\""_s},
        {"mismatched quotes", BYTES("[S]\r\nk=\"v'\r\n"), u"S"_s, u"k"_s, u"\"v'"_s},
        {"lone quote", BYTES("[S]\r\nk=\"\r\n"), u"S"_s, u"k"_s, u"\""_s},
        {"empty quotes", BYTES("[S]\r\nk=\"\"\r\n"), u"S"_s, u"k"_s, u""_s},
        {"empty value is not missing", BYTES("[S]\r\nk=\r\n"), u"S"_s, u"k"_s, u""_s},
        {"equals in value", BYTES("[S]\r\nk=a=b\r\n"), u"S"_s, u"k"_s, u"a=b"_s},
        {"semicolon in value", BYTES("[S]\r\nk=a ; b\r\n"), u"S"_s, u"k"_s, u"a ; b"_s},
        {"first key wins", BYTES("[S]\r\nk=1\r\nK=2\r\n"), u"S"_s, u"k"_s, u"1"_s},
        {"first section counts", BYTES("[S]\r\nk=1\r\n[T]\r\n[s]\r\nj=2\r\n"), u"S"_s, u"j"_s, none},
        {"commented key", BYTES("[S]\r\n;k=1\r\n"), u"S"_s, u"k"_s, none},
        {"comment then key", BYTES("[S]\r\n ; k=1\r\nk=2\r\n"), u"S"_s, u"k"_s, u"2"_s},
        {"hash is no comment", BYTES("[S]\r\n#k=1\r\n"), u"S"_s, u"#k"_s, u"1"_s},
        {"key before any section", BYTES("k=1\r\n[S]\r\n"), u"S"_s, u"k"_s, none},
        {"line without equals", BYTES("[S]\r\nk\r\n"), u"S"_s, u"k"_s, none},
        {"key of next section", BYTES("[S]\r\n[T]\r\nk=1\r\n"), u"S"_s, u"k"_s, none},
        {"missing section", BYTES("[S]\r\nk=1\r\n"), u"T"_s, u"k"_s, none},
        {"mixed line ends", BYTES("[S]\rk=1\nj=2\r\n"), u"S"_s, u"j"_s, u"2"_s},
        {"no final line end", BYTES("[S]\r\nk=v"), u"S"_s, u"k"_s, u"v"_s},
        {"names given with blanks", BYTES("[S]\r\nk=v\r\n"), u" S "_s, u"\tk"_s, u"v"_s},
        {"utf-8", BYTES("[S]\r\nk=Jos\xC3\xA9\r\n"), u"S"_s, u"k"_s, u"José"_s},
        {"windows-1252", BYTES("[S]\r\nk=Jos\xE9 \x80\r\n"), u"S"_s, u"k"_s, u"José €"_s},
        {"utf-8 bom", BYTES("\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n"), u"S"_s, u"k"_s, u"é"_s},
        {"utf-16le", Utf16LE(u"[S]\r\nk=Ł€\r\n"_s), u"S"_s, u"k"_s, u"Ł€"_s},
    };
    for (const ReadCase &c : cases) {
        Fixture f(c.file);
        IniFile ini(f.path);
        EXPECT_EQ(ini.readString(c.section, c.key, none), c.expected) << c.what;
    }
}

// A missing file is no error for a reader: it acts like an empty one, for single values, for lists
// and for the read of the whole file.
TEST(IniFile, MissingFileReadsAsEmpty)
{
    Fixture f;
    IniFile ini(f.path);
    EXPECT_EQ(ini.readString(u"S"_s, u"k"_s, u"d"_s), u"d"_s);
    EXPECT_EQ(ini.readInteger(u"S"_s, u"k"_s, 7), 7);
    EXPECT_FALSE(ini.sectionExists(u"S"_s));
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_TRUE(ReadAllOnce(f.path).empty());
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(f.exists());
}

// The limit counts UTF-16 code units of the value, after its quotes are taken off.
TEST(IniFile, ReadValueIsCutAt2047Characters)
{
    const QString full = QString(3000, u'a');
    // The quoted value shows the order of steps: cutting first would leave the opening quote and
    // 2046 letters, but 2047 letters must come back. In "pair" the emoji takes units 2047 and
    // 2048, so a plain cut at 2047 would leave half of it. The whole character is dropped instead,
    // which gives 2046 letters.
    Fixture f(BYTES("[S]\r\nlong=") + full.toUtf8() + BYTES("\r\nquoted=\"") + full.toUtf8() +
              BYTES("\"\r\npair=") + QString(2046, u'b').toUtf8() + BYTES("\xF0\x9F\x98\x80z\r\n"));
    IniFile ini(f.path);
    EXPECT_EQ(ini.readString(u"S"_s, u"long"_s), QString(2047, u'a'));
    EXPECT_EQ(ini.readString(u"S"_s, u"quoted"_s), QString(2047, u'a'));
    // The cut never splits a character that takes two code units.
    EXPECT_EQ(ini.readString(u"S"_s, u"pair"_s), QString(2046, u'b'));
}

// Uses 7 as the default, so a row that expects 7 is one whose text must be refused as a whole.
TEST(IniFile, ReadIntegerDecimalAndHex)
{
    // Hex digits fill the 32 bits of the int, so 0xFFFFFFFF is -1, while the decimal 2147483648 is
    // one past the largest int and gives the default. Nothing is read in part: "12abc" is not 12.
    // Both 0x and $ mark a hex number.
    const std::pair<const char *, int> cases[] = {
        {"12", 12},       {"-5", -5},          {"+5", 5},          {" 42 ", 42},      {"0x1F", 31},
        {"0X1f", 31},     {"$10", 16},         {"0xFFFFFFFF", -1}, {"2147483647", 2147483647},
        {"2147483648", 7}, {"0x123456789", 7}, {"0x", 7},          {"0x-1", 7},       {"abc", 7},
        {"12abc", 7},     {"1.5", 7},          {"", 7},            {"\"3\"", 3},
    };
    for (const auto &[text, expected] : cases) {
        Fixture f(BYTES("[S]\r\nk=") + QByteArray(text) + BYTES("\r\n"));
        IniFile ini(f.path);
        EXPECT_EQ(ini.readInteger(u"S"_s, u"k"_s, 7), expected) << text;
    }
    // The same rules with 64 bits: sixteen F digits give -1, and 9000000000, too large for an int,
    // is read whole. Two different defaults, 3 and 4, tell the unreadable value from the missing
    // one.
    Fixture f(BYTES("[S]\r\nbig=9000000000\r\nhex=0xFFFFFFFFFFFFFFFF\r\nbad=x\r\n"));
    IniFile ini(f.path);
    EXPECT_EQ(ini.readInt64(u"S"_s, u"big"_s, 0), Q_INT64_C(9000000000));
    EXPECT_EQ(ini.readInt64(u"S"_s, u"hex"_s, 0), -1);
    EXPECT_EQ(ini.readInt64(u"S"_s, u"bad"_s, 3), 3);
    EXPECT_EQ(ini.readInt64(u"S"_s, u"missing"_s, 4), 4);
}

// Words such as "yes" and "true" are not integers, so they give the caller's default and not true.
TEST(IniFile, ReadBoolIsAnIntegerOtherThanZero)
{
    // Each text is read with both defaults. Equal results mean that the text itself decided, and
    // differing results mean that the default was used.
    struct Case {
        const char *text;
        bool withFalseDefault;
        bool withTrueDefault;
    };
    const Case cases[] = {
        {"1", true, true},     {"0", false, false},  {"2", true, true},   {"-1", true, true},
        {"0x0", false, false}, {"yes", false, true}, {"true", false, true}, {"", false, true},
    };
    for (const Case &c : cases) {
        Fixture f(BYTES("[S]\r\nk=") + QByteArray(c.text) + BYTES("\r\n"));
        IniFile ini(f.path);
        EXPECT_EQ(ini.readBool(u"S"_s, u"k"_s, false), c.withFalseDefault) << c.text;
        EXPECT_EQ(ini.readBool(u"S"_s, u"k"_s, true), c.withTrueDefault) << c.text;
    }
}

// One point or one comma may mark the decimals. Text with a second separator, such as 1.234,5, is
// ambiguous and gives the default 9, as do "nan" and "inf", which a plain number parser might
// accept.
TEST(IniFile, ReadFloatTakesPointOrComma)
{
    const std::pair<const char *, double> cases[] = {
        {"1.5", 1.5},  {"1,5", 1.5},   {"2", 2.0},   {"-0.25", -0.25}, {".5", 0.5},  {"1e3", 1000.0},
        {"1.234,5", 9}, {"1,000,5", 9}, {"abc", 9},  {"nan", 9},       {"inf", 9},   {"", 9},
    };
    for (const auto &[text, expected] : cases) {
        Fixture f(BYTES("[S]\r\nk=") + QByteArray(text) + BYTES("\r\n"));
        IniFile ini(f.path);
        EXPECT_DOUBLE_EQ(ini.readFloat(u"S"_s, u"k"_s, 9), expected) << text;
    }
}

// One row for a write: the bytes before, the call to make and the exact bytes that must be on disk
// after it.
struct WriteCase {
    const char *what;
    QByteArray before;  // null: no file
    std::function<void(IniFile &)> call;
    QByteArray after;
};

// Compares whole files byte for byte, so a change to a comment, a blank line, the spacing or a
// line end outside the written entry also shows up.
TEST(IniFile, WritesKeepTheRestOfTheFile)
{
    // Builds the call for a row. The returned closure copies the three pointers, which stay valid
    // because the rows pass string literals.
    const auto write = [](const char *s, const char *k, const char *v) {
        return [=](IniFile &ini) { ini.writeString(QString::fromUtf8(s), QString::fromUtf8(k), QString::fromUtf8(v)); };
    };
    // A new key goes right after the last key of its section, before notes and blank lines that
    // follow: z lands between x=1 and "; notes". Writing changes just the first of two equal keys,
    // but deleting removes both, since the second would otherwise come to light as the value.
    // Erasing a section likewise takes its later duplicate and the comments inside it. New lines
    // use the file's own line ending, and CR LF when the file has none yet.
    const WriteCase cases[] = {
        {"new file", QByteArray(), write("S", "k", "v"), BYTES("[S]\r\nk=v\r\n")},
        {"change value", BYTES("[S]\r\nk=1\r\n"), write("S", "k", "2"), BYTES("[S]\r\nk=2\r\n")},
        {"keeps spelling and spacing", BYTES("[Sec]\r\n  CircuitoId = 1\r\n"), write("SEC", "Circuitoid", "2"),
         BYTES("[Sec]\r\n  CircuitoId = 2\r\n")},
        {"first key written", BYTES("[S]\r\nk=1\r\nk=2\r\n"), write("S", "K", "3"), BYTES("[S]\r\nk=3\r\nk=2\r\n")},
        {"new key after last key", BYTES("[A]\r\nx=1\r\n; notes\r\n\r\n[B]\r\ny=2\r\n"), write("a", "z", "3"),
         BYTES("[A]\r\nx=1\r\nz=3\r\n; notes\r\n\r\n[B]\r\ny=2\r\n")},
        {"new key in empty section", BYTES("[A]\r\n[B]\r\ny=2\r\n"), write("A", "z", "3"),
         BYTES("[A]\r\nz=3\r\n[B]\r\ny=2\r\n")},
        {"new section at end", BYTES("; top\r\n[A]\r\nx=1\r\n"), write("B", "y", "2"),
         BYTES("; top\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n")},
        {"unknown lines kept", BYTES("junk\r\n[A]\r\n;x=0\r\nx=1\r\nnonsense\r\n[Z]\r\nq=1\r\n"),
         write("A", "x", "2"), BYTES("junk\r\n[A]\r\n;x=0\r\nx=2\r\nnonsense\r\n[Z]\r\nq=1\r\n")},
        {"no final line end, change", BYTES("[A]\r\nx=1"), write("A", "x", "2"), BYTES("[A]\r\nx=2")},
        {"no final line end, add key", BYTES("[A]\r\nx=1"), write("A", "y", "2"), BYTES("[A]\r\nx=1\r\ny=2\r\n")},
        {"no final line end, add section", BYTES("[A]\r\nx=1"), write("B", "y", "2"),
         BYTES("[A]\r\nx=1\r\n[B]\r\ny=2\r\n")},
        {"LF file", BYTES("[A]\nx=1\n"), write("A", "y", "2"), BYTES("[A]\nx=1\ny=2\n")},
        {"CR file", BYTES("[A]\rx=1\r"), write("B", "y", "2"), BYTES("[A]\rx=1\r[B]\ry=2\r")},
        {"empty file", BYTES(""), write("A", "x", "1"), BYTES("[A]\r\nx=1\r\n")},
        {"blanks kept by quotes", BYTES("[A]\r\n"), write("A", "x", " v "), BYTES("[A]\r\nx=\" v \"\r\n")},
        {"own quotes kept", BYTES("[A]\r\n"), write("A", "x", "'v'"), BYTES("[A]\r\nx=\"'v'\"\r\n")},
        {"empty value", BYTES("[A]\r\nx=1\r\n"), write("A", "x", ""), BYTES("[A]\r\nx=\r\n")},
        {"delete key and its duplicates", BYTES("[A]\r\nx=1\r\ny=2\r\nX=3\r\n[B]\r\nx=4\r\n"),
         [](IniFile &ini) { ini.deleteKey(u"a"_s, u"x"_s); }, BYTES("[A]\r\ny=2\r\n[B]\r\nx=4\r\n")},
        {"erase section", BYTES("[A]\r\nx=1\r\n; about B\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n"),
         [](IniFile &ini) { ini.eraseSection(u"A"_s); }, BYTES("[B]\r\ny=2\r\n")},
        {"integer", BYTES("[A]\r\n"), [](IniFile &ini) { ini.writeInteger(u"A"_s, u"x"_s, -5); },
         BYTES("[A]\r\nx=-5\r\n")},
        {"int64", BYTES("[A]\r\n"), [](IniFile &ini) { ini.writeInt64(u"A"_s, u"x"_s, Q_INT64_C(9000000000)); },
         BYTES("[A]\r\nx=9000000000\r\n")},
        {"bools", BYTES("[A]\r\n"),
         [](IniFile &ini) {
             ini.writeBool(u"A"_s, u"t"_s, true);
             ini.writeBool(u"A"_s, u"f"_s, false);
         },
         BYTES("[A]\r\nt=1\r\nf=0\r\n")},
        {"floats", BYTES("[A]\r\n"),
         [](IniFile &ini) {
             // Floats are written with a point and no needless digits: 2.0 becomes 2 and 0.1 stays
             // 0.1, while the small -1e-7 comes out in exponent form as -1e-07.
             ini.writeFloat(u"A"_s, u"a"_s, 1.5);
             ini.writeFloat(u"A"_s, u"b"_s, 2.0);
             ini.writeFloat(u"A"_s, u"c"_s, 0.1);
             ini.writeFloat(u"A"_s, u"d"_s, 1234567.25);
             ini.writeFloat(u"A"_s, u"e"_s, -1e-7);
         },
         BYTES("[A]\r\na=1.5\r\nb=2\r\nc=0.1\r\nd=1234567.25\r\ne=-1e-07\r\n")},
    };
    for (const WriteCase &c : cases) {
        Fixture f(c.before);
        {
            IniFile ini(f.path);
            c.call(ini);
            EXPECT_EQ(Show(f.contents()), Show(c.after)) << c.what;  // on disk before the object goes
        }
        // By now the writing object is gone and a new one has been opened. The second comparison
        // shows that neither event alters the file.
        IniFile fresh(f.path);
        EXPECT_EQ(Show(f.contents()), Show(c.after)) << c.what;
    }
}

// Removing what is not there is no change, so it must neither fail nor leave an empty file behind.
TEST(IniFile, NothingToDeleteCreatesNoFile)
{
    Fixture f;
    IniFile ini(f.path);
    ini.deleteKey(u"A"_s, u"x"_s);
    ini.eraseSection(u"A"_s);
    EXPECT_FALSE(f.exists());
}

// Checks that quoting on write and unquoting on read cancel out, for values that have blanks or
// quotes at their ends.
TEST(IniFile, WrittenValuesReadBackUnchanged)
{
    const QString values[] = {u"plain"_s, u"  blanks around  "_s, u"\"quoted\""_s, u"'single'"_s, u"\""_s,
                              u"a=b;c"_s, u""_s, u"José € Łódź \U0001F600"_s, u"\tTab"_s};
    Fixture f;
    for (const QString &value : values) {
        // Writer and reader are separate objects and the writer is still alive during the read, so
        // the value has to come from the disk and not from the writer's memory. The file is kept
        // between values, so each one replaces the last.
        IniFile writer(f.path);
        writer.writeString(u"S"_s, u"k"_s, value);
        IniFile reader(f.path);
        EXPECT_EQ(reader.readString(u"S"_s, u"k"_s, u"<none>"_s), value) << value.toStdString();
    }
    const double numbers[] = {0.0, 1.5, -2.75, 0.1, 1.0 / 3.0, 86400.0, 1e-9, 123456789.123};
    for (double number : numbers) {
        IniFile ini(f.path);
        ini.writeFloat(u"S"_s, u"f"_s, number);
        // An exact comparison on purpose: the written text must have enough digits to give back
        // the same double, also for 1.0 / 3.0, which has no finite decimal form.
        EXPECT_EQ(IniFile(f.path).readFloat(u"S"_s, u"f"_s, -99), number);
    }
}

// A name or value that would come back different is refused with an error before anything is
// written.
TEST(IniFile, RefusesWhatTheFileCannotHold)
{
    struct Case {
        QString section;
        QString key;
        QString value;
    };
    // Written out, these would be read as something else: "a=b" would split at its first equals
    // sign, ";k" would be a comment, "[k" could look like a header, and a line break would start a
    // new line. An empty section name can be read from a file but not written.
    const Case cases[] = {
        {u""_s, u"k"_s, u"v"_s},    {u"S]"_s, u"k"_s, u"v"_s},  {u"S\r\n"_s, u"k"_s, u"v"_s},
        {u"S"_s, u""_s, u"v"_s},    {u"S"_s, u"  "_s, u"v"_s},  {u"S"_s, u"a=b"_s, u"v"_s},
        {u"S"_s, u";k"_s, u"v"_s},  {u"S"_s, u"[k"_s, u"v"_s},  {u"S"_s, u"k\n"_s, u"v"_s},
        {u"S"_s, u"k"_s, u"a\nb"_s}, {u"S"_s, u"k"_s, u"a\rb"_s},
        // It would read back cut at 2047 characters.
        {u"S"_s, u"k"_s, QString(2048, u'p')},
    };
    const QByteArray original = BYTES("[S]\r\nk=old\r\n");
    for (const Case &c : cases) {
        Fixture f(original);
        IniFile ini(f.path);
        const QString error = ErrorOf([&] { ini.writeString(c.section, c.key, c.value); });
        // Three things must hold after a refusal: the error names the call, the file keeps its
        // bytes, and the same object still reads the old value and not the refused one.
        EXPECT_TRUE(error.startsWith(u"Error in inifile.writeString("_s)) << error.toStdString();
        EXPECT_EQ(Show(f.contents()), Show(original));
        EXPECT_EQ(ini.readString(u"S"_s, u"k"_s), u"old"_s);
    }
}

// The other side of the limit: 2047 characters are accepted and come back whole, where 2048 are
// refused.
TEST(IniFile, ALongestValueIsWrittenWhole)
{
    Fixture f(BYTES("[S]\r\n"));
    IniFile ini(f.path);
    const QString longest(2047, u'p');
    ini.writeString(u"S"_s, u"Impresora"_s, longest);
    EXPECT_EQ(IniFile(f.path).readString(u"S"_s, u"Impresora"_s), longest);
}

// Two limits apply, one on the file and one on a single line. Plain reads then give defaults,
// while a write fails, because it would have to replace contents it could not read.
TEST(IniFile, AFileTooLargeToBeSettingsReadsAsUnreadableAndIsKept)
{
    const QByteArray head = BYTES("[S]\r\nk=old\r\n");
    struct Case {
        const char *what;
        QByteArray bytes;
        bool refused;
    };
    // A filler line has 14 bytes, so 300000 of them make 4,200,000, above 4 MB at 4,194,304. The
    // second row stays small as a file but has a line of over 300 KB. The last has a line of about
    // 250 KB in a file of about 3.76 million bytes, under both limits.
    const Case cases[] = {
        {"over 4 MB of short lines", head + QByteArray("x=1234567890\r\n").repeated(300000), true},
        {"a line over 256 KB", head + "big=" + QByteArray(300 * 1024, 'v') + "\r\n", true},
        {"just under both limits", head + "big=" + QByteArray(250 * 1024, 'v') + "\r\n" +
                                       QByteArray("x=1234567890\r\n").repeated(250000), false},
    };
    for (const Case &c : cases) {
        Fixture f(c.bytes);
        IniFile ini(f.path);
        EXPECT_EQ(IniFile::sizeProblem(f.path).isEmpty(), !c.refused) << c.what;
        // The read of the whole file reports the problem as a FileError, unlike readString just
        // below, which quietly returns the default.
        EXPECT_EQ(ErrorOf([&] { ReadAllOnce(f.path); }).isEmpty(), !c.refused) << c.what;
        EXPECT_EQ(ini.readString(u"S"_s, u"k"_s, u"default"_s), c.refused ? u"default"_s : u"old"_s) << c.what;
        if (!c.refused)
            continue;
        const QString error = ErrorOf([&] { ini.writeString(u"S"_s, u"k"_s, u"new"_s); });
        EXPECT_TRUE(error.startsWith(u"Error in inifile.writeString(S, k): Cannot read file"_s)) << error.toStdString();
        // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of content.
        EXPECT_TRUE(f.contents() == c.bytes) << c.what;
    }
}

// Guards against a write that succeeds but leaves a file that later reads would refuse.
TEST(IniFile, AWriteThatWouldMakeTheFileTooLargeIsRefused)
{
    // Just under the size a settings file may have: one more long value would make the whole file unreadable.
    const QByteArray original = BYTES("[S]\r\nk=old\r\n") + QByteArray("x=1234567890\r\n").repeated(299500);
    // The file has 12 + 299500 * 14 = 4,193,012 bytes, which leaves 1,292 up to 4,194,304. The new
    // line "big=" with 2000 letters and CR LF needs 2,006, so it does not fit. Replacing "old" by
    // "new" keeps the size and does.
    Fixture f(original);
    IniFile ini(f.path);
    const QString error = ErrorOf([&] { ini.writeString(u"S"_s, u"big"_s, QString(2000, u'v')); });
    EXPECT_TRUE(error.startsWith(u"Error in inifile.writeString(S, big): the file would be larger than 4 MB"_s))
        << error.toStdString();
    EXPECT_TRUE(f.contents() == original);
    // The refused value must not linger in the object's memory either.
    EXPECT_EQ(ini.readString(u"S"_s, u"big"_s, u"none"_s), u"none"_s);
    ini.writeString(u"S"_s, u"k"_s, u"new"_s);  // a write that fits still goes through
    EXPECT_EQ(IniFile(f.path).readString(u"S"_s, u"k"_s), u"new"_s);
}

// Lists keep the file's order and the spelling of the first occurrence, and leave out duplicates,
// comments and lines without an equals sign.
TEST(IniFile, SectionAndKeyLists)
{
    // Z repeats z and [b] repeats [B], so neither is listed, and w is not found because it stands
    // in the second [b]. The key "top" comes before the first header and so belongs to no section.
    Fixture f(BYTES("top=0\r\n[B]\r\nz=1\r\nA=2\r\n;c=0\r\nZ=3\r\nnoise\r\n[a]\r\nk=' v '\r\n[Empty]\r\n[b]\r\nw=4"));
    IniFile ini(f.path);
    EXPECT_EQ(ini.readSections(), (QStringList{u"B"_s, u"a"_s, u"Empty"_s}));
    EXPECT_EQ(ini.readSection(u"b"_s), (QStringList{u"z"_s, u"A"_s}));
    EXPECT_EQ(ini.readSectionValues(u"B"_s), (QStringList{u"z=1"_s, u"A=2"_s}));
    EXPECT_EQ(ini.readSectionValues(u"A"_s), (QStringList{u"k= v "_s}));
    EXPECT_TRUE(ini.readSection(u"missing"_s).isEmpty());
    EXPECT_TRUE(ini.sectionExists(u"EMPTY"_s));
    EXPECT_FALSE(ini.sectionExists(u"top"_s));
    EXPECT_TRUE(ini.valueExists(u"b"_s, u"a"_s));
    EXPECT_FALSE(ini.valueExists(u"b"_s, u"w"_s));  // in the second [b], which does not count
    EXPECT_FALSE(ini.valueExists(u"b"_s, u"c"_s));
}

// The whole file in one read, shown as "section:key=value,key=value|section:".
QString ShowAll(const std::vector<IniFile::SectionValues> &all)
{
    // A section without values still shows as "T:", so a list that has it differs from one that
    // left it out.
    QStringList sections;
    for (const IniFile::SectionValues &section : all) {
        QStringList values;
        for (const auto &[key, value] : section.values)
            values << key + u'=' + value;
        sections << section.name + u':' + values.join(u',');
    }
    return sections.join(u'|');
}

// Three ways to read must agree: readAll on an object, readAllOnce on the path, and a readString
// for each entry found.
TEST(IniFile, ReadAllGivesWhatSingleReadsGive)
{
    // Forty keys, each followed by its duplicate in upper case with the value x. This makes
    // duplicates turn up deep in a long section, where an x in the result would show that a later
    // key had won.
    QByteArray longSection = "[L]\r\n";
    QStringList longValues;
    for (int i = 0; i < 40; ++i) {
        longSection += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\nK" + QByteArray::number(i) + "=x\r\n";
        // arg() replaces both places marked %1, so i = 3 gives "k3=3".
        longValues << u"k%1=%1"_s.arg(i);
    }
    // An unclosed "[T" opens no section, so the k after it still belongs to S. A line " = 2" has
    // an empty key and is dropped. The keys of a repeated section are skipped only until the next
    // header, so [T] after it counts again.
    const struct {
        const char *what;
        QByteArray file;
        QString expected;
    } cases[] = {
        {"empty file", BYTES(""), u""_s},
        {"keys before any section", BYTES("a=1\r\n[S]\r\nb=2\r\n"), u"S:b=2"_s},
        {"comments and blank lines", BYTES("; top\r\n\r\n[S]\r\n;k=0\r\n  ; j=0\r\n\r\nk=1\r\n\r\n"), u"S:k=1"_s},
        {"lines without equals", BYTES("[S]\r\nnoise\r\nk=1\r\n = 2\r\n"), u"S:k=1"_s},
        {"CR LF, LF, CR and no final end", BYTES("[A]\r\na=1\n[B]\rb=2\r\n[C]\nc=3"), u"A:a=1|B:b=2|C:c=3"_s},
        {"a lone CR before LF ends two lines", BYTES("[A]\r\ra=1\n\r\n"), u"A:a=1"_s},
        {"duplicate keys: first wins", BYTES("[S]\r\nk=1\r\nK=2\r\nj=3\r\n"), u"S:k=1,j=3"_s},
        {"duplicate sections: first counts", BYTES("[S]\r\nk=1\r\n[T]\r\n[s]\r\nj=2\r\n"), u"S:k=1|T:"_s},
        {"header with blanks and a note", BYTES("  [ S 1 ] ; n\r\nk = ' v '\r\n"), u"S 1:k= v "_s},
        {"unclosed header is a plain line", BYTES("[S]\r\n[T\r\nk=1\r\n"), u"S:k=1"_s},
        {"empty section name", BYTES("[]\r\nk=1\r\n"), u":k=1"_s},
        {"keys of a duplicate section do not count, the next section does",
         BYTES("[S]\r\nk=1\r\n[s]\r\nk=2\r\nj=2\r\n[T]\r\nt=3"), u"S:k=1|T:t=3"_s},
        {"utf-16", Utf16LE(u"[Ł]\r\nk=€\r\n"_s), u"Ł:k=€"_s},
        {"long section with duplicates", longSection, u"L:"_s + longValues.join(u',')},
    };
    for (const auto &c : cases) {
        // Adds the row's label to failures from the inner loops too, whose own messages do not
        // name the file.
        SCOPED_TRACE(c.what);
        Fixture f(c.file);
        IniFile ini(f.path);
        EXPECT_EQ(ShowAll(ini.readAll()), c.expected);
        EXPECT_EQ(ShowAll(ReadAllOnce(f.path)), c.expected) << "read once";
        for (const IniFile::SectionValues &section : ini.readAll())
            for (const auto &[key, value] : section.values)
                EXPECT_EQ(ini.readString(section.name, key, u"missing"_s), value);
    }
}

// One row: the file's bytes, the value written under k in section S, and the bytes expected after
// it.
struct EncodingCase {
    const char *what;
    QByteArray before;
    QString value;
    QByteArray after;
};

// The encoding found on reading, with or without a byte order mark, is used again for the write,
// so the untouched line with n keeps its bytes.
TEST(IniFile, KeepsTheFileEncoding)
{
    // The euro sign shows the difference: it becomes E2 82 AC in a UTF-8 file and the single byte
    // 80 in a Windows-1252 one. In the last row the whole file is converted, so the old E9 turns
    // into C3 A9 as well. Changing the new line alone would leave a mix of two encodings.
    const EncodingCase cases[] = {
        {"utf-8", BYTES("[S]\nn=Jos\xC3\xA9\n"), u"€"_s, BYTES("[S]\nn=Jos\xC3\xA9\nk=\xE2\x82\xAC\n")},
        {"utf-8 bom", BYTES("\xEF\xBB\xBF[S]\r\nn=\xC3\xA9\r\n"), u"€"_s,
         BYTES("\xEF\xBB\xBF[S]\r\nn=\xC3\xA9\r\nk=\xE2\x82\xAC\r\n")},
        {"windows-1252", BYTES("[S]\r\nn=Jos\xE9\r\n"), u"€"_s, BYTES("[S]\r\nn=Jos\xE9\r\nk=\x80\r\n")},
        {"utf-16le", Utf16LE(u"[S]\r\nn=José\r\n"_s), u"Ł€"_s, Utf16LE(u"[S]\r\nn=José\r\nk=Ł€\r\n"_s)},
        {"utf-16be", BYTES("\xFE\xFF\x00[\x00S\x00]\x00\n"), u"\u00E9"_s,
         BYTES("\xFE\xFF\x00[\x00S\x00]\x00\n\x00k\x00=\x00\xE9\x00\n")},
        // Windows-1252 cannot hold this letter: the file becomes UTF-8 rather than lose it.
        {"beyond windows-1252", BYTES("[S]\r\nn=Jos\xE9\r\n"), u"Ł"_s, BYTES("[S]\r\nn=Jos\xC3\xA9\r\nk=\xC5\x81\r\n")},
    };
    for (const EncodingCase &c : cases) {
        Fixture f(c.before);
        IniFile ini(f.path);
        ini.writeString(u"S"_s, u"k"_s, c.value);
        // Hex text makes a wrong byte visible in the message, where many of these bytes would not
        // print.
        EXPECT_EQ(f.contents().toHex(' ').toStdString(), c.after.toHex(' ').toStdString()) << c.what;
        EXPECT_EQ(IniFile(f.path).readString(u"S"_s, u"k"_s), c.value) << c.what;
    }
}

TEST(IniFile, NewFileIsForItsOwnerOnly)
{
    // With this mask, a file created with the usual 0666 would end up as 0644. Finding 0600 shows
    // that the narrower mode is asked for and does not come from the mask.
    Umask mask(022);
    Fixture f;
    IniFile(f.path).writeString(u"S"_s, u"k"_s, u"v"_s);
    EXPECT_EQ(ModeOf(f.path), mode_t(0600));

    // An existing file keeps its mode. A new file asked for with 0664 under this mask would lose
    // group write and become 0644, so 0664 after the write means that the mode was kept on
    // purpose.
    Fixture shared(BYTES("[S]\r\n"));
    ::chmod(QFile::encodeName(shared.path).constData(), 0664);
    IniFile(shared.path).writeString(u"S"_s, u"k"_s, u"v"_s);
    EXPECT_EQ(ModeOf(shared.path), mode_t(0664));
}

// Two objects on one path stand for two programs, each of which writes its own section.
TEST(IniFile, AnotherProgramsSectionsSurvive)
{
    Fixture f(BYTES("[T]\r\nt=0\r\n"));
    IniFile timing(f.path);
    IniFile manager(f.path);
    EXPECT_EQ(timing.readString(u"T"_s, u"t"_s), u"0"_s);  // parsed and cached
    timing.writeString(u"T"_s, u"a"_s, u"1"_s);
    manager.writeString(u"M"_s, u"m"_s, u"2"_s);
    // The file has changed since this object last wrote it. Writing from its cached copy would
    // drop [M], so it has to start from what is on disk now.
    timing.writeString(u"T"_s, u"b"_s, u"3"_s);
    EXPECT_EQ(Show(f.contents()), Show(BYTES("[T]\r\nt=0\r\na=1\r\nb=3\r\n[M]\r\nm=2\r\n")));
    EXPECT_EQ(timing.readString(u"M"_s, u"m"_s), u"2"_s);
    EXPECT_EQ(manager.readString(u"T"_s, u"b"_s), u"3"_s);
}

// An object that has already read the file must notice a later change, and also the file's
// removal, after which it gives defaults and not its cached values.
TEST(IniFile, ChangeInPlaceIsSeen)
{
    Fixture f(BYTES("[S]\r\nk=1\r\n"));
    IniFile ini(f.path);
    EXPECT_EQ(ini.readString(u"S"_s, u"k"_s), u"1"_s);
    f.editInPlace(BYTES("[S]\r\nk=2\r\n"));
    EXPECT_EQ(ini.readString(u"S"_s, u"k"_s), u"2"_s);
    QFile::remove(f.path);
    EXPECT_EQ(ini.readString(u"S"_s, u"k"_s, u"gone"_s), u"gone"_s);
}

// Two programs share the file: what one writes back unchanged leaves the other's change since in place.
struct SharedCase {
    const char *what;
    QByteArray before;
    std::function<void(IniFile &)> read;   // what this program takes from the file
    QByteArray other;                      // the file as another program leaves it then
    std::function<void(IniFile &)> save;   // this program's save, through a new object as saves are
    QByteArray after;
};

// A write is compared with the value this program last took from the file, not with what the file
// holds now. If it is the same, the program changed nothing and the other program's value stays.
// If it differs, it is written.
TEST(IniFile, ASaveWritesOnlyWhatTheProgramChanged)
{
    const auto readK = [](IniFile &ini) { ini.readString(u"S"_s, u"k"_s); };
    const auto readKJ = [](IniFile &ini) {
        ini.readString(u"S"_s, u"k"_s);
        ini.readString(u"S"_s, u"j"_s);
    };
    // Keys of section S written in one batch.
    const auto writes = [](std::vector<std::pair<const char *, const char *>> values) {
        // Copies the list of values into the returned call, so it outlives the row's temporaries.
        // The batch ends with the call, and that is when the file is written.
        return [=](IniFile &ini) {
            IniFile::Batch batch(ini);
            for (const auto &[k, v] : values)
                ini.writeString(u"S"_s, QString::fromLatin1(k), QString::fromLatin1(v));
        };
    };
    const auto write = [&writes](const char *k, const char *v) { return writes({{k, v}}); };
    // Take k=1 read here and k=2 set by the other: saving 1 leaves 2, saving 3 writes 3. A default
    // counts as the value read when the key was missing, so it gives way to a value the other has
    // added but is written if there is still none. Without a read there is nothing to compare
    // with, so the value is written. Writing 3 and then 1 in one batch is a change and ends as 1.
    const SharedCase cases[] = {
        {"unchanged key keeps the other's value", BYTES("[S]\r\nk=1\r\n"), readK, BYTES("[S]\r\nk=2\r\n"), write("k", "1"),
         BYTES("[S]\r\nk=2\r\n")},
        {"changed key wins", BYTES("[S]\r\nk=1\r\n"), readK, BYTES("[S]\r\nk=2\r\n"), write("k", "3"),
         BYTES("[S]\r\nk=3\r\n")},
        {"each keeps its own change", BYTES("[S]\r\nk=1\r\nj=1\r\n"), readKJ, BYTES("[S]\r\nk=2\r\nj=1\r\n"),
         writes({{"k", "1"}, {"j", "5"}}), BYTES("[S]\r\nk=2\r\nj=5\r\n")},
        {"names without case", BYTES("[S]\r\nk=1\r\n"), readK, BYTES("[S]\r\nk=2\r\n"),
         [](IniFile &ini) { ini.writeString(u"s"_s, u"K"_s, u"1"_s); }, BYTES("[S]\r\nk=2\r\n")},
        {"missing key read with its default is added", BYTES("[S]\r\n"),
         [](IniFile &ini) { ini.readInteger(u"S"_s, u"k"_s, 7); }, BYTES("[S]\r\nx=1\r\n"),
         [](IniFile &ini) { ini.writeInteger(u"S"_s, u"k"_s, 7); }, BYTES("[S]\r\nx=1\r\nk=7\r\n")},
        {"the default gives way to the other's value", BYTES("[S]\r\n"),
         [](IniFile &ini) { ini.readBool(u"S"_s, u"k"_s, true); }, BYTES("[S]\r\nk=0\r\n"),
         [](IniFile &ini) { ini.writeBool(u"S"_s, u"k"_s, true); }, BYTES("[S]\r\nk=0\r\n")},
        {"a change from the default wins", BYTES("[S]\r\n"),
         [](IniFile &ini) { ini.readFloat(u"S"_s, u"k"_s, 1.5); }, BYTES("[S]\r\nk=2\r\n"),
         [](IniFile &ini) { ini.writeFloat(u"S"_s, u"k"_s, 0.5); }, BYTES("[S]\r\nk=0.5\r\n")},
        {"a key deleted by the other stays deleted", BYTES("[S]\r\nk=1\r\nj=1\r\n"), readK, BYTES("[S]\r\nj=1\r\n"),
         write("k", "1"), BYTES("[S]\r\nj=1\r\n")},
        {"a key never read is written", BYTES("[S]\r\nk=1\r\n"), [](IniFile &) {}, BYTES("[S]\r\nk=2\r\n"),
         write("k", "1"), BYTES("[S]\r\nk=1\r\n")},
        {"what was written counts as taken", BYTES("[S]\r\n"), write("k", "1"), BYTES("[S]\r\nk=2\r\n"),
         write("k", "1"), BYTES("[S]\r\nk=2\r\n")},
        {"section values count as read", BYTES("[S]\r\nk=1\r\n"), [](IniFile &ini) { ini.readSectionValues(u"S"_s); },
         BYTES("[S]\r\nk=2\r\n"), write("k", "1"), BYTES("[S]\r\nk=2\r\n")},
        {"the whole file counts as read", BYTES("[S]\r\nk=1\r\n"), [](IniFile &ini) { ini.readAll(); },
         BYTES("[S]\r\nk=2\r\n"), write("k", "1"), BYTES("[S]\r\nk=2\r\n")},
        {"changed and changed back in one batch", BYTES("[S]\r\nk=1\r\n"), readK, BYTES("[S]\r\nk=2\r\n"),
         writes({{"k", "3"}, {"k", "1"}}), BYTES("[S]\r\nk=1\r\n")},
        {"deleted key", BYTES("[S]\r\nk=1\r\nj=1\r\n"), readK, BYTES("[S]\r\nk=2\r\nj=1\r\n"),
         [](IniFile &ini) { ini.deleteKey(u"S"_s, u"k"_s); }, BYTES("[S]\r\nj=1\r\n")},
        {"written after this program deleted it", BYTES("[S]\r\nk=1\r\n"),
         [](IniFile &ini) { ini.deleteKey(u"S"_s, u"k"_s); }, BYTES("[S]\r\nk=2\r\n"), write("k", "3"),
         BYTES("[S]\r\nk=3\r\n")},
        {"deleting a key read as missing leaves the other's", BYTES("[S]\r\n"), readK, BYTES("[S]\r\nk=2\r\n"),
         [](IniFile &ini) { ini.deleteKey(u"S"_s, u"k"_s); }, BYTES("[S]\r\nk=2\r\n")},
        {"erased section with what the other added", BYTES("[S]\r\nk=1\r\n[T]\r\n"), readK,
         BYTES("[S]\r\nk=1\r\nj=2\r\n[T]\r\n"), [](IniFile &ini) { ini.eraseSection(u"S"_s); }, BYTES("[T]\r\n")},
        {"written again after its section was erased", BYTES("[S]\r\nk=1\r\n"), readK, BYTES("[S]\r\nk=1\r\n"),
         [](IniFile &ini) {
             // Erasing the section makes k missing, so writing the same 1 afterwards is a change
             // again and must not be skipped as already known.
             ini.eraseSection(u"S"_s);
             ini.writeString(u"S"_s, u"k"_s, u"1"_s);
         },
         BYTES("[S]\r\nk=1\r\n")},
    };
    for (const SharedCase &c : cases) {
        Fixture f(c.before);
        {
            // This object is gone before the save, which uses a new one. What was read must
            // therefore be remembered for the path beyond the life of a single object.
            IniFile program(f.path);
            c.read(program);
        }
        f.editInPlace(c.other);
        IniFile saving(f.path);
        c.save(saving);
        EXPECT_EQ(Show(f.contents()), Show(c.after)) << c.what;
    }
}

// A save of every key with one changed rewrites that line only, in the file's encoding, next to another program's
// change.
TEST(IniFile, ASaveOfOneChangeKeepsTheRestOfTheFileAsItIs)
{
    // The other program changes y and this one changes z. The result must have both, together with
    // the comment, the blank line and the blanks around "futura = ".
    const QString before = u"; notes\r\n[A]\r\nfutura = José\r\nx=1\r\n\r\n[B]\r\ny=Ana\r\nz=0\r\n"_s;
    const QString other = u"; notes\r\n[A]\r\nfutura = José\r\nx=1\r\n\r\n[B]\r\ny=Íñigo\r\nz=0\r\n"_s;
    const QString after = u"; notes\r\n[A]\r\nfutura = José\r\nx=1\r\n\r\n[B]\r\ny=Íñigo\r\nz=1\r\n"_s;
    const struct {
        const char *what;
        std::function<QByteArray(const QString &)> encode;
    } encodings[] = {
        {"utf-8", [](const QString &t) { return t.toUtf8(); }},
        {"utf-8 bom", [](const QString &t) -> QByteArray { return QByteArray("\xEF\xBB\xBF") + t.toUtf8(); }},
        {"utf-16le bom", [](const QString &t) { return Utf16LE(t); }},
        {"windows-1252", [](const QString &t) { return t.toLatin1(); }},  // the same bytes for these letters
        {"lf", [](const QString &t) { return QString(t).replace(u"\r\n"_s, u"\n"_s).toUtf8(); }},
    };
    for (const auto &e : encodings) {
        Fixture f(e.encode(before));
        std::vector<IniFile::SectionValues> all;
        {
            IniFile program(f.path);
            all = program.readAll();
        }
        f.editInPlace(e.encode(other));
        {
            IniFile saving(f.path);
            IniFile::Batch batch(saving);
            // Writes back everything it read, as a settings form would. Here y goes out as Ana,
            // the value read before, so Íñigo in the file stays, and only z differs from what was
            // read.
            for (const IniFile::SectionValues &section : all)
                for (const auto &[key, value] : section.values)
                    saving.writeString(section.name, key, key == u"z"_s ? u"1"_s : value);
        }
        EXPECT_EQ(Hex(f.contents()), Hex(e.encode(after))) << e.what;
    }
}

// The file is left as it was, and the same values are still a change to write next time.
TEST(IniFile, AFailedSaveIsWrittenByTheNextOne)
{
    Fixture f(BYTES("[S]\r\nk=1\r\nj=1\r\n"));
    // Makes k=1 and j=1 the known values, against which the saves below are compared.
    IniFile(f.path).readSectionValues(u"S"_s);
    // The changes are only collected inside the lambda. They go to disk when batch goes out of
    // scope, so a failure reaches ErrorOf from there.
    const auto save = [&f] {
        IniFile ini(f.path);
        IniFile::Batch batch(ini);
        ini.writeString(u"S"_s, u"k"_s, u"2"_s);
        ini.deleteKey(u"S"_s, u"j"_s);
    };
    QString error;
    {
        FileSizeLimit limit(4);
        error = ErrorOf(save);
    }
    // The message names the first collected change, although the batch holds a deletion as well.
    EXPECT_TRUE(error.startsWith(u"Error in inifile.writeString(S, k): Cannot write file: "_s)) << error.toStdString();
    EXPECT_EQ(Show(f.contents()), Show(BYTES("[S]\r\nk=1\r\nj=1\r\n")));
    // The limit has ended and the same save must now go through. Had the failed one been noted as
    // written, k=2 would look unchanged and be skipped.
    EXPECT_TRUE(ErrorOf(save).isEmpty());
    EXPECT_EQ(Show(f.contents()), Show(BYTES("[S]\r\nk=2\r\n")));
}

// While a batch is open, changes are held in memory and laid over whatever the file holds at the
// time, both for reads and for the final write.
TEST(IniFile, BatchWritesOnceAndKeepsOtherWrites)
{
    Fixture f(BYTES("[T]\r\nt=0\r\n[M]\r\nm=0\r\n"));
    IniFile timing(f.path);
    IniFile manager(f.path);
    const QByteArray before = f.contents();
    {
        IniFile::Batch batch(timing);
        timing.writeString(u"T"_s, u"a"_s, u"1"_s);
        timing.writeString(u"T"_s, u"shared"_s, u"timing"_s);
        EXPECT_EQ(Show(f.contents()), Show(before));  // collected, not yet written
        EXPECT_EQ(timing.readString(u"T"_s, u"a"_s), u"1"_s);

        manager.writeString(u"M"_s, u"m"_s, u"2"_s);
        // Both write the same key. The manager's value reaches the disk first, but the open batch
        // is applied later and so wins.
        manager.writeString(u"T"_s, u"shared"_s, u"manager"_s);
        manager.writeString(u"N"_s, u"n"_s, u"3"_s);
        EXPECT_EQ(timing.readString(u"M"_s, u"m"_s), u"2"_s);  // the other write shows inside the batch
        EXPECT_EQ(timing.readString(u"T"_s, u"a"_s), u"1"_s);  // and so do the collected ones

        timing.writeString(u"T"_s, u"b"_s, u"4"_s);
        manager.eraseSection(u"N"_s);
    }
    // The end state comes from the file as the manager left it: "shared" is already there and
    // changes in place, then a and b are added after it. [N] was written and erased again during
    // the batch and must not return.
    EXPECT_EQ(Show(f.contents()), Show(BYTES("[T]\r\nt=0\r\nshared=timing\r\na=1\r\nb=4\r\n[M]\r\nm=2\r\n")));
}

// Only the outermost endUpdate writes, so a function with its own batch can be called inside a
// larger one.
TEST(IniFile, BatchesNestAndFlush)
{
    Fixture f;
    IniFile ini(f.path);
    ini.beginUpdate();
    ini.beginUpdate();
    ini.writeString(u"S"_s, u"a"_s, u"1"_s);
    ini.endUpdate();
    EXPECT_FALSE(f.exists());
    // Writes what has been collected but leaves the batch open, as the next write shows: b stays
    // off the disk until endUpdate.
    ini.flush();
    EXPECT_EQ(Show(f.contents()), Show(BYTES("[S]\r\na=1\r\n")));
    ini.writeString(u"S"_s, u"b"_s, u"2"_s);
    EXPECT_EQ(Show(f.contents()), Show(BYTES("[S]\r\na=1\r\n")));
    ini.endUpdate();
    EXPECT_EQ(Show(f.contents()), Show(BYTES("[S]\r\na=1\r\nb=2\r\n")));
    ini.endUpdate();  // one too many does nothing
    // The surplus endUpdate must not upset the nesting count: this write, outside a batch, still
    // goes straight to disk.
    ini.writeString(u"S"_s, u"c"_s, u"3"_s);
    EXPECT_EQ(Show(f.contents()), Show(BYTES("[S]\r\na=1\r\nb=2\r\nc=3\r\n")));
}

// Unwinding destroys the batch before the handler runs, so changes made before the exception are
// already in the file after the catch.
TEST(IniFile, BatchLeftByAnExceptionStillWrites)
{
    Fixture f;
    IniFile ini(f.path);
    try {
        IniFile::Batch batch(ini);
        ini.writeString(u"S"_s, u"a"_s, u"1"_s);
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(Show(f.contents()), Show(BYTES("[S]\r\na=1\r\n")));
}

// With beginUpdate called by hand and no endUpdate, the object's own destructor has to write what
// is left.
TEST(IniFile, OpenBatchIsWrittenWhenTheObjectGoes)
{
    Fixture f;
    {
        IniFile ini(f.path);
        ini.beginUpdate();
        ini.writeString(u"S"_s, u"a"_s, u"1"_s);
    }
    EXPECT_EQ(Show(f.contents()), Show(BYTES("[S]\r\na=1\r\n")));
}

TEST(IniFile, FailedWriteNamesSectionAndKey)
{
    testsupport::TempDir dir;
    // The parent folders do not exist and are not created for the caller, so the write fails at
    // creating the file.
    IniFile ini(dir.file(u"no/such/folder/kolvar.ini"_s));
    const QString error = ErrorOf([&] { ini.writeString(u"CONFIGURACION"_s, u"CarpetaDatos"_s, u"x"_s); });
    EXPECT_TRUE(error.startsWith(u"Error in inifile.writeString(CONFIGURACION, CarpetaDatos): Cannot create file: "_s))
        << error.toStdString();
    EXPECT_EQ(ini.readString(u"CONFIGURACION"_s, u"CarpetaDatos"_s, u"d"_s), u"d"_s);  // not kept as if written

    ini.beginUpdate();
    ini.writeString(u"S"_s, u"k"_s, u"v"_s);
    ini.deleteKey(u"S"_s, u"j"_s);
    // The write happens in endUpdate, yet the error names writeString(S, k), the first of the two
    // collected changes, so the user learns which setting was lost.
    EXPECT_TRUE(ErrorOf([&] { ini.endUpdate(); }).startsWith(u"Error in inifile.writeString(S, k): "_s));
    EXPECT_TRUE(ErrorOf([&] { ini.eraseSection(u"S"_s); }).isEmpty());  // nothing to erase: nothing to write
}

// A write that fails midway must leave the old contents whole, and not a file cut short.
TEST(IniFile, FullDiskLeavesOldFile)
{
    const QByteArray original = BYTES("[S]\r\nk=old\r\n");
    Fixture f(original);
    IniFile ini(f.path);
    QString error;
    {
        FileSizeLimit limit(64);
        error = ErrorOf([&] { ini.writeString(u"S"_s, u"big"_s, QString(500, u'x')); });
    }
    EXPECT_TRUE(error.startsWith(u"Error in inifile.writeString(S, big): Cannot write file: "_s))
        << error.toStdString();
    EXPECT_EQ(Show(f.contents()), Show(original));
    EXPECT_FALSE(ini.valueExists(u"S"_s, u"big"_s));
    // No half-written helper file may remain next to the settings file either.
    EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), QStringList{u"kolvar.ini"_s});
}

// When existing contents cannot be read, a write has to stop: carrying on as if the file were
// empty would wipe what is there.
TEST(IniFile, UnreadableFileIsNeverReplaced)
{
    // A folder where the file should be: it cannot be read, even by root.
    testsupport::TempDir dir;
    const QString path = dir.file(u"kolvar.ini"_s);
    // Creates kolvar.ini itself as a folder with another one inside it, so the last check can tell
    // whether it was replaced or emptied.
    QDir().mkpath(path + u"/inside"_s);
    IniFile ini(path);
    EXPECT_EQ(ini.readString(u"S"_s, u"k"_s, u"d"_s), u"d"_s);
    const QString error = ErrorOf([&] { ini.writeString(u"S"_s, u"k"_s, u"v"_s); });
    EXPECT_TRUE(error.startsWith(u"Error in inifile.writeString(S, k): Cannot read file: "_s)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(path + u"/inside"_s).isDir());
}
