/*
 * Reads and writes text files in five encodings, either whole or a block at a time. Reading goes
 * from bounded bytes through detection of the encoding to UTF-16 text, which one line-break search
 * splits for both the whole-file and the streaming reader. Writing goes through QSaveFile, so the
 * target changes only at commit and an exception before that leaves it untouched. Failures to
 * open, read or write are thrown as FileError with the system's reason; SyncToDisk reports by its
 * result instead.
 */
#include "TextFile.h"

#include "Exception.h"
#include "Translate.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F. The five bytes the code page leaves undefined map to the C1
// control of the same value, as the system's own conversion does, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr char kUtf16LEBom[] = "\xFF\xFE";
constexpr char kUtf16BEBom[] = "\xFE\xFF";

// Outside 0x80-0x9F the code unit is the byte itself. The rest is found by its place in the table:
// U+20AC is entry 0 and gives 0x80.
char ToCp1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Code units as they are, so that even a lone surrogate comes back unchanged.
QString DecodeUtf16(const QByteArray &bytes, qsizetype start, bool bigEndian)
{
    // The division drops an odd last byte, which cannot form a code unit.
    const qsizetype units = (bytes.size() - start) / 2;
    QString text(units, Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.constData() + start);
    for (qsizetype i = 0; i < units; ++i) {
        // Little endian has the high byte second: 41 00 gives hi 0x00 and lo 0x41, the letter A.
        const unsigned hi = in[2 * i + (bigEndian ? 0 : 1)];
        const unsigned lo = in[2 * i + (bigEndian ? 1 : 0)];
        out[i] = static_cast<char16_t>(hi << 8 | lo);
    }
    return text;
}

QByteArray EncodeUtf16(const QString &text, bool bigEndian)
{
    // The mark is part of the result, so callers must not add one.
    QByteArray bytes(bigEndian ? kUtf16BEBom : kUtf16LEBom, 2);
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        const char hi = static_cast<char>(c.unicode() >> 8);
        const char lo = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

// Valid UTF-8 is what decodes and encodes back to the same bytes: malformed and overlong sequences do not.
bool DecodeStrictUtf8(const QByteArray &bytes, QString *text)
{
    *text = QString::fromUtf8(bytes);
    // fromUtf8 puts U+FFFD in place of malformed input, and that encodes to other bytes than the
    // ones read.
    return text->toUtf8() == bytes;
}

QString SystemReason(const QFileDevice &file)
{
    return file.errorString() + QStringLiteral(" (") + file.fileName() + QLatin1Char(')');
}

QByteArray JoinLines(const QStringList &lines, TextEncoding encoding)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return EncodeText(text, encoding);
}

// Unbuffered, because a buffered QSaveFile commits a short file when the disk fills up; each short write is
// retried so that the last one reports the system's reason.
bool WriteAll(QSaveFile &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        // Zero counts as failure too; otherwise a device that takes nothing would keep the loop
        // running forever.
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

}  // namespace

QString FromWindows1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
    }
    return text;
}

QByteArray ToWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character outside the code page: one '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        // For a pair, c is still the high half, which the table does not hold, so a single '?'
        // comes out.
        bytes.append(ToCp1252Byte(c.unicode()));
    }
    return bytes;
}

