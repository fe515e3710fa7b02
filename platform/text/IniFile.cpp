#include "IniFile.h"

#include "Exception.h"
#include "TextFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

Q_LOGGING_CATEGORY(lcIni, "kolvar.inifile")

// The profile functions read into a buffer of 2048 characters with its terminator.
constexpr qsizetype kMaxValueLength = 2047;
// Our files hold a few hundred short lines: a file or a line far beyond that is damage, and parsing it whole would
// cost seconds and gigabytes at every start.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
constexpr qsizetype kMaxLineBytes = 256 * 1024;

QString LongestLineProblem(const QByteArray &bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (end - start > kMaxLineBytes)
            return QStringLiteral("a line is longer than %1 KB").arg(kMaxLineBytes / 1024);
        start = end + 1;
    }
    return {};
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QStringView TrimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString TrimBlanks(QStringView text) { return TrimmedView(text).toString(); }

QString Fold(const QString &name) { return name.toCaseFolded(); }

bool IsHexDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x80 && std::isxdigit(c.unicode()); });
}

bool IsQuote(QChar c) { return c == u'"' || c == u'\''; }

bool EnclosedInQuotes(QStringView text)
{
    return text.size() >= 2 && IsQuote(text.front()) && text.front() == text.back();
}

// What a read gives for the text after "=".
QString DecodeValue(QStringView raw)
{
    QStringView value = TrimmedView(raw);
    if (EnclosedInQuotes(value))
        value = value.mid(1, value.size() - 2);
    if (value.size() > kMaxValueLength) {
        qsizetype length = kMaxValueLength;
        if (value[length - 1].isHighSurrogate())
            --length;  // never leave half a character
        value.truncate(length);
    }
    return value.toString();
}

