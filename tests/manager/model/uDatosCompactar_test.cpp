#include "uDatos.h"

#include "DatosTestSupport.h"
#include "RuntimeFolder.h"
#include "ScriptedPrompt.h"
#include "SingleInstance.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>

using namespace manager;
using platform::SqlExec;
using platform::SqlInteger;
using testsupport::RuntimeFolder;

namespace {

// The condition is tried before the clock is looked at, so one that already holds returns at once.
// Otherwise it is tried again about every 20 ms until ms has passed, and then the result is false.
bool Esperar(const std::function<bool()> &condicion, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!condicion()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(20);
    }
    return true;
}

qint64 Pilotos(const QSqlDatabase &db, const QString &nombre)
{
    return SqlInteger(db, QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre=:n"), {{QStringLiteral(":n"), nombre}});
}

// Matches finished backups only: the working copy ends in .compactando and is not listed.
QStringList Copias(const testsupport::ManagerFolder &folder)
{
    return QDir(folder.DataFolder()).entryList({QStringLiteral("kolvar.db.*.bak")}, QDir::Files);
}

// SQLite answers with the single row "ok" for a sound file and with a description of a problem
// otherwise.
QString Integridad(const QSqlDatabase &db)
{
    return platform::SqlScalar(db, QStringLiteral("PRAGMA integrity_check")).toString();
}

class Compactar : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.CreateDatabase();
        datos = folder.Open();
        ASSERT_TRUE(datos->Abierta());
        // Rows written and mostly deleted again leave free pages to reclaim.
        platform::SqlTransaction t(datos->DB());
        // The long club text makes the rows fill many pages. Of 2000 consecutive ids one in ten is
        // divisible by 10, so the deletion below leaves 200 drivers, the number the tests expect.
        platform::SqlQuery q(datos->DB(), QStringLiteral("INSERT INTO PILOTO (nombre, club) VALUES (:n, :c)"));
        for (int i = 0; i < 2000; ++i)
            q.Bind(QStringLiteral(":n"), QStringLiteral("Piloto %1").arg(i)).Bind(QStringLiteral(":c"), QString(200, QLatin1Char('x'))).Exec();
        t.Commit();
        SqlExec(datos->DB(), QStringLiteral("DELETE FROM PILOTO WHERE piloto_id % 10 <> 0"));
    }

    // Members are destroyed in reverse order, so the database in datos is closed before its folder
    // goes away. Keep datos last.
    RuntimeFolder runtime;
    testsupport::ManagerFolder folder;
    std::unique_ptr<TDatos> datos;
};

}  // namespace

