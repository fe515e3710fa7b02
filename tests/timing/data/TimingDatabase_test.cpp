#include "TimingDatabase.h"

#include "DamagedDatabase.h"

#include "ConnectionString.h"
#include "IniFile.h"
#include "Prompt.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "SqlWriteJournal.h"
#include "TempDir.h"
#include "uClases.h"

#include "KolvarTest.h"
#include "ScriptedPrompt.h"

#include <QDir>

#include <optional>

using namespace timing;

namespace {

class TimingDatabaseTest : public ::testing::Test {
protected:
    // Scripts the answers of the message boxes to come; without a script any message box fails the test.
    void Answer(std::initializer_list<platform::Button> answers)
    {
        prompt.reset();
        prompt.emplace(answers);
    }
    const QList<platform::PromptRequest> &Shown() const { return prompt->shown; }

    TimingDatabaseSetup Setup(bool defaultFolder = true)
    {
        TimingDatabaseSetup s;
        s.carpetaDatos = data.folder();
        s.carpetaRecursos = QStringLiteral(KOLVAR_TEST_RESOURCES);
        s.carpetaDatosPorDefecto = defaultFolder;
        s.settings = &ini;
        s.log = [this](const QString &text, int level) { log << QStringLiteral("%1 %2").arg(level).arg(text); };
        return s;
    }
    QStringList Files() const { return QDir(data.path()).entryList(QDir::Files, QDir::Name); }

    testsupport::TempDir data;
    QString IniValue() const
    {
        return platform::IniFile(data.file(QStringLiteral("kolvar.ini")))
            .readString(QStringLiteral("DATABASE"), QStringLiteral("ConnectionString"));
    }

    platform::IniFile ini{data.file(QStringLiteral("kolvar.ini"))};
    QStringList log;
    std::optional<testsupport::ScriptedPrompt> prompt;
};

}  // namespace

TEST_F(TimingDatabaseTest, FirstStartCreatesTheDatabaseAndClassesLoadFromIt)
{
    TimingDatabase db(Setup());
    ASSERT_TRUE(db.AbrirBaseDatos(false));
    EXPECT_EQ(db.RutaBaseDatos(), data.file(QStringLiteral("kolvar.db")));
    EXPECT_TRUE(Files().contains(QStringLiteral("kolvar.db")));
    EXPECT_EQ(platform::SqlScalar(db.DB(), QStringLiteral("select database_version from GLOBAL_SETTINGS")).toString(),
              QStringLiteral("01.28.09.16"));
    platform::SqlExec(db.DB(), QStringLiteral("INSERT INTO CLASE (nombre, orden) VALUES ('1/8', 1)"));
    TClases clases;
    clases.Cargar(db.DB());
    ASSERT_EQ(clases.Count(), 2);
    EXPECT_EQ(clases.Items(1)->nombre, QStringLiteral("1/8"));
    EXPECT_TRUE(log.filter(QStringLiteral("6 Abriendo base de datos.Provider=Microsoft.Jet.OLEDB.4.0;")).size() == 1)
        << log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TimingDatabaseTest, StoredStringOfAnotherFileStillOpensTheDataFolderDatabase)
{
    ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("ConnectionString"),
                    QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Otro\\kolvar.mdb"));
    TimingDatabase db(Setup());
    ASSERT_TRUE(db.AbrirBaseDatos(false));
    EXPECT_EQ(ValorClave(db.CadenaConexion(), QStringLiteral("Data Source")), db.RutaBaseDatos());
    EXPECT_EQ(QFileInfo(platform::SqliteFilePath(db.DB())).canonicalFilePath(),
              QFileInfo(db.RutaBaseDatos()).canonicalFilePath());
}