// Quotes a value that would not read back as written: surrounding blanks or its own enclosing quotes.
QString EncodeValue(const QString &value)
{
    const bool needsQuotes =
        !value.isEmpty() && (IsBlank(value.front()) || IsBlank(value.back()) || EnclosedInQuotes(value));
    return needsQuotes ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

// "." is the decimal separator of the files we write; "," is what older files written under other locales hold.
std::optional<double> ParseFloat(QString text)
{
    if (text.contains(u',')) {
        if (text.contains(u'.'))
            return std::nullopt;
        text.replace(u',', u'.');
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The line that starts at `start`: its length, its end (0 none, 1 LF, 2 CR, 3 CR LF) and where the next begins.
struct LineBounds {
    qsizetype length;
    int end;
    qsizetype next;
};

LineBounds LineAt(QStringView all, qsizetype start)
{
    const qsizetype size = all.size();
    qsizetype stop = start;
    while (stop < size && all[stop] != u'\r' && all[stop] != u'\n')
        ++stop;
    if (stop == size)
        return {stop - start, 0, stop};
    if (all[stop] == u'\r' && stop + 1 < size && all[stop + 1] == u'\n')
        return {stop - start, 3, stop + 2};
    return {stop - start, all[stop] == u'\r' ? 2 : 1, stop + 1};
}

// The name of a section header "[name]" (anything after the first "]" is ignored); nothing for other lines.
std::optional<QStringView> HeaderName(QStringView line)
{
    const QStringView trimmed = TrimmedView(line);
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    if (close <= 0)
        return std::nullopt;
    return TrimmedView(trimmed.mid(1, close - 1));
}

// The name of a key line "key=value" whose key does not start a comment; empty for any other line.
QStringView KeyName(QStringView line)
{
    const QStringView trimmed = TrimmedView(line);
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return {};
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QStringView() : TrimmedView(line.left(equals));
}

struct IniLine {
    QString text;    // without its line end
    QString end;     // "\r\n", "\n", "\r", or empty for a last line that has none
    QString key;     // name of a key line as written (trimmed); empty for other lines
    QString folded;  // that name case-folded
};

// The value of a key line.
QString ValueOf(const IniLine &line)
{
    return DecodeValue(QStringView(line.text).mid(line.text.indexOf(u'=') + 1));
}

// The parsed text of an INI file: every line kept as it was, so that writing it back changes only what was set.
class IniDocument {
public:
    void parse(const QString &text);
    QString text() const;

    bool hasSection(const QString &section) const { return find(Fold(section)) != nullptr; }
    QStringList sectionNames() const;
    std::size_t sectionCount() const { return sections_.size(); }  // at most: with duplicates and the top lines
    const IniLine *findKey(const QString &section, const QString &key) const;
    std::vector<const IniLine *> keys(const QString &section) const;  // first of each name, in file order
    // The same for every section (the first of each name), in file order.
    template <typename F> void forEachSection(F &&f) const
    {
        for (std::size_t i = 0; i < sections_.size(); ++i)
            if (sections_[i].hasHeader && index_.value(sections_[i].folded) == i)
                f(sections_[i].name, keysOf(sections_[i]));
    }

    // Each gives whether the text changed.
    bool setValue(const QString &section, const QString &key, const QString &value);
    bool removeKey(const QString &section, const QString &key);
    bool removeSection(const QString &section);

private:
    struct Section {
        QString name;
        QString folded;
        bool hasHeader = false;  // false only for the lines before the first section
        std::vector<IniLine> lines;  // the header line first
    };

    static IniLine makeLine(QString text, QString end);
    static std::vector<const IniLine *> keysOf(const Section &section);
    const Section *find(const QString &folded) const;
    Section *find(const QString &folded);
    void endLastLine();

    void reindex();

    std::vector<Section> sections_{Section{}};
    // The first section of each name by its folded name: a file of many sections is read in linear time.
    QHash<QString, std::size_t> index_;
    QString newLine_ = QStringLiteral("\r\n");
};

void IniDocument::reindex()
{
    index_.clear();
    index_.reserve(qsizetype(sections_.size()));
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].hasHeader)
            if (!index_.contains(sections_[i].folded))
                index_.insert(sections_[i].folded, i);
}

// A section header "[name]" (anything after the first "]" is ignored); a key line "key=value" whose key does not
// start a comment; any other line is kept as text.
IniLine IniDocument::makeLine(QString text, QString end)
{
    IniLine line{std::move(text), std::move(end), {}, {}};
    const QStringView key = KeyName(line.text);
    if (key.isEmpty())
        return line;
    line.key = key.toString();
    line.folded = Fold(line.key);  // shares the key's text when it has no capitals
    return line;
}

// A line costs its own text and its key; the line ends are shared, and each section gets its room once.
void IniDocument::parse(const QString &text)
{
    static const QString ends[] = {QString(), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n")};
    struct Span {
        qsizetype start;
        qsizetype length;
        int end;  // index in ends
        bool header;
    };
    const QStringView all(text);
    const qsizetype size = all.size();
    // First the lines' bounds and the headers, with the number of lines of each section.
    std::vector<Span> spans;
    spans.reserve(std::size_t(all.count(u'\n')) + 1);
    std::vector<std::size_t> sectionLines{0};
    qsizetype start = 0;
    while (start < size) {
        const LineBounds line = LineAt(all, start);
        const bool header = HeaderName(all.mid(start, line.length)).has_value();
        if (header)
            sectionLines.push_back(0);
        ++sectionLines.back();
        spans.push_back({start, line.length, line.end, header});
        start = line.next;
    }
    newLine_ = spans.empty() || spans.front().end == 0 ? ends[3] : ends[spans.front().end];

    sections_.assign(1, Section{});
    sections_.reserve(sectionLines.size());
    sections_.back().lines.reserve(sectionLines.front());
    std::size_t nextSection = 1;
    for (const Span &span : spans) {
        const QStringView content = all.mid(span.start, span.length);
        if (span.header) {
            Section section;
            section.name = HeaderName(content)->toString();
            section.folded = Fold(section.name);
            section.hasHeader = true;
            section.lines.reserve(sectionLines[nextSection++]);
            sections_.push_back(std::move(section));
        }
        sections_.back().lines.push_back(makeLine(content.toString(), ends[span.end]));
    }
    reindex();
}

QString IniDocument::text() const
{
    QString out;
    for (const Section &section : sections_) {
        for (const IniLine &line : section.lines)
            out += line.text + line.end;
    }
    return out;
}

// A name that appears twice: only its first section counts, as for the profile functions.
const IniDocument::Section *IniDocument::find(const QString &folded) const
{
    const auto it = index_.constFind(folded);
    return it == index_.constEnd() ? nullptr : &sections_[*it];
}

IniDocument::Section *IniDocument::find(const QString &folded)
{
    return const_cast<Section *>(std::as_const(*this).find(folded));
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].hasHeader && index_.value(sections_[i].folded) == i)
            names.append(sections_[i].name);
    return names;
}

