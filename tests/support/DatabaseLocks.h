#pragma once

// What another program sees of a database this process has open: the POSIX locks the process holds on its files
// (/proc/locks), and a read by the sqlite3 shell, a process of its own. When this process has lost its locks, that
// read takes itself for the last user and deletes the write-ahead log under the running program.

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// POSIX locks that the process holds on the file (by inode), as the kernel lists them.
inline int HeldLocks(const QString &path, qint64 pid = ::getpid())
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    int held = 0;
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    // "1: POSIX  ADVISORY  READ 4242 08:01:1234567 128 128"
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 6 && f[1] == "POSIX" && f[4].toLongLong() == pid && f[5].endsWith(inode))
            ++held;
    }
    return held;
}

// The first field of the query's rows as the sqlite3 shell prints them, from a process of its own; "error: ..."
// when the shell fails.
inline QString ForeignRead(const QString &database, const QString &sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {database, sql});
    if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
        return QStringLiteral("error: ") + QString::fromUtf8(shell.readAllStandardError()).trimmed();
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

inline bool WalPresent(const QString &database) { return QFileInfo::exists(database + QStringLiteral("-wal")); }

// Another program that holds the database's write lock: the sqlite3 shell inside BEGIN IMMEDIATE until Release.
class LockHolder {
public:
    // `table`: a table whose rows the holder touches (and rolls back).
    bool Hold(const QString &database, const QString &table)
    {
        // It waits for a write of the program in progress, and stops at the first error: "held" means held.
        shell_.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database});
        if (!shell_.waitForStarted(10000))
            return false;
        shell_.write(QStringLiteral(".timeout 10000\nBEGIN IMMEDIATE; UPDATE %1 SET rowid=rowid; SELECT 'held';\n")
                         .arg(table)
                         .toUtf8());
        // The shell answers once it has the lock.
        QByteArray answer;
        QDeadlineTimer deadline(20000);
        while (!answer.contains("held") && shell_.state() == QProcess::Running && !deadline.hasExpired()) {
            shell_.waitForReadyRead(100);
            answer += shell_.readAllStandardOutput();
        }
        return answer.contains("held") && shell_.state() == QProcess::Running;
    }
    void Release()
    {
        if (shell_.state() != QProcess::Running)
            return;
        shell_.write("ROLLBACK;\n.quit\n");
        shell_.closeWriteChannel();
        shell_.waitForFinished(10000);
    }
    ~LockHolder() { Release(); }

private:
    QProcess shell_;
};

}  // namespace testsupport
