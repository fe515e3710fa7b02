/*
 * Appends log lines to a file through POSIX calls and rotates it by size. A write checks the
 * level, takes the lock, reopens the file if needed, rotates when the new line would pass the
 * limit and then writes the whole line. The private open, close and rotate steps take no lock
 * themselves and rely on the caller holding it. The size is tracked in memory from the moment of
 * opening. The free log functions at the end swallow the exceptions that the class throws.
 */
#include "uLogFile.h"

#include "Exception.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace manager {

namespace {

using platform::FileError;

// Accepts both separator styles and returns -1 when the name has neither.
qsizetype LastSeparator(const QString &name)
{
    return std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
}

bool Remove(const QString &name) { return ::unlink(QFile::encodeName(name).constData()) == 0; }

// POSIX rename replaces an existing target without warning, which is why the order of renames in
// Rotate matters.
bool Rename(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

TLogFile::TLogFile(const QString &fichero) : fichero_(fichero)
{
    std::lock_guard guard(lock_);
    OpenFile();
}

TLogFile::~TLogFile()
{
    std::lock_guard guard(lock_);
    CloseFile();
}

void TLogFile::SetMaxFileSizeMB(int mb)
{
    std::lock_guard guard(lock_);
    // Negative values become 0, which turns rotation off.
    maxFileSizeMB_ = std::max(mb, 0);
}

void TLogFile::SetMaxBackupFiles(int n)
{
    std::lock_guard guard(lock_);
    // With 0 backups, rotation deletes the active file instead of renaming it.
    maxBackupFiles_ = std::max(n, 0);
}

std::int64_t TLogFile::CurrentSize() const
{
    std::lock_guard guard(lock_);
    return size_;
}

QString TLogFile::LevelName(int level)
{
    switch (level) {
    case llDebug: return QStringLiteral("DEBUG");
    case llWarning: return QStringLiteral("WARNING");
    case llError: return QStringLiteral("ERROR");
    default: return QStringLiteral("INFO");
    }
}

QString TLogFile::FormatLine(int level, const QString &texto)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" [") +
           LevelName(level) + QStringLiteral("] ") + texto + QStringLiteral("\r\n");
}

QString TLogFile::BackupFileName(const QString &fichero, int n)
{
    const qsizetype punto = fichero.lastIndexOf(QLatin1Char('.'));
    // A dot inside a folder name is no extension: in "/var/log.d/kolgest" the dot is at 8 and the
    // last separator at 10, so backup 1 is "/var/log.d/kolgest.1".
    const bool conExtension = punto >= 0 && punto > LastSeparator(fichero);
    const QString base = conExtension ? fichero.left(punto) : fichero;
    const QString extension = conExtension ? fichero.mid(punto) : QString();
    return base + QLatin1Char('.') + QString::number(n) + extension;
}

void TLogFile::OpenFile()
{
    if (fichero_.isEmpty())
        throw FileError(QStringLiteral("Log file name is empty."));
    const qsizetype separador = LastSeparator(fichero_);
    // A separator at 0 means the root folder and -1 means no folder; neither needs creating.
    if (separador > 0) {
        const QString carpeta = fichero_.left(separador);
        if (!QFileInfo(carpeta).isDir() && !QDir().mkpath(carpeta))
            throw FileError(QStringLiteral("Cannot create log folder."));
    }
    // O_APPEND puts each write at the current end of the file, and O_CLOEXEC keeps the descriptor
    // out of programs started with exec.
    const int fd = ::open(QFile::encodeName(fichero_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FileError(QStringLiteral("Cannot open log file \"%1\". Error: %2").arg(fichero_).arg(errno));
    fd_ = fd;
    struct stat st {};
    // Text already in the file counts towards the limit, so the limit also holds across program
    // starts.
    size_ = ::fstat(fd_, &st) == 0 ? std::int64_t(st.st_size) : 0;
}

void TLogFile::CloseFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    // The -1 marks the file as closed: Write then reopens it, and a second CloseFile does nothing.
    fd_ = -1;
}

// Must run with lock_ held; the mutex is not recursive, so locking here would deadlock. If a step
// throws, the file stays closed and the next enabled Write opens it again.
void TLogFile::Rotate()
{
    CloseFile();
    if (maxBackupFiles_ > 0) {
        const QString ultima = BackupFileName(fichero_, maxBackupFiles_);
        if (QFileInfo::exists(ultima) && !Remove(ultima))
            throw FileError(QStringLiteral("Cannot delete old rotated log file."));
        // Goes from the highest number down so that no backup overwrites one not yet moved. With 5
        // backups, 5 is deleted, then 4 becomes 5, 3 becomes 4, 2 becomes 3 and 1 becomes 2, which
        // frees 1 for the active file.
        for (int k = maxBackupFiles_ - 1; k >= 1; --k) {
            const QString copia = BackupFileName(fichero_, k);
            if (QFileInfo::exists(copia) && !Rename(copia, BackupFileName(fichero_, k + 1)))
                throw FileError(QStringLiteral("Cannot rotate log files."));
        }
        if (QFileInfo::exists(fichero_) && !Rename(fichero_, BackupFileName(fichero_, 1)))
            throw FileError(QStringLiteral("Cannot rotate active log file."));
    } else if (QFileInfo::exists(fichero_) && !Remove(fichero_)) {
        throw FileError(QStringLiteral("Cannot delete active log file."));
    }
    OpenFile();
    size_ = 0;
}

void TLogFile::Write(int level, const QString &texto)
{
    if (!IsLevelEnabled(level))
        return;
    std::lock_guard guard(lock_);
    if (fd_ < 0)
        OpenFile();
    const QByteArray linea = FormatLine(level, texto).toUtf8();
    const std::int64_t n = linea.size();
    // At 10 MB the limit is 10485760 bytes: with 10485700 in the file a 60-byte line still fits,
    // while 61 bytes rotate first. A line longer than the limit is still written whole after the
    // rotation.
    if (maxFileSizeMB_ > 0 && size_ + n > std::int64_t(maxFileSizeMB_) * 1024 * 1024)
        Rotate();
    qsizetype escritos = 0;
    // write() may accept only part of the data, so the loop continues from the first unwritten
    // byte; an interrupted call is simply repeated.
    while (escritos < linea.size()) {
        const ssize_t r = ::write(fd_, linea.constData() + escritos, size_t(linea.size() - escritos));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(QStringLiteral("Error writing log file. Error: %1").arg(errno));
        }
        escritos += r;
    }
    size_ += escritos;
    // Pushes the data to the storage device before returning, at the cost of a wait on every line.
    if (Flush)
        ::fdatasync(fd_);
}

void TLogFile::WriteFmt(int level, const QString &formato, const FormatArgs &args)
{
    if (IsLevelEnabled(level))
        Write(level, FormatW(formato, args));
}

namespace {
void LogNivel(int level, const QString &texto)
{
    if (!LogGestorFichero)
        return;
    try {
        LogGestorFichero->Write(level, texto);
    } catch (const std::exception &) {
        // A log that cannot be written must not stop what the program was doing.
    }
}
}  // namespace

void LogDebug(const QString &texto) { LogNivel(llDebug, texto); }
void LogInfo(const QString &texto) { LogNivel(llInfo, texto); }
void LogError(const QString &texto) { LogNivel(llError, texto); }

}  // namespace manager