const IniLine *IniDocument::findKey(const QString &section, const QString &key) const
{
    const Section *s = find(Fold(section));
    if (!s)
        return nullptr;
    const QString folded = Fold(key);
    for (const IniLine &line : s->lines) {
        if (!line.key.isEmpty() && line.folded == folded)
            return &line;
    }
    return nullptr;
}

std::vector<const IniLine *> IniDocument::keys(const QString &section) const
{
    const Section *s = find(Fold(section));
    return s ? keysOf(*s) : std::vector<const IniLine *>{};
}

std::vector<const IniLine *> IniDocument::keysOf(const Section &section)
{
    // Sections hold a few keys: a set is built only for a long one.
    constexpr std::size_t kFewKeys = 16;
    std::vector<const IniLine *> result;
    QSet<QString> seen;
    for (const IniLine &line : section.lines) {
        if (line.key.isEmpty())
            continue;
        bool known = false;
        if (result.size() < kFewKeys) {
            known = std::any_of(result.begin(), result.end(),
                                [&line](const IniLine *k) { return k->folded == line.folded; });
        } else {
            if (seen.isEmpty())
                for (const IniLine *k : result)
                    seen.insert(k->folded);
            known = seen.contains(line.folded);
        }
        if (known)
            continue;
        if (!seen.isEmpty())
            seen.insert(line.folded);
        result.push_back(&line);
    }
    return result;
}

void IniDocument::endLastLine()
{
    for (auto section = sections_.rbegin(); section != sections_.rend(); ++section) {
        if (!section->lines.empty()) {
            if (section->lines.back().end.isEmpty())
                section->lines.back().end = newLine_;
            return;
        }
    }
}

bool IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString encoded = EncodeValue(value);
    Section *s = find(Fold(section));
    if (!s) {
        endLastLine();
        Section added{section, Fold(section), true, {}};
        added.lines.push_back(makeLine(QLatin1Char('[') + section + QLatin1Char(']'), newLine_));
        added.lines.push_back(makeLine(key + QLatin1Char('=') + encoded, newLine_));
        index_.insert(added.folded, sections_.size());
        sections_.push_back(std::move(added));
        return true;
    }
    const QString folded = Fold(key);
    std::size_t insertAt = 1;  // after the header, or after the section's last key
    for (std::size_t i = 0; i < s->lines.size(); ++i) {
        IniLine &line = s->lines[i];
        if (line.key.isEmpty())
            continue;
        if (line.folded == folded) {
            // Keep the key's spelling and the blanks around "=" as the file has them.
            qsizetype valueStart = line.text.indexOf(u'=') + 1;
            while (valueStart < line.text.size() && IsBlank(line.text[valueStart]))
                ++valueStart;
            const QString text = line.text.left(valueStart) + encoded;
            if (text == line.text)
                return false;
            line.text = text;
            return true;
        }
        insertAt = i + 1;
    }
    if (s->lines[insertAt - 1].end.isEmpty())
        s->lines[insertAt - 1].end = newLine_;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                    makeLine(key + QLatin1Char('=') + encoded, newLine_));
    return true;
}

// Every line of that key goes, so that no later duplicate shows through.
bool IniDocument::removeKey(const QString &section, const QString &key)
{
    Section *s = find(Fold(section));
    if (!s)
        return false;
    const QString folded = Fold(key);
    return std::erase_if(s->lines, [&](const IniLine &line) {
               return !line.key.isEmpty() && line.folded == folded;
           }) > 0;
}

bool IniDocument::removeSection(const QString &section)
{
    const QString folded = Fold(section);
    const bool removed =
        std::erase_if(sections_, [&](const Section &s) { return s.hasHeader && s.folded == folded; }) > 0;
    if (removed)
        reindex();
    return removed;
}

// What identifies one version of the file on disk. An atomic replace gives a new inode; a change in place
// changes the size or the modification time.
struct DiskStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;

    bool operator==(const DiskStamp &) const = default;

    static DiskStamp of(const struct stat &st)
    {
        return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }
    static DiskStamp ofPath(const QString &path)
    {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? of(st) : DiskStamp{};
    }
};

