/*
 * Starts the timing program inside the test process, against a temporary folder, and checks the
 * forms it creates, its database, exit code, saved settings and log. A test builds a
 * ProgramaKolvar from the fixture's options and calls Arrancar; where the start-up timer matters,
 * Procesar then runs the event loop. The windows are reached through globals such as FrmMain,
 * FrmInfo and FrmLOG, so TearDown has to delete them before the next test starts a program.
 * Scripted answers must be in place before Arrancar, because start-up itself can ask questions.
 */
#include "KolvarTest.h"
#include "ProgramTestSupport.h"
#include "ProgramaKolvar.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "IniFile.h"
#include "uFrmInfo.h"
#include "PerformanceCounter.h"
#include "uClases.h"
#include "uDBPiloto.h"
#include "uFrmMain.h"
#include "uLVLog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace timing;
using testsupport::ScriptedPrompt;
using testsupport::TempDir;

namespace {

// A program folder of its own with the shipped settings, and a runtime folder of its own for the guard.
class Programa : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process; without the old value, later tests would be
        // left pointing at this test's deleted folder.
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        // Goes under resources as the default settings. No kolvar.ini stands in the program folder
        // itself yet, so a test that wants other settings writes one there.
        shipped = dir.write(QStringLiteral("resources/kolvar.ini"),
                            "[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n[CARRERA]\r\n[ALARMAS]\r\n[MONITOR]\r\n");
        // The seeds of a new database ship beside the program.
        const QDir seeds(QStringLiteral(KOLVAR_SOURCE_DIR "/resources/sql"));
        // QFile::copy does not create folders, so the target has to exist before the loop.
        QDir().mkpath(dir.file(QStringLiteral("resources/sql")));
        for (const QString &f : seeds.entryList(QDir::Files))
            QFile::copy(seeds.filePath(f), dir.file(QStringLiteral("resources/sql/") + f));
        // A global outlives one test's program, so every test sets it to the same starting value.
        MultiInstancia = false;
    }
    // Runs after the test body, so the test's ProgramaKolvar has already been destroyed when the
    // windows go.
    void TearDown() override
    {
        delete FrmMain;
        if (FrmInfo)
            delete FrmInfo;
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    }

    ProgramaKolvar::Opciones opciones()
    {
        return livetest::OpcionesRapidas(dir.path(), shipped);
    }

    // One processEvents call returns as soon as nothing is pending, so the loop repeats it until
    // the time is up and timers that fall due meanwhile can fire. The 300 ms used by the tests
    // outlast the 100 ms of esperaArranqueMs.
    static void Procesar(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Gives an empty list when there is no log window, so a check on the texts fails instead of
    // crashing.
    QStringList LogTexts() const
    {
        QStringList out;
        if (FrmLOG)
            for (const auto &e : FrmLOG->Eventos())
                out << e.Texto;
        return out;
    }

    TempDir dir;
    QString shipped;
    QTemporaryDir runtime_;
    QByteArray oldRuntime_;
};

}  // namespace

TEST_F(Programa, CreatesTheFormsInOrderAndShowsTheRaceWindow)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EXPECT_EQ(programa.FormulariosCreados(), (QStringList{"FrmMain", "FrmCoche", "FrmStopNGo", "FrmRelanzar",
                                                          "FrmCapturaFoto", "FrmTxDebug"}));
    ASSERT_NE(FrmMain, nullptr);
    // No event has been processed since Arrancar returned, so a timer cannot have fired; Procesar
    // below gives it the chance.
    EXPECT_TRUE(EnArranque) << "the start-up timer has not run yet";
    Procesar(300);
    EXPECT_FALSE(EnArranque);
    EXPECT_TRUE(FrmMain->isVisible());
    const QStringList texts = LogTexts();
    // In the settings' language, Spanish.
    const QString ini = dir.folder() + QStringLiteral("kolvar.ini");
    EXPECT_TRUE(texts.contains(QStringLiteral("Fichero de configuración: ") + ini))
        << texts.join(QLatin1Char('|')).toStdString();
    // The time differs on each run, so only its form is checked: three decimals, nothing after
    // them, and logged once.
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^Tiempo de arranque: \\d+\\.\\d{3}$"))).size(), 1);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("Datos"))).isDir());
}

TEST_F(Programa, EmptyDataFolderGetsANewDatabaseAndItsClasses)
{
    // The fixture never creates Datos, so both the folder and the database found below come from
    // start-up.
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Datos/kolvar.db"))));
    ASSERT_NE(FrmPilotos, nullptr);
    EXPECT_TRUE(FrmPilotos->BaseDatos().Abierta());
    EXPECT_GE(Clases.Count(), 1) << "the leading no-class entry at least";
}

TEST_F(Programa, DamagedDatabaseIsLeftAloneAndEndsTheProgram)
{
    // The file exists but holds no database. Even after a Yes to the retry, start-up must fail
    // with code 1.
    const QByteArray damaged(4096, 'x');
    dir.write(QStringLiteral("Datos/kolvar.db"), damaged);
    ScriptedPrompt prompt{platform::Button::Yes};
    ProgramaKolvar programa({}, opciones());
    EXPECT_FALSE(programa.Arrancar());
    EXPECT_EQ(programa.ExitCode(), 1);
    ASSERT_GE(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("¿Desea reintentar asignar la conexión por defecto?")));
    // Byte for byte the same, and the folder listing shows that no second file was put beside it.
    EXPECT_EQ(dir.read(QStringLiteral("Datos/kolvar.db")), damaged);
    EXPECT_EQ(QDir(dir.file(QStringLiteral("Datos"))).entryList(QDir::Files), QStringList{"kolvar.db"});
}

