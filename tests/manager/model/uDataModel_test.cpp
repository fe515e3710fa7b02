/*
 * Checks the life of the program's SQLite database: creating it with its seed rows, upgrading an
 * old one, checking its version at start, converting transponder codes and guarding classes in
 * use. Tests start from a new database or from SQL fixtures in a temporary folder, run the model
 * on the open connection, and then query the tables or compare dumps of schema and data taken
 * before and after. A recurring rule is that work which fails leaves the database as it was. The
 * fixtures at the end add their own rows to a new database before each test.
 */
#include "SchemaTestSupport.h"

#include "IniFile.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uDataModel.h"

#include <QDir>
#include "KolvarTest.h"

using manager::TDataModel;
using platform::SqlExec;
using platform::SqlInteger;
using platform::SqlScalar;
using namespace testsupport;

namespace {

// Reads one value as text, with NULL coming out as an empty string. Several queries pack a whole
// table into that value with group_concat, so a single comparison covers all its rows.
QString Text(const QSqlDatabase &db, const QString &sql)
{
    return SqlScalar(db, sql).toString();
}

// Returns the first column of every row in query order. NULL is spelled out so that it cannot be
// mistaken for an empty string in a comparison.
QStringList Column(const QSqlDatabase &db, const QString &sql)
{
    platform::SqlQuery q(db, sql);
    q.Exec();
    QStringList values;
    while (q.Next())
        values << (q.Value(0).isNull() ? QStringLiteral("NULL") : q.Value(0).toString());
    return values;
}

class DataModelTest : public ::testing::Test {
protected:
    // The base-columns fixture brought up to date.
    std::unique_ptr<platform::SqlConnection> Upgraded(const QStringList &fixtures = {QStringLiteral("base-columns.sql")})
    {
        // The caller owns the connection and holds it in a local variable, so it is closed before
        // the fixture removes the folder with the file. The log stays in the fixture for tests
        // that want to read it.
        auto c = folder.Open(folder.FromFixtures(fixtures));
        TDataModel(c->Database(), ResourcesFolder(), log.sink()).ActualizarEstructura();
        return c;
    }

    DatabaseFolder folder;
    LogLines log;
};

}  // namespace

TEST_F(DataModelTest, NewAndUpgradedDatabasesHaveTheSameSchema)
{
    auto fresh = folder.Open(folder.NewDatabase());
    auto upgraded = Upgraded();
    // Compared as std::string so that a mismatch is printed as readable text. Any change to the
    // tables of a new database therefore needs a matching step in the upgrade, or this fails.
    EXPECT_EQ(SchemaDump(upgraded->Database()).toStdString(), SchemaDump(fresh->Database()).toStdString());
}

TEST_F(DataModelTest, SecondUpgradeChangesNothing)
{
    // Both starting points matter: a new database has never been upgraded, while the fixture has
    // just gone through every step. Comparing the data as well as the schema catches seed rows
    // added twice or values migrated again.
    for (const bool fromFixture : {false, true}) {
        auto c = fromFixture ? Upgraded() : folder.Open(folder.NewDatabase(QStringLiteral("second.db")));
        const QString schema = SchemaDump(c->Database());
        const QString data = DataDump(c->Database());
        TDataModel(c->Database(), ResourcesFolder()).ActualizarEstructura();
        EXPECT_EQ(SchemaDump(c->Database()).toStdString(), schema.toStdString()) << fromFixture;
        EXPECT_EQ(DataDump(c->Database()).toStdString(), data.toStdString()) << fromFixture;
    }
}

TEST_F(DataModelTest, NewDatabaseHoldsTheCurrentVersion)
{
    auto c = folder.Open(folder.NewDatabase());
    EXPECT_EQ(Text(c->Database(), QStringLiteral("select database_version from GLOBAL_SETTINGS")),
              QStringLiteral("01.28.09.16"));
    // The version is read without a WHERE clause, so a second row in the table would make the
    // answer ambiguous.
    EXPECT_EQ(SqlInteger(c->Database(), QStringLiteral("select count(*) from GLOBAL_SETTINGS")), 1);
    EXPECT_EQ(TDataModel(c->Database()).LeerVersionBD(), TDataModel::VersionActual);
}

