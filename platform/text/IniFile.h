#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// Integers as settings files hold them: decimal with an optional sign, or hexadecimal after "0x", "0X" or "$"
// (a full-width hexadecimal value wraps: "0xFFFFFFFF" is -1 as 32 bits). Nothing for other text or out of range.
std::optional<qint32> ParseInt32(const QString &text);
std::optional<qint64> ParseInt64(const QString &text);

// An INI file with the Windows private-profile rules: section and key names compared without case, values
// trimmed of surrounding blanks and of one pair of enclosing quotes, at most 2047 characters read (a longer value
// is refused on write), the first matching key wins, and comments, unknown lines, sections and keys keep their place on write.
//
// Several programs share one file, so every write reaches the file before the call returns. The parsed file stays
// in memory and is read again only when the file changed on disk. A write reads the file as it is at that moment,
// under a lock that other writers of ours take too, changes its keys and replaces the file atomically. Between
// beginUpdate() and endUpdate() writes are collected and written once, replayed onto the file's content then.
//
// A program writes only the keys it changed. The process remembers, per file and key, what it last read (the
// value, or that the key was missing and the default the read gave) or wrote. A write of the value the program
// took is no change and is left out, so that another program's value written since stays; a write to a key the
// program took as missing, of that same default, only adds the key when the file still lacks it; a deletion of a
// key the program took as missing is left out. A change of the program's own always wins. Every read of a value
// in the process (readAllOnce aside) counts as the program taking it; a write counts once it reached the file.
//
// A missing file reads as empty and is created on the first write (readable and writable by its owner only), in
// UTF-8 with CR LF. An existing file keeps its mode, its encoding (UTF-16 or UTF-8 with or without byte order
// mark, Windows-1252) and its line ends.
class IniFile {
public:
    explicit IniFile(const QString &fileName);
    ~IniFile();  // writes what a batch left open, errors only logged
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString fileName() const;

    // Why a file is too large to be a settings file (over a few MB, or a line over a few hundred KB); empty when
    // it is not. Such a file reads as unreadable: reads give the defaults, writes fail and leave it as it is.
    static QString sizeProblem(const QString &path);

    // Reads give the default for a missing file, section or key; numbers also for a value that does not convert.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;  // decimal or 0x hex
    qint64 readInt64(const QString &section, const QString &key, qint64 defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;  // integer other than 0
    double readFloat(const QString &section, const QString &key, double defaultValue) const;  // "." or ","

    // Writes throw FileError ("Error in inifile.writeString(section, key): reason") and leave the file as it was.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeInt64(const QString &section, const QString &key, qint64 value);
    void writeBool(const QString &section, const QString &key, bool value);  // "1" or "0"
    void writeFloat(const QString &section, const QString &key, double value);  // "." and shortest exact form

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList readSection(const QString &section) const;  // key names in file order
    QStringList readSections() const;                       // section names in file order
    QStringList readSectionValues(const QString &section) const;  // "key=value" in file order
    // Every section (the first of each name) with its keys (the first of each name) and values, in file order:
    // the whole file in one read, for files of many sections.
    struct SectionValues {
        QString name;
        QList<QPair<QString, QString>> values;
    };
    std::vector<SectionValues> readAll() const;
    // The same, read once from a file without keeping its lines for later writes, for a large file that is only
    // read: `take` gets each section in turn (the values given are reused for the next). Nothing is remembered of
    // what it gives, so a later write of such a file writes every key. A missing file gives none; a file that
    // cannot be read (too large, no access) throws FileError.
    static void readAllOnce(const QString &path, const std::function<void(const SectionValues &)> &take);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    // Batches nest; the outermost endUpdate() writes. flush() writes what is collected now, even inside a batch.
    void beginUpdate();
    void endUpdate();
    void flush();

    // beginUpdate() for the life of the object. Its end writes, and throws the write's error unless the scope is
    // already being left by an exception.
    class Batch {
    public:
        explicit Batch(IniFile &ini);
        ~Batch() noexcept(false);
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        IniFile &ini_;
        int uncaughtAtStart_;
    };

private:
    class Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace platform
