/*
 * Exercises the text layer from raw bytes up to whole files: detecting and writing encodings,
 * splitting lines, limiting reads and replacing files on save. Expected bytes are spelled out in
 * the tables, and the whole-file reader, checked against them, then serves as the reference for
 * the line-by-line one. The saving tests also check what stays on disk when a save fails or is
 * never committed.
 */
#include "Exception.h"
#include "TextFile.h"

#include "FileFaults.h"
#include "TempDir.h"

#include <QFile>
#include "KolvarTest.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace platform;
using namespace testsupport;
using namespace Qt::StringLiterals;

namespace {

// Lets a failed comparison print the encoding's name instead of a number.
const char *Name(TextEncoding e)
{
    switch (e) {
    case TextEncoding::Utf8: return "Utf8";
    case TextEncoding::Utf8Bom: return "Utf8Bom";
    case TextEncoding::Utf16LE: return "Utf16LE";
    case TextEncoding::Utf16BE: return "Utf16BE";
    case TextEncoding::Windows1252: return "Windows1252";
    }
    return "?";
}

}  // namespace

struct DecodeCase {
    const char *what;
    QByteArray bytes;
    QString text;
    TextEncoding encoding;
};

// A byte order mark decides first and is not part of the text. Without one, the bytes are UTF-8 if
// they form valid UTF-8, and Windows-1252 otherwise. Validity is strict: an overlong form, an
// encoded surrogate or a sequence cut at the end sends the whole text to Windows-1252, so ED A0 80
// reads as three characters.
TEST(TextFile, DecodeDetectsEncoding)
{
    const DecodeCase cases[] = {
        {"empty", BYTES(""), u""_s, TextEncoding::Utf8},
        {"ascii", BYTES("a=b"), u"a=b"_s, TextEncoding::Utf8},
        {"utf-8", BYTES("\xC3\xA9\xE2\x82\xAC"), u"é€"_s, TextEncoding::Utf8},
        {"utf-8 bom", BYTES("\xEF\xBB\xBFx\xC3\xA9"), u"xé"_s, TextEncoding::Utf8Bom},
        {"utf-16le", BYTES("\xFF\xFEx\x00\xE9\x00\xAC\x20"), u"xé€"_s, TextEncoding::Utf16LE},
        {"utf-16le pair", BYTES("\xFF\xFE\x3D\xD8\x00\xDE"), u"\U0001F600"_s, TextEncoding::Utf16LE},
        {"utf-16be", BYTES("\xFE\xFF\x00x\x00\xE9\x20\xAC"), u"xé€"_s, TextEncoding::Utf16BE},
        {"latin letters", BYTES("Jos\xE9 Mu\xF1oz"), u"José Muñoz"_s, TextEncoding::Windows1252},
        {"1252 high block", BYTES("\x80\x8A\x9F"), u"€ŠŸ"_s, TextEncoding::Windows1252},
        {"overlong utf-8", BYTES("\xC0\xAF"), u"À¯"_s, TextEncoding::Windows1252},
        {"utf-8 surrogate", BYTES("\xED\xA0\x80"), u"í\u00A0€"_s, TextEncoding::Windows1252},
        {"cut utf-8", BYTES("ab\xC3"), u"abÃ"_s, TextEncoding::Windows1252},
    };
    for (const DecodeCase &c : cases) {
        // Starts at a value the first case does not expect, so a DecodeText that left it unset
        // would fail there.
        TextEncoding detected = TextEncoding::Utf8Bom;
        EXPECT_EQ(DecodeText(c.bytes, &detected), c.text) << c.what;
        EXPECT_STREQ(Name(detected), Name(c.encoding)) << c.what;
    }
}

TEST(TextFile, EncodeWritesByteOrderMarks)
{
    const QString text = u"a€"_s;
    // The literals are split after some escapes because a hex escape takes in every hex digit that
    // follows: \xBFa would be one escape, not BF and the letter a.
    const std::pair<TextEncoding, QByteArray> cases[] = {
        {TextEncoding::Utf8, BYTES("a\xE2\x82\xAC")},
        {TextEncoding::Utf8Bom, BYTES("\xEF\xBB\xBF" "a\xE2\x82\xAC")},
        {TextEncoding::Utf16LE, BYTES("\xFF\xFE" "a\x00\xAC\x20")},
        {TextEncoding::Utf16BE, BYTES("\xFE\xFF\x00" "a\x20\xAC")},
        {TextEncoding::Windows1252, BYTES("a\x80")},
    };
    for (const auto &[encoding, bytes] : cases) {
        EXPECT_EQ(Hex(EncodeText(text, encoding)), Hex(bytes)) << Name(encoding);
        TextEncoding detected;
        EXPECT_EQ(DecodeText(bytes, &detected), text) << Name(encoding);
        // Windows-1252 has no mark, yet it is recognised here: 80 is a UTF-8 continuation byte and
        // cannot follow the letter a.
        EXPECT_STREQ(Name(detected), Name(encoding));
    }
}