TEST_F(TimingDatabaseTest, DamagedFileGetsTheRetryQuestionAndIsLeftUntouched)
{
    for (const auto answer : {platform::Button::Yes, platform::Button::No}) {
        const QByteArray garbage = QByteArray("PK\x03\x04 this is a zip, not a database").repeated(200);
        data.write(QStringLiteral("kolvar.db"), garbage);
        Answer({answer, platform::Button::Ok});
        TimingDatabase db(Setup());
        EXPECT_FALSE(db.AbrirBaseDatos(false));
        ASSERT_GE(Shown().size(), 1);
        EXPECT_EQ(Shown()[0].kind, platform::PromptKind::Error);
        // The reason stands apart from the sentence before it.
        EXPECT_TRUE(Shown()[0].text.startsWith(QStringLiteral("No se puede abrir la base de datos. La aplicación se cerrará. ")));
        EXPECT_FALSE(Shown()[0].text.contains(QStringLiteral("cerrará. ."))) << Shown()[0].text.toStdString();
        EXPECT_TRUE(Shown()[0].text.endsWith(QStringLiteral(". ¿Desea reintentar asignar la conexión por defecto?")));
        EXPECT_EQ(Shown()[0].buttons, (QList<platform::Button>{platform::Button::Yes, platform::Button::No}));
        if (answer == platform::Button::Yes) {
            ASSERT_EQ(Shown().size(), 2);
            EXPECT_TRUE(Shown()[1].text.startsWith(
                QStringLiteral("Default database connection does not work. Application will be terminated. ")));
        } else {
            EXPECT_EQ(Shown().size(), 1);
        }
        EXPECT_EQ(data.read(QStringLiteral("kolvar.db")), garbage);
        EXPECT_EQ(Files(), QStringList{QStringLiteral("kolvar.db")});
        EXPECT_FALSE(db.Abierta());
    }
}

TEST_F(TimingDatabaseTest, DatabaseWithoutOurTablesIsNotTouched)
{
    {
        platform::SqlConnectionSettings s;
        s.databaseName = data.file(QStringLiteral("kolvar.db"));
        s.mustExist = false;
        platform::SqlConnection other(s);
        other.Open();
        platform::SqlExec(other.Database(), QStringLiteral("CREATE TABLE agenda (nombre TEXT)"));
    }
    Answer({platform::Button::Yes, platform::Button::Ok});
    TimingDatabase db(Setup());
    EXPECT_FALSE(db.AbrirBaseDatos(false));
    EXPECT_TRUE(Shown()[0].text.contains(QStringLiteral("PILOTO")));
    platform::SqlConnectionSettings s;
    s.databaseName = data.file(QStringLiteral("kolvar.db"));
    platform::SqlConnection check(s);
    check.Open();
    EXPECT_EQ(check.Database().tables(), QStringList{QStringLiteral("agenda")});
}

TEST_F(TimingDatabaseTest, MissingDatabaseInAChosenFolderIsCreatedOnlyWhenTheUserAgrees)
{
    Answer({platform::Button::No, platform::Button::Yes, platform::Button::Ok});
    {
        TimingDatabase db(Setup(false));
        EXPECT_FALSE(db.AbrirBaseDatos(false));
        // Asked once; the retry with the default connection does not ask again.
        EXPECT_EQ(Shown().size(), 3);
        EXPECT_EQ(Shown()[0].kind, platform::PromptKind::Question);
        EXPECT_TRUE(Files().isEmpty());
    }
    Answer({platform::Button::Yes});
    TimingDatabase db(Setup(false));
    EXPECT_TRUE(db.AbrirBaseDatos(false));
    EXPECT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Files().contains(QStringLiteral("kolvar.db")));
}

TEST_F(TimingDatabaseTest, UnknownStoredProviderFallsBackToTheDefaultWithoutRewritingIt)
{
    const QString stored = QStringLiteral("Provider=NoSuchProvider;Data Source=x");
    ini.writeString(QStringLiteral("DATABASE"), QStringLiteral("ConnectionString"), stored);
    Answer({platform::Button::Yes});
    TimingDatabase db(Setup());
    EXPECT_TRUE(db.AbrirBaseDatos(false));
    EXPECT_TRUE(db.Abierta());
    EXPECT_EQ(IniValue(), stored);
    EXPECT_TRUE(log.filter(QStringLiteral("4 No se puede abrir la base de datos.")).size() == 1);
}

TEST_F(TimingDatabaseTest, ProviderIsStoredOnlyOnceItOpens)
{
    TimingDatabase db(Setup());
    ASSERT_TRUE(db.AbrirBaseDatos(false));
    EXPECT_THROW(db.CambiarProveedor(QStringLiteral("QNOSUCHDRIVER")), platform::SqlError);
    EXPECT_TRUE(IniValue().isEmpty());
    EXPECT_TRUE(db.Abierta());
    db.CambiarProveedor(QStringLiteral("QSQLITE"));
    EXPECT_TRUE(db.Abierta());
    const QString stored = IniValue();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("Provider=QSQLITE;Password=\"\";User ID=Admin;"))) << stored.toStdString();
}

TEST_F(TimingDatabaseTest, OtherThreadsOpenTheirOwnConnectionFromTheSettings)
{
    TimingDatabase db(Setup());
    ASSERT_TRUE(db.AbrirBaseDatos(false));
    platform::SqlConnection loader(db.Ajustes(), QStringLiteral("loader"));
    loader.Open();
    EXPECT_NE(loader.Name(), db.DB().connectionName());
    EXPECT_EQ(ConsultaEntero(loader.Database(), QStringLiteral("SELECT count(*) FROM country")), 239);
}