// Advisory lock on the file's folder for one read-modify-write, so that two of our programs writing the same file
// at the same moment cannot lose each other's sections. A lock that cannot be had in time is done without.
class FolderLock {
public:
    explicit FolderLock(const QString &filePath)
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
        fd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        QDeadlineTimer deadline(2000);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                qCWarning(lcIni) << "Writing" << filePath << "without the folder lock:" << std::strerror(errno);
                break;
            }
            QThread::msleep(2);
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);  // also releases the lock
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd_ = -1;
};

struct Operation {
    enum class Kind { Write, DeleteKey, EraseSection };
    Kind kind;
    QString section;
    QString key;
    QString value;
    // A write of the value the program took for a key that was missing: it completes the file, but gives way to
    // a value another program has put there since.
    bool onlyIfMissing = false;
    bool applied = false;  // by the last applyTo

    // Whether the text changed.
    bool applyTo(IniDocument &doc)
    {
        applied = true;
        switch (kind) {
        case Kind::Write:
            if (onlyIfMissing && doc.findKey(section, key)) {
                applied = false;
                return false;
            }
            return doc.setValue(section, key, value);
        case Kind::DeleteKey:
            return doc.removeKey(section, key);
        case Kind::EraseSection:
            return doc.removeSection(section);
        }
        return false;
    }

    bool concerns(const QString &foldedSection, const QString &foldedKey) const
    {
        return Fold(section) == foldedSection && (kind == Kind::EraseSection || Fold(key) == foldedKey);
    }

    QString errorText(const QString &reason) const
    {
        switch (kind) {
        case Kind::Write:
            return QStringLiteral("Error in inifile.writeString(%1, %2): %3").arg(section, key, reason);
        case Kind::DeleteKey:
            return QStringLiteral("Error in inifile.deleteKey(%1, %2): %3").arg(section, key, reason);
        case Kind::EraseSection:
            return QStringLiteral("Error in inifile.eraseSection(%1): %2").arg(section, reason);
        }
        return reason;
    }
};

// What this program last took each key of a file to hold, for the life of the process: the value it read or
// wrote, or that the key was missing (and the default it used instead, when the read gave one). Saves write every
// setting; against this a write that changes nothing the program took is told apart from a change of its own, and
// left out, so that another program's change to that key since stays in the file.
class ProgramMemory {
public:
    struct Taken {
        bool present = false;
        QString value;            // present: the value; missing: the default used, when `hasDefault`
        bool hasDefault = false;
    };

    static ProgramMemory &instance()
    {
        static ProgramMemory memory;
        return memory;
    }
    static QString fileKey(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

    std::optional<Taken> find(const QString &file, const QString &section, const QString &key)
    {
        const QMutexLocker lock(&mutex_);
        const auto f = files_.constFind(file);
        if (f == files_.constEnd())
            return std::nullopt;
        const auto s = f->constFind(Fold(section));
        if (s == f->constEnd())
            return std::nullopt;
        const auto k = s->constFind(Fold(key));
        return k == s->constEnd() ? std::nullopt : std::optional<Taken>(*k);
    }
    void remember(const QString &file, const QString &section, const QString &key, Taken taken)
    {
        const QMutexLocker lock(&mutex_);
        files_[file][Fold(section)].insert(Fold(key), std::move(taken));
    }
    void forgetSection(const QString &file, const QString &section)
    {
        const QMutexLocker lock(&mutex_);
        const auto f = files_.find(file);
        if (f != files_.end())
            f->remove(Fold(section));
    }

private:
    QMutex mutex_;
    QHash<QString, QHash<QString, QHash<QString, Taken>>> files_;
};

// Names and values that the file could not hold as one line, or that would read back as something else.
QString InvalidWriteReason(const QString &section, const QString &key, const QString &value)
{
    const auto hasLineBreak = [](const QString &text) { return text.contains(u'\r') || text.contains(u'\n'); };
    if (section.isEmpty() || hasLineBreak(section) || section.contains(u']'))
        return QStringLiteral("invalid section name");
    if (key.isEmpty() || hasLineBreak(key) || key.contains(u'=') || key.startsWith(u';') || key.startsWith(u'['))
        return QStringLiteral("invalid key name");
    if (hasLineBreak(value))
        return QStringLiteral("the value holds a line break");
    // It would read back cut.
    if (value.size() > kMaxValueLength)
        return QStringLiteral("the value is longer than %1 characters").arg(kMaxValueLength);
    return {};
}

// Hexadecimal with up to `hexDigits` digits is read as a two's-complement value of that width.
std::optional<qint64> ParseInteger(const QString &text, int hexDigits)
{
    qsizetype prefix = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        prefix = 2;
    else if (text.startsWith(u'$'))
        prefix = 1;
    bool ok = false;
    if (prefix == 0) {
        const qint64 value = text.toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    const QString digits = text.mid(prefix);
    if (digits.isEmpty() || digits.size() > hexDigits || !IsHexDigits(digits))
        return std::nullopt;
    const quint64 value = digits.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (hexDigits == 8)
        return static_cast<qint32>(static_cast<quint32>(value));
    return static_cast<qint64>(value);
}

// A settings file as read from disk: its text, or why an existing file cannot be read.
struct SettingsText {
    bool exists = false;
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    struct stat st {};
    QString error;
};

SettingsText ReadSettingsText(const QString &path)
{
    SettingsText result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || ::fstat(file.handle(), &result.st) != 0) {
        result.exists = file.exists();
        if (result.exists)
            result.error = file.errorString();
        return result;
    }
    result.exists = true;
    if (result.st.st_size > kMaxFileBytes) {
        result.error = QStringLiteral("the file is larger than %1 MB").arg(kMaxFileBytes / (1024 * 1024));
        return result;
    }
    const QByteArray bytes = file.readAll();
    result.error = LongestLineProblem(bytes);
    if (result.error.isEmpty() && file.error() != QFileDevice::NoError)
        result.error = file.errorString();
    if (result.error.isEmpty())
        result.text = DecodeText(bytes, &result.encoding);
    return result;
}

}  // namespace

