// A race of the timing program's own, run, corrected, saved, closed and opened again: what the operator did must
// all come back from the files and rows the race is reopened from.

#include "ManagerWindowFixture.h"
#include "RaceControl.h"
#include "RaceListRows.h"
#include "CarListModel.h"
#include "TextFile.h"
#include "uListaVueltas.h"

#include <QAction>
#include <QLabel>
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

    // Ana's and Bea's race of their own, loaded from its file in a new program and started; its file, empty
    // when it did not start.
    QString OwnRaceStarted()
    {
        if (!Start())
            return {};
        const QString file = OwnRace(true);
        Stop();
        return Start(livetest::Settings(), {file}) && StartRace() ? file : QString();
    }

    // A passing of the car with that transponder now, on the race clock.
    static void PassNow(const char *transponder)
    {
        TSesionCarrera &s = FrmMain->Sesion();
        Pass(QString::fromLatin1(transponder), TiempoAMs(s.LeerTiempoCarrera() - s.Reloj.TiempoInicial));
    }

    // The same race run, ended and saved with the toolbar's save button.
    QString SavedOwnRace()
    {
        const QString file = OwnRaceStarted();
        if (file.isEmpty())
            return {};
        for (std::int64_t ms : {200, 8200, 16200})
            Pass(QStringLiteral("26"), ms);
        for (std::int64_t ms : {300, 9300})
            Pass(QStringLiteral("27"), ms);
        EndAndSave();
        return file;
    }

    // Ends the race and saves it with the toolbar's save button.
    static void EndAndSave()
    {
        ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
        FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();
    }

    // A practice on the loaded race's definition, started from the practice button (the relaunch question
    // answered "Iniciar Entreno"), with laps of both cars, then stopped.
    static bool PracticeOnTheRacesDefinition()
    {
        testsupport::ModalAnswer dialogs;
        dialogs.Click(QStringLiteral("BtnIniciar"));
        ScriptedPrompt yes{platform::Button::Yes, platform::Button::Yes};
        FrmMain->BtnEntrenar->trigger();
        if (!WaitUntil([] { return FrmMain->CarreraIniciada(); }))
            return false;
        for (std::int64_t ms : {500, 5500, 10500, 15500})
            Pass(QStringLiteral("26"), ms);
        for (std::int64_t ms : {600, 6600})
            Pass(QStringLiteral("27"), ms);
        FrmMain->BtnInicio->trigger();
        return !FrmMain->CarreraIniciada() && FrmMain->Sesion().Entrenamiento;
    }

    // Every car's row as the car list shows it, by the car's name (the stop-and-go mark included).
    static QMap<QString, QStringList> Rows()
    {
        QMap<QString, QStringList> rows;
        const CarListModel &model = FrmMain->ModeloCoches();
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList texts;
            for (int column = 0; column < model.columnCount(); ++column)
                texts << model.data(model.index(row, column), Qt::DisplayRole).toString();
            const auto *car = static_cast<const TCoche *>(model.data(model.index(row, 0), CarListModel::CocheRole).value<void *>());
            rows.insert(car->Nombre, texts);
        }
        return rows;
    }

    // The run's laps in VUELTA, one text per row.
    QStringList StoredLaps(int run) const
    {
        QStringList rows;
        platform::SqlQuery q(Db(), QStringLiteral("SELECT piloto_id, vuelta, tiempo_total FROM VUELTA WHERE "
                                                  "carrera_id=:run ORDER BY piloto_id, vuelta"));
        q.Bind(QStringLiteral(":run"), run).Exec();
        while (q.Next())
            rows << QStringLiteral("%1 %2 %3").arg(q.Value(0).toInt()).arg(q.Value(1).toInt()).arg(q.Value(2).toLongLong());
        return rows;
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

// What follows a practice on a saved race's definition.
struct AfterPracticeCase {
    const char *name;
    std::function<void()> action;
    QString shown;  // the message the operator sees, if any
};

void PrintTo(const AfterPracticeCase &c, std::ostream *os) { *os << c.name; }

class SessionAfterASavedRace : public SavedRace, public ::testing::WithParamInterface<AfterPracticeCase> {};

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
    EndAndSave();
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

// A reopened race shows the figures it ended with: the clock where it stopped, each car's estimate and its recent
// mean. "Borra pilotos registrados" then leaves nothing of it on the clock or the leader's labels.
TEST_F(SavedRace, AReopenedRaceShowsItsClockAndFiguresAndAResetClearsThem)
{
    const QString file = OwnRaceStarted();
    ASSERT_FALSE(file.isEmpty());
    PassNow("26");
    livetest::Settle(400);
    PassNow("27");  // Bea starts later: her totals count from here
    livetest::Settle(500);
    PassNow("26");
    livetest::Settle(400);
    PassNow("27");
    livetest::Settle(400);
    PassNow("26");
    livetest::Settle(1500);
    {
        ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
    }
    const QString clockAtTheEnd = FrmMain->lCrono->text();
    QMap<QString, int> estimates;
    for (const TCoche *c : FrmMain->ListaCoches())
        estimates.insert(c->Nombre, c->VueltasEstimadas);
    ASSERT_TRUE(Reopen(file));
    EXPECT_EQ(FrmMain->lCrono->text(), clockAtTheEnd);
    for (const TCoche *c : FrmMain->ListaCoches()) {
        SCOPED_TRACE(c->Nombre.toStdString());
        EXPECT_EQ(c->VueltasEstimadas, estimates.value(c->Nombre));
        EXPECT_GT(c->MediaUltimas, 0);
        EXPECT_NE(TextoColumna(*c, ColumnaCoche::MediaUltimas), TextoColumna(TCoche(), ColumnaCoche::MediaUltimas));
    }
    EXPECT_FALSE(FrmMain->PPrimero->text().trimmed().isEmpty());

    FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();
    EXPECT_GT(TListaVueltas::RelojFinalListado(Base(file) + QStringLiteral(".dat")), 0)
        << "saved again, the lap file keeps the clock";

    ScriptedPrompt yes{platform::Button::Yes};
    ASSERT_TRUE(FrmMain->ReiniciarSesion());
    EXPECT_NE(FrmMain->lCrono->text(), clockAtTheEnd);
    EXPECT_TRUE(FrmMain->PPrimero->text().trimmed().isEmpty());
    EXPECT_EQ(FrmMain->lVueltas->text(), QStringLiteral("0"));
    EXPECT_EQ(FrmMain->Sesion().CocheLider, nullptr);
}

// A practice run on a saved race's definition is no new race: its start, its end, the save button and closing the
// window answering yes leave the race's laps in VUELTA and its files as they were saved.
TEST_P(SessionAfterASavedRace, KeepsTheStoredRacesLaps)
{
    const QString file = SavedOwnRace();
    ASSERT_FALSE(file.isEmpty());
    const QStringList laps = StoredLaps(7);
    ASSERT_EQ(laps.size(), 3) << "Ana's two laps and Bea's one";
    const QByteArray dat = dir.read(QStringLiteral("meeting/club.dat"));
    const QByteArray rcf = dir.read(QStringLiteral("meeting/club.rcf"));
    ASSERT_FALSE(dat.isEmpty());

    ASSERT_TRUE(PracticeOnTheRacesDefinition());
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), 4);
    ScriptedPrompt prompt{platform::Button::Yes};
    GetParam().action();
    QStringList shown;
    for (const platform::PromptRequest &r : prompt.shown)
        shown << r.text;
    EXPECT_EQ(shown, GetParam().shown.isEmpty() ? QStringList() : QStringList{GetParam().shown});
    EXPECT_EQ(StoredLaps(7), laps);
    EXPECT_EQ(dir.read(QStringLiteral("meeting/club.dat")), dat);
    EXPECT_EQ(dir.read(QStringLiteral("meeting/club.rcf")), rcf);
}

