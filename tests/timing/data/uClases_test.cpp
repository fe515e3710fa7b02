/*
 * Runs the class list against a CLASE table in a temporary database: loading, reloading and
 * failing to load, lookups by identifier, the combo box, best times and the log report. The
 * fixture creates the empty table and catches log lines, so a test inserts its rows, calls Cargar
 * and then looks at the list. Item 0 is an entry for "no class" that does not come from the table,
 * which is why the expected counts are one above the number of rows.
 */
#include "uClases.h"

#include "TempDatabase.h"

#include <QComboBox>
#include "KolvarTest.h"

#include <climits>

using namespace timing;

namespace {

class ClasesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // missing table.
        ASSERT_TRUE(database.exec(QStringLiteral("CREATE TABLE CLASE (clase_id INTEGER PRIMARY KEY, nombre TEXT, "
                                                 "voz TEXT, orden INTEGER)")));
        // The level goes in front of the text, so one string comparison checks both: "4 Error..."
        // is a level 4 message.
        clases.Log = [this](const QString &text, int level) { log << QStringLiteral("%1 %2").arg(level).arg(text); };
    }

    testsupport::TempDatabase database;
    TClases clases;
    QStringList log;
};

}  // namespace

TEST_F(ClasesTest, LoadsRowsAfterTheNoClassEntry)
{
    // The orden values 2, 1 and NULL run against the identifiers on purpose. The positions
    // expected below are those of 3, 5 and 9, so the list is not sorted by orden.
    ASSERT_TRUE(database.exec(QStringLiteral("INSERT INTO CLASE VALUES (3, '  1/8 Pista ', NULL, 2), "
                                             "(5, 'GT', '   ', 1), (9, 'Rally', ' Rali ', NULL)")));
    clases.Cargar(database.db());
    ASSERT_EQ(clases.Count(), 4);
    EXPECT_EQ(clases.Items(0)->clase_id, 0);
    EXPECT_EQ(clases.Items(0)->nombre, QString());
    // The no-class entry carries the largest int as its orden, while the NULL orden of Rally is
    // read as 0.
    EXPECT_EQ(clases.Items(0)->orden, INT_MAX);
    EXPECT_EQ(clases.Items(1)->nombre, QStringLiteral("1/8 Pista"));
    EXPECT_EQ(clases.Items(1)->orden, 2);
    EXPECT_EQ(clases.Items(1)->voz, QString());
    // Three blanks are trimmed to nothing and so count the same as the NULL of the row before.
    EXPECT_EQ(clases.Items(2)->voz, QString());
    EXPECT_EQ(clases.Items(3)->voz, QStringLiteral("Rali"));
    EXPECT_EQ(clases.Items(3)->orden, 0);
    // With no speech text of its own, the class is spoken by its trimmed name.
    EXPECT_EQ(clases.Items(1)->TextoVoz(), QStringLiteral("1/8 Pista"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ClasesTest, ReloadReplacesTheList)
{
    ASSERT_TRUE(database.exec(QStringLiteral("INSERT INTO CLASE VALUES (5, 'A', NULL, 1)")));
    clases.Cargar(database.db());
    ASSERT_TRUE(database.exec(QStringLiteral("DELETE FROM CLASE")));
    // Loading the emptied table must drop class 5 and must not add a second no-class entry: the
    // count is 1, not 2.
    clases.Cargar(database.db());
    EXPECT_EQ(clases.Count(), 1);
    EXPECT_EQ(clases.BuscarClase(5), nullptr);
}

TEST_F(ClasesTest, LoadFailureIsLoggedAndKeepsTheNoClassEntry)
{
    ASSERT_TRUE(database.exec(QStringLiteral("DROP TABLE CLASE")));
    clases.Cargar(database.db());
    // The no-class entry does not depend on the query, so identifier 0 can still be looked up
    // after a failed load.
    EXPECT_EQ(clases.Count(), 1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("4 Error loading classes definition. "))) << log.first().toStdString();
    // The fixed part of the message says "classes" in lower case, so this match has to come from
    // the error detail that follows it.
    EXPECT_TRUE(log.first().contains(QStringLiteral("CLASE"))) << log.first().toStdString();
}

TEST_F(ClasesTest, LookupsByIdentifier)
{
    ASSERT_TRUE(database.exec(QStringLiteral("INSERT INTO CLASE VALUES (5, 'GT', NULL, 1)")));
    clases.Cargar(database.db());
    EXPECT_EQ(clases.BuscarClase(0), clases.Items(0));
    EXPECT_EQ(clases.BuscarClase(5)->nombre, QStringLiteral("GT"));
    EXPECT_EQ(clases.BuscarClase(6), nullptr);
    EXPECT_EQ(clases.NombreClase(5), QStringLiteral("GT"));
    EXPECT_EQ(clases.NombreClase(0), QString());
    EXPECT_EQ(clases.NombreClase(-5), QString());
    // BuscarClase gives null for 6, but the name lookup has to turn that into an empty string.
    EXPECT_EQ(clases.NombreClase(6), QString());
}

TEST_F(ClasesTest, ComboHoldsEveryClassAndReportsNoSelectionAsMinusOne)
{
    ASSERT_TRUE(database.exec(QStringLiteral("INSERT INTO CLASE VALUES (5, 'GT', NULL, 1), (7, 'Rally', NULL, 2)")));
    clases.Cargar(database.db());
    QComboBox combo;
    clases.LlenarCombo(&combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QString());
    EXPECT_EQ(combo.itemText(2), QStringLiteral("Rally"));
    clases.SeleccionarClase(&combo, 7);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(clases.ClaseSeleccionada(&combo), 7);
    // An unknown identifier clears the selection instead of keeping Rally. The result is then -1,
    // since 0 would mean that the no-class item is selected.
    clases.SeleccionarClase(&combo, 99);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(clases.ClaseSeleccionada(&combo), -1);
}

TEST_F(ClasesTest, EmptyTableGivesOneEmptyComboItem)
{
    clases.Cargar(database.db());
    QComboBox combo;
    clases.LlenarCombo(&combo);
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), QString());
    EXPECT_EQ(combo.itemData(0).toInt(), 0);
}