// The meeting's entries and an entry's results are read by their keys through an index; the old rows stay (the
// qualifying migration renumbers runs, not these), and a second upgrade finds the indexes there.
TEST_F(DataModelTest, UpgradeIndexesEntriesByMeetingAndResultsByEntry)
{
    // Opened without upgrading, because the query plans have to be looked at first in the old
    // state.
    auto c = folder.Open(folder.FromFixtures({QStringLiteral("base-columns.sql")}));
    const QSqlDatabase db = c->Database();
    // One string with the keys of every row, taken before the upgrade and compared after each
    // pass, shows that adding an index neither loses nor renumbers rows.
    const QString entradas = Column(db, QStringLiteral("SELECT inscripcion_id || ':' || prueba_id || ':' || piloto_id FROM "
                                                       "INSCRIPCION_PRUEBA ORDER BY 1")).join(QLatin1Char(' '));
    const QString resultados = Column(db, QStringLiteral("SELECT inscripcion_id || ':' || grupo || ':' || posicion "
                                                         "FROM RESULTADO_CARRERA ORDER BY 1")).join(QLatin1Char(' '));
    // Each table is queried by its key alone and with further conditions, since an extra condition
    // could lead SQLite to choose another index.
    const struct {
        const char *consulta;
        const char *indice;
    } cases[] = {
        {"SELECT * FROM INSCRIPCION_PRUEBA WHERE prueba_id=1", "INSCRIPCION_PRUEBA_idx_prueba"},
        {"SELECT * FROM INSCRIPCION_PRUEBA WHERE prueba_id=1 AND piloto_id=2", "INSCRIPCION_PRUEBA_idx_prueba"},
        {"SELECT * FROM RESULTADO_CARRERA WHERE inscripcion_id=2", "RESULTADO_CARRERA_idx_inscripcion"},
        {"SELECT * FROM RESULTADO_CARRERA WHERE inscripcion_id=2 AND tipo_carrera=1 AND grupo=1",
         "RESULTADO_CARRERA_idx_inscripcion"},
    };
    // EXPLAIN QUERY PLAN describes how SQLite would run the query without running it; the detail
    // column names the index it would use.
    const auto plan = [&](const char *consulta) {
        platform::SqlQuery q(db, QStringLiteral("EXPLAIN QUERY PLAN ") + QLatin1String(consulta));
        q.Exec();
        QStringList pasos;
        while (q.Next())
            pasos << q.Value(QStringLiteral("detail")).toString();
        return pasos.join(QLatin1Char('|'));
    };
    // No plan may name the indexes yet; otherwise finding them later would not prove that the
    // upgrade created them.
    for (const auto &k : cases)
        EXPECT_FALSE(plan(k.consulta).contains(QLatin1String(k.indice))) << k.consulta;
    // The first pass creates the indexes and the second meets them already there, where a plain
    // CREATE INDEX would fail.
    for (int vez = 0; vez < 2; ++vez) {
        TDataModel(db, ResourcesFolder()).ActualizarEstructura();
        for (const auto &k : cases)
            EXPECT_TRUE(plan(k.consulta).contains(QLatin1String(k.indice))) << k.consulta << " " << plan(k.consulta).toStdString();
        EXPECT_EQ(Column(db, QStringLiteral("SELECT inscripcion_id || ':' || prueba_id || ':' || piloto_id FROM "
                                            "INSCRIPCION_PRUEBA ORDER BY 1")).join(QLatin1Char(' ')),
                  entradas);
        EXPECT_EQ(Column(db, QStringLiteral("SELECT inscripcion_id || ':' || grupo || ':' || posicion "
                                            "FROM RESULTADO_CARRERA ORDER BY 1")).join(QLatin1Char(' ')),
                  resultados);
        EXPECT_EQ(SqlInteger(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN "
                                                "('INSCRIPCION_PRUEBA_idx_prueba', 'RESULTADO_CARRERA_idx_inscripcion')")),
                  2);
    }
}

// A database already at the current version without those indexes gets them at the check every start makes.
TEST_F(DataModelTest, TheStartCheckIndexesACurrentDatabaseThatLacksThem)
{
    auto c = folder.Open(folder.FromFixtures({QStringLiteral("base-columns.sql")}));
    const QSqlDatabase db = c->Database();
    TDataModel(db, ResourcesFolder()).ActualizarEstructura();
    // Dropping the indexes leaves the stored version untouched, so the database still claims to be
    // current.
    platform::SqlExec(db, QStringLiteral("DROP INDEX INSCRIPCION_PRUEBA_idx_prueba"));
    platform::SqlExec(db, QStringLiteral("DROP INDEX RESULTADO_CARRERA_idx_inscripcion"));
    // Without a settings file the check runs the upgrade even on a current database, as the table
    // in VersionCheckRunsTheUpgradeOnlyWhenSomethingIsOld expects, and that brings the indexes
    // back.
    TDataModel(db, ResourcesFolder()).ComprobarVersion(nullptr);
    EXPECT_EQ(SqlInteger(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name IN "
                                            "('INSCRIPCION_PRUEBA_idx_prueba', 'RESULTADO_CARRERA_idx_inscripcion')")),
              2);
}