QString DecodeText(const QByteArray &bytes, TextEncoding *detected)
{
    // Byte order marks are tested first and settle the encoding without a check of the rest. An
    // empty file has no mark, passes the strict test and counts as UTF-8.
    TextEncoding encoding = TextEncoding::Utf8;
    QString text;
    if (bytes.startsWith(kUtf16LEBom)) {
        encoding = TextEncoding::Utf16LE;
        text = DecodeUtf16(bytes, 2, false);
    } else if (bytes.startsWith(kUtf16BEBom)) {
        encoding = TextEncoding::Utf16BE;
        text = DecodeUtf16(bytes, 2, true);
    } else if (bytes.startsWith(kUtf8Bom)) {
        encoding = TextEncoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (!DecodeStrictUtf8(bytes, &text)) {
        // The last resort, which cannot fail: every byte value has a character in this code page.
        encoding = TextEncoding::Windows1252;
        text = FromWindows1252(bytes);
    }
    if (detected)
        *detected = encoding;
    return text;
}

QByteArray EncodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8Bom:
        return QByteArray(kUtf8Bom) + text.toUtf8();
    case TextEncoding::Utf16LE:
        return EncodeUtf16(text, false);
    case TextEncoding::Utf16BE:
        return EncodeUtf16(text, true);
    case TextEncoding::Windows1252:
        return ToWindows1252(text);
    }
    // Reached only by a value outside the enumeration.
    return text.toUtf8();
}

FileError FileTooLarge(const QString &path, qint64 size, qint64 maxBytes)
{
    const QLocale locale = LanguageLocale();
    const auto amount = [&locale](qint64 bytes) {
        return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    };
    // The arguments go in with one call, so a "%2" inside the path is not taken for a place to
    // fill.
    return FileError(Translate("El fichero %1 ocupa %2 y el programa lee ficheros de %3 como máximo.")
                         .arg(path, amount(size), amount(maxBytes)));
}

namespace {

constexpr qint64 kReaderBlock = 256 * 1024;

// Every byte of an open file, at most `maxBytes` of them (negative: no limit). Only what the file holds is
// allocated: its size at once, and block by block what a file that grows, or a device, gives beyond that.
QByteArray ReadAllBounded(QFile &file, const QString &path, qint64 maxBytes)
{
    // One below the maximum, so that limit + 1 further down does not overflow.
    const qint64 limit = maxBytes < 0 ? std::numeric_limits<qint64>::max() - 1 : maxBytes;
    const qint64 size = file.size();
    // Refuses an oversized file before any memory is taken for it.
    if (size > limit)
        throw FileTooLarge(path, size, limit);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 held = 0;
    for (;;) {
        // A full buffer grows to at most one byte above the limit, enough to notice an excess.
        // With a limit of 100 and a file of 100 bytes, one more byte is asked for: reading none
        // ends the loop, reading one raises the error.
        if (held == bytes.size())
            bytes.resize(qsizetype(std::min(held + kReaderBlock, limit + 1)));
        const qint64 n = file.read(bytes.data() + held, bytes.size() - held);
        if (n < 0)
            throw FileError(QStringLiteral("Cannot read file: ") + SystemReason(file));
        if (n == 0)
            break;
        held += n;
        if (held > limit)
            throw FileTooLarge(path, held, limit);
    }
    // Cuts off the part of the buffer that was never filled, also when the file turned out shorter
    // than its reported size.
    bytes.resize(qsizetype(held));
    return bytes;
}

}  // namespace

QStringList LoadTextLines(const QString &path, TextEncoding *detected, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file: ") + SystemReason(file));
    return SplitTextLines(DecodeText(ReadAllBounded(file, path, maxBytes), detected));
}

QByteArray ReadFileBytes(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file: ") + SystemReason(file));
    // A negative limit becomes 0 here, not "no limit" as in LoadTextLines, so only an empty file
    // would pass.
    return ReadAllBounded(file, path, std::max<qint64>(maxBytes, 0));
}

namespace {

struct LineBreak {
    qsizetype end;   // the line's CR or LF, or the text's end when it has none
    qsizetype next;  // where the following line starts
};

// CR LF, LF and CR each end a line.
LineBreak FindLineBreak(QStringView text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
        ++i;
    if (i == text.size())
        return {i, i};
    const bool crlf = text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
    return {i, i + (crlf ? 2 : 1)};
}

}  // namespace