TEST(TextFile, Utf16KeepsLoneSurrogates)
{
    // 00 D8 is the high surrogate D800 with no low one after it. A converter that put a
    // replacement character there would change the file's bytes on the next save.
    const QByteArray bytes = BYTES("\xFF\xFE\x00\xD8x\x00");
    EXPECT_EQ(Hex(EncodeText(DecodeText(bytes), TextEncoding::Utf16LE)), Hex(bytes));
}

TEST(TextFile, Windows1252EveryByteRoundTrips)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = FromWindows1252(all);
    // Stops the test here if the count is off, since the lines below index up to 0xFF.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x81], QChar(0x0081));  // undefined in the code page: kept as the C1 control
    EXPECT_EQ(text[0x85], QChar(0x2026));
    EXPECT_EQ(text[0x8D], QChar(0x008D));
    EXPECT_EQ(text[0x92], QChar(0x2019));
    EXPECT_EQ(text[0x99], QChar(0x2122));
    EXPECT_EQ(text[0x9F], QChar(0x0178));
    EXPECT_EQ(text[0xA0], QChar(0x00A0));
    EXPECT_EQ(text[0xFF], QChar(0x00FF));
    // Going back to the same 256 bytes also proves that no two bytes decode to the same character.
    EXPECT_EQ(ToWindows1252(text), all);
}

// One question mark stands for each character that has no byte, not for each code unit, so the
// three unmappable characters give three marks before the x.
TEST(TextFile, Windows1252MarksWhatItCannotHold)
{
    // U+0080 is a C1 control that the code page puts elsewhere; the emoji is one character of two code units.
    EXPECT_EQ(ToWindows1252(u"Ł\u0080\U0001F600x"_s), QByteArray("???x"));
}

// CR LF, CR and LF each end a line, also mixed in one file. A line end closes its line and opens
// no further one: a file with just CR LF holds one empty line, an empty file holds none, and a
// last line without an end still counts. The UTF-16 case needs splitting after decoding, as its CR
// and LF bytes have zeros between them.
TEST(TextFile, LoadTextLinesSplitsEveryLineEnd)
{
    testsupport::TempDir dir;
    const std::pair<QByteArray, QStringList> cases[] = {
        {BYTES(""), {}},
        {BYTES("\r\n"), {u""_s}},
        {BYTES("a\r\nb\r\n"), {u"a"_s, u"b"_s}},
        {BYTES("a\nb"), {u"a"_s, u"b"_s}},
        {BYTES("a\rb\r"), {u"a"_s, u"b"_s}},
        {BYTES("a\r\n\r\nb\n\n"), {u"a"_s, u""_s, u"b"_s, u""_s}},
        {BYTES("\xFF\xFE" "a\x00\r\x00\n\x00\xE9\x00"), {u"a"_s, u"é"_s}},
    };
    for (const auto &[bytes, lines] : cases) {
        const QString path = dir.write(QStringLiteral("lines.txt"), bytes);
        EXPECT_EQ(LoadTextLines(path), lines) << Hex(bytes);
    }
    TextEncoding detected;
    LoadTextLines(dir.write(QStringLiteral("old.txt"), BYTES("Mu\xF1oz\r\n")), &detected);
    EXPECT_EQ(detected, TextEncoding::Windows1252);
}

TEST(TextFile, LoadTextLinesOfMissingFileThrows)
{
    testsupport::TempDir dir;
    // FAIL returns from the test, so a load that throws nothing is reported and does not reach the
    // handler.
    try {
        LoadTextLines(dir.file(QStringLiteral("missing.txt")));
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot open file: "))) << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing.txt"))) << e.what();
    }
}