QString IniFile::sizeProblem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > kMaxFileBytes)
        return QStringLiteral("the file is larger than %1 MB").arg(kMaxFileBytes / (1024 * 1024));
    return LongestLineProblem(file.readAll());
}

std::optional<qint32> ParseInt32(const QString &text)
{
    const std::optional<qint64> value = ParseInteger(text, 8);
    if (!value || *value < std::numeric_limits<qint32>::min() || *value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(*value);
}

std::optional<qint64> ParseInt64(const QString &text) { return ParseInteger(text, 16); }

class IniFile::Impl {
public:
    explicit Impl(const QString &path) : path_(path), memoryKey_(ProgramMemory::fileKey(path)) {}

    const QString &path() const { return path_; }
    const IniDocument &current()
    {
        sync();
        return doc_;
    }
    bool hasPending() const { return !pending_.empty(); }

    void perform(Operation operation);
    void writePending();
    // What a read gave the program: the key's line, or nothing and the default it used.
    void taken(const QString &section, const QString &key, const IniLine *line, const QString &defaultValue);
    void takenValue(const QString &section, const QString &key, const QString &value);
    int depth = 0;

private:
    void sync();
    void reload(const DiskStamp &seen);
    void replayPending();
    QByteArray encoded();
    void fail(const QString &reason);
    bool pendingOn(const QString &section, const QString &key) const;
    bool changesWhatWasTaken(Operation &operation) const;
    void rememberWritten();

    QString path_;
    QString memoryKey_;
    IniDocument doc_;                // the file's content with the pending operations applied
    std::optional<DiskStamp> stamp_;  // the version on disk that doc_ was read from; none: read again
    TextEncoding encoding_ = TextEncoding::Utf8;
    QString readError_;               // the file exists but could not be read
    std::vector<Operation> pending_;
    bool dirty_ = false;              // doc_ differs from the file
};

void IniFile::Impl::sync()
{
    const DiskStamp now = DiskStamp::ofPath(path_);
    if (!stamp_ || *stamp_ != now)
        reload(now);
}

void IniFile::Impl::reload(const DiskStamp &seen)
{
    doc_ = IniDocument();
    encoding_ = TextEncoding::Utf8;
    readError_.clear();
    stamp_.reset();
    if (seen.exists) {
        const SettingsText file = ReadSettingsText(path_);
        if (!file.exists) {
            stamp_ = DiskStamp{};  // gone between the look and the open
        } else if (!file.error.isEmpty()) {
            readError_ = file.error;
        } else {
            doc_.parse(file.text);
            encoding_ = file.encoding;
            stamp_ = DiskStamp::of(file.st);
        }
    } else {
        stamp_ = seen;
    }
    replayPending();
}

void IniFile::Impl::replayPending()
{
    dirty_ = false;
    for (Operation &operation : pending_)
        dirty_ = operation.applyTo(doc_) || dirty_;
}

bool IniFile::Impl::pendingOn(const QString &section, const QString &key) const
{
    if (pending_.empty())
        return false;
    const QString foldedSection = Fold(section);
    const QString foldedKey = Fold(key);
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const Operation &o) { return o.concerns(foldedSection, foldedKey); });
}