TEST_F(Compactar, InPlaceWhileAnotherProcessWrites)
{
    // Another program with the file open, writing before and after the compaction.
    QProcess otro;
    otro.start(QStringLiteral("sqlite3"), {folder.DatabasePath()});
    ASSERT_TRUE(otro.waitForStarted());
    // The timeout lets the shell wait up to 10 seconds for a lock instead of failing while the
    // compaction holds the file.
    otro.write(".timeout 10000\nINSERT INTO PILOTO (nombre) VALUES ('antes');\n");
    otro.waitForBytesWritten();
    // Waits until the row is visible from this connection. It is then committed before the
    // compaction starts and must be in the backup.
    ASSERT_TRUE(Esperar([&] { return Pilotos(datos->DB(), QStringLiteral("antes")) == 1; }));
    const qint64 paginas = SqlInteger(datos->DB(), QStringLiteral("PRAGMA page_count"));
    // Without free pages the file could not shrink, and the page count comparison below would
    // prove nothing.
    ASSERT_GT(SqlInteger(datos->DB(), QStringLiteral("PRAGMA freelist_count")), 0);

    EXPECT_TRUE(datos->CompactarBD());

    otro.write("INSERT INTO PILOTO (nombre) VALUES ('despues');\n");
    otro.waitForBytesWritten();
    // The other program still writes into the database file, not into a file that was replaced.
    EXPECT_TRUE(Esperar([&] { return Pilotos(datos->DB(), QStringLiteral("despues")) == 1; }));
    otro.write(".quit\n");
    otro.closeWriteChannel();
    EXPECT_TRUE(otro.waitForFinished());
    EXPECT_EQ(otro.exitCode(), 0) << otro.readAllStandardError().toStdString();

    EXPECT_EQ(Integridad(datos->DB()), QStringLiteral("ok"));
    EXPECT_LT(SqlInteger(datos->DB(), QStringLiteral("PRAGMA page_count")), paginas);
    EXPECT_EQ(SqlInteger(datos->DB(), QStringLiteral("PRAGMA freelist_count")), 0);
    EXPECT_EQ(SqlInteger(datos->DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre LIKE 'Piloto %'")), 200);

    const QStringList copias = Copias(folder);
    ASSERT_EQ(copias.size(), 1);
    // Four digits of the year, the month's name, then two digits each for day, hour, minute and
    // second.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^kolvar\\.db\\.\\d{4}\\w+\\d{8}\\.bak$")).match(copias[0]).hasMatch())
        << copias[0];
    auto copia = testsupport::DatabaseFolder::Settings(QDir(folder.DataFolder()).filePath(copias[0]), true);
    platform::SqlConnection c(copia, QStringLiteral("copy"));
    c.Open();
    EXPECT_EQ(Integridad(c.Database()), QStringLiteral("ok"));
    // The backup holds the state before the compaction: the first row of the other program is in
    // it, the later one is not.
    EXPECT_EQ(Pilotos(c.Database(), QStringLiteral("antes")), 1);
    EXPECT_EQ(Pilotos(c.Database(), QStringLiteral("despues")), 0);
}

// Watches the folder from inside SQLite while the compaction runs. The backup may appear under its
// own name only at its final size, and leftovers of an earlier attempt must not get in the way.
TEST_F(Compactar, TheBackupTakesItsNameOnlyWhenComplete)
{
    // A leftover of a compaction that a crash stopped: a half copy with its hot journal.
    const QString parcial = folder.DatabasePath() + QStringLiteral(".compactando");
    folder.dir.write(QStringLiteral("Datos/kolvar.db.compactando"), "medio");
    folder.dir.write(QStringLiteral("Datos/kolvar.db.compactando-journal"), "diario");
    // Looked at while SQLite works: a crash at any of these moments leaves what is seen then.
    struct Vista {
        const testsupport::ManagerFolder *folder;
        QList<qint64> tamanos;  // of the backup under its own name
    } vista{&folder, {}};
    // SQLite calls this about every 100 steps of its virtual machine. It takes a C function, so
    // the lambda captures nothing and gets its state through the pointer. It looks only at files
    // and does not use the connection, which is busy at that moment.
    sqlite3_progress_handler(
        platform::SqliteHandle(datos->DB()), 100,
        [](void *v) {
            auto *vista = static_cast<Vista *>(v);
            const QStringList copias = Copias(*vista->folder);
            if (!copias.isEmpty())
                vista->tamanos << QFileInfo(QDir(vista->folder->DataFolder()).filePath(copias[0])).size();
            // Zero lets the statement go on; another value would interrupt it.
            return 0;
        },
        &vista);
    EXPECT_TRUE(datos->CompactarBD());
    // The handler points at a local variable, and the connection lives longer than this test body,
    // so it has to be removed here.
    sqlite3_progress_handler(platform::SqliteHandle(datos->DB()), 0, nullptr, nullptr);

    const QStringList copias = Copias(folder);
    ASSERT_EQ(copias.size(), 1);
    const qint64 final = QFileInfo(QDir(folder.DataFolder()).filePath(copias[0])).size();
    EXPECT_FALSE(vista.tamanos.isEmpty()) << "the compaction goes on after the copy";
    EXPECT_EQ(std::count_if(vista.tamanos.cbegin(), vista.tamanos.cend(), [&](qint64 t) { return t != final; }), 0)
        << "times the backup was seen half written";
    EXPECT_TRUE(QDir(folder.DataFolder()).entryList({QStringLiteral("*journal"), QStringLiteral("*.compactando*")}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(parcial));
    auto c = testsupport::DatabaseFolder().Open(QDir(folder.DataFolder()).filePath(copias[0]));
    EXPECT_EQ(Integridad(c->Database()), QStringLiteral("ok"));
    EXPECT_EQ(SqlInteger(c->Database(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre LIKE 'Piloto %'")), 200);
}

// 5 March 2024, 17:30:12 becomes 2024marzo05173012. The language is a setting of the whole
// process, so the previous one is put back for the tests that follow.
TEST_F(Compactar, BackupNameHasTheMonthInTheInterfaceLanguage)
{
    const QDateTime momento(QDate(2024, 3, 5), QTime(17, 30, 12));
    const QString antes = platform::CurrentLanguage();
    platform::SetLanguage(QStringLiteral("es"));
    EXPECT_EQ(TDatos::NombreCopiaCompactacion(QStringLiteral("/d/kolvar.db"), momento),
              QStringLiteral("/d/kolvar.db.2024marzo05173012.bak"));
    platform::SetLanguage(antes);
}

TEST_F(Compactar, RefusedWhileTheTimingProgramRuns)
{
    const QString ini = folder.dir.file(QStringLiteral("timing.ini"));
    ASSERT_TRUE(QFile::copy(testsupport::ResourcesFolder() + QStringLiteral("/kolvar.ini"), ini));
    // QFile::copy also copies the permissions, and the source may be read-only, while the next
    // line has to write to the copy.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    platform::IniFile(ini).writeString(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"), folder.DataFolder());

    QProcess kolvar;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Gives the child process the runtime folder of this test, where its lock can be found by the
    // check below.
    entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    kolvar.setProcessEnvironment(entorno);
    kolvar.start(QStringLiteral(KOLVAR_PROGRAM), {QStringLiteral("-ini"), ini});
    ASSERT_TRUE(kolvar.waitForStarted());
    // The outcome is stored and asserted only after the process has been killed, because a failed
    // ASSERT returns from the test at once and would skip that cleanup.
    const bool corriendo = Esperar([] { return platform::SingleInstance::IsRunning(QStringLiteral("kolvar")); }, 60000);
    if (corriendo) {
        testsupport::ScriptedPrompt prompt;
        EXPECT_FALSE(datos->CompactarBD());
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
        EXPECT_TRUE(Copias(folder).isEmpty());
    }
    kolvar.kill();
    kolvar.waitForFinished();
    ASSERT_TRUE(corriendo) << kolvar.readAllStandardError().toStdString();

    // The lock file of a program that has ended does not stop the compaction.
    EXPECT_TRUE(datos->CompactarBD());
    EXPECT_EQ(Copias(folder).size(), 1);
}

// The compaction has to give up, report the file by name and leave both the stored rows and the
// other connection's pending insert intact.
TEST_F(Compactar, AFailureLeavesTheDatabaseAsItWas)
{
    // Another connection holds the write lock for longer than the compaction waits.
    auto otra = testsupport::DatabaseFolder().Open(folder.DatabasePath());
    // IMMEDIATE takes the write lock right away rather than at the first write.
    SqlExec(otra->Database(), QStringLiteral("BEGIN IMMEDIATE"));
    SqlExec(otra->Database(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('sin confirmar')"));
    testsupport::ScriptedPrompt prompt;
    EXPECT_FALSE(datos->CompactarBD());
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].text.contains(folder.DatabasePath()));
    SqlExec(otra->Database(), QStringLiteral("COMMIT"));
    EXPECT_EQ(Pilotos(datos->DB(), QStringLiteral("sin confirmar")), 1);
    EXPECT_EQ(SqlInteger(datos->DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre LIKE 'Piloto %'")), 200);
    EXPECT_EQ(Integridad(datos->DB()), QStringLiteral("ok"));
}

// A path can be given instead of the open database. A file with other content must keep its bytes,
// get no backup and cause one message.
TEST_F(Compactar, AnotherFileThatIsNotADatabaseIsLeftAlone)
{
    const QByteArray texto("not a database");
    const QString otro = folder.dir.write(QStringLiteral("Datos/otro.db"), texto);
    testsupport::ScriptedPrompt prompt;
    EXPECT_FALSE(datos->CompactarBD(otro));
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(folder.dir.read(QStringLiteral("Datos/otro.db")), texto);
    EXPECT_TRUE(QDir(folder.DataFolder()).entryList({QStringLiteral("otro.db.*.bak")}).isEmpty());
}
