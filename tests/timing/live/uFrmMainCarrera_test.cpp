/*
 * Starts the whole program in a temporary folder and runs a practice through its main window. The
 * test prepares settings and database scripts, lets the event loop start the practice, feeds in
 * two passings by hand and checks cars, session windows and log before ending it. The windows are
 * reached through globals, so the order in which they are deleted matters.
 */
#include "KolvarTest.h"
#include "ProgramTestSupport.h"
#include "ProgramaKolvar.h"
#include "RaceControl.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "uFrmInfo.h"
#include "uFrmMain.h"
#include "uFrmSesiones.h"
#include "uKolvar.h"
#include "uLVLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>

using namespace timing;

namespace {

// The race window of a program started in a folder of its own runs a practice on its own timers.
TEST(VentanaCarrera, RunsAPracticeFromItsTimersAndTakesPassings)
{
    testsupport::TempDir dir;
    QTemporaryDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // The program gets a runtime folder of its own, so it shares nothing there with another
    // running instance; the old value is put back at the end.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString ini =
        dir.write(QStringLiteral("resources/kolvar.ini"), "[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n[CARRERA]\r\n[ALARMAS]\r\n[MONITOR]\r\n");
    const QDir seeds(QStringLiteral(KOLVAR_SOURCE_DIR "/resources/sql"));
    QDir().mkpath(dir.file(QStringLiteral("resources/sql")));
    // The program looks for its SQL scripts below its own folder, so they are copied from the
    // source tree before it starts.
    for (const QString &f : seeds.entryList(QDir::Files))
        QFile::copy(seeds.filePath(f), dir.file(QStringLiteral("resources/sql/") + f));
    MultiInstancia = false;
    testsupport::ScriptedPrompt prompt;
    {
        ProgramaKolvar programa({}, livetest::OpcionesRapidas(dir.path(), ini));
        ASSERT_TRUE(programa.Arrancar());
        ASSERT_NE(FrmMain, nullptr);
        ASSERT_TRUE(FrmMain->Carrera);
        FrmMain->PrepararCarrera(true, false, false);
        QElapsedTimer t;
        t.start();
        // The practice is started by timers, which fire only while events are processed. The loop
        // gives up after five seconds, so a start that never comes fails the check below.
        while (!FrmMain->CarreraIniciada() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(FrmMain->CarreraIniciada());
        EXPECT_TRUE(FrmMain->TimerCrono.isActive());
        // Car 77 is not registered beforehand: its first passing adds it to the race as entry 0,
        // which the checks below rely on.
        FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), nullptr, QStringLiteral("77"), 1200, nullptr, 0, 0);
        ASSERT_EQ(FrmMain->Carrera->S.Config.Coches.size(), 1);
        // Each practising car gets its session window.
        FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), nullptr, QStringLiteral("78"), 2500, nullptr, 0, 0);
        ASSERT_EQ(FrmMain->ListaSesiones().Count(), 2);
        const TFrmSesiones *sesion77 = FrmMain->ListaSesiones().BuscarSesion(*FrmMain->Carrera->S.Config.Coches[0]);
        ASSERT_NE(sesion77, nullptr);
        EXPECT_EQ(sesion77->PanelNombre->text(), FrmMain->Carrera->S.Config.Coches[0]->Nombre);
        QStringList textos;
        for (const auto &e : FrmLOG->Eventos())
            textos << e.Texto;
        EXPECT_TRUE(textos.contains(QStringLiteral("INICIO DE ENTRENAMIENTO")));
        FrmMain->FinalizarCarrera(true);
        EXPECT_FALSE(FrmMain->CarreraIniciada());
        EXPECT_FALSE(FrmMain->TimerCrono.isActive());
        // The window goes while the program object still exists; FrmInfo is deleted only after
        // that object has been destroyed.
        delete FrmMain;
    }
    if (FrmInfo)
        delete FrmInfo;
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

}  // namespace
