#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace testsupport {

// Bytes of a string literal, zero bytes included: BYTES("\xFF\xFE\0a").
inline QByteArray Bytes(const char *text, qsizetype size) { return QByteArray(text, size); }
#define BYTES(literal) ::testsupport::Bytes(literal, sizeof(literal) - 1)

inline std::string Hex(const QByteArray &bytes) { return bytes.toHex(' ').toStdString(); }

// Permission bits of a file.
inline mode_t ModeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Writes beyond `bytes` fail as on a full disk, for this process only (root ignores permissions, not this).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

}  // namespace testsupport