// A limit bounds what a reader takes, never what it allocates: a small file under a limit far beyond memory reads,
// and a file or a device beyond it is refused with its name, wherever the reading gets past it.
TEST(TextFile, ReadersTakeAtMostTheirLimit)
{
    testsupport::TempDir dir;
    const QString diez = dir.write(QStringLiteral("diez.txt"), BYTES("abc\r\n12345"));
    // The file has 3 + 2 + 5 = 10 bytes, so a limit of 10 still reads and 9 does not. The device
    // never ends and holds no line end, so a reader has to count while it reads; neither a size
    // asked beforehand nor the end of a line would stop it.
    const struct {
        const char *what;
        QString path;
        qint64 limit;
        bool reads;
    } cases[] = {
        {"at the limit", diez, 10, true},
        {"one byte over", diez, 9, false},
        {"a limit far beyond memory", diez, qint64(1) << 50, true},
        {"a device without end", QStringLiteral("/dev/zero"), 1000, false},
    };
    for (const auto &c : cases) {
        // Runs one reader and checks that it threw exactly when the case says so. The line reader
        // is built inside the callback, so an error counts whether it comes from the constructor
        // or from a later ReadLine.
        const auto read = [&](const char *reader, const std::function<void()> &f) {
            try {
                f();
                EXPECT_TRUE(c.reads) << c.what << ", " << reader;
            } catch (const FileError &e) {
                EXPECT_FALSE(c.reads) << c.what << ", " << reader << ": " << e.what();
                EXPECT_TRUE(e.message().contains(c.path)) << e.what();
            }
        };
        read("bytes", [&] { EXPECT_EQ(ReadFileBytes(c.path, c.limit), BYTES("abc\r\n12345")); });
        read("lines", [&] { EXPECT_EQ(LoadTextLines(c.path, nullptr, c.limit), (QStringList{u"abc"_s, u"12345"_s})); });
        read("line by line", [&] {
            TextLineReader reader(c.path, c.limit);
            QString line;
            while (reader.ReadLine(line)) {
            }
            // The call that returns false leaves its argument alone, so the last line is still
            // there after the loop.
            EXPECT_EQ(line, u"12345"_s);
        });
    }
}

// The last line gets its CR LF too, and an empty line is just that pair. Saving no lines still
// writes the byte order mark, which keeps the file recognisable as UTF-16, and nothing of the
// longer text saved before remains.
TEST(TextFile, SaveUnicodeLinesWritesBomAndCrLf)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("out.txt"));
    SaveUnicodeLines(path, {u"a"_s, u""_s, u"é"_s});
    EXPECT_EQ(Hex(dir.read(QStringLiteral("out.txt"))),
              Hex(BYTES("\xFF\xFE" "a\x00\r\x00\n\x00\r\x00\n\x00\xE9\x00\r\x00\n\x00")));
    SaveUnicodeLines(path, {});
    EXPECT_EQ(Hex(dir.read(QStringLiteral("out.txt"))), Hex(BYTES("\xFF\xFE")));
}

TEST(TextFile, SaveTextLinesUsesTheEncoding)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("out.txt"));
    const std::pair<TextEncoding, QByteArray> cases[] = {
        {TextEncoding::Windows1252, BYTES("\xE9\x80\r\nx\r\n")},
        {TextEncoding::Utf8, BYTES("\xC3\xA9\xE2\x82\xAC\r\nx\r\n")},
        {TextEncoding::Utf8Bom, BYTES("\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC\r\nx\r\n")},
    };
    for (const auto &[encoding, bytes] : cases) {
        SaveTextLines(path, {u"é€"_s, u"x"_s}, encoding);
        EXPECT_EQ(Hex(dir.read(QStringLiteral("out.txt"))), Hex(bytes)) << Name(encoding);
    }
}

TEST(TextFile, SaveKeepsPermissionsOfExistingFile)
{
    testsupport::TempDir dir;
    const QString path = dir.write(QStringLiteral("out.txt"), "old");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    SaveUnicodeLines(path, {u"new"_s});
    EXPECT_EQ(ModeOf(path), mode_t(0640));
}

