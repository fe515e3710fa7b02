/*
 * Checks the log file class, and CrearLog which sets one up from an ini, by writing real files in
 * a temporary folder and reading them back. The first tests cover backup names, line layout and
 * filtering; the next ones bring a file to its size limit and look at what rotation leaves behind.
 * Sizes are compared byte for byte, so LineBytes has to match the layout the log writes.
 */
#include "uArranqueGestor.h"
#include "uLogFile.h"

#include "Exception.h"
#include "IniFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using manager::TLogFile;
using testsupport::TempDir;

namespace {

struct BackupCase {
    const char *file;
    int n;
    const char *backup;
};

class BackupNames : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupNames, NumberGoesBeforeTheExtension)
{
    const BackupCase c = GetParam();
    EXPECT_EQ(TLogFile::BackupFileName(QString::fromUtf8(c.file), c.n), QString::fromUtf8(c.backup));
}

// Only a dot in the last path part starts an extension: in /var/logs.old/manager the dot belongs
// to the folder, so the number goes at the end. Both slash and backslash count as separators.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackupNames,
    ::testing::Values(BackupCase{"kolgest.log", 1, "kolgest.1.log"}, BackupCase{"kolgest.log", 2, "kolgest.2.log"},
                      BackupCase{"manager", 1, "manager.1"}, BackupCase{"manager", 2, "manager.2"},
                      BackupCase{"C:\\logs.old\\manager", 1, "C:\\logs.old\\manager.1"},
                      BackupCase{"/var/logs.old/manager", 1, "/var/logs.old/manager.1"},
                      BackupCase{"/var/logs.old/manager.txt", 3, "/var/logs.old/manager.3.txt"}));

QByteArray Read(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Bytes of one line with a text of n ASCII characters: stamp (23) + " [INFO] " (8) + text + CR LF.
qint64 LineBytes(qsizetype n) { return 23 + 8 + n + 2; }

TEST(TLogFile, LineHasStampLevelAndUtf8Text)
{
    TempDir dir;
    TLogFile log(dir.file(QStringLiteral("sub/folder/kolgest.log")));
    log.Write(manager::llWarning, QString::fromUtf8("P\xC3\xA9rez \xE6\x9D\xB1\xE4\xBA\xAC"));
    log.Write(7, QString());
    const QByteArray bytes = Read(log.FileName());
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} "));
    EXPECT_TRUE(stamp.match(QString::fromUtf8(lines[0])).hasMatch());
    EXPECT_TRUE(lines[0].endsWith(" [WARNING] P\xC3\xA9rez \xE6\x9D\xB1\xE4\xBA\xAC\r"));
    EXPECT_TRUE(lines[1].endsWith(" [INFO] \r"));  // an unknown level is INFO; an empty text still a line
    // Compares in bytes: the accented letter takes two and each of the last two characters three,
    // so a count of characters would come out too small.
    EXPECT_EQ(log.CurrentSize(), bytes.size());
}

TEST(TLogFile, LevelsBelowTheMinimumAndADisabledLogWriteNothing)
{
    TempDir dir;
    TLogFile log(dir.file(QStringLiteral("kolgest.log")));
    log.MinLevel = manager::llInfo;
    log.Debug(QStringLiteral("hidden"));
    log.Info(QStringLiteral("shown"));
    log.Enabled = false;
    log.Error(QStringLiteral("hidden too"));
    const QByteArray bytes = Read(log.FileName());
    EXPECT_EQ(bytes.count('\n'), 1);
    EXPECT_TRUE(bytes.contains("shown"));
}

// A log with `size` bytes already in it and a 1 MB limit.
struct Limite {
    TempDir dir;
    // Must stay below dir, since members are initialised in declaration order and this one calls
    // it.
    QString path = dir.file(QStringLiteral("kolgest.log"));
    explicit Limite(qint64 size)
    {
        dir.write(QStringLiteral("kolgest.log"), QByteArray(size, 'x'));
    }
};

TEST(TLogFile, ALineReachingTheLimitExactlyDoesNotRotateOneByteMoreDoes)
{
    const qint64 limit = 1024 * 1024;
    const QString text(10, QLatin1Char('a'));
    {
        // 1048576 - 43 = 1048533 bytes are there already; the 43 of the new line make exactly the
        // limit, which is still allowed.
        Limite l(limit - LineBytes(10));
        TLogFile log(l.path);
        log.SetMaxFileSizeMB(1);
        log.Info(text);
        EXPECT_EQ(QFileInfo(l.path).size(), limit);
        EXPECT_FALSE(QFileInfo::exists(TLogFile::BackupFileName(l.path, 1)));
    }
    {
        // Now 1048534 + 43 = 1048577, one byte over. The old file moves away before the line is
        // written, so the line opens the new file.
        Limite l(limit - LineBytes(10) + 1);
        TLogFile log(l.path);
        log.SetMaxFileSizeMB(1);
        log.Info(text);
        EXPECT_EQ(QFileInfo(l.path).size(), LineBytes(10));
        EXPECT_EQ(QFileInfo(TLogFile::BackupFileName(l.path, 1)).size(), limit - LineBytes(10) + 1);
    }
}