TEST_F(DataModelTest, CountryListHasItsRowsInNameOrder)
{
    auto c = folder.Open(folder.NewDatabase());
    const QSqlDatabase db = c->Database();
    EXPECT_EQ(SqlInteger(db, QStringLiteral("SELECT count(*) FROM country")), 239);
    // These thirteen countries have neither a three-letter nor a numeric code. They must stay
    // NULL, not become empty strings, for the query to find them.
    EXPECT_EQ(Column(db, QStringLiteral("SELECT iso FROM country WHERE iso3 IS NULL AND numcode IS NULL ORDER BY rowid"))
                  .join(QLatin1Char(',')),
              QStringLiteral("AQ,BV,IO,CX,CC,TF,HM,YT,PS,CS,GS,TL,UM"));
    // Ordering by rowid gives the order of insertion, so this checks that the seed itself is
    // sorted by name and not just that a query can sort it.
    const QStringList names = Column(db, QStringLiteral("SELECT name FROM country ORDER BY rowid"));
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    // Names with commas, hyphens, brackets or apostrophes are the ones a seed script is likely to
    // break. The spelling is compared exactly as stored, so correcting a name in the seed means
    // changing it here too.
    const std::pair<const char *, const char *> printable[] = {
        {"CD", "Congo, the Democratic Republic of the"}, {"GW", "Guinea-Bissau"},
        {"VA", "Holy See (Vatican City State)"},         {"VI", "Virgin Islands, U.s."},
        {"CI", "Cote D'Ivoire"},                          {"LA", "Lao Peopl's Democratic Republic"},
        {"ES", "Spain"},
    };
    for (const auto &[iso, name] : printable)
        EXPECT_EQ(SqlScalar(db, QStringLiteral("SELECT printable_name FROM country WHERE iso=:i"),
                            {{QStringLiteral(":i"), QString::fromLatin1(iso)}}).toString(),
                  QString::fromUtf8(name));
    // The numeric code keeps its leading zeros, 004, so it has to be handled as text.
    EXPECT_EQ(Text(db, QStringLiteral("SELECT iso3 || numcode FROM country WHERE iso='AF'")), QStringLiteral("AFG004"));
}

TEST_F(DataModelTest, PresetsInTheirOrderWithTheirPoints)
{
    auto c = folder.Open(folder.NewDatabase());
    const QSqlDatabase db = c->Database();
    // The identifiers are part of the check because the points rows refer to a preset by number:
    // the order of creation decides which points belong to which name.
    EXPECT_EQ(Column(db, QStringLiteral("SELECT id_puntuacion || ' ' || descripcion || ' ' || puestos "
                                        "FROM TIPO_PUNTUACION ORDER BY id_puntuacion")),
              (QStringList{QStringLiteral("1 AECAR 90"), QStringLiteral("2 TRIPLE A 10"),
                           QStringLiteral("3 REFLEX RACING 100"), QStringLiteral("4 EPS-J 100"),
                           QStringLiteral("5 ELECTRICOS-MANGAS 100"), QStringLiteral("6 ELECTRICOS-FINALES 10")}));
    const auto points = [&](int preset, int place) {
        return SqlInteger(db, QStringLiteral("SELECT puntos FROM PUNTOS WHERE id_puntuacion=:i AND posicion=:p"),
                          {{QStringLiteral(":i"), preset}, {QStringLiteral(":p"), place}});
    };
    // The places picked sit at the ends and turning points of each table. Preset 3 drops to 1
    // point at place 25 and stays there at 100, while in presets 5 and 6 the points grow with the
    // place.
    const struct {
        int preset, place, points;
    } cases[] = {{1, 46, 83}, {2, 1, 100}, {2, 2, 98}, {2, 10, 90}, {3, 1, 120}, {3, 24, 5}, {3, 25, 1},
                 {3, 100, 1}, {5, 1, 0},   {5, 2, 2},   {5, 100, 100}, {6, 1, 1}, {6, 10, 10}};
    for (const auto &k : cases)
        EXPECT_EQ(points(k.preset, k.place), k.points) << k.preset << "/" << k.place;
    // The number of points rows has to match the places announced by the preset, 90 for the first
    // and 100 for the fourth.
    EXPECT_EQ(SqlInteger(db, QStringLiteral("SELECT count(*) FROM PUNTOS WHERE id_puntuacion=1")), 90);
    EXPECT_EQ(SqlInteger(db, QStringLiteral("SELECT count(*) FROM PUNTOS WHERE id_puntuacion=4")), 100);
    // AECAR's points fall with every place.
    EXPECT_EQ(SqlInteger(db, QStringLiteral("SELECT count(*) FROM PUNTOS a JOIN PUNTOS b ON b.id_puntuacion=1 AND "
                                            "b.posicion=a.posicion+1 WHERE a.id_puntuacion=1 AND b.puntos>=a.puntos")),
              0);
}