TEST_F(Programa, MissingRaceFileRunsStartUpThenEnds)
{
    ScriptedPrompt prompt;
    ProgramaKolvar programa({dir.file(QStringLiteral("missing.rcf"))}, opciones());
    // The race file is tried only after all six forms exist, and its absence ends with code 0,
    // where a damaged database gives 1.
    EXPECT_FALSE(programa.Arrancar());
    EXPECT_EQ(programa.ExitCode(), 0);
    EXPECT_EQ(programa.FormulariosCreados().size(), 6);
    EXPECT_EQ(prompt.shown.size(), 1);
}

TEST_F(Programa, StartUpQuestionOpensWithNothingAboveIt)
{
    dir.write(QStringLiteral("Datos/kolvar.db"), QByteArray(4096, 'x'));
    // The windows that would cover the box: shown and kept on top.
    QStringList encima;
    int preguntas = 0;
    // The windows must be looked at while the question is open, so this test installs a handler of
    // its own instead of a ScriptedPrompt.
    const platform::PromptHandler previo = platform::SetPromptHandler([&](const platform::PromptRequest &) {
        ++preguntas;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                encima << QString::fromLatin1(w->metaObject()->className());
        return platform::Button::No;
    });
    ProgramaKolvar programa({}, opciones());
    const bool arrancado = programa.Arrancar();
    // The handler refers to locals of this test, so the former one goes back before they end.
    platform::SetPromptHandler(previo);
    EXPECT_FALSE(arrancado);
    // Without a question asked, the empty list below would prove nothing.
    EXPECT_GE(preguntas, 1);
    EXPECT_TRUE(encima.isEmpty()) << encima.join(QLatin1Char(',')).toStdString();
}

TEST_F(Programa, RefusedSettingsEndBeforeAnyForm)
{
    // Has one of the four sections of the shipped file, and stands where the program looks for its
    // own settings.
    dir.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\n");
    ScriptedPrompt prompt{platform::Button::No};
    ProgramaKolvar programa({}, opciones());
    EXPECT_FALSE(programa.Arrancar());
    EXPECT_TRUE(programa.FormulariosCreados().isEmpty());
    EXPECT_EQ(FrmMain, nullptr);
}

TEST_F(Programa, ClosingTheRaceWindowSavesTheSettings)
{
    ProgramaKolvar programa({QStringLiteral("-debug")}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    Procesar(300);
    FrmMain->close();
    platform::IniFile ini(dir.file(QStringLiteral("kolvar.ini")));
    EXPECT_TRUE(ini.valueExists(QStringLiteral("CONFIGURACION"), QStringLiteral("DebugMode")));
    // The default is true, so only a stored false passes, although the program ran with -debug.
    EXPECT_FALSE(ini.readBool(QStringLiteral("CONFIGURACION"), QStringLiteral("DebugMode"), true))
        << "the switch is not stored";
}

TEST_F(Programa, LogLinesCarryRaceTimeOnlyForACarDuringARace)
{
    ProgramaKolvar programa({QStringLiteral("-debug")}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    // Read before and after the lines are written, so a test that crosses from 10:59 to 11:00
    // accepts either hour.
    const QString hourBefore = QTime::currentTime().toString(QStringLiteral("hh"));
    FrmMain->EscribirLog(std::optional<int>(5), QStringLiteral("car before"), 3);
    // A start count other than 0 is what makes the window treat a race as running; no race is
    // really started.
    FrmMain->ContadorInicio = platform::QueryPerformanceCounter();
    FrmMain->EscribirLog(std::optional<int>(5), QStringLiteral("car during"), 3);
    FrmMain->EscribirLog(QStringLiteral("no car during"), 3);
    FrmMain->ContadorInicio = 0;
    const auto &e = FrmLOG->Eventos();
    ASSERT_GE(e.size(), 3);
    // Taken from the end, because start-up has already written lines of its own.
    const auto &before = e[e.size() - 3], &during = e[e.size() - 2], &noCar = e[e.size() - 1];
    const QString hourAfter = QTime::currentTime().toString(QStringLiteral("hh"));
    auto wallClock = [&](const QString &hora) { return hora.left(2) == hourBefore || hora.left(2) == hourAfter; };
    EXPECT_TRUE(wallClock(before.Hora)) << before.Hora;
    EXPECT_TRUE(during.Hora.startsWith(QStringLiteral("00:00:0"))) << during.Hora;
    EXPECT_EQ(during.TextoCoche, QStringLiteral("05"));
    EXPECT_TRUE(wallClock(noCar.Hora)) << noCar.Hora;
}

TEST_F(Programa, DebugLinesNeedDebugMode)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    // Without -debug, level 6 is dropped and level 5 is kept, so the limit lies between the two.
    FrmMain->EscribirLog(QStringLiteral("hidden detail"), 6);
    FrmMain->EscribirLog(QStringLiteral("shown info"), 5);
    EXPECT_FALSE(LogTexts().contains(QStringLiteral("hidden detail")));
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("shown info")));
}
