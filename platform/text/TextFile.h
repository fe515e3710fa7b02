#pragma once

#include "Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFile;
class QSaveFile;
class QStringDecoder;

namespace platform {

enum class TextEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252 };

// Bytes of a text file turned into text: UTF-16 (LE or BE) or UTF-8 after their byte order mark; without one,
// UTF-8 when the bytes are valid UTF-8, else Windows-1252. `detected` receives the encoding found.
QString DecodeText(const QByteArray &bytes, TextEncoding *detected = nullptr);
QByteArray EncodeText(const QString &text, TextEncoding encoding);

// Windows-1252, the narrow code page of the files that older installations wrote.
QString FromWindows1252(const QByteArray &bytes);
QByteArray ToWindows1252(const QString &text);  // characters outside the code page become '?'

// Lines of a text file (CR LF, LF or CR line ends; a trailing line end adds no empty line).
// Throws FileError when the file cannot be read, or holds more than `maxBytes` (negative: no limit).
QStringList LoadTextLines(const QString &path, TextEncoding *detected = nullptr, qint64 maxBytes = -1);
// The same split of a text already in memory.
QStringList SplitTextLines(const QString &text);
// The bytes of a file of at most `maxBytes`; a larger file, or one that cannot be read, throws FileError. Only what
// the file holds is allocated, whatever the limit.
QByteArray ReadFileBytes(const QString &path, qint64 maxBytes);
// The error of a file of `size` bytes (or more) when at most `maxBytes` are read, in the program's language.
FileError FileTooLarge(const QString &path, qint64 size, qint64 maxBytes);

// The lines of a text file read one at a time, decoded and split as LoadTextLines does, holding a block of the file
// and never the whole: a lap file of millions of lines costs no more memory than a short one. A file without a byte
// order mark is read twice, the first time only to tell UTF-8 from Windows-1252. Throws FileError.
class TextLineReader {
public:
    // A file of more than `maxBytes` (negative: no limit) throws FileError, at once or when the reading gets there.
    explicit TextLineReader(const QString &path, qint64 maxBytes = -1);
    ~TextLineReader();
    TextLineReader(const TextLineReader &) = delete;
    TextLineReader &operator=(const TextLineReader &) = delete;

    // The next line; false at the end of the file. The view holds until the next call.
    bool ReadLine(QStringView &line);
    bool ReadLine(QString &line);
    // Bytes of the file read so far, and its size: the progress of a reader.
    qint64 Position() const { return position_; }
    qint64 Size() const { return size_; }
    TextEncoding Encoding() const { return encoding_; }

private:
    bool Fill();
    QByteArray ReadBlock();

    std::unique_ptr<QFile> file_;
    qint64 maxBytes_ = -1;
    std::unique_ptr<QStringDecoder> decoder_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    QString text_;         // decoded and not yet split
    qsizetype start_ = 0;  // of the next line in text_
    qsizetype scan_ = 0;   // where the search for its end goes on
    QByteArray pending_;  // an odd byte of UTF-16 left for the next block
    qint64 position_ = 0;
    qint64 size_ = 0;
    bool atEnd_ = false;
};

// Writes the lines as UTF-16LE with byte order mark and CR LF after every line, replacing the file atomically.
// Throws FileError when the file cannot be written; the old file is then left as it was.
void SaveUnicodeLines(const QString &path, const QStringList &lines);

// The same file as SaveUnicodeLines, written a line at a time: it holds a block of bytes, never the whole text, so
// that a file of millions of lines costs no more memory than a short one. The file is replaced on Commit only;
// both throw FileError.
class UnicodeLineWriter {
public:
    explicit UnicodeLineWriter(const QString &path);
    ~UnicodeLineWriter();
    UnicodeLineWriter(const UnicodeLineWriter &) = delete;
    UnicodeLineWriter &operator=(const UnicodeLineWriter &) = delete;

    // The line and its CR LF.
    void Write(QStringView line);
    void Commit();

private:
    void Flush();

    std::unique_ptr<QSaveFile> file_;
    QByteArray block_;
};

// Writes the lines in the given encoding with CR LF line ends, replacing the file atomically.
void SaveTextLines(const QString &path, const QStringList &lines, TextEncoding encoding);

enum class NewFileAccess { Default, OwnerOnly };

// Replaces the file's bytes atomically (a temporary file renamed over it). An existing file keeps its permissions;
// a new one gets the usual ones, or read and write for its owner only. Throws FileError ("Cannot create file: " or
// "Cannot write file: " and the system's reason) and then leaves the old file as it was.
void ReplaceFileBytes(const QString &path, const QByteArray &bytes, NewFileAccess access = NewFileAccess::Default);
// The same with the bytes given a piece at a time to `put`: a large file is never whole in memory.
void ReplaceFileBytes(const QString &path,
                      const std::function<void(const std::function<void(const QByteArray &piece)> &put)> &write,
                      NewFileAccess access = NewFileAccess::Default);

// Writes what the system still holds of the file (or of a folder's entries) to the disk; false when it could not.
bool SyncToDisk(const QString &path);

}  // namespace platform