TEST_F(DataModelTest, UpgradeMigratesOldData)
{
    auto c = Upgraded();
    const QSqlDatabase db = c->Database();
    // Each query packs its rows into one string. In SQL a NULL makes the whole concatenation NULL
    // and group_concat then skips the row, so columns that may be NULL go through ifnull. The
    // entry columns and the INSCRIPCION_MANGA rows must agree: entry 2 gives 25-/41 in one and
    // heats 2 and 5 with numbers 4 and 1 in the other.
    const std::pair<const char *, const char *> expected[] = {
        // The transponder becomes text, 0 becoming empty; F1 takes the frequency; new drivers fields get values.
        {"SELECT group_concat(transponder || ':' || F1 || ':' || activo || ':' || Nombre_TTS, ',') FROM PILOTO",
         ":5:S:,1234:7:S:,:0:S:"},
        // An entry without pre-qualifying ran its heat in rounds 1 to 3; one with it ran both.
        {"SELECT Q1 || Q2 || Q3 || '/' || DorsalQ1 || DorsalQ2 || DorsalQ3 FROM INSCRIPCION_PRUEBA WHERE "
         "inscripcion_id=1",
         "333/222"},
        {"SELECT Q1 || Q2 || ifnull(Q3, '-') || '/' || DorsalQ1 || DorsalQ2 FROM INSCRIPCION_PRUEBA WHERE "
         "inscripcion_id=2",
         "25-/41"},
        {"SELECT group_concat(inscripcion_id || ':' || clasificatoria || ':' || manga || ':' || dorsal, ',') FROM "
         "(SELECT * FROM INSCRIPCION_MANGA ORDER BY inscripcion_id, clasificatoria)",
         "1:1:3:2,1:2:3:2,1:3:3:2,2:1:2:4,2:2:5:1"},
        {"SELECT group_concat(inscripcion_id || ':' || tipo_carrera || ':' || numero_carrera, ',') FROM "
         "(SELECT * FROM RESULTADO_CARRERA ORDER BY inscripcion_id, tipo_carrera)",
         "1:0:1,2:1:1,2:2:3"},
        {"SELECT group_concat(transponder || ':' || posicion_para_final || ':' || clase, ',') FROM INSCRIPCION_PRUEBA",
         ":4:0,1234:1:0"},
        {"SELECT group_concat(prueba_id || ':' || ifnull(clase_id, 'NULL'), ',') FROM PRUEBA", "1:7,2:NULL"},
        {"SELECT Vueltas_rapidas_clasificacion_manga || '|' || Vueltas_rapidas_clasificacion_final || '|' || "
         "puntuacion_series_mangas || '|' || id_puntuacion || '|' || duracion_premangas || '|' || "
         "pilotos_promocion_final_final FROM CAMPEONATO",
         "1|1|2|1|5.0|3"},
        {"SELECT typeof(duracion_mangas) FROM PRUEBA WHERE prueba_id=1", "real"},
        {"SELECT serie FROM INSCRIPCION_FINAL", "0"},
        {"SELECT group_concat(piloto_id || ':' || transponder, ',') FROM TRANSPONDER_PILOTO", "2:1234"},
        {"SELECT puntos FROM PUNTOS WHERE id_puntuacion=1 AND posicion=46", "83"},
        {"SELECT count(*) FROM pragma_table_info('INSCRIPCION_PRUEBA') WHERE name IN ('manga', 'dorsal_manga')", "0"},
    };
    // These run before the inserts below, which would change the tables being compared. The first
    // insert needs no assertion, since SqlExec throws if a key refuses the row.
    for (const auto &[sql, value] : expected)
        EXPECT_EQ(Text(db, QString::fromUtf8(sql)).toStdString(), value) << sql;
    // The old key of the finals is gone: two runs of one final are two rows.
    SqlExec(db, QStringLiteral("INSERT INTO INSCRIPCION_FINAL (inscripcion_id, prueba_id, final, serie) VALUES (1, 1, 1, 1)"));
    // Drivers keep their identifiers and the counter: a new one never reuses a number.
    EXPECT_GT(platform::SqlInsert(db, QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Nuevo')")), 3);
}

TEST_F(DataModelTest, PracticeResultsWithoutSessionAreRebuiltWithSessionZero)
{
    auto c = Upgraded({QStringLiteral("base-columns.sql"), QStringLiteral("practice-without-session.sql")});
    const QSqlDatabase db = c->Database();
    // The old table has no session column, so each row must come out with carrera_id 0. Driver 1
    // appears twice, with 12 and 25 laps, which shows that rows of different dates survive the
    // rebuild.
    EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(carrera_id || ':' || piloto_id || ':' || vueltas, ',') FROM "
                                      "(SELECT * FROM RESULTADO_ENTRENAMIENTO ORDER BY fecha, piloto_id)")),
              QStringLiteral("0:1:12,0:2:11,0:1:25"));
    // The schema must equal that of a new database, so the old table is really replaced and not
    // merely given an extra column.
    auto fresh = folder.Open(folder.NewDatabase());
    EXPECT_EQ(SchemaDump(db).toStdString(), SchemaDump(fresh->Database()).toStdString());
}

TEST_F(DataModelTest, TeamRowsOfDeletedDriversAreRemoved)
{
    auto c = folder.Open(folder.NewDatabase());
    const QSqlDatabase db = c->Database();
    SqlExec(db, QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, es_equipo) VALUES (1, 'Equipo', 1), (2, 'Uno', 0)"));
    // Only the first row has both ends: 1-9 names a member that does not exist and 8-2 a team that
    // does not. The database is already current, so the clean-up cannot depend on an old version.
    SqlExec(db, QStringLiteral("INSERT INTO PILOTO_EQUIPO VALUES (1, 2, ''), (1, 9, ''), (8, 2, '')"));
    TDataModel(db, ResourcesFolder()).ActualizarEstructura();
    EXPECT_EQ(Text(db, QStringLiteral("SELECT group_concat(id_equipo || '-' || id_miembro) FROM PILOTO_EQUIPO")),
              QStringLiteral("1-2"));
}

