/*
 * Exercises SqlConnection on real SQLite files in temporary folders: what Open does with a
 * missing, damaged or new file, with an unknown driver, and when two connections share one file.
 * SettingsFor asks for an existing file unless told otherwise, so a test that lets SQLite create
 * the file passes false. The two-writer test runs its second connection on another thread and uses
 * an atomic flag to fix which of the two gets the write lock first.
 */
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "TempDir.h"

#include <QDir>
#include <QThread>
#include "KolvarTest.h"

#include <atomic>

using namespace platform;

namespace {

SqlConnectionSettings SettingsFor(const QString &path, bool mustExist = true)
{
    SqlConnectionSettings s;
    s.databaseName = path;
    s.mustExist = mustExist;
    return s;
}

QStringList FilesIn(const testsupport::TempDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
}

}  // namespace

TEST(SqlConnection, MissingFileIsNotCreated)
{
    testsupport::TempDir dir;
    SqlConnection c(SettingsFor(dir.file(QStringLiteral("kolvar.db"))));
    EXPECT_THROW(c.Open(), FileError);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_TRUE(FilesIn(dir).isEmpty());
}

TEST(SqlConnection, DamagedFileFailsAndIsLeftUntouched)
{
    testsupport::TempDir dir;
    // SQLite knows a database by its first 16 bytes, so this text in place of the header makes the
    // file unreadable as one. SQLite does not read a file merely on opening it: Open has to touch
    // the content for the damage to show.
    QByteArray garbage(8192, '\x5a');
    garbage.replace(0, 15, "not a database!");
    const QString path = dir.write(QStringLiteral("kolvar.db"), garbage);
    SqlConnection c(SettingsFor(path));
    EXPECT_THROW(c.Open(), SqlError);
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(dir.read(QStringLiteral("kolvar.db")), garbage);
    // A leftover -wal or -shm file would show here as a second name.
    EXPECT_EQ(FilesIn(dir), QStringList{QStringLiteral("kolvar.db")});
}

TEST(SqlConnection, NewFileOnlyWhenAllowedAndInWalMode)
{
    testsupport::TempDir dir;
    SqlConnection c(SettingsFor(dir.file(QStringLiteral("new.db")), false));
    c.Open();
    EXPECT_EQ(SqlScalar(c.Database(), QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // SettingsFor sets no time-out, so 5000 ms is what a connection gets by default.
    EXPECT_EQ(SqlInteger(c.Database(), QStringLiteral("PRAGMA busy_timeout")), 5000);
}

TEST(SqlConnection, UnknownDriverIsAnError)
{
    SqlConnectionSettings s;
    s.driver = QStringLiteral("QNOSUCHDRIVER");
    SqlConnection c(s);
    EXPECT_THROW(c.Open(), SqlError);
}

// Two connections write the same file: the second waits for the first one's write lock instead of failing.
TEST(SqlConnection, SecondWriterWaitsForTheFirst)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("shared.db"));
    SqlConnection first(SettingsFor(path, false), QStringLiteral("first"));
    first.Open();
    SqlExec(first.Database(), QStringLiteral("CREATE TABLE VUELTA (quien TEXT, n INTEGER)"));

    std::atomic<bool> lockTaken{false};
    QString otherError;
    auto *other = QThread::create([&] {
        while (!lockTaken)
            QThread::msleep(1);
        try {
            // Qt lets a connection be used only on the thread that created it, so this one is made
            // here and not beside the first.
            SqlConnection second(SettingsFor(path), QStringLiteral("second"));
            second.Open();
            SqlTransaction t(second.Database());
            SqlExec(second.Database(), QStringLiteral("INSERT INTO VUELTA VALUES ('second', 1)"));
            t.Commit();
        } catch (const std::exception &e) {
            otherError = ExceptionText(e);
        }
    });
    other->start();
    {
        SqlTransaction t(first.Database());
        SqlExec(first.Database(), QStringLiteral("INSERT INTO VUELTA VALUES ('first', 1)"));
        // Set only after the INSERT, which has taken SQLite's write lock; set earlier, the other
        // thread could write first.
        lockTaken = true;
        QThread::msleep(300);  // the other writer is now waiting on the lock
        t.Commit();
    }
    // The other thread fills otherError without a lock, so it may be read only after this wait.
    other->wait();
    delete other;
    EXPECT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_EQ(SqlInteger(first.Database(), QStringLiteral("SELECT count(*) FROM VUELTA")), 2);
    EXPECT_EQ(SqlScalar(first.Database(), QStringLiteral("SELECT group_concat(quien) FROM VUELTA")).toString(),
              QStringLiteral("first,second"));
}

TEST(SqlConnection, ConnectionsOfOneThreadHaveTheirOwnNames)
{
    testsupport::TempDir dir;
    SqlConnection a(SettingsFor(dir.file(QStringLiteral("a.db")), false));
    // Both use the same file and give no name: Qt keeps connections by name, so a shared one would
    // make the second replace the first.
    SqlConnection b(SettingsFor(dir.file(QStringLiteral("a.db")), false));
    EXPECT_NE(a.Name(), b.Name());
    a.Open();
    b.Open();
    a.Close();
    EXPECT_TRUE(b.IsOpen());
}