TEST(TLogFile, RotationShiftsTheBackupsAndDropsTheOldest)
{
    TempDir dir;
    // Already full, so whatever is logged next must rotate: 1 becomes 2, the active file becomes
    // 1, and the old 2 is lost.
    dir.write(QStringLiteral("kolgest.log"), QByteArray(1024 * 1024, 'a'));
    dir.write(QStringLiteral("kolgest.1.log"), "one");
    dir.write(QStringLiteral("kolgest.2.log"), "two");
    TLogFile log(dir.file(QStringLiteral("kolgest.log")));
    log.SetMaxFileSizeMB(1);
    log.SetMaxBackupFiles(2);
    log.Info(QStringLiteral("new"));
    EXPECT_EQ(dir.read(QStringLiteral("kolgest.2.log")), "one");
    EXPECT_EQ(dir.read(QStringLiteral("kolgest.1.log")).size(), 1024 * 1024);
    EXPECT_TRUE(dir.read(QStringLiteral("kolgest.log")).endsWith("[INFO] new\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("kolgest.3.log"))));
}

TEST(TLogFile, NoBackupsDeletesTheActiveFileAndNoLimitNeverRotates)
{
    TempDir dir;
    dir.write(QStringLiteral("manager"), QByteArray(1024 * 1024, 'a'));
    TLogFile log(dir.file(QStringLiteral("manager")));
    log.SetMaxFileSizeMB(1);
    // A negative count is stored as 0. With no backups to keep, the full file is dropped and the
    // next line starts a new one of 38 bytes.
    log.SetMaxBackupFiles(-3);
    EXPECT_EQ(log.MaxBackupFiles(), 0);
    log.Info(QStringLiteral("fresh"));
    EXPECT_EQ(QFileInfo(log.FileName()).size(), LineBytes(5));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("manager.1"))));

    // A negative size becomes 0, which means no limit. The three lines of 409600 characters pass 1
    // MB together, where the former limit would have rotated at the third.
    log.SetMaxFileSizeMB(-1);
    EXPECT_EQ(log.MaxFileSizeMB(), 0);
    for (int i = 0; i < 3; ++i)
        log.Info(QString(400 * 1024, QLatin1Char('b')));
    EXPECT_GT(QFileInfo(log.FileName()).size(), 1024 * 1024);
}

TEST(TLogFile, OpeningErrorsAreThrown)
{
    EXPECT_THROW(TLogFile{QString()}, platform::FileError);
    TempDir dir;
    dir.write(QStringLiteral("file"), "x");
    // A folder that cannot be made: a file stands in its place.
    EXPECT_THROW(TLogFile{dir.file(QStringLiteral("file/kolgest.log"))}, platform::FileError);
}

TEST(CrearLog, WithoutEnabledTheFileIsCreatedButGetsNoLine)
{
    TempDir dir;
    const QString ini = dir.file(QStringLiteral("kolvar.ini"));
    // Enabled is absent from the ini, and so is the maximum size, which is why the default of 20
    // shows up below.
    platform::IniFile(ini).writeInteger(QStringLiteral("KOLGEST_LOG_FILE"), QStringLiteral("MaxBackupFiles"), 2);
    auto log = manager::CrearLog(ini, dir.folder(), dir.file(QStringLiteral("Datos")));
    EXPECT_EQ(log->FileName(), dir.file(QStringLiteral("Datos/kolgest.log")));  // relative to the data folder
    log->Error(QStringLiteral("nothing"));
    EXPECT_TRUE(QFileInfo::exists(log->FileName()));
    EXPECT_EQ(QFileInfo(log->FileName()).size(), 0);
    EXPECT_EQ(log->MaxFileSizeMB(), 20);
    EXPECT_EQ(log->MaxBackupFiles(), 2);
}

TEST(CrearLog, EnabledWritesTheStartLinesThenTakesItsLevel)
{
    TempDir dir;
    const QString ini = dir.file(QStringLiteral("kolvar.ini"));
    {
        platform::IniFile f(ini);
        f.writeBool(QStringLiteral("KOLGEST_LOG_FILE"), QStringLiteral("Enabled"), true);
        f.writeInteger(QStringLiteral("KOLGEST_LOG_FILE"), QStringLiteral("MinLevel"), 3);
        // The backslash in the setting is taken as a folder separator, and the relative name is
        // placed under the data folder.
        f.writeString(QStringLiteral("KOLGEST_LOG_FILE"), QStringLiteral("LogFileName"), QStringLiteral("logs\\gestor.log"));
    }
    const QString datos = dir.file(QStringLiteral("Datos"));
    auto log = manager::CrearLog(ini, dir.folder(), datos);
    EXPECT_EQ(log->FileName(), dir.file(QStringLiteral("Datos/logs/gestor.log")));
    log->Info(QStringLiteral("below the level"));
    const QString text = QString::fromUtf8(Read(log->FileName()));
    // The start lines are INFO, below the level 3 of the ini, so they can only appear if the level
    // is applied after them.
    EXPECT_TRUE(text.contains(QStringLiteral("[INFO] Kolvar Manager ")));
    EXPECT_TRUE(text.contains(QStringLiteral("[INFO] Ini: ") + ini + QStringLiteral("\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[INFO] Data: ") + dir.folder() + QStringLiteral("\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[INFO] Database path: ") + datos + QStringLiteral("\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[INFO] Databasename:  kolvar.db\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[INFO] Log Level: 3\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("below the level")));
}

}  // namespace