TEST_F(DataModelTest, LicenceIsUniqueOnlyWhenGiven)
{
    auto c = folder.Open(folder.NewDatabase());
    const QSqlDatabase db = c->Database();
    // Two NULL and two empty licences must go in together. SQLite lets NULLs repeat in a unique
    // index but treats empty strings as equal, so the index has to leave them out.
    SqlExec(db, QStringLiteral("INSERT INTO PILOTO (nombre, Licencia) VALUES ('a', 'L1'), ('b', NULL), ('c', NULL), "
                               "('d', ''), ('e', '')"));
    // A licence that was really given, L1, is refused the second time.
    EXPECT_THROW(SqlExec(db, QStringLiteral("INSERT INTO PILOTO (nombre, Licencia) VALUES ('f', 'L1')")),
                 platform::SqlError);
}

TEST_F(DataModelTest, UpgradeKeepsACopyFirst)
{
    auto c = Upgraded();
    // The copy's name starts with that of the database, followed by a dash and a variable part, so
    // it is looked up by pattern.
    const QStringList copies = QDir(folder.dir.path()).entryList({QStringLiteral("old-*.bak")});
    // Must stop the test here, since taking the first item of an empty list is not allowed.
    ASSERT_EQ(copies.size(), 1);
    auto copy = folder.Open(folder.dir.file(copies.first()));
    // The upgrade creates this table, so its absence shows that the copy was taken before any
    // change. The three drivers show that it holds the data and is not an empty file.
    EXPECT_FALSE(copy->Database().tables().contains(QStringLiteral("GLOBAL_SETTINGS")));
    EXPECT_EQ(SqlInteger(copy->Database(), QStringLiteral("SELECT count(*) FROM PILOTO")), 3);
}

// The upgrade's log lines in the chosen language, with the catalogues the programs ship.
TEST_F(DataModelTest, UpgradeLogLinesFollowTheChosenLanguage)
{
    struct Case {
        const char *language, *upgrade, *copy;
    };
    // The version and the fixed start of each line are enough to recognise them; the name of the
    // copy varies and is left out.
    const Case cases[] = {
        {"es", "Reparando/actualizando la estructura de la base de datos a 01.28.09.16",
         "Copia de la base de datos guardada en "},
        {"en_US", "Repairing/updating database structure to 01.28.09.16", "Database copy kept in "},
    };
    for (const Case &k : cases) {
        // The language belongs to the whole process and has to be set before the upgrade writes
        // its lines. Without it the texts below could not match, so the test stops.
        ASSERT_TRUE(platform::SetLanguage(QLatin1String(k.language))) << k.language;
        // A log for each language, so that lines from the previous round cannot satisfy this one's
        // checks.
        LogLines lines;
        // Each language gets a database file of its own, because one that was already upgraded
        // would not need its migration again.
        auto c = folder.Open(folder.FromFixtures({QStringLiteral("base-columns.sql")},
                                                 QLatin1String(k.language) + QStringLiteral(".db")));
        TDataModel(c->Database(), ResourcesFolder(), lines.sink()).ActualizarEstructura();
        EXPECT_TRUE(lines.contains(QString::fromUtf8(k.upgrade))) << lines.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(lines.contains(QString::fromUtf8(k.copy))) << lines.lines.join(QLatin1Char('|')).toStdString();
    }
    // Back to the sources alone, as the other tests expect them.
    TempDir none;
    // The order matters: the folder is pointed at an empty one first, so that setting the language
    // finds no catalogue there to load. Only then is the folder setting cleared.
    platform::SetCatalogueFolder(none.path());
    platform::SetLanguage(QStringLiteral("es"));
    platform::SetCatalogueFolder(QString());
}