// False for a write or a deletion that leaves the key as the program took it: the file keeps what it holds now.
// A write of the default the program used for a key it found missing only completes the file.
bool IniFile::Impl::changesWhatWasTaken(Operation &operation) const
{
    if (operation.kind == Operation::Kind::EraseSection || pendingOn(operation.section, operation.key))
        return true;
    const std::optional<ProgramMemory::Taken> taken =
        ProgramMemory::instance().find(memoryKey_, operation.section, operation.key);
    if (!taken)
        return true;
    if (operation.kind == Operation::Kind::DeleteKey)
        return taken->present;
    if (taken->present)
        return taken->value != operation.value;
    operation.onlyIfMissing = taken->hasDefault && taken->value == operation.value;
    return true;
}

void IniFile::Impl::perform(Operation operation)
{
    operation.section = TrimBlanks(operation.section);
    operation.key = TrimBlanks(operation.key);
    if (operation.kind == Operation::Kind::Write) {
        const QString invalid = InvalidWriteReason(operation.section, operation.key, operation.value);
        if (!invalid.isEmpty())
            throw FileError(operation.errorText(invalid));
    }
    if (!changesWhatWasTaken(operation))
        return;
    sync();
    dirty_ = operation.applyTo(doc_) || dirty_;
    pending_.push_back(std::move(operation));
    if (depth == 0)
        writePending();
}

// Text that Windows-1252 cannot hold goes out as UTF-8 instead of losing characters; our readers accept both.
QByteArray IniFile::Impl::encoded()
{
    const QString text = doc_.text();
    if (encoding_ == TextEncoding::Windows1252 && FromWindows1252(ToWindows1252(text)) != text)
        encoding_ = TextEncoding::Utf8;
    return EncodeText(text, encoding_);
}

void IniFile::Impl::writePending()
{
    if (pending_.empty())
        return;
    FolderLock lock(path_);
    sync();  // another program's writes since the last look come in, ours are replayed onto them
    if (!readError_.isEmpty())
        fail(QStringLiteral("Cannot read file: %1 (%2)").arg(readError_, path_));
    if (dirty_) {
        const QByteArray bytes = encoded();
        // It would be refused at the next read, and everything in it with it.
        if (bytes.size() > kMaxFileBytes)
            fail(QStringLiteral("the file would be larger than %1 MB (%2)").arg(kMaxFileBytes / (1024 * 1024)).arg(path_));
        try {
            ReplaceFileBytes(path_, bytes, NewFileAccess::OwnerOnly);
        } catch (const FileError &e) {
            fail(e.message());
        }
        stamp_ = DiskStamp::ofPath(path_);
    }
    rememberWritten();
    pending_.clear();
    dirty_ = false;
}

// Only once the file holds them: after a failed write the same values are still changes to write.
void IniFile::Impl::rememberWritten()
{
    ProgramMemory &memory = ProgramMemory::instance();
    for (const Operation &o : pending_) {
        switch (o.kind) {
        case Operation::Kind::Write:
            if (o.applied)
                memory.remember(memoryKey_, o.section, o.key, {true, o.value, false});
            break;
        case Operation::Kind::DeleteKey:
            memory.remember(memoryKey_, o.section, o.key, {false, {}, false});
            break;
        case Operation::Kind::EraseSection:
            memory.forgetSection(memoryKey_, o.section);
            break;
        }
    }
}

// A key this object still has to write reads as the program wrote it, not as it took it from the file.
void IniFile::Impl::taken(const QString &section, const QString &key, const IniLine *line, const QString &defaultValue)
{
    if (pendingOn(section, key))
        return;
    ProgramMemory::instance().remember(memoryKey_, section, key,
                                       line ? ProgramMemory::Taken{true, ValueOf(*line), false}
                                            : ProgramMemory::Taken{false, defaultValue, true});
}