QStringList SplitTextLines(const QString &text)
{
    QStringList lines;
    // Stops when start reaches the end, so "a\n\nb\n" gives "a", "" and "b" with no empty line
    // after the last break; an empty text gives no lines.
    for (qsizetype start = 0; start < text.size();) {
        const LineBreak lineBreak = FindLineBreak(text, start);
        lines.append(text.mid(start, lineBreak.end - start));
        start = lineBreak.next;
    }
    return lines;
}

namespace {

// Strict UTF-8 a block at a time: no overlong form, surrogate, code point above U+10FFFF or cut sequence, as the
// round trip of DecodeStrictUtf8 requires.
class Utf8Check {
public:
    // The state of a sequence is kept between calls, so a character may be cut by the end of a
    // block. Once a byte has failed, all later ones are ignored.
    void Add(const QByteArray &bytes)
    {
        for (const char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if (!valid_)
                return;
            if (need_ == 0) {
                if (b < 0x80)
                    continue;
                // C0 and C1 could only begin overlong forms, and F5 and above would exceed
                // U+10FFFF. Continuation bytes without a lead byte also end up in the last branch.
                if (b >= 0xC2 && b <= 0xDF)
                    Start(1, b & 0x1F, 0x80);
                else if (b >= 0xE0 && b <= 0xEF)
                    Start(2, b & 0x0F, 0x800);
                else if (b >= 0xF0 && b <= 0xF4)
                    Start(3, b & 0x07, 0x10000);
                else
                    valid_ = false;
                continue;
            }
            if ((b & 0xC0) != 0x80) {
                valid_ = false;
                continue;
            }
            // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 << 6 | 0x29 =
            // 0xE9.
            code_ = code_ << 6 | (b & 0x3F);
            // The smallest value for the length exposes overlong forms: E0 80 AF yields 0x2F,
            // below 0x800.
            if (--need_ == 0 && (code_ < min_ || code_ > 0x10FFFF || (code_ >= 0xD800 && code_ <= 0xDFFF)))
                valid_ = false;
        }
    }
    bool Failed() const { return !valid_; }
    // A sequence still waiting for bytes at the end of the file makes it invalid, so ask only
    // after the last block.
    bool Valid() const { return valid_ && need_ == 0; }

private:
    void Start(int need, std::uint32_t code, std::uint32_t min)
    {
        need_ = need;
        code_ = code;
        min_ = min;
    }
    bool valid_ = true;
    int need_ = 0;
    std::uint32_t code_ = 0;
    std::uint32_t min_ = 0;
};

}  // namespace