// Practice rows that the new key cannot hold make the upgrade fail: nothing of it stays.
TEST_F(DataModelTest, FailedUpgradeLeavesTheDatabaseAsItWas)
{
    const QString path = folder.FromFixtures({QStringLiteral("base-columns.sql")});
    auto c = folder.Open(path);
    const QSqlDatabase db = c->Database();
    SqlExec(db, QStringLiteral("CREATE TABLE RESULTADO_ENTRENAMIENTO (piloto_id INTEGER, duracion REAL, vueltas INTEGER, "
                               "tiempo_total INTEGER, tiempo_mejor INTEGER, vuelta_mejor INTEGER, tiempo_medio INTEGER, "
                               "fecha REAL)"));
    // Both rows belong to driver 1 on date 5. With the session filled in as zero for both, they
    // would share the new key, so the rebuild fails.
    SqlExec(db, QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO VALUES (1, 0.1, 1, 1, 1, 1, 1, 5), (1, 0.1, 2, 2, 2, 2, 2, 5)"));
    // Taken after the conflicting rows are in, so the dumps describe the exact state the failed
    // upgrade has to return to.
    const QString schema = SchemaDump(db);
    const QString data = DataDump(db);
    EXPECT_THROW(TDataModel(db, ResourcesFolder()).ActualizarEstructura(), platform::SqlError);
    EXPECT_EQ(SchemaDump(db).toStdString(), schema.toStdString());
    EXPECT_EQ(DataDump(db).toStdString(), data.toStdString());
    // An empty version means that none is stored. Had the failed upgrade left its version behind,
    // the next start could take the database for a current one.
    EXPECT_TRUE(TDataModel(db).LeerVersionBD().isEmpty());
}

TEST_F(DataModelTest, ForeignDatabaseFailsTheCheckAndGetsNothingAdded)
{
    const QString path = folder.dir.file(QStringLiteral("other.db"));
    {
        // The inner scope closes this connection before the file is opened again below.
        platform::SqlConnection c(DatabaseFolder::Settings(path, false));
        c.Open();
        SqlExec(c.Database(), QStringLiteral("CREATE TABLE agenda (nombre TEXT)"));
    }
    auto c = folder.Open(path);
    TDataModel model(c->Database(), ResourcesFolder());
    // Both calls must refuse a database without the program's tables. The second matters more,
    // because with no settings file it would otherwise go on to the upgrade and create them.
    EXPECT_THROW(model.ComprobarEsquema(), platform::Exception);
    EXPECT_THROW(model.ComprobarVersion(nullptr), platform::Exception);
    // The table list is unchanged, so the refusal comes before anything is written to someone
    // else's file.
    EXPECT_EQ(c->Database().tables(), QStringList{QStringLiteral("agenda")});
}

TEST_F(DataModelTest, VersionCheckRunsTheUpgradeOnlyWhenSomethingIsOld)
{
    // An upgrade runs if the database has no version, if the settings file holds an older one, or
    // if there is no settings file. A newer version, 01.30, triggers nothing. The file is
    // rewritten only when its own version is old, so a database without a version next to a
    // current file leaves the file alone.
    const struct {
        bool dropVersion;
        const char *iniVersion;  // nullptr: no settings file
        bool upgrades;
        bool writesIni;
    } cases[] = {
        {false, "01.28.09.16", false, false},
        {false, "01.30.00.00", false, false},
        {false, "00.00.000", true, true},
        {false, nullptr, true, false},
        {true, "01.28.09.16", true, false},
        {true, "01.20.00.00", true, true},
    };
    int n = 0;
    for (const auto &k : cases) {
        // The counter moves on here, so the rest of the round uses n - 1 for the file names, while
        // the label in the messages shows n: label 1 belongs to v0.db.
        auto c = folder.Open(folder.NewDatabase(QStringLiteral("v%1.db").arg(n++)));
        if (k.dropVersion)
            SqlExec(c->Database(), QStringLiteral("DROP TABLE GLOBAL_SETTINGS"));
        // The settings file as the user has it, with a comment line that a rewrite would keep.
        const QString iniName = QStringLiteral("v%1.ini").arg(n - 1);
        // The file is written even when the case passes none to the check; its bytes must then
        // stay as they are.
        const QByteArray iniText = QStringLiteral("; kolvar\r\n[DATABASE]\r\nVersion=%1\r\n")
                                       .arg(QString::fromLatin1(k.iniVersion ? k.iniVersion : ""))
                                       .toUtf8();
        platform::IniFile ini(folder.dir.write(iniName, iniText));
        LogLines lines;
        TDataModel(c->Database(), ResourcesFolder(), lines.sink()).ComprobarVersion(k.iniVersion ? &ini : nullptr);
        const std::string label = std::to_string(n) + (k.iniVersion ? k.iniVersion : "none");
        EXPECT_EQ(lines.contains(QStringLiteral("Repairing/updating database structure to 01.28.09.16")), k.upgrades)
            << label;
        EXPECT_EQ(lines.contains(QStringLiteral("Database version info is not present.")), k.dropVersion) << label;
        // Comparing raw bytes catches any rewrite, even one that would only change line ends or
        // spacing.
        EXPECT_EQ(folder.dir.read(iniName) != iniText, k.writesIni) << label;
        // A copy is kept only when the database itself was old.
        const QString stem = QStringLiteral("v%1-*.bak").arg(n - 1);
        EXPECT_EQ(QDir(folder.dir.path()).entryList({stem}).size(), k.dropVersion ? 1 : 0) << label;
        if (k.writesIni) {
            // A second reader opens the file from disk, so this sees what was saved and not what
            // the first object holds in memory.
            EXPECT_EQ(platform::IniFile(folder.dir.file(iniName)).readString(QStringLiteral("DATABASE"),
                                                                            QStringLiteral("Version")),
                      QStringLiteral("01.28.09.16"));
        }
        // Whatever the case, the database ends at the current version. The 01.30 of the settings
        // file is not copied into it.
        EXPECT_EQ(TDataModel(c->Database()).LeerVersionBD(), QStringLiteral("01.28.09.16")) << label;
    }
}

TEST_F(DataModelTest, NewDatabaseNeverReplacesAFile)
{
    // The file is not even a database, so opening it instead of refusing it would also be noticed.
    // Its content is read back because an error raised after truncating the file would be too
    // late.
    const QString path = folder.dir.write(QStringLiteral("kolvar.db"), "not ours");
    EXPECT_THROW(TDataModel::CrearBaseDatos(path, ResourcesFolder()), platform::FileError);
    EXPECT_EQ(folder.dir.read(QStringLiteral("kolvar.db")), QByteArray("not ours"));
}

TEST_F(DataModelTest, NewDatabaseWithoutItsSeedsLeavesNoFile)
{
    const QString path = folder.dir.file(QStringLiteral("kolvar.db"));
    // The resources folder does not exist, so the seeds cannot be read. A half-made database left
    // on disk would block the next attempt, since CrearBaseDatos refuses a path already taken.
    EXPECT_THROW(TDataModel::CrearBaseDatos(path, folder.dir.file(QStringLiteral("no-resources"))), platform::FileError);
    // Lists every file in the folder, so a temporary file left under another name fails the check
    // too.
    EXPECT_TRUE(QDir(folder.dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DataModelTest, MissingEpsjFileSkipsThatPresetUntilALaterRun)
{
    // A resources folder with only the AECAR points. If that copy failed, the creation could fail
    // for a reason other than the one tested, hence the ASSERT.
    TempDir resources;
    QDir().mkpath(resources.file(QStringLiteral("sql")));
    ASSERT_TRUE(QFile::copy(ResourcesFolder() + QStringLiteral("/sql/puntos-aecar.sql"),
                            resources.file(QStringLiteral("sql/puntos-aecar.sql"))));
    LogLines lines;
    const QString path = folder.dir.file(QStringLiteral("kolvar.db"));
    TDataModel::CrearBaseDatos(path, resources.path(), lines.sink());
    // The missing preset is reported in the log and does not stop the creation.
    EXPECT_TRUE(lines.contains(QStringLiteral("EPS-J"))) << lines.lines.join(QLatin1Char('\n')).toStdString();
    auto c = folder.Open(path);
    const QSqlDatabase db = c->Database();
    EXPECT_EQ(SqlInteger(db, QStringLiteral("SELECT count(*) FROM TIPO_PUNTUACION WHERE descripcion='EPS-J'")), 0);
    // No points may remain without their preset, as they could end up attached to a later preset
    // that takes the same number.
    EXPECT_EQ(SqlInteger(db, QStringLiteral("SELECT count(*) FROM PUNTOS WHERE id_puntuacion NOT IN "
                                            "(SELECT id_puntuacion FROM TIPO_PUNTUACION)")),
              0);
    // The same database with the full resources: the upgrade notices the missing preset and adds
    // it with its 100 places, although the version is already current.
    TDataModel(db, ResourcesFolder()).ActualizarEstructura();
    EXPECT_EQ(SqlInteger(db, QStringLiteral("SELECT count(*) FROM PUNTOS p JOIN TIPO_PUNTUACION t USING (id_puntuacion) "
                                            "WHERE t.descripcion='EPS-J'")),
              100);
}

namespace {

// A new database with rows of its own.
class NewDatabaseTest : public DataModelTest {
protected:
    // The rows are added here and not in a constructor, where the virtual call would not yet reach
    // the derived class's Rows.
    void SetUp() override
    {
        connection = folder.Open(folder.NewDatabase());
        for (const QString &sql : Rows())
            SqlExec(db(), sql);
    }
    // Statements run in the order listed, before each test of the derived fixture.
    virtual QStringList Rows() const = 0;
    QSqlDatabase db() const { return connection->Database(); }

    // Belongs to the derived class, so it is destroyed, and the database closed, before the base
    // fixture removes its folder.
    std::unique_ptr<platform::SqlConnection> connection;
};

class TransponderConversionTest : public NewDatabaseTest {
protected:
    // Drivers cover a code with a letter, an empty one, a NULL and one made only of digits, which
    // must still be read as hexadecimal. The pool holds 10 and 16, whose conversion overlaps.
    QStringList Rows() const override
    {
        return {
            QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder) VALUES (1, 'a', '1A'), "
                           "(2, 'b', ''), (3, 'c', NULL), (4, 'd', '1234')"),
            QStringLiteral("INSERT INTO TRANSPONDER_CLUB (transponder) VALUES ('10'), ('16'), ('ff')"),
            QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder) VALUES (1, '1A'), (1, '0B')"),
        };
    }
    // The three tables in one string, parted by bars, so that one comparison shows whether any of
    // them changed. Ordering by rowid keeps each code in its place even when its value changes.
    QString Codes() const
    {
        return Column(db(), QStringLiteral("SELECT ifnull(transponder, 'NULL') FROM PILOTO ORDER BY piloto_id"))
                   .join(QLatin1Char(',')) +
               QLatin1Char('|') +
               Column(db(), QStringLiteral("SELECT transponder FROM TRANSPONDER_CLUB ORDER BY rowid")).join(QLatin1Char(',')) +
               QLatin1Char('|') +
               Column(db(), QStringLiteral("SELECT transponder FROM TRANSPONDER_PILOTO ORDER BY rowid")).join(QLatin1Char(','));
    }
};

}  // namespace

