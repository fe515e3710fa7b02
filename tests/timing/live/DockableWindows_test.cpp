// The race window's dockable windows across a close and a new start of the program: the lap log beside the log,
// the position chart and the replay of the lap list window, with the settings file they leave behind.

#include "LiveTestSupport.h"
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
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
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

// A floating lap log and position chart come back after a close and a new start where the user left them, with
// their font sizes and the lap log's column widths; the replay keeps its marker font. Closed, the floating windows
// dock again, the chart into its tab.
TEST_F(DockableWindows, FloatingLapLogAndChartComeBackWhereTheyWere)
{
    Ini();
    ASSERT_TRUE(Arrancar());
    TFrmLapLog *log = FrmMain->FrmLapLog;
    log->Acoplar(false);
    EXPECT_FALSE(PanelLapLog()->isVisible());
    log->move(140, 90);
    log->resize(330, 250);
    QFont letra = log->Lista()->font();
    letra.setPointSize(13);
    log->Lista()->setFont(letra);
    log->Lista()->setColumnWidth(0, 205);
    log->Lista()->setColumnWidth(1, 57);
    TFrmPositionChart *grafica = Grafica();
    grafica->ChkAcoplada->trigger();
    EXPECT_TRUE(grafica->isWindow());
    EXPECT_FALSE(Pestanas()->isTabVisible(TFrmListaVueltas::PagGrafica));
    grafica->move(300, 120);
    grafica->resize(420, 300);
    grafica->AsignarTamanoFuente(15);
    Replay().SetFontSize(17);
    Cerrar();

    ASSERT_TRUE(Arrancar());
    log = FrmMain->FrmLapLog;
    EXPECT_FALSE(log->Acoplada());
    EXPECT_TRUE(log->isWindow());
    EXPECT_TRUE(log->isVisible());
    EXPECT_EQ(log->pos(), QPoint(140, 90));
    EXPECT_EQ(log->size(), QSize(330, 250));
    EXPECT_FALSE(PanelLapLog()->isVisible()) << "the log fills the console";
    EXPECT_EQ(log->Lista()->font().pointSize(), 13);
    EXPECT_EQ(log->Lista()->columnWidth(0), 205);
    EXPECT_EQ(log->Lista()->columnWidth(1), 57);
    grafica = Grafica();
    EXPECT_FALSE(grafica->Acoplada());
    EXPECT_TRUE(grafica->isWindow());
    EXPECT_TRUE(grafica->isVisible());
    EXPECT_FALSE(grafica->ChkAcoplada->isChecked());
    EXPECT_FALSE(Pestanas()->isTabVisible(TFrmListaVueltas::PagGrafica));
    EXPECT_EQ(grafica->pos(), QPoint(300, 120));
    EXPECT_EQ(grafica->size(), QSize(420, 300));
    EXPECT_EQ(grafica->TamanoFuente(), 15);
    EXPECT_EQ(Replay().FontSize(), 17);

    log->close();
    EXPECT_TRUE(log->Acoplada());
    EXPECT_TRUE(log->isVisible());
    EXPECT_GT(SplitterLog()->sizes().value(1), 0);
    grafica->close();
    EXPECT_TRUE(grafica->Acoplada());
    EXPECT_FALSE(grafica->isWindow());
    EXPECT_TRUE(Pestanas()->isTabVisible(TFrmListaVueltas::PagGrafica));
}

// A docked lap log the user dragged shut stays shut after a new start, and the log keeps the console; -resetView
// opens it again at the standard width.
TEST_F(DockableWindows, ALapLogDraggedShutStaysShut)
{
    Ini();
    ASSERT_TRUE(Arrancar());
    const QList<int> abierto = SplitterLog()->sizes();
    ASSERT_GT(abierto.value(1), 0);
    SplitterLog()->setSizes({abierto.value(0) + abierto.value(1), 0});
    ASSERT_EQ(SplitterLog()->sizes().value(1), 0);
    Cerrar();

    ASSERT_TRUE(Arrancar());
    EXPECT_TRUE(FrmMain->FrmLapLog->Acoplada());
    EXPECT_EQ(SplitterLog()->sizes().value(1), 0);
    EXPECT_GT(SplitterLog()->sizes().value(0), 0);
    Cerrar();

    ASSERT_TRUE(Arrancar({QStringLiteral("-resetView")}));
    EXPECT_TRUE(PanelLapLog()->isVisible());
    EXPECT_GE(SplitterLog()->sizes().value(1), FrmMain->FrmLapLog->Lista()->columnWidth(0));
}

// In the race window the panel over the chart shows the race's description, and the type the user picks with "A+"
// and "a-" comes back after a close and a new start.
TEST_F(DockableWindows, TheChartTypeTheUserPickedComesBack)
{
    Ini();
    ASSERT_TRUE(Arrancar());
    FrmMain->Configuracion().description = QStringLiteral("Final A Touring");
    Pestanas()->setCurrentIndex(TFrmListaVueltas::PagGrafica);
    QApplication::processEvents();
    const QLabel *descripcion = Grafica()->findChild<QLabel *>(QStringLiteral("lDescripcionCarrera"));
    ASSERT_TRUE(descripcion);
    EXPECT_TRUE(descripcion->isVisible());
    EXPECT_EQ(descripcion->text(), QStringLiteral("Final A Touring"));
    auto *mas = Grafica()->findChild<QToolButton *>(QStringLiteral("AumentarFontVueltas"));
    auto *menos = Grafica()->findChild<QToolButton *>(QStringLiteral("DisminuirFontVueltas"));
    ASSERT_TRUE(mas && menos);
    Grafica()->AsignarTamanoFuente(11);
    mas->click();
    mas->click();
    mas->click();
    menos->click();
    EXPECT_EQ(Grafica()->TamanoFuente(), 13);
    Cerrar();

    ASSERT_TRUE(Arrancar());
    EXPECT_EQ(Grafica()->TamanoFuente(), 13);
}