// Settles the encoding before the first line is read and leaves the file just after its byte order
// mark. When the constructor throws, the members already built are released and the file is
// closed.
TextLineReader::TextLineReader(const QString &path, qint64 maxBytes)
    : file_(std::make_unique<QFile>(path)), maxBytes_(maxBytes)
{
    if (!file_->open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file: ") + SystemReason(*file_));
    size_ = file_->size();
    if (maxBytes_ >= 0 && size_ > maxBytes_)
        throw FileTooLarge(path, size_, maxBytes_);
    // Peeking does not move the file's position, so the check below still sees the first bytes.
    const QByteArray head = file_->peek(3);
    qint64 skip = 0;
    if (head.startsWith(kUtf16LEBom)) {
        encoding_ = TextEncoding::Utf16LE;
        skip = 2;
    } else if (head.startsWith(kUtf16BEBom)) {
        encoding_ = TextEncoding::Utf16BE;
        skip = 2;
    } else if (head.startsWith(kUtf8Bom)) {
        encoding_ = TextEncoding::Utf8Bom;
        skip = 3;
    } else {
        Utf8Check check;
        // Stops at the first invalid byte's block, since one such byte already decides for
        // Windows-1252.
        while (!file_->atEnd() && !check.Failed()) {
            const QByteArray block = ReadBlock();
            // ReadBlock measures the limit from position_, so this pass must advance it as well.
            position_ += block.size();
            check.Add(block);
        }
        encoding_ = check.Valid() ? TextEncoding::Utf8 : TextEncoding::Windows1252;
        // Back to the start for the real reading. Without resetting position_ the bytes of the
        // first pass would count twice against the limit.
        file_->seek(0);
        position_ = 0;
    }
    // The decoder keeps the bytes of a character cut by a block's end until the next block; the
    // other encodings do without it.
    if (encoding_ == TextEncoding::Utf8 || encoding_ == TextEncoding::Utf8Bom)
        decoder_ = std::make_unique<QStringDecoder>(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // Passes over the mark, which still counts in Position() because it is part of the file.
    file_->read(skip);
    position_ = skip;
}

// Defined here because unique_ptr needs the complete QFile and QStringDecoder, which the header
// only declares.
TextLineReader::~TextLineReader() = default;

// An empty block means the end of the file, whereas a read error throws. The caller advances
// position_, since the limit is tested against the bytes before this block.
QByteArray TextLineReader::ReadBlock()
{
    QByteArray block = file_->read(kReaderBlock);
    if (file_->error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read file: ") + SystemReason(*file_));
    // A file that grows while it is read, or a device, stops at the limit too.
    if (maxBytes_ >= 0 && position_ + block.size() > maxBytes_)
        throw FileTooLarge(file_->fileName(), position_ + block.size(), maxBytes_);
    return block;
}

// Appends one decoded block to text_, false only when the end had already been reached. Removing
// the split part moves the text, which is why a view from ReadLine does not outlive the next call.
bool TextLineReader::Fill()
{
    if (atEnd_)
        return false;
    QByteArray block = ReadBlock();
    position_ += block.size();
    if (block.isEmpty())
        atEnd_ = true;
    // What was split already goes; the line under way moves to the front.
    text_.remove(0, start_);
    // scan_ moves back by as much as was removed, to keep pointing at the same character.
    scan_ -= start_;
    start_ = 0;
    switch (encoding_) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        // The odd byte of the previous block is the first half of a code unit whose second half
        // opens this one.
        if (!pending_.isEmpty())
            block.prepend(pending_);
        pending_ = block.size() % 2 ? block.right(1) : QByteArray();
        // A trailing odd byte is left out, as a whole-file read leaves it.
        text_ += DecodeUtf16(block.left(block.size() - pending_.size()), 0, encoding_ == TextEncoding::Utf16BE);
        break;
    }
    case TextEncoding::Windows1252: text_ += FromWindows1252(block); break;
    default: text_ += decoder_->decode(block); break;
    }
    // True even for the empty last block: ReadLine then looks once more with atEnd_ set and
    // accepts a CR at the very end as a complete line break.
    return true;
}

// Searches the decoded text and calls Fill until a line break is certain. The line is a view into
// text_, not a copy.
bool TextLineReader::ReadLine(QStringView &line)
{
    for (;;) {
        const LineBreak lineBreak = FindLineBreak(text_, scan_);
        // A CR at the end of what is decoded may be the first half of CR LF.
        const bool mayGoOn = lineBreak.end == text_.size() ||
                             (text_[lineBreak.end] == u'\r' && lineBreak.end + 1 == text_.size() && !atEnd_);
        if (!mayGoOn) {
            line = QStringView(text_).mid(start_, lineBreak.end - start_);
            start_ = scan_ = lineBreak.next;
            return true;
        }
        // The search resumes here after the next block, so a long line is not scanned again from
        // its start. A doubtful CR is looked at again, together with what follows it.
        scan_ = lineBreak.end;
        if (!Fill())
            break;
    }
    // The last line of a file that does not end with a line break. After a final break nothing is
    // left, and no empty line is reported.
    if (start_ < text_.size()) {
        line = QStringView(text_).mid(start_);
        start_ = scan_ = text_.size();
        return true;
    }
    return false;
}

bool TextLineReader::ReadLine(QString &line)
{
    QStringView view;
    if (!ReadLine(view))
        return false;
    // The copy makes the line independent of text_, so it may be kept across calls.
    line = view.toString();
    return true;
}

void ReplaceFileBytes(const QString &path, const QByteArray &bytes, NewFileAccess access)
{
    // The bytes go to the other overload as one piece, so both share the same handling of
    // permissions and errors.
    ReplaceFileBytes(path, [&bytes](const std::function<void(const QByteArray &)> &put) { put(bytes); }, access);
}

void ReplaceFileBytes(const QString &path,
                      const std::function<void(const std::function<void(const QByteArray &piece)> &put)> &write,
                      NewFileAccess access)
{
    const bool existed = QFile::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(QStringLiteral("Cannot create file: ") + SystemReason(file));
    // QSaveFile keeps an existing file's permissions; only a new file needs narrowing.
    if (!existed && access == NewFileAccess::OwnerOnly && ::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        throw FileError(QStringLiteral("Cannot create file: ") + QString::fromLocal8Bit(std::strerror(errno)) +
                        QStringLiteral(" (") + path + QLatin1Char(')'));
    }
    bool written = true;
    // After a failed piece the later ones are skipped, so the error reported is that of the first
    // failure. The callback is not told and runs to its end.
    write([&](const QByteArray &piece) { written = written && WriteAll(file, piece); });
    // If this throws, or the callback does, the file object is destroyed without a commit and its
    // temporary file is discarded.
    if (!written || !file.commit())
        throw FileError(QStringLiteral("Cannot write file: ") + SystemReason(file));
}

void SaveUnicodeLines(const QString &path, const QStringList &lines)
{
    // Should a Write throw, the writer is destroyed before Commit and the old file stays.
    UnicodeLineWriter writer(path);
    for (const QString &line : lines)
        writer.Write(line);
    writer.Commit();
}

namespace {
constexpr qsizetype kWriterBlock = 256 * 1024;
}

UnicodeLineWriter::UnicodeLineWriter(const QString &path) : file_(std::make_unique<QSaveFile>(path))
{
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(QStringLiteral("Cannot create file: ") + SystemReason(*file_));
    block_.reserve(kWriterBlock);
    // The mark waits in the block like any other bytes, so a file without lines still receives it
    // at Commit.
    block_.append(kUtf16LEBom, 2);
}

// Without a Commit, destroying the QSaveFile discards what was written and keeps the old file.
UnicodeLineWriter::~UnicodeLineWriter() = default;

void UnicodeLineWriter::Write(QStringView line)
{
    const auto append = [this](QStringView text) {
        for (const QChar c : text) {
            block_.append(static_cast<char>(c.unicode() & 0xFF));
            block_.append(static_cast<char>(c.unicode() >> 8));
        }
    };
    append(line);
    append(u"\r\n");
    // Tested after the whole line is in, so the block can exceed its nominal size by the rest of a
    // line and a line is never split between flushes.
    if (block_.size() >= kWriterBlock)
        Flush();
}

void UnicodeLineWriter::Flush()
{
    if (!WriteAll(*file_, block_))
        throw FileError(QStringLiteral("Cannot write file: ") + SystemReason(*file_));
    // Unlike clear(), resizing to zero keeps the reserved memory for the next lines.
    block_.resize(0);
}

void UnicodeLineWriter::Commit()
{
    // The last lines are usually still in the block and would be missing from the file without
    // this.
    Flush();
    if (!file_->commit())
        throw FileError(QStringLiteral("Cannot write file: ") + SystemReason(*file_));
}

// Joins and encodes all lines in memory first; the streaming alternative, UnicodeLineWriter,
// writes UTF-16LE only.
void SaveTextLines(const QString &path, const QStringList &lines, TextEncoding encoding)
{
    ReplaceFileBytes(path, JoinLines(lines, encoding));
}

bool SyncToDisk(const QString &path)
{
    // Opening for reading is enough for fsync and is the only mode in which a folder can be
    // opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace platform