TEST_F(TransponderConversionTest, HexadecimalCodesBecomeDecimalInEveryTable)
{
    bool flagWritten = false;
    // Seven codes are converted: two drivers, three in the pool and two in the drivers' list. The
    // empty and NULL ones are neither counted nor changed. For example, 1A becomes 26 and 1234
    // becomes 4660.
    EXPECT_EQ(TDataModel(db()).ConvertirTranspondersHex([&] { flagWritten = true; }), 7);
    EXPECT_TRUE(flagWritten);
    // "10" becomes 16 while the old "16" becomes 22: the key of the pool holds both.
    EXPECT_EQ(Codes(), QStringLiteral("26,,NULL,4660|16,22,255|26,11"));
}

TEST_F(TransponderConversionTest, AnyFailureLeavesEveryTableUnconverted)
{
    // Kept from before the first case, to confirm at the end that no case left anything behind.
    const QString before = Codes();
    // The bad code sits in the last table, so the failure comes when the others may already have
    // been converted. In the second case 01A and 1A differ as text but both become 26 for driver
    // 1, which the key refuses.
    const struct {
        const char *why;
        const char *setup;
        bool flagFails;
    } cases[] = {
        {"a code that is not hexadecimal, in the last table", "INSERT INTO TRANSPONDER_PILOTO VALUES (2, 'X1', '', 0)",
         false},
        {"two codes of one driver that become equal", "INSERT INTO TRANSPONDER_PILOTO VALUES (1, '01A', '', 0)", false},
        {"the caller cannot record the flag", nullptr, true},
    };
    for (const auto &k : cases) {
        if (k.setup)
            SqlExec(db(), QString::fromLatin1(k.setup));
        const QString start = Codes();
        bool flagWritten = false;
        // The callback stands for saving the flag that says the codes are decimal. If it throws,
        // the conversion must be undone too; otherwise a later run would read decimal codes as
        // hexadecimal and convert them twice.
        EXPECT_ANY_THROW(TDataModel(db()).ConvertirTranspondersHex([&] {
            if (k.flagFails)
                throw platform::FileError(QStringLiteral("kolvar.ini is read-only"));
            flagWritten = true;
        })) << k.why;
        // When the conversion itself fails, the callback must not have run, so the flag never
        // claims a conversion that did not happen.
        EXPECT_FALSE(flagWritten) << k.why;
        EXPECT_EQ(Codes(), start) << k.why;
        // The fixture's two rows hold rowids 1 and 2, so this removes just the row the case added
        // and the next one starts clean.
        if (k.setup)
            SqlExec(db(), QStringLiteral("DELETE FROM TRANSPONDER_PILOTO WHERE rowid > 2"));
    }
    EXPECT_EQ(Codes(), before);
}

