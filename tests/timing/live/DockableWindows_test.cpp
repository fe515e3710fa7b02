// The race window's dockable windows across a close and a new start of the program: the lap log beside the log,
// the position chart and the replay of the lap list window, with the settings file they leave behind.

#include "EventLoopWait.h"
#include "IniFile.h"
#include "LapLog.h"
#include "PositionChart.h"
#include "ProgramFolder.h"
#include "ProgramTestSupport.h"
#include "ProgramaKolvar.h"
#include "ReplayControls.h"
#include "RuntimeFolder.h"
#include "uFrmInfo.h"
#include "uFrmListaVueltas.h"
#include "uFrmMain.h"
#include "uAjustes.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uLapSimulator.h"
#include "uTrackSimulator.h"

#include <QApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace timing;

namespace {

class DockableWindows : public ::testing::Test {
protected:
    void SetUp() override { MultiInstancia = false; }
    void TearDown() override { Cerrar(); }

    // The program as a user starts it, with `argumentos`, run until its start-up timer has run.
    bool Arrancar(const QStringList &argumentos = {})
    {
        programa_ = std::make_unique<ProgramaKolvar>(
            argumentos, livetest::OpcionesRapidas(dir.path(), carpeta_.shipped));
        if (!programa_->Arrancar() || !FrmMain)
            return false;
        const bool arrancado = testsupport::WaitUntil([] { return !EnArranque; }, 5000);
        QApplication::processEvents();
        return arrancado;
    }
    // The user closes the race window: the settings are written and the program is gone.
    void Cerrar()
    {
        if (FrmMain)
            FrmMain->close();
        delete FrmMain;
        if (FrmInfo)
            delete FrmInfo;
        programa_.reset();
        Ajustes = TAjustes();
    }
    // A settings file with the sections start-up needs and `configuracion` among the general keys. The process
    // remembers what it wrote to a file: a case of its own that writes a file by hand names a file of its own.
    void Ini(const QByteArray &configuracion = {}, const QByteArray &otras = {},
             const QString &nombre = QStringLiteral("kolvar.ini"))
    {
        ini_ = dir.write(nombre, "[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n" + configuracion +
                                     "[CARRERA]\r\n[ALARMAS]\r\n[MONITOR]\r\n" + otras);
    }
    platform::IniFile Guardado() const { return platform::IniFile(ini_); }

    static QSplitter *SplitterLog() { return FrmMain->findChild<QSplitter *>(QStringLiteral("Splitter2")); }
    static QWidget *PanelLapLog() { return FrmMain->findChild<QWidget *>(QStringLiteral("PanelLapLog")); }
    static TFrmPositionChart *Grafica() { return FrmMain->FrmListaVueltas->Grafica(); }
    static QTabWidget *Pestanas() { return FrmMain->FrmListaVueltas->PageControl1; }
    static TLapSimulator &Replay() { return FrmMain->FrmListaVueltas->Repeticion().Simulador().Path().Simulator(); }

    livetest::RuntimeFolder runtime_;
    livetest::ProgramFolder carpeta_;
    testsupport::TempDir &dir = carpeta_.dir;
    std::unique_ptr<ProgramaKolvar> programa_;
    QString ini_;
};

}  // namespace

// A settings file that never held the lap log's width, or holds the 0 that a lap log never laid out left there,
// shows "Log de vueltas" docked beside the log, wide enough for its driver column; -resetView gives that layout
// whatever the file holds. The width it was shown at is what the close writes.
TEST_F(DockableWindows, TheLapLogShowsBesideTheLogWithANewSettingsFile)
{
    const struct {
        const char *caso;
        QByteArray configuracion;
        QStringList argumentos;
    } casos[] = {
        {"new file", {}, {}},
        {"a width of 0", "PanelLapLogWidth=0\r\n", {}},
        {"-resetView over a width of 0", "PanelLogContainerWidth=300\r\nPanelLapLogWidth=0\r\n",
         {QStringLiteral("-resetView")}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        Ini(c.configuracion, {}, QString::fromLatin1(c.caso) + QStringLiteral(".ini"));
        ASSERT_TRUE(Arrancar(c.argumentos + QStringList{QStringLiteral("-ini"), ini_}));
        ASSERT_TRUE(SplitterLog() && PanelLapLog());
        EXPECT_TRUE(PanelLapLog()->isVisible());
        EXPECT_TRUE(FrmMain->FrmLapLog->isVisible());
        EXPECT_TRUE(FrmMain->FrmLapLog->Acoplada());
        const int ancho = SplitterLog()->sizes().value(1);
        EXPECT_GE(ancho, FrmMain->FrmLapLog->Lista()->columnWidth(0));
        EXPECT_GE(FrmMain->FrmLapLog->width(), FrmMain->FrmLapLog->Lista()->columnWidth(0));
        EXPECT_GT(SplitterLog()->sizes().value(0), 0) << "the log keeps its room";
        Cerrar();
        EXPECT_EQ(Guardado().readInteger(QStringLiteral("CONFIGURACION"), QStringLiteral("PanelLapLogWidth"), -1),
                  ancho);
    }
}
