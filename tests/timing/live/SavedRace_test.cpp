// A race of the timing program's own, run, corrected, saved, closed and opened again: what the operator did must
// all come back from the files and rows the race is reopened from.

#include "ManagerWindowFixture.h"
#include "RaceControl.h"
#include "RaceListRows.h"
#include "TextFile.h"
#include "uListaVueltas.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

using namespace timing;
using livetest::WaitUntil;
using testsupport::ScriptedPrompt;

namespace {

class SavedRace : public livetest::ManagerWindow {
protected:
    // Ana (driver 1, transponder 26) and Bea (transponder 27): Bea registered as driver 2, or without a driver
    // when `beaRegistrada` is false, which makes the reload read the lap file instead of the database.
    QString OwnRace(bool beaRegistrada)
    {
        platform::SqlExec(Db(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder) VALUES "
                                               "(1, 'Ana', '26'), (2, 'Bea', '27')"));
        return RaceFile(QStringLiteral("club.rcf"),
                        "manager: KOLVAR\r\nrun: 7\r\ndescription: Club night\r\nmin_lap_time: 0\r\n"
                        "duration: 600\r\ncar: 1 1 26 0 Ana\r\ncar: 2 " +
                            QByteArray(beaRegistrada ? "2" : "-1") + " 27 0 Bea\r\n");
    }

    static void Select(const QString &nombre)
    {
        FrmMain->SeleccionarCocheBuscado(int(FrmMain->ListaCoches().indexOf(CarNamed(nombre))));
    }

    void RemoveDatabase()
    {
        QDir datos(dir.file(QStringLiteral("Datos")));
        for (const QString &f : datos.entryList(QDir::Files))
            datos.remove(f);
    }

    // Opens the race file again in a new program, answering yes to the question whether to reopen it.
    bool Reopen(const QString &file)
    {
        Stop();
        ScriptedPrompt prompt{platform::Button::Yes};
        return Start(livetest::Settings(), {file});
    }

    // The program starts again on a database of its own, as on another computer; `rows` fill it first.
    bool AnotherComputer(const QString &rows)
    {
        Stop();
        RemoveDatabase();
        if (!Start())
            return false;
        for (const QString &row : rows.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            platform::SqlExec(Db(), row);
        Stop();
        return true;
    }
};

// A race handed over by its files.
struct HandOverCase {
    const char *name;
    QByteArray raceFile;     // Ana (transponder 26) and Bea (27), raced on the first computer
    QString registrations;   // what the first computer's database holds
    QString otherDatabase;   // what the other computer's holds
    QStringList warned;      // cars whose drivers the other database lacks
};

void PrintTo(const HandOverCase &c, std::ostream *os) { *os << c.name; }

class HandedOverRace : public SavedRace, public ::testing::WithParamInterface<HandOverCase> {};

}  // namespace

// Opened on another computer, the race's laps follow the cars they were counted for, the names come from the race
// file where the database has no driver (another driver with that id is not taken for it), the other race that
// has the same run id there lends no laps, and the operator is told.
TEST_P(HandedOverRace, LapsFollowTheirCarsAndTheOperatorIsTold)
{
    const HandOverCase &c = GetParam();
    ASSERT_TRUE(Start());
    for (const QString &row : c.registrations.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        platform::SqlExec(Db(), row);
    const QString file = RaceFile(QStringLiteral("club.rcf"), c.raceFile);
    Stop();
    ASSERT_TRUE(Start(livetest::Settings(), {file}));
    ASSERT_TRUE(StartRace());
    for (std::int64_t ms : {200, 8200, 16200, 24200})
        Pass(QStringLiteral("26"), ms);
    for (std::int64_t ms : {300, 9300})
        Pass(QStringLiteral("27"), ms);
    {
        ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
        FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();
    }
    ASSERT_TRUE(QFileInfo::exists(Base(file) + QStringLiteral(".dat")));

    ASSERT_TRUE(AnotherComputer(c.otherDatabase));
    ScriptedPrompt prompt{platform::Button::Yes, platform::Button::Ok};
    ASSERT_TRUE(Start(livetest::Settings(), {file}));
    const TCoche *ana = FrmMain->ListaCoches().value(0);
    const TCoche *bea = FrmMain->ListaCoches().value(1);
    ASSERT_TRUE(ana && bea);
    EXPECT_EQ(ana->Nombre, QStringLiteral("Ana"));
    EXPECT_EQ(bea->Nombre, QStringLiteral("Bea"));
    EXPECT_EQ(ana->Vueltas, 3);
    EXPECT_EQ(bea->Vueltas, 1);
    EXPECT_NE(ana->Dorsal, bea->Dorsal) << "lap lines and viewers tell the cars apart by it";
    EXPECT_GT(ana->Dorsal, 0);
    EXPECT_GT(bea->Dorsal, 0);
    for (const TVueltaCorredor *v : FrmMain->VueltasSesion())
        EXPECT_TRUE(v->Texto().startsWith(QString::number(v->Coche->Dorsal) + QLatin1Char('\t')));
    QStringList warnings;
    for (const platform::PromptRequest &r : prompt.shown)
        if (r.kind == platform::PromptKind::Warning && r.text.startsWith(QStringLiteral("La base de datos no tiene")))
            warnings << r.text;
    ASSERT_EQ(warnings.size(), 1);
    for (const QString &name : c.warned)
        EXPECT_TRUE(warnings[0].contains(name)) << warnings[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    SavedRace, HandedOverRace,
    ::testing::Values(
        HandOverCase{"own race: the other database gives the ids to other drivers and has a run 7 of its own",
                     "manager: KOLVAR\r\nrun: 7\r\ndescription: Club night\r\nmin_lap_time: 0\r\nduration: 600\r\n"
                     "car: 1 1 26 0 Ana\r\ncar: 2 2 27 0 Bea\r\n",
                     QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder) VALUES (1, 'Ana', '26'), "
                                    "(2, 'Bea', '27')"),
                     QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder) VALUES (1, 'Félix', '40'), "
                                    "(2, 'Gema', '41');"
                                    "INSERT INTO VUELTA (carrera_id, piloto_id, vuelta, tiempo_total, tiempo_vuelta, "
                                    "clasificacion, posicion, miembro_equipo) VALUES (7, 1, 1, 9000, 9000, 0, 1, 0), "
                                    "(7, 1, 2, 18000, 9000, 0, 1, 0)"),
                     {QStringLiteral("Ana"), QStringLiteral("Bea")}},
        HandOverCase{"manager's run: the other database has none of its registrations",
                     "manager: KOLGEST\r\nrace: 3\r\nrun: 57\r\ndescription: Heat 1\r\nmin_lap_time: 0\r\n"
                     "duration: 600\r\ncar: 1 201 26 0 Ana\r\ncar: 2 202 27 0 Bea\r\n",
                     QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre) VALUES (1, 'Ana'), (2, 'Bea');"
                                    "INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, piloto_id, transponder) "
                                    "VALUES (201, 3, 1, '26'), (202, 3, 2, '27')"),
                     QString(), {QStringLiteral("Ana"), QStringLiteral("Bea")}}));