TEST(TextFile, FailedSaveLeavesOldFile)
{
    testsupport::TempDir dir;
    const QString path = dir.write(QStringLiteral("out.txt"), "old contents\r\n");
    try {
        // The text needs 2 + 400 + 4 = 406 bytes in UTF-16, far over 64, so the error comes during
        // writing, after the file was created. The limit object is destroyed before the handler
        // runs.
        FileSizeLimit limit(64);
        SaveUnicodeLines(path, {QString(200, u'x')});
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot write file: "))) << e.what();
    }
    EXPECT_EQ(dir.read(QStringLiteral("out.txt")), QByteArray("old contents\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"out.txt"_s});  // no temporary left
}

// Lines written one at a time over many blocks read back whole, each in its place; a writer dropped before its
// commit leaves the file it was to replace as it was.
TEST(TextFile, LineWriterSpansBlocksAndReplacesOnlyOnCommit)
{
    testsupport::TempDir dir;
    const QString path = dir.write(QStringLiteral("log.txt"), "old\r\n");
    QStringList lines;
    // Line lengths vary with i % 13, so line ends fall at shifting places in the blocks; the whole
    // comes to over a megabyte.
    for (int i = 0; i < 40000; ++i)
        lines << u"%1 ñ€ %2"_s.arg(i).arg(QString(i % 13, u'x'));
    {
        UnicodeLineWriter dropped(path);
        for (const QString &line : lines)
            dropped.Write(line);
    }
    EXPECT_EQ(dir.read(QStringLiteral("log.txt")), QByteArray("old\r\n"));
    UnicodeLineWriter writer(path);
    for (const QString &line : lines)
        writer.Write(line);
    writer.Commit();
    TextEncoding detected = TextEncoding::Utf8;
    // The writer is still alive here, so Commit alone must have put the complete file in place.
    EXPECT_EQ(LoadTextLines(path, &detected), lines);
    EXPECT_EQ(detected, TextEncoding::Utf16LE);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"log.txt"_s});
}

// The missing folder is not created. The message says create, where a save that fails midway says
// write, so the two stages can be told apart.
TEST(TextFile, SaveIntoMissingFolderThrows)
{
    testsupport::TempDir dir;
    try {
        SaveTextLines(dir.file(QStringLiteral("no/such/out.txt")), {u"x"_s}, TextEncoding::Utf8);
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file: "))) << e.what();
    }
}

// The lines a file gives read one at a time are those of the whole-file read, whatever the encoding, the line ends
// and where a block of the reader ends (a CR LF, a UTF-8 sequence or a UTF-16 character across it).
TEST(TextFile, TextLineReaderGivesTheLinesOfAWholeRead)
{
    testsupport::TempDir dir;
    // The cases named for a block work only while this equals the reader's own block size; with
    // another size they would still pass but no longer reach the edge.
    constexpr qsizetype Block = 256 * 1024;
    const QByteArray largo(Block - 1, 'a');
    // With Block - 1 letters in front, the CR is the last byte of the first block and the LF opens
    // the second; in the UTF-8 case C3 and A9 part the same way. In the case past a block the
    // first block is pure ASCII, and the byte that rules out UTF-8 comes only in the second.
    const std::pair<const char *, QByteArray> cases[] = {
        {"empty", BYTES("")},
        {"one line end", BYTES("\r\n")},
        {"crlf", BYTES("a\r\nb\r\n")},
        {"lf, no last end", BYTES("a\nb")},
        {"cr", BYTES("a\rb\r")},
        {"blank lines", BYTES("a\r\n\r\nb\n\n")},
        {"utf-16le", BYTES("\xFF\xFE" "a\x00\r\x00\n\x00\xE9\x00")},
        {"utf-16be", BYTES("\xFE\xFF\x00x\x00\n\x20\xAC")},
        {"utf-8 bom", BYTES("\xEF\xBB\xBFx\xC3\xA9\r\ny")},
        {"windows-1252", BYTES("Mu\xF1oz\r\n\x80")},
        {"crlf across a block", largo + BYTES("\r\nb\r\n")},
        {"utf-8 across a block", largo + BYTES("\xC3\xA9z\n")},
        {"1252 past a block", largo + BYTES("x\r\nMu\xF1oz")},
        {"utf-16 crlf across a block", BYTES("\xFF\xFE") + QByteArray(Block - 2, 'b') + BYTES("\r\x00\n\x00z\x00")},
        {"utf-16 odd last byte", BYTES("\xFF\xFE" "a\x00\n\x00" "b")},
    };
    for (const auto &[what, bytes] : cases) {
        const QString path = dir.write(QStringLiteral("lines.txt"), bytes);
        TextEncoding whole = TextEncoding::Utf8;
        const QStringList expected = LoadTextLines(path, &whole);
        TextLineReader reader(path);
        QStringList lines;
        QString line;
        while (reader.ReadLine(line))
            lines << line;
        EXPECT_EQ(lines, expected) << what;
        // Asked after the last line, because the start of a file may not yet settle the encoding.
        EXPECT_STREQ(Name(reader.Encoding()), Name(whole)) << what;
        // The position counts bytes of the file, not characters, with the mark, the line ends and
        // an odd last byte included.
        EXPECT_EQ(reader.Position(), bytes.size()) << what;
    }
    // A missing file is reported by the constructor, before any line is asked for.
    EXPECT_THROW(TextLineReader(dir.file(QStringLiteral("missing.txt"))), FileError);
}