void IniFile::Impl::takenValue(const QString &section, const QString &key, const QString &value)
{
    if (!pendingOn(section, key))
        ProgramMemory::instance().remember(memoryKey_, section, key, {true, value, false});
}

// Drops what was not written, so that the next access shows the file as it is on disk.
void IniFile::Impl::fail(const QString &reason)
{
    const Operation first = pending_.front();
    pending_.clear();
    dirty_ = false;
    stamp_.reset();
    throw FileError(first.errorText(reason));
}

IniFile::IniFile(const QString &fileName) : d_(std::make_unique<Impl>(fileName)) {}

IniFile::~IniFile()
{
    if (!d_->hasPending())
        return;
    try {
        d_->writePending();
    } catch (const std::exception &e) {
        qCWarning(lcIni) << ExceptionText(e);
    }
}

QString IniFile::fileName() const { return d_->path(); }

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QString s = TrimBlanks(section);
    const QString k = TrimBlanks(key);
    const IniLine *line = d_->current().findKey(s, k);
    d_->taken(s, k, line, defaultValue);
    if (!line)
        return defaultValue;
    return ValueOf(*line);
}

// A missing key reads as its default written as the writers write it, so that a save of the default is no change.
int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    return ParseInt32(readString(section, key, QString::number(defaultValue))).value_or(defaultValue);
}