namespace {

class ClassGuardTest : public NewDatabaseTest {
protected:
    QStringList Rows() const override
    {
        // Classes 2 to 5 are each used in a different table, with 3 used in both CAMPEONATO and
        // PRUEBA. Classes 1 and 6 are used in none.
        return {
            QStringLiteral("INSERT INTO CLASE (clase_id, nombre) VALUES (1, 'Libre'), (2, '1/8'), (3, '1/10'), "
                           "(4, 'Eléctricos'), (5, 'Clásicos'), (6, 'GT')"),
            QStringLiteral("INSERT INTO CAMPEONATO (nombre, clase_id) VALUES ('Liga', 3)"),
            QStringLiteral("INSERT INTO PRUEBA (nombre, clase_id) VALUES ('Open', 2), ('Copa', 3)"),
            QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, clase) VALUES (1, 1, 4)"),
            QStringLiteral("INSERT INTO CARRERA (descripcion, clase) VALUES ('Entreno', 5)"),
        };
    }
};

}  // namespace

TEST_F(ClassGuardTest, FirstTableThatUsesTheClassIsNamed)
{
    // Class 3 must report CAMPEONATO although PRUEBA uses it as well, which fixes the order of the
    // search. An unused class and one that does not exist, 99, both give an empty name.
    const std::pair<int, const char *> cases[] = {
        {1, ""}, {2, "PRUEBA"}, {3, "CAMPEONATO"}, {4, "INSCRIPCION_PRUEBA"}, {5, "CARRERA"}, {99, ""}};
    TDataModel model(db());
    for (const auto &[id, table] : cases) {
        EXPECT_EQ(model.TablaQueUsaClase(id), QString::fromLatin1(table)) << id;
        // The deletion check gives a message exactly when some table uses the class; an empty text
        // means that it may be deleted.
        EXPECT_EQ(model.ComprobarBorrarClase(id, QStringLiteral("x")).isEmpty(), *table == '\0') << id;
    }
}

TEST_F(ClassGuardTest, ClassInUseIsNotDeleted)
{
    TDataModel model(db());
    // The refusal comes back as text for the user, with the class and the table in it, and not as
    // an exception.
    EXPECT_EQ(model.EliminarClase(2, QStringLiteral("1/8")),
              QStringLiteral("No puede eliminar la clase \"1/8\", hay registros en la tabla \"PRUEBA\" asociados a ella"));
    EXPECT_TRUE(model.EliminarClase(1, QStringLiteral("Libre")).isEmpty());
    // Only class 1 is gone. Class 2 is still there, so the refused call gave its message without
    // deleting anything.
    EXPECT_EQ(Column(db(), QStringLiteral("SELECT clase_id FROM CLASE ORDER BY clase_id")).join(QLatin1Char(',')),
              QStringLiteral("2,3,4,5,6"));
}
