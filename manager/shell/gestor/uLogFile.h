#pragma once

#include "uFormatW.h"

#include <QString>

#include <cstdint>
#include <mutex>

namespace manager {

// Levels of the manager's log; any other value is named "INFO".
enum TLogLevel : std::uint8_t { llDebug = 0, llInfo = 1, llWarning = 2, llError = 3 };

// The manager's log: one UTF-8 line per event with a time stamp and a level, rotated by size into numbered backups
// ("kolgest.log" -> "kolgest.1.log", ...). Every error of opening, rotating or writing is thrown as a
// platform::FileError; one lock per object serialises opening, rotation and writing.
class TLogFile {
public:
    // Defaults: 10 MB, 5 backups, no flush, level 0, enabled. Opens the file (creating its folder).
    explicit TLogFile(const QString &fichero);
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    const QString &FileName() const { return fichero_; }
    void SetMaxFileSizeMB(int mb);
    void SetMaxBackupFiles(int n);
    int MaxFileSizeMB() const { return maxFileSizeMB_; }
    int MaxBackupFiles() const { return maxBackupFiles_; }
    std::int64_t CurrentSize() const;

    bool Enabled = true;
    std::uint8_t MinLevel = 0;
    bool Flush = false;

    bool IsLevelEnabled(int level) const { return Enabled && level >= MinLevel; }
    void Write(int level, const QString &texto);
    // Formats only when the level is enabled.
    void WriteFmt(int level, const QString &formato, const FormatArgs &args);

    void Debug(const QString &t) { Write(llDebug, t); }
    void DebugFmt(const QString &f, const FormatArgs &a) { WriteFmt(llDebug, f, a); }
    void Info(const QString &t) { Write(llInfo, t); }
    void InfoFmt(const QString &f, const FormatArgs &a) { WriteFmt(llInfo, f, a); }
    void Error(const QString &t) { Write(llError, t); }
    void ErrorFmt(const QString &f, const FormatArgs &a) { WriteFmt(llError, f, a); }

    static QString LevelName(int level);
    // "yyyy-mm-dd hh:nn:ss.zzz [LEVEL] text" + CR LF.
    static QString FormatLine(int level, const QString &texto);
    // Backup n of a file: the extension is the text from the last "." after the last folder separator.
    static QString BackupFileName(const QString &fichero, int n);

private:
    void OpenFile();
    void CloseFile();
    void Rotate();

    QString fichero_;
    int fd_ = -1;
    int maxFileSizeMB_ = 10;
    int maxBackupFiles_ = 5;
    std::int64_t size_ = 0;
    mutable std::mutex lock_;
};

// The manager's one log; null when it could not be created. Every log call goes through these and does nothing
// without it.
inline TLogFile *LogGestorFichero = nullptr;
void LogDebug(const QString &texto);
void LogInfo(const QString &texto);
void LogError(const QString &texto);

}  // namespace manager