qint64 IniFile::readInt64(const QString &section, const QString &key, qint64 defaultValue) const
{
    return ParseInt64(readString(section, key, QString::number(defaultValue))).value_or(defaultValue);
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInt64(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double defaultValue) const
{
    return ParseFloat(readString(section, key, QString::number(defaultValue, 'g', QLocale::FloatingPointShortest)))
        .value_or(defaultValue);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    d_->perform({Operation::Kind::Write, section, key, value});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeInt64(const QString &section, const QString &key, qint64 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString &section, const QString &key, double value)
{
    writeString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

bool IniFile::sectionExists(const QString &section) const
{
    return d_->current().hasSection(TrimBlanks(section));
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return d_->current().findKey(TrimBlanks(section), TrimBlanks(key)) != nullptr;
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList names;
    for (const IniLine *line : d_->current().keys(TrimBlanks(section)))
        names.append(line->key);
    return names;
}

QStringList IniFile::readSections() const { return d_->current().sectionNames(); }

std::vector<IniFile::SectionValues> IniFile::readAll() const
{
    std::vector<SectionValues> all;
    const IniDocument &document = d_->current();
    all.reserve(document.sectionCount());
    document.forEachSection([&all](const QString &name, const std::vector<const IniLine *> &lines) {
        SectionValues section{name, {}};
        section.values.reserve(qsizetype(lines.size()));
        for (const IniLine *line : lines)
            section.values.append({line->key, ValueOf(*line)});
        all.push_back(std::move(section));
    });
    for (const SectionValues &section : all)
        for (const auto &[key, value] : section.values)
            d_->takenValue(section.name, key, value);
    return all;
}

namespace {

// A hash of a name as Fold() would give it, without making the folded copy.
std::size_t FoldedHash(QStringView name)
{
    std::size_t hash = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
        hash = hash * 31 + QChar::toCaseFolded(c);
    }
    return hash;
}

// Where the headers of sections whose name came earlier start, in text order: only the first section of a name
// counts. Found by sorting the headers' hashes: a set of folded names would cost a string per section.
std::vector<qsizetype> RepeatedHeaders(QStringView text)
{
    // A header is its folded name's hash and where it starts, 16 bytes: on a large file the memory first touched
    // costs more than the work, so the room is made once and the name is found again only when hashes meet.
    struct Header {
        std::size_t hash;
        qsizetype start;
    };
    const auto name = [text](const Header &h) {
        return Fold(HeaderName(text.mid(h.start, LineAt(text, h.start).length))->toString());
    };
    std::vector<Header> headers;
    headers.reserve(std::size_t(text.count(u'[')));
    for (qsizetype start = 0; start < text.size();) {
        const LineBounds bounds = LineAt(text, start);
        if (const std::optional<QStringView> header = HeaderName(text.mid(start, bounds.length)))
            headers.push_back({FoldedHash(*header), start});
        start = bounds.next;
    }
    std::sort(headers.begin(), headers.end(),
              [](const Header &a, const Header &b) { return std::tie(a.hash, a.start) < std::tie(b.hash, b.start); });
    std::vector<qsizetype> repeated;
    for (auto run = headers.begin(); run != headers.end();) {
        const auto end = std::find_if(run, headers.end(), [&run](const Header &h) { return h.hash != run->hash; });
        for (auto later = run + 1; later < end; ++later) {
            const QString folded = name(*later);
            if (std::any_of(run, later, [&](const Header &h) { return name(h) == folded; }))
                repeated.push_back(later->start);
        }
        run = end;
    }
    std::sort(repeated.begin(), repeated.end());
    return repeated;
}

}  // namespace

// One pass over the text, keeping no line: what stays made is the names and values that the caller keeps.
void IniFile::readAllOnce(const QString &path, const std::function<void(const SectionValues &)> &take)
{
    const SettingsText file = ReadSettingsText(path);
    if (!file.error.isEmpty())
        throw FileError(QStringLiteral("Cannot read file: %1 (%2)").arg(file.error, path));
    // Sections hold a few keys: a set is built only for a long one.
    constexpr qsizetype kFewKeys = 16;
    const QStringView text(file.text);
    const std::vector<qsizetype> repeated = RepeatedHeaders(text);
    auto nextRepeated = repeated.begin();
    SectionValues current;        // one for all: its room serves every section
    QStringList keys;             // folded names of the current section's keys
    QSet<QString> keySet;         // the same, once the section is long
    bool taking = false;          // the lines belong to a section that counts
    for (qsizetype start = 0; start < text.size();) {
        const LineBounds bounds = LineAt(text, start);
        const QStringView line = text.mid(start, bounds.length);
        const qsizetype lineStart = start;
        start = bounds.next;
        if (const std::optional<QStringView> header = HeaderName(line)) {
            if (taking)
                take(current);
            taking = nextRepeated == repeated.end() || *nextRepeated != lineStart;
            if (!taking)
                ++nextRepeated;
            if (taking) {
                current.name = header->toString();
                current.values.clear();
                keys.clear();
                keySet.clear();
            }
            continue;
        }
        const QStringView keyName = KeyName(line);
        if (!taking || keyName.isEmpty())
            continue;
        QString key = keyName.toString();
        const QString folded = Fold(key);
        if (keySet.isEmpty() ? keys.contains(folded) : keySet.contains(folded))
            continue;
        if (!keySet.isEmpty()) {
            keySet.insert(folded);
        } else {
            keys.append(folded);
            if (keys.size() >= kFewKeys)
                keySet = QSet<QString>(keys.cbegin(), keys.cend());
        }
        current.values.append({std::move(key), DecodeValue(line.mid(line.indexOf(u'=') + 1))});
    }
    if (taking)
        take(current);
}

QStringList IniFile::readSectionValues(const QString &section) const
{
    QStringList values;
    const QString s = TrimBlanks(section);
    for (const IniLine *line : d_->current().keys(s)) {
        const QString value = ValueOf(*line);
        d_->takenValue(s, line->key, value);
        values.append(line->key + QLatin1Char('=') + value);
    }
    return values;
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    d_->perform({Operation::Kind::DeleteKey, section, key, {}});
}

void IniFile::eraseSection(const QString &section)
{
    d_->perform({Operation::Kind::EraseSection, section, {}, {}});
}

void IniFile::beginUpdate() { ++d_->depth; }

void IniFile::endUpdate()
{
    if (d_->depth == 0)
        return;
    if (--d_->depth == 0)
        d_->writePending();
}

void IniFile::flush() { d_->writePending(); }

IniFile::Batch::Batch(IniFile &ini) : ini_(ini), uncaughtAtStart_(std::uncaught_exceptions())
{
    ini_.beginUpdate();
}

IniFile::Batch::~Batch() noexcept(false)
{
    if (std::uncaught_exceptions() == uncaughtAtStart_) {
        ini_.endUpdate();
        return;
    }
    // Already leaving by an exception: write what was collected, as single writes would have, but do not throw.
    try {
        ini_.endUpdate();
    } catch (const std::exception &e) {
        qCWarning(lcIni) << ExceptionText(e);
    }
}

}  // namespace platform
