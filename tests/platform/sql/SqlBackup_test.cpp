/*
 * Tests backup and restore on real SQLite files in temporary folders. A backup has to hold every
 * committed row and must not overwrite a file, and a restore has to reach connections that are
 * already open. The tests fill a database through one connection, then open the copy, or a second
 * connection to the same file, to see what is really there.
 */
#include "SqlBackup.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "TempDir.h"

#include <QFileInfo>
#include "KolvarTest.h"

using namespace platform;

namespace {

// `mustExist` is false for databases the test is about to create, and true for files that should
// be there already, such as a finished copy.
SqlConnectionSettings BackupSettingsFor(const QString &path, bool mustExist)
{
    SqlConnectionSettings s;
    s.databaseName = path;
    s.mustExist = mustExist;
    return s;
}

}  // namespace

TEST(SqlBackup, CopyHoldsCommittedRowsStillInTheLog)
{
    testsupport::TempDir dir;
    SqlConnection live(BackupSettingsFor(dir.file(QStringLiteral("kolvar.db")), false));
    live.Open();
    // Without automatic checkpoints the new rows stay in the -wal file, so copying kolvar.db alone
    // would miss them. The size check below makes sure the log is in use.
    SqlExec(live.Database(), QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    SqlExec(live.Database(), QStringLiteral("CREATE TABLE CLASE (clase_id INTEGER PRIMARY KEY, nombre TEXT)"));
    SqlExec(live.Database(), QStringLiteral("INSERT INTO CLASE (nombre) VALUES ('1/8'), ('1/10')"));
    ASSERT_GT(QFileInfo(dir.file(QStringLiteral("kolvar.db-wal"))).size(), 0);

    const QString copy = dir.file(QStringLiteral("copy.bak"));
    BackupDatabase(live.Database(), copy);
    // The working file has to be gone once the backup has succeeded.
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".partial")));

    SqlConnection check(BackupSettingsFor(copy, true));
    check.Open();
    EXPECT_EQ(SqlInteger(check.Database(), QStringLiteral("SELECT count(*) FROM CLASE")), 2);
}

TEST(SqlBackup, ExistingTargetIsNeverReplaced)
{
    testsupport::TempDir dir;
    SqlConnection live(BackupSettingsFor(dir.file(QStringLiteral("kolvar.db")), false));
    live.Open();
    const QString target = dir.write(QStringLiteral("old.bak"), "keep me");
    EXPECT_THROW(BackupDatabase(live.Database(), target), FileError);
    EXPECT_EQ(dir.read(QStringLiteral("old.bak")), QByteArray("keep me"));
}

TEST(SqlBackup, FreePathAvoidsExistingFiles)
{
    testsupport::TempDir dir;
    const QString db = dir.file(QStringLiteral("kolvar.db"));
    const QString first = FreeBackupPath(db);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("kolvar-")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".bak")));
    // With the first suggestion taken, the next call has to find another name.
    dir.write(QFileInfo(first).fileName(), "x");
    EXPECT_NE(FreeBackupPath(db), first);
}

TEST(SqlBackup, RestoreReplacesTheRowsThatEveryConnectionSees)
{
    testsupport::TempDir dir;
    SqlConnection source(BackupSettingsFor(dir.file(QStringLiteral("archive.db")), false));
    source.Open();
    SqlExec(source.Database(), QStringLiteral("CREATE TABLE CLASE (clase_id INTEGER PRIMARY KEY, nombre TEXT)"));
    SqlExec(source.Database(), QStringLiteral("INSERT INTO CLASE (nombre) VALUES ('1/8'), ('1/10')"));
    const QString copy = dir.file(QStringLiteral("copy.db"));
    BackupDatabase(source.Database(), copy);

    SqlConnection live(BackupSettingsFor(dir.file(QStringLiteral("kolvar.db")), false));
    live.Open();
    SqlExec(live.Database(), QStringLiteral("CREATE TABLE CLASE (clase_id INTEGER PRIMARY KEY, nombre TEXT)"));
    SqlExec(live.Database(), QStringLiteral("INSERT INTO CLASE (nombre) VALUES ('old')"));
    SqlConnection other(BackupSettingsFor(dir.file(QStringLiteral("kolvar.db")), true), QStringLiteral("other"));
    other.Open();
    // Proves that the second connection was open and saw the single old row before the restore.
    ASSERT_EQ(SqlInteger(other.Database(), QStringLiteral("SELECT count(*) FROM CLASE")), 1);

    RestoreDatabase(live.Database(), copy);
    EXPECT_EQ(SqlInteger(live.Database(), QStringLiteral("SELECT count(*) FROM CLASE")), 2);
    // The second connection is not reopened; it has to see the restored rows as it stands.
    EXPECT_EQ(SqlInteger(other.Database(), QStringLiteral("SELECT count(*) FROM CLASE WHERE nombre='1/10'")), 1);

    // A missing source leaves the rows.
    EXPECT_THROW(RestoreDatabase(live.Database(), dir.file(QStringLiteral("missing.db"))), FileError);
    EXPECT_EQ(SqlInteger(live.Database(), QStringLiteral("SELECT count(*) FROM CLASE")), 2);
}