// "Añadir vuelta" and "Restar vuelta" count in the car's laps, in the lap file's summary, in VUELTA, and after the
// race is opened again, whichever of the two it is reloaded from.
TEST_F(SavedRace, LapsAddedOrTakenByHandComeBackAfterSaveCloseAndReopen)
{
    for (const bool beaRegistrada : {true, false}) {
        SCOPED_TRACE(beaRegistrada ? "reloaded from the database" : "reloaded from the lap file");
        ASSERT_TRUE(Start());
        const QString file = OwnRace(beaRegistrada);
        Stop();
        ASSERT_TRUE(Start(livetest::Settings(), {file}));
        ASSERT_TRUE(StartRace());
        for (std::int64_t ms : {200, 8200, 16200})
            Pass(QStringLiteral("26"), ms);
        for (std::int64_t ms : {300, 8300, 16300, 24300})
            Pass(QStringLiteral("27"), ms);
        Select(QStringLiteral("Ana"));
        FrmMain->Aadirvuelta1Click();
        Select(QStringLiteral("Bea"));
        FrmMain->Restarvuelta1Click();
        EXPECT_EQ(TextoColumna(*CarNamed(QStringLiteral("Ana")), ColumnaCoche::Vueltas), QStringLiteral("3(1+)"));
        EXPECT_EQ(Count(QStringLiteral("SELECT posicion FROM VUELTA WHERE carrera_id=7 AND piloto_id=1 AND vuelta=0")), 1)
            << "stored at once, as the lap list's corrections are";
        FrmMain->FinalizarCarrera(true);
        FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();

        const QStringList dat = platform::LoadTextLines(Base(file) + QStringLiteral(".dat"));
        const qsizetype fin = dat.indexOf(QStringLiteral("-1"));
        ASSERT_GE(fin, 0);
        const QStringList resumen = dat[fin + 1].split(QLatin1Char('\t'));
        ASSERT_GE(resumen.size(), 4);
        EXPECT_EQ(resumen[3], QStringLiteral("3")) << "the summary counts Ana's added lap";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=7 AND piloto_id=1 AND vuelta>0")), 2);

        ASSERT_TRUE(Reopen(file));
        TCoche *ana = CarNamed(QStringLiteral("Ana"));
        TCoche *bea = CarNamed(QStringLiteral("Bea"));
        ASSERT_TRUE(ana && bea);
        EXPECT_EQ(ana->Vueltas, 2);
        EXPECT_EQ(ana->VueltasAjuste, 1);
        EXPECT_EQ(TextoColumna(*ana, ColumnaCoche::Vueltas), QStringLiteral("3(1+)"));
        EXPECT_EQ(bea->VueltasAjuste, -1);
        EXPECT_EQ(bea->NumVueltas(), 2);
        EXPECT_EQ(TextoColumna(*bea, ColumnaCoche::Vueltas), QStringLiteral("2(1-)"));
        EXPECT_EQ(ana->Posicion, 1) << "Ana's 3 laps lead Bea's 2";
        Stop();
        RemoveDatabase();
    }
}