TEST_F(TimingDatabaseTest, SharedQueryRoutines)
{
    TimingDatabase db(Setup());
    ASSERT_TRUE(db.AbrirBaseDatos(false));
    const QSqlDatabase d = db.DB();
    EXPECT_EQ(ConsultaEntero(d, QStringLiteral("SELECT max(piloto_id) FROM PILOTO")), 0);
    EXPECT_EQ(ConsultaEntero(d, QStringLiteral("SELECT piloto_id FROM PILOTO")), 0);
    EXPECT_EQ(ConsultaEntero(d, QStringLiteral("SELECT count(*) FROM country WHERE iso3 IS NULL")), 13);
    EXPECT_EQ(ConsultaEntero(d, QStringLiteral("SELECT numcode FROM country WHERE iso=:i"),
                             {{QStringLiteral(":i"), QStringLiteral("ES")}}),
              724);

    EXPECT_EQ(InfoConsulta(nullptr), QStringLiteral("Object query is nil"));
    platform::SqlQuery q(d, QStringLiteral("SELECT 1"));
    EXPECT_EQ(InfoConsulta(&q), QStringLiteral("Connected: 1; Connection: QSQLITE;Data Source=%1; SQL: SELECT 1")
                                    .arg(platform::SqliteFilePath(d)));

    EXPECT_EQ(CampoToStr(QVariant(), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_EQ(CampoToStr(QVariant(12), QStringLiteral("-")), QStringLiteral("12"));
}

namespace {

// The data folder's database with laps of one run, written and closed; then the lap table's first page damaged
// as a failing disk leaves it (its cell count). Returns the damaged file's bytes.
QByteArray DamagedLapTable(TimingDatabaseSetup setup, const QString &path)
{
    qint64 root = 0, pageSize = 0;
    {
    TimingDatabase db(std::move(setup));
    EXPECT_TRUE(db.AbrirBaseDatos(false));
    {
        platform::SqlTransaction t(db.DB());
        for (int lap = 1; lap <= 500; ++lap)
            platform::SqlExec(db.DB(),
                              QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta, tiempo_vuelta) VALUES (7, 1, "
                                             ":v, 20000)"),
                              {{QStringLiteral(":v"), lap}});
        t.Commit();
    }
    root = platform::SqlInteger(db.DB(), QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='VUELTA'"));
    pageSize = platform::SqlInteger(db.DB(), QStringLiteral("PRAGMA page_size"));
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qint64 header = (root - 1) * pageSize + (root == 1 ? 100 : 0);
    bytes[header + 3] = char(0xFF);
    bytes[header + 4] = char(0xFF);
    f.seek(0);
    f.write(bytes);
    return bytes;
}

}  // namespace

TEST_F(TimingDatabaseTest, AQuestionAboutManyFaultsFitsTheScreenAndTheLogHasThemAll)
{
    const QString path = data.file(QStringLiteral("kolvar.db"));
    qint64 root = 0, pageSize = 0;
    {
        TimingDatabase db(Setup());
        ASSERT_TRUE(db.AbrirBaseDatos(false));
        platform::SqlTransaction t(db.DB());
        for (int lap = 1; lap <= 6000; ++lap)
            platform::SqlExec(db.DB(),
                              QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta, tiempo_vuelta) VALUES "
                                             "(7, :p, :v, 20000)"),
                              {{QStringLiteral(":p"), lap % 20}, {QStringLiteral(":v"), lap}});
        t.Commit();
        root = platform::SqlInteger(db.DB(), QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='VUELTA'"));
        pageSize = platform::SqlInteger(db.DB(), QStringLiteral("PRAGMA page_size"));
        platform::SqlScalar(db.DB(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    ASSERT_TRUE(testsupport::DamageLeafPage(path, root, pageSize));
    Answer({platform::Button::No});
    TimingDatabase db(Setup());
    EXPECT_FALSE(db.AbrirBaseDatos(false));
    ASSERT_EQ(Shown().size(), 1);
    const QString pregunta = Shown()[0].text;
    const QStringList fallos = log.filter(QStringLiteral("4 Database integrity: "));
    EXPECT_GE(fallos.size(), 50) << "every fault in the log";
    // The first faults and how many more: a question of a few lines whatever the damage.
    EXPECT_TRUE(pregunta.contains(QStringLiteral("y %1 fallos más, en el registro").arg(fallos.size() - 3))) << pregunta;
    EXPECT_LT(pregunta.size(), 700) << pregunta;
    EXPECT_EQ(pregunta.count(QLatin1Char('\n')), 0);
}

TEST_F(TimingDatabaseTest, ADamagedDatabaseIsCopiedAndTheOperatorChoosesToGoOnOrStop)
{
    const QString path = data.file(QStringLiteral("kolvar.db"));
    for (const auto answer : {platform::Button::No, platform::Button::Yes}) {
        QFile::remove(path);
        for (const QString &f : Files())
            if (f.endsWith(QStringLiteral(".bak")))
                QFile::remove(data.file(f));
        const QByteArray damaged = DamagedLapTable(Setup(), path);
        Answer({answer});
        TimingDatabase db(Setup());
        EXPECT_EQ(db.AbrirBaseDatos(false), answer == platform::Button::Yes);
        ASSERT_EQ(Shown().size(), 1) << "asked once, with no retry question";
        EXPECT_EQ(Shown()[0].kind, platform::PromptKind::Warning);
        EXPECT_TRUE(Shown()[0].text.contains(QStringLiteral("está dañada"))) << Shown()[0].text;
        EXPECT_EQ(Shown()[0].buttons, (QList<platform::Button>{platform::Button::Yes, platform::Button::No}));
        const QStringList copies = Files().filter(QStringLiteral(".bak"));
        ASSERT_EQ(copies.size(), 1) << Files().join(QLatin1Char(' '));
        EXPECT_TRUE(Shown()[0].text.contains(data.file(copies[0])));
        EXPECT_EQ(db.Abierta(), answer == platform::Button::Yes);
        if (answer == platform::Button::No) {
            EXPECT_EQ(data.read(QStringLiteral("kolvar.db")), damaged) << "nothing written";
        }
        // The copy holds the damage as found.
        platform::SqlConnectionSettings s;
        s.databaseName = data.file(copies[0]);
        platform::SqlConnection copy(s, QStringLiteral("copy"));
        copy.Open();
        EXPECT_FALSE(FalloIntegridad(copy.Database()).isEmpty());
        EXPECT_TRUE(log.filter(QStringLiteral("4 Database integrity check failed: ")).size() >= 1);
    }
}

// Waiting writes that a damaged journal of a killed run lost are told to the operator when the program starts
// again, with the copy of the journal kept; the others are stored.
TEST_F(TimingDatabaseTest, WritesLostInADamagedJournalAreToldAtStartUp)
{
    {
        TimingDatabase db(Setup());
        ASSERT_TRUE(db.AbrirBaseDatos(false));
    }
    QByteArray journal;
    qsizetype second = 0;
    for (int i = 1; i <= 3; ++i) {
        if (i == 2)
            second = journal.size();
        journal += platform::SqlJournalRecordBytes(
            {{{QStringLiteral("INSERT INTO CLASE (nombre, orden) VALUES (:nombre, :orden)"),
               {{QStringLiteral(":nombre"), QStringLiteral("Killed %1").arg(i)}, {QStringLiteral(":orden"), 10 + i}}}},
             QStringLiteral("killed-run"),
             i});
    }
    journal[second + 30] = char(journal[second + 30] ^ 0x5a);
    const QString path = data.write(QStringLiteral("kolvar.db.pending"), journal);

    Answer({platform::Button::Ok});
    TimingDatabase db(Setup());
    ASSERT_TRUE(db.AbrirBaseDatos(false));
    const QStringList copies = Files().filter(QStringLiteral("kolvar.db.pending.damaged-"));
    ASSERT_EQ(copies.size(), 1) << Files().join(QLatin1Char(' '));
    EXPECT_EQ(data.read(copies[0]), journal);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown()[0].kind, platform::PromptKind::Warning);
    EXPECT_EQ(Shown()[0].text, QStringLiteral("1 escritura en espera de una ejecución anterior no se ha podido leer del "
                                              "diario %1, que está dañado: se ha perdido. Se ha guardado una copia del "
                                              "diario tal como estaba en %2.")
                                   .arg(path, data.file(copies[0])));
    EXPECT_EQ(platform::SqlScalar(db.DB(), QStringLiteral("SELECT group_concat(nombre, ', ') FROM (SELECT nombre FROM "
                                                          "CLASE WHERE nombre LIKE 'Killed%' ORDER BY orden)"))
                  .toString(),
              QStringLiteral("Killed 1, Killed 3"));
}