TEST_F(ClasesTest, BestTimesOfferedByCarRecords)
{
    ASSERT_TRUE(database.exec(QStringLiteral("INSERT INTO CLASE VALUES (5, 'GT', NULL, 1), (7, 'Rally', NULL, 2)")));
    clases.Cargar(database.db());
    TClase *gt = clases.BuscarClase(5);
    TClase *rally = clases.BuscarClase(7);
    TClase *none = clases.BuscarClase(0);
    // The steps share one list and run in order, so each expected value includes what the earlier
    // steps left. A time has to be strictly lower to replace a best.
    const struct {
        TClase *clase;
        double time;
        int claseId;
        const char *car;
        double classBest;
        double overall;
        const char *holder;
    } steps[] = {
        {gt, 0.0003, 5, "Ana", 0.0003, 0.0003, "Ana"},
        {gt, 0.0003, 5, "Bea", 0.0003, 0.0003, "Ana"},     // an equal time never replaces the holder
        {gt, 0.0004, 5, "Carla", 0.0003, 0.0003, "Ana"},   // slower: nothing
        {none, 0.0001, 0, "Dani", 0.0001, 0.0003, "Ana"},  // no class: its own best, never the overall one
        {rally, 0.0002, 7, "Eva", 0.0002, 0.0002, "Eva"},
        {nullptr, 0.00001, 5, "Fede", 0, 0.0002, "Eva"},
    };
    for (const auto &s : steps) {
        clases.ActualizarMejorTiempo(s.clase, s.time, s.claseId, QString::fromLatin1(s.car));
        // The step without a class has the lowest time of all, 0.00001, and still leaves the
        // overall best at 0.0002. It has no class best to compare.
        if (s.clase) {
            EXPECT_DOUBLE_EQ(s.clase->MejorTiempo, s.classBest) << s.car;
        }
        EXPECT_DOUBLE_EQ(clases.MejorTiempo, s.overall) << s.car;
        EXPECT_EQ(clases.NombreMejorTiempo, QString::fromLatin1(s.holder)) << s.car;
    }
    clases.ReiniciarMejoresTiempos();
    EXPECT_EQ(clases.MejorTiempo, 0);
    EXPECT_TRUE(clases.NombreMejorTiempo.isEmpty());
    // The pointer taken before the reset is read again here, so the reset has to clear the entries
    // in place and not rebuild the list.
    EXPECT_EQ(gt->MejorTiempo, 0);
}

TEST_F(ClasesTest, SessionFastestLapIsClearedOnlyForItsHolder)
{
    ASSERT_TRUE(database.exec(QStringLiteral("INSERT INTO CLASE VALUES (5, 'GT', NULL, 1)")));
    clases.Cargar(database.db());
    TClase *gt = clases.BuscarClase(5);
    gt->VueltaRapidaSesion = 0.0003;
    gt->PilotoVueltaRapidaSesion = 12;
    // First the right class with another driver, then the right driver with a class that does not
    // exist. Neither may clear the lap: both values have to match.
    clases.QuitarVueltaRapidaCoche(5, 13);
    clases.QuitarVueltaRapidaCoche(6, 12);
    EXPECT_EQ(gt->PilotoVueltaRapidaSesion, 12);
    clases.QuitarVueltaRapidaCoche(5, 12);
    EXPECT_EQ(gt->PilotoVueltaRapidaSesion, 0);
    EXPECT_EQ(gt->VueltaRapidaSesion, 0);
    gt->VueltaRapidaSesion = 0.1;
    gt->PilotoVueltaRapidaSesion = 3;
    clases.ReiniciarVueltasRapidasSesion();
    EXPECT_EQ(gt->VueltaRapidaSesion, 0);
    EXPECT_EQ(gt->PilotoVueltaRapidaSesion, 0);
}

TEST_F(ClasesTest, ReportGoesToTheDebugLevel)
{
    ASSERT_TRUE(database.exec(QStringLiteral("INSERT INTO CLASE VALUES (5, 'GT', NULL, 1)")));
    clases.Cargar(database.db());
    // With the no-class entry and GT the count is 2, so the report has 3 + 1 + 3 + 2 + 1 = 10
    // lines.
    clases.InformeVueltasRapidas(QStringLiteral("RECORD CLASES"));
    // Title block, overall best, header block, one line per class, closing line.
    ASSERT_EQ(log.size(), 3 + 1 + 3 + clases.Count() + 1);
    for (const auto &line : log)
        EXPECT_TRUE(line.startsWith(QStringLiteral("6 "))) << line.toStdString();
    EXPECT_EQ(log.first(), QStringLiteral("6 ") + QString(34, QLatin1Char('*')));
    EXPECT_EQ(log[1], QStringLiteral("6 *     RECORD CLASES"));
    EXPECT_EQ(log[5], QStringLiteral("6 Clase               |Id  |Best t|Car S.B.T.|S.B.T"));
    // Every class whose best equals the overall best is marked, 0 included.
    EXPECT_EQ(log[8], QStringLiteral("6 (*) GT              |0005|00:00.000|0000000000|00:00.000"));
    EXPECT_EQ(log.last(), QStringLiteral("6 ") + QString(50, QLatin1Char('-')));
}