INSTANTIATE_TEST_SUITE_P(
    SavedRace, SessionAfterASavedRace,
    ::testing::Values(
        AfterPracticeCase{"nothing more", [] {}, QString()},
        AfterPracticeCase{"the save button",
                          [] { FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger(); },
                          QStringLiteral("Una sesión de entrenamiento no se guarda como resultado de la carrera")},
        AfterPracticeCase{"the window closed", [] { EXPECT_TRUE(FrmMain->close()); }, QString()}));

// The same race started anew takes its own stored laps away, and only those: another run's stay.
TEST_F(SavedRace, ARaceStartedAnewClearsItsOwnStoredLaps)
{
    const QString file = SavedOwnRace();
    ASSERT_FALSE(file.isEmpty());
    platform::SqlExec(Db(), QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta, tiempo_total, "
                                           "tiempo_vuelta, clasificacion, posicion, miembro_equipo) VALUES "
                                           "(8, 1, 1, 9000, 9000, 0, 1, 0)"));
    ASSERT_EQ(StoredLaps(7).size(), 3);
    testsupport::ModalAnswer dialogs;
    dialogs.Click(QStringLiteral("BtnIniciar"));
    ScriptedPrompt yes{platform::Button::Yes};
    FrmMain->Sesion().Param.CuentaAtras = QStringLiteral("0");
    FrmMain->PrepararCarrera(false, true, false);
    ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); }));
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("FrmRelanzar")});
    EXPECT_TRUE(WaitUntil([&] { return StoredLaps(7).isEmpty(); }));
    Pass(QStringLiteral("26"), 400);
    Pass(QStringLiteral("26"), 7400);
    EXPECT_EQ(StoredLaps(7), QStringList{QStringLiteral("1 1 7000")});
    EXPECT_EQ(StoredLaps(8), QStringList{QStringLiteral("1 1 9000")});
}

// A race with a lap added by hand and a stop-and-go not yet served, ended, saved, closed and reopened shows every row
// as it ended: laps, totals, estimates, means, gaps and the penalty; and the clock where it stopped.
TEST_F(SavedRace, AReopenedRaceShowsTheRowsItEndedWith)
{
    const QString file = OwnRaceStarted();
    ASSERT_FALSE(file.isEmpty());
    for (int i = 0; i < 4; ++i) {
        PassNow("26");
        livetest::Settle(150);
        PassNow("27");
        livetest::Settle(250 + 50 * i);
    }
    Select(QStringLiteral("Ana"));
    FrmMain->Aadirvuelta1Click();
    Select(QStringLiteral("Bea"));
    {
        testsupport::ModalAnswer dialogs;
        dialogs.Click(QStringLiteral("Button1"));
        FrmMain->StopGo1Click();
    }
    ASSERT_EQ(CarNamed(QStringLiteral("Bea"))->ContadorStopGo, 1);
    livetest::Settle(300);
    {
        ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
    }
    const QMap<QString, QStringList> rows = Rows();
    const QString clock = FrmMain->lCrono->text();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[QStringLiteral("Bea")].join(QLatin1Char('|')).contains(QStringLiteral("[S&G]")));
    FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();

    ASSERT_TRUE(Reopen(file));
    EXPECT_EQ(FrmMain->lCrono->text(), clock);
    const QMap<QString, QStringList> reopened = Rows();
    for (auto it = rows.begin(); it != rows.end(); ++it)
        EXPECT_EQ(reopened.value(it.key()), it.value()) << it.key().toStdString();
}
