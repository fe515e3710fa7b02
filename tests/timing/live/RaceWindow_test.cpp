/*
 * Runs the timing program in process on a temporary folder and checks the race window as an
 * operator meets it, from start-up to shutdown. A case writes its settings and race file, then
 * builds ProgramaKolvar and calls Arrancar; from there the globals FrmMain, FrmOpciones,
 * FrmPilotos, FrmLOG and Ajustes carry the state the checks read. ScriptedPrompt and ModalAnswer
 * answer the modal windows, so their answers are queued before the action that opens one. Times
 * are fractions of a day, hence the factors of 86400. Cases that start the program in a loop take
 * it down themselves between rounds.
 */
#include "uLiveConfig.h"
#include "CanalGestor.h"
#include "ManagerServices.h"
#include "ProgramTestSupport.h"
#include "IniFile.h"
#include "KolvarTest.h"
#include "ModalAnswer.h"
#include "LiveTestSupport.h"
#include "ProgramFolder.h"
#include "InterfacesContador.h"
#include "ProgramaKolvar.h"
#include "DisplayGamma.h"
#include "EventLoopWait.h"
#include "PtyPair.h"
#include "RaceControl.h"
#include "RaceListRows.h"
#include "RaceWindowTeams.h"
#include "ReceptorVueltas.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "TextFile.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uDBPiloto.h"
#include "uFrmEntrenos.h"
#include "uFrmInfo.h"
#include "uGlobal.h"
#include "uFrmListaVueltas.h"
#include "ufrmBestLaps.h"
#include "uFrmMain.h"
#include "uFrmPanelSesiones.h"
#include "uFrmTxDebug.h"
#include "uLVLog.h"
#include "WindowMessages.h"
#include "uOpciones.h"
#include "PaginasRed.h"
#include "RaceSettings.h"
#include "ExternalDisplays.h"
#include "uFrmVideoBanner.h"
#include "ServicioVisores.h"
#include "LiveServices.h"
#include "LocaleGuard.h"
#include "uClases.h"
#include "SqlQuery.h"
#include "MenuKeys.h"
#include "LaptopScreen.h"
#include "WindowTexts.h"

#include "../../liveapi/LiveApiStub.h"
#include "EventLoopWait.h"

#include <QAction>
#include <QSplitter>
#include <QAbstractButton>
#include <QRadioButton>
#include <QGroupBox>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QScrollBar>
#include <QScrollArea>
#include <QCheckBox>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QClipboard>
#include <QColorDialog>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTreeWidget>
#include <QMenu>
#include <QPushButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QToolBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QFontInfo>
#include <QFontMetrics>
#include <QtEndian>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <utility>

using namespace timing;
using testsupport::ModalAnswer;
using testsupport::ScriptedPrompt;
using testsupport::WaitUntil;
using testsupport::TempDir;
using testsupport::WaitUntil;

namespace {

// A file dialog answered with `path`, as a user types it: selectFile leaves alone the name field that has the focus,
// and whether it has depends on when the window manager gives it.
void ElegirFichero(QDialog &d, const QString &path)
{
    // The cast is unchecked, so this answer may only be queued where the next modal window is a
    // QFileDialog. The name field is found by the object name it has inside Qt's own widget
    // dialog.
    auto &dialogo = static_cast<QFileDialog &>(d);
    dialogo.selectFile(path);
    dialogo.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
    d.accept();
}

// Race control's alarms as the window sets them off.
class SonidoRegistrado : public RaceSound {
public:
    // The flag is dropped and the ids are kept in the order race control raises them, so that a
    // test can ask whether a given alarm sounded after a window message.
    void ReproducirAlarma(int id, bool) override { alarmas << id; }
    QList<int> alarmas;
};

// A GNU catalogue with the given translations.
QByteArray Catalogo(const QList<QPair<QString, QString>> &textos)
{
    // Four buffers are filled side by side and joined at the end, because a table entry needs the
    // file offset of a text that lies behind both tables: header, originals table, translations
    // table, then the texts.
    QByteArray cabecera, originales, traducciones, datos;
    const quint32 n = quint32(textos.size());
    // The header is seven 32-bit words, 28 bytes. A text takes 8 bytes (length and offset) in
    // either table, 16 in all, so with three texts the texts themselves begin at 28 + 48 = 76.
    const quint32 inicioTablas = 28, inicioDatos = inicioTablas + 16 * n;
    QList<QByteArray> o, t;
    for (const auto &p : textos) {
        o << p.first.toUtf8();
        t << p.second.toUtf8();
    }
    // Appends one 32-bit word with its low byte first whatever the machine's own order is. The
    // header's first word goes through it too, so a reader meets one byte order in the whole
    // catalogue.
    auto palabra = [](QByteArray &b, quint32 v) {
        char bytes[4];
        qToLittleEndian(v, bytes);
        b.append(bytes, 4);
    };
    // Running file offset of the next text. It grows by the length in bytes plus one for the
    // closing zero, while the length in the table leaves that zero out. Lengths are of the UTF-8
    // form: "Sin conexión" has 12 characters but 13 bytes, so its entry says 13 and the next text
    // starts 14 further on.
    quint32 posicion = inicioDatos;
    for (const QByteArray &s : o) {
        palabra(originales, quint32(s.size()));
        palabra(originales, posicion);
        datos += s + '\0';
        posicion += quint32(s.size()) + 1;
    }
    // The translations go on from where the originals ended: posicion is not reset, since both
    // sets of texts share the one data buffer.
    for (const QByteArray &s : t) {
        palabra(traducciones, quint32(s.size()));
        palabra(traducciones, posicion);
        datos += s + '\0';
        posicion += quint32(s.size()) + 1;
    }
    // Header words in their fixed order: magic number, revision, number of texts, the offsets of
    // the two tables, and an empty hash table. The second table lies 8 bytes per text behind the
    // first, at 28 + 24 = 52 for three texts.
    palabra(cabecera, 0x950412de);
    palabra(cabecera, 0);
    palabra(cabecera, n);
    palabra(cabecera, inicioTablas);
    palabra(cabecera, inicioTablas + 8 * n);
    palabra(cabecera, 0);
    palabra(cabecera, 0);
    return cabecera + originales + traducciones + datos;
}

// Base of the window tests. GoogleTest builds a new object for each test, so every test has a
// program folder of its own; within one test the folder stays, and a second start finds the
// database and settings the first one left.
class RaceWindow : public ::testing::Test {
protected:
    // MultiInstancia is a global that outlives any one program of the test process, so it is set
    // before each test instead of being taken as it was left.
    void SetUp() override { MultiInstancia = false; }
    void TearDown() override { livetest::CerrarPrograma(); }

    // Closes the program a loop of cases started, so that the next case starts it afresh.
    static void CerrarPrograma()
    {
        // The main window goes first and the about window after it, if there is one. Callers do
        // this while the round's ProgramaKolvar is still in scope, so that object is destroyed
        // after its windows; pointers to cars taken during the round are dead from here on.
        delete FrmMain;
        if (FrmInfo)
            delete FrmInfo;
        // Settings live in a global, so they go back to their defaults here; otherwise values of
        // this round would still be in memory when the next program starts.
        Ajustes = TAjustes();
    }

    ProgramaKolvar::Opciones opciones()
    {
        // Called for each start, with the same folder each time: that is what lets one case
        // prepare the database in a first program and use it in a second.
        return livetest::OpcionesRapidas(dir.path(), programa_.shipped);
    }

    // Ana and Bea in the race window, with no minimum lap time.
    static void DosCochesSinTiempoMinimo()
    {
        // Entries are pasted as tab-separated lines, one car to a line, with the name in the third
        // field.
        FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n0\t2\tBea\n"));
        // The text alone is not relied on: the change handler is called directly to carry the 0
        // into the race. With it, key presses a few hundredths of a second apart count as laps,
        // which keeps these tests short.
        FrmMain->ETiempoMinimo->setText(QStringLiteral("0"));
        FrmMain->ETiempoMinimoChange();
    }

    // Starts a practice and counts three laps of the first car from the keyboard; false when it did not start.
    static bool PracticaConTresVueltas()
    {
        // The button does not start the clock at once, so the keys may only be pressed after the
        // wait has succeeded: a press before the clock runs would add no lap.
        FrmMain->BtnEntrenar->trigger();
        if (!EsperarReloj())
            return false;
        for (int i = 0; i < 3; ++i) {
            // Adds 60 ms to the 30 ms that Tecla waits itself, so that the presses lie far enough
            // apart for the laps to have a length that can be measured and compared.
            livetest::Settle(60);
            Tecla(Qt::Key_F1);
        }
        return true;
    }

    // Runs the message loop until the start-up timer has run.
    static void EsperarArranque() { livetest::WaitUntil([] { return !EnArranque; }, 5000); }

    static QStringList Log() { return livetest::TextosRegistro(); }

    // Settings written before the start, as a user's kolvar.ini.
    void Ini(const QByteArray &extra)
    {
        // Has to be called before Arrancar, which reads the file. A second call in one test
        // replaces the whole file, so a loop of cases writes its own settings at the start of each
        // round.
        dir.write(QStringLiteral("kolvar.ini"), livetest::ProgramFolder::SettingsText(extra));
    }
    // The same with keys of the race and general sections.
    void IniCarrera(const QByteArray &carrera, const QByteArray &configuracion = {})
    {
        // Writes the section headings itself, because the given keys must land inside [CARRERA]
        // and [CONFIGURACION] and not in a section added behind them. Each line passed in has to
        // end in a line break, or the heading that follows would run on in the same line.
        dir.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n" + configuracion +
                                                    "[CARRERA]\r\n" + carrera + "[ALARMAS]\r\n[MONITOR]\r\n");
    }

    // Starts the program with the RiCino unit on `pty` switched on, which answers the connection request.
    static bool ArrancarConRicino(ProgramaKolvar &programa, testsupport::PtyPair &pty)
    {
        // The unit answers the program's first order; a busy machine may take a while to start the program.
        std::thread unidad([&pty] {
            // The unit's side needs a thread of its own, since Arrancar occupies this one until
            // the program has started. When no connection order arrives within 30 seconds nothing
            // is answered, and the thread still ends, so the join below cannot hang on it.
            if (pty.read(30000).contains("%C&"))
                pty.write("%A&");
        });
        const bool arrancado = programa.Arrancar();
        // Joined on success and on failure alike: the thread uses pty by reference and must have
        // ended before the caller can destroy it.
        unidad.join();
        return arrancado;
    }
    void IniRicino(const testsupport::PtyPair &pty)
    {
        // The pseudo-terminal's device path takes the place of a serial port name, so the program
        // opens it as it would a real port while the test reads and writes the other end.
        Ini("[RICINO]\r\nActivar=1\r\nPuerto=" + pty.devicePath().toUtf8() + "\r\n");
    }

    // The path is the same for every race, so a later call in one test replaces the earlier race.
    // What comes back is the full path, ready to be given to the program as its command-line
    // argument.
    QString Carrera(const QByteArray &lineas) { return dir.write(QStringLiteral("carreras/final.rcf"), lineas); }

    // A race of one car (Ana, counted with F1) loaded from its race file, started without a countdown.
    bool ArrancarCarrera(ProgramaKolvar &programa)
    {
        if (!programa.Arrancar())
            return false;
        // Set after the start, because start-up fills these parameters from the settings, and
        // before the race begins, because the start reads them. With "0" the clock starts without
        // counting down.
        FrmMain->Sesion().Param.CuentaAtras = QStringLiteral("0");
        return true;
    }
    QString CarreraDeAna()
    {
        // A car line holds the number, the driver's id, the transponder, one more field and the
        // name. The minimum lap of 0 lets quick key presses count, and 600 seconds are long enough
        // that the race does not run out while a test is busy with it.
        return Carrera("manager: KOLVAR\r\ndescription: Final A\r\nmin_lap_time: 0\r\nduration: 600\r\n"
                       "car: 1 -1 11 0 Ana\r\n");
    }
    // A start button only opens the session; the clock begins later, from a timer handled in the
    // event loop. Tests therefore wait here, for 5 seconds at most, before they count laps.
    static bool EsperarReloj() { return livetest::WaitUntil([] { return FrmMain->CarreraIniciada(); }, 5000); }
    // Starts the loaded race from the toolbar, answering the start question with "Iniciar Carrera".
    static bool IniciarCarrera(ModalAnswer &dialogos)
    {
        // Only a session with laps asks whether to start anew.
        if (FrmMain->VueltasSesion().Count() > 0)
            dialogos.Click(QStringLiteral("BtnIniciar"));
        FrmMain->BtnInicio->trigger();
        return EsperarReloj();
    }
    static void Tecla(int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The wait lets pending events run and moves the clock on, so that two presses in a row do
        // not fall on the same instant. The event then goes straight to the car list, which makes
        // the tests independent of which window has the keyboard focus.
        livetest::Settle(30);
        QKeyEvent e(QEvent::KeyPress, tecla, mods);
        QCoreApplication::sendEvent(FrmMain->LVCoches, &e);
    }
    static QColor ColorReloj() { return FrmMain->lCrono->palette().color(QPalette::Window); }
    static QColor Color(platform::TColor c) { return platform::ToQColor(c); }

    // Members are built in the order written here. dir is another name for the folder inside
    // programa_, so it has to stay below it.
    livetest::RuntimeFolder runtime_;
    livetest::ProgramFolder programa_;
    TempDir &dir = programa_.dir;
};

}  // namespace

// Start-up builds what the window works with, each ready when the next needs it: the log, the drivers window with
// its open database and the classes, the options window holding the settings it read, race control with the
// window's displays and dialogs, the lap counters, and the race parameters shown from the settings.
TEST_F(RaceWindow, StartUpCreatesTheObjectsTheWindowWorksWith)
{
    // Both values are checked in the form they take later: 900 seconds show as 15 in the minutes
    // editor, and the 7 seconds are stored in the race as 7/86400 of a day.
    IniCarrera("Duracion=900\r\nMinimoVuelta=7\r\n");
    ProgramaKolvar programa({QStringLiteral("-debug")}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    ASSERT_NE(FrmMain, nullptr);
    // Arrancar returns before the start-up timer has fired, and EnArranque stays set until then.
    // What depends on a finished start has to wait here first.
    EsperarArranque();
    EXPECT_FALSE(EnArranque) << "the start-up timer has run";
    ASSERT_NE(FrmLOG, nullptr);
    EXPECT_EQ(FrmLOG->window(), FrmMain) << "the log is docked in the window";
    EXPECT_FALSE(FrmLOG->Eventos().empty());
    ASSERT_NE(FrmPilotos, nullptr);
    EXPECT_TRUE(FrmPilotos->DB().isOpen());
    ASSERT_NE(FrmOpciones, nullptr);
    EXPECT_EQ(FrmOpciones->parent(), FrmMain);
    EXPECT_EQ(FicheroIni, dir.file(QStringLiteral("kolvar.ini")));
    EXPECT_EQ(Ajustes.Carrera.Duracion.valor, 900) << "the settings file was read";
    // Race control exists and was given the window's pieces before the settings were applied to it.
    EXPECT_NE(FrmMain->Sesion().Pantallas, nullptr);
    EXPECT_NE(FrmMain->Sesion().Dialogos, nullptr);
    EXPECT_EQ(FrmMain->EMDuracion->text(), QStringLiteral("15"));
    EXPECT_DOUBLE_EQ(FrmMain->Configuracion().min_lap_time * 86400, 7);
    EXPECT_EQ(FrmMain->LVCoches->model(), &FrmMain->ModeloCoches());
    // The settings name no lap counter, so the idle state is expected throughout: the family is
    // closed, the status text says there is no connection, and the red light shows in place of the
    // green one.
    EXPECT_FALSE(FrmMain->Contadores().Abierto(TFamiliaContador::Ricino)) << "no lap counter switched on";
    EXPECT_EQ(FrmMain->TextoEstadoContador(), QStringLiteral("Sin conexión"));
    EXPECT_FALSE(FrmMain->LuzRoja->isHidden());
    EXPECT_TRUE(FrmMain->LuzVerde->isHidden());
}

TEST_F(RaceWindow, LapCounterSwitchedOnInTheSettingsIsOpenedAtStartUp)
{
    // The test holds the unit's end of a pseudo-terminal and the program opens the other as its
    // serial port. The pair is made before the settings are written, because they need its device
    // path.
    testsupport::PtyPair pty;
    IniRicino(pty);
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(ArrancarConRicino(programa, pty));
    EXPECT_TRUE(FrmMain->Contadores().Abierto(TFamiliaContador::Ricino));
    const QStringList log = Log();
    const qsizetype conectando = log.indexOf(QStringLiteral("RiCino conectando ..."));
    ASSERT_GE(conectando, 0);
    // This one comparison checks two things. If the "Activo" line were missing, indexOf would give
    // -1, which is below the place found for "conectando"; if it is there, it has to come after
    // it.
    EXPECT_GT(log.indexOf(QStringLiteral("RiCino Activo")), conectando);
    EXPECT_TRUE(Ajustes.Contadores.Ricino.Activar.valor);
}

TEST_F(RaceWindow, RaceFileOnTheCommandLineIsLoadedIntoTheWindow)
{
    // The file sets its own duration and minimum lap. The 8 seconds found in the race afterwards
    // show that the file's value was taken over from the start-up settings.
    const QString fichero = Carrera("manager: KOLVAR\r\ndescription: Final A\r\nduration: 300\r\nmin_lap_time: 8\r\n"
                                    "car: 1 0 111 0 Ana\r\ncar: 2 0 222 0 Bea\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EXPECT_TRUE(FrmMain->PasosCreacion().contains(QStringLiteral("TConfiguracion.LeerFicheroCarrera")));
    ASSERT_EQ(FrmMain->ListaCoches().size(), 2);
    EXPECT_EQ(FrmMain->ListaCoches()[0]->Nombre, QStringLiteral("Ana"));
    EXPECT_EQ(FrmMain->lDescripcion->text(), QStringLiteral("Final A"));
    // The session keeps the path without its extension, so "carreras/final.rcf" on the command
    // line is remembered as "carreras/final". The same stem names the files that are written
    // beside the race.
    EXPECT_EQ(FrmMain->Sesion().FicheroCarrera, dir.file(QStringLiteral("carreras/final")));
    EXPECT_DOUBLE_EQ(FrmMain->Configuracion().min_lap_time * 86400, 8);
    EXPECT_FALSE(FrmMain->TerminacionSolicitada());
    EXPECT_EQ(FrmMain->LVCoches->model()->rowCount(), 2);
}

// On a 1366 x 768 screen, less the panel and the title bar, every column of the car list and the whole legend of the
// lap times show without scrolling, each column at least as wide as its title, in Spanish and in German (the
// longest texts).
TEST_F(RaceWindow, TheCarListsColumnsAndTheLapLegendFitALaptopScreen)
{
    // The measurements only mean something on a screen of laptop size. On another one the helper
    // takes the test over and the body below is not run here.
    if (!testsupport::EnPantallaPortatil()) {
        testsupport::PasaEnPantallaPortatil();
        return;
    }
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->showNormal();
    // Leaves 1350 × 698 pixels for the window, the room an operator has once the desktop has taken
    // its share.
    FrmMain->resize(1366 - 16, 768 - 70);
    for (const char *idioma : {"es", "de_DE", "fr_FR"}) {
        SCOPED_TRACE(idioma);
        FrmMain->CambiarIdioma(QString::fromLatin1(idioma));
        QCoreApplication::processEvents();
        QTreeView *lista = FrmMain->LVCoches;
        int total = 0;
        for (int id = 0; id < lista->header()->count(); ++id) {
            // Columns that are hidden or have no width take no room and show no title, so they
            // count neither towards the total nor in the title check.
            if (lista->isColumnHidden(id) || lista->columnWidth(id) == 0)
                continue;
            total += lista->columnWidth(id);
            EXPECT_GE(lista->columnWidth(id), lista->header()->sectionSizeHint(id))
                << lista->model()->headerData(id, Qt::Horizontal).toString().toStdString();
        }
        // The sum of the shown columns has to fit the viewport, the list's inner area; one pixel
        // more and the list would need a horizontal scroll bar.
        EXPECT_LE(total, lista->viewport()->width());
        // A usual full name stays whole in a bold row where the other columns' titles leave the room (French
        // titles take all but 39 pixels of it: the name gives them up last).
        QFont negrita = lista->font();
        negrita.setBold(true);
        const int nombre = QFontMetrics(negrita).horizontalAdvance(QStringLiteral("Jean-Philippe Martin"));
        EXPECT_GE(lista->columnWidth(3), QLatin1String(idioma) == QLatin1String("fr_FR") ? nombre - 40 : nombre);
        const auto *leyenda = FrmMain->findChild<QScrollArea *>(QStringLiteral("MarcoLeyenda"));
        ASSERT_NE(leyenda, nullptr);
        EXPECT_FALSE(leyenda->horizontalScrollBar()->isVisible()) << leyenda->width() << " < "
                                                                  << leyenda->widget()->minimumSizeHint().width();
    }
    FrmMain->CambiarIdioma(QStringLiteral("es"));

    // The fitted widths are not stored as the operator's: on a wider screen the next start shows the usual ones.
    const int piloto = int(ColumnaCoche::Piloto);
    // Makes sure the narrow window really did squeeze the name column. If it still had its usual
    // width, the stored width and the shown one would agree anyway and the checks below would
    // prove nothing.
    ASSERT_LT(FrmMain->LVCoches->columnWidth(piloto), ColumnaLista(piloto).ancho);
    const QString guardado = dir.file(QStringLiteral("guardado.ini"));
    FrmOpciones->GuardarConfiguracion(guardado);
    const QStringList anchos = platform::IniFile(guardado)
                                   .readString(QStringLiteral("LISTA_CLASIFICACION"), QStringLiteral("AnchoColumnas"))
                                   .split(QLatin1Char(','));
    ASSERT_GT(anchos.size(), piloto);
    EXPECT_EQ(anchos[piloto].toInt(), ColumnaLista(piloto).ancho);
    // At 2400 pixels nothing has to be squeezed, so reading the stored widths back must give the
    // name column its usual width again.
    FrmMain->resize(2400, 900);
    QCoreApplication::processEvents();
    FrmMain->CargarColumnasLista(platform::IniFile(guardado));
    QCoreApplication::processEvents();
    EXPECT_EQ(FrmMain->LVCoches->columnWidth(piloto), ColumnaLista(piloto).ancho);
}

// On a laptop's screen a class shows whole in the car list, in the Czech that found it cut ("Ce..."), and so does every
// driver's name of the race and every title: where all of them need more than the screen's width, the list scrolls
// rather than cut one.
TEST_F(RaceWindow, AClassShowsWholeInTheCarListOnALaptopScreen)
{
    if (!testsupport::EnPantallaPortatil()) {
        testsupport::PasaEnPantallaPortatil();
        return;
    }
    const QString fichero = Carrera("manager: KOLVAR\r\ndescription: Final A\r\nduration: 300\r\n"
                                    "car: 1 0 111 0 Ana\r\ncar: 2 0 222 0 Přemysl Kořínek\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->showNormal();
    FrmMain->resize(1366 - 16, 768 - 70);
    // The language belongs to the whole process, so it is put back on every way out, a failed
    // ASSERT included. The guard is made after the program has started, since it needs FrmMain.
    const auto espanol = qScopeGuard([] { FrmMain->CambiarIdioma(QStringLiteral("es")); });
    FrmMain->CambiarIdioma(QStringLiteral("cs_CZ"));
    for (TCoche *c : FrmMain->ListaCoches()) {
        c->SetClase(QStringLiteral("Cestovní 1/10"));
        // SetClase changes the car alone; its row in the list shows the new class once
        // ActualizaCoche has rewritten it.
        FrmMain->Carrera->Filas.ActualizaCoche(c, true);
    }
    QTreeView *lista = FrmMain->LVCoches;
    // A cell fits when the width its contents ask for is no more than the column has. Comparing
    // sizes catches a shortened text without looking at what was painted.
    const auto cabe = [lista](int fila, ColumnaCoche columna) {
        const QModelIndex celda = lista->model()->index(fila, int(columna));
        return lista->sizeHintForIndex(celda).width() <= lista->columnWidth(int(columna));
    };
    // The columns are fitted again from the event loop, after the rows have changed, so the class
    // is waited for. The driver names are checked after that, because by then the room has been
    // shared out.
    EXPECT_TRUE(livetest::WaitUntil([&] { return cabe(0, ColumnaCoche::Clase) && cabe(1, ColumnaCoche::Clase); }))
        << lista->columnWidth(int(ColumnaCoche::Clase));
    for (int fila = 0; fila < 2; ++fila)
        EXPECT_TRUE(cabe(fila, ColumnaCoche::Piloto)) << fila;
    for (int id = 0; id < lista->header()->count(); ++id) {
        if (!lista->isColumnHidden(id)) {
            EXPECT_GE(lista->columnWidth(id), lista->header()->sectionSizeHint(id))
                << lista->model()->headerData(id, Qt::Horizontal).toString().toStdString();
        }
    }
}

// The record beside the fastest lap is the race's class record, said as such: a faster class's holder, who does
// not run in this race, is not shown; a race without a class shows the overall record.
TEST_F(RaceWindow, TheRecordShownIsTheRacesClassRecord)
{
    // The class id ties the race to class 2, so the record of class 1 must not be the one shown
    // although it is the faster.
    const QString fichero = Carrera("manager: KOLVAR\r\ndescription: Final A\r\nduration: 300\r\nclassid: 2\r\n"
                                    "car: 1 0 111 0 Ana\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    platform::SqlExec(FrmPilotos->DB(), QStringLiteral("INSERT INTO CLASE (clase_id, nombre) VALUES (1, 'Rapida'), "
                                                       "(2, 'Lenta')"));
    // The classes were added behind the program's back with plain SQL. They have to be loaded
    // again before BuscarClase can find them and a record can be set.
    Clases.Cargar(FrmPilotos->DB());
    // Eric's 8 seconds in class 1 beat Bea's 11 seconds in class 2. That makes him the overall
    // record and her the class record, so the label's text tells which of the two rules was used.
    Clases.ActualizarMejorTiempo(Clases.BuscarClase(1), 8.0 / 86400, 1, QStringLiteral("Eric"));
    Clases.ActualizarMejorTiempo(Clases.BuscarClase(2), 11.0 / 86400, 2, QStringLiteral("Bea"));
    FrmMain->MostrarRecordCircuito();
    EXPECT_TRUE(FrmMain->lRecordCircuito->text().contains(QStringLiteral("Bea"))) << FrmMain->lRecordCircuito->text().toStdString();
    EXPECT_FALSE(FrmMain->lRecordCircuito->text().contains(QStringLiteral("Eric")));
    EXPECT_TRUE(FrmMain->lRecordCircuito->text().startsWith(QStringLiteral("Record Circuito: ")));

    // With class 0 the race has no class and the overall record is right. The label is worked out
    // when MostrarRecordCircuito is called, hence the second call after the change.
    FrmMain->Configuracion().classId = 0;
    FrmMain->MostrarRecordCircuito();
    EXPECT_TRUE(FrmMain->lRecordCircuito->text().contains(QStringLiteral("Eric")));
    // The records are kept in the global Clases and not in the window, so they are cleared here to
    // keep Eric and Bea out of the tests that follow.
    Clases.ReiniciarMejoresTiempos();
}

// A race file with a 2 MB driver name and description: the window lists, heads and describes them as the database
// holds them, and the log names the lines that were cut.
TEST_F(RaceWindow, HugeTextsOfARaceFileAreShownAsTheDatabaseHoldsThem)
{
    // 2 × 1024 × 1024 is 2097152, the length the log lines state. From the same text the name
    // keeps its first 50 characters and the description its first 100.
    const QByteArray enorme(2 * 1024 * 1024, 'N');
    const QString fichero = Carrera("manager: KOLVAR\r\ndescription: " + enorme + "\r\nduration: 300\r\n"
                                    "car: 1 0 111 0 " + enorme + "\r\ncar: 2 0 222 0 Bea\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    const QString nombre = QString::fromLatin1(enorme.left(50));
    ASSERT_EQ(FrmMain->ListaCoches().size(), 2);
    EXPECT_EQ(FrmMain->ListaCoches()[0]->Nombre, nombre);
    EXPECT_EQ(FrmMain->lDescripcion->text(), QString::fromLatin1(enorme.left(100)));
    ASSERT_NE(FrmMain->FrmListaVueltas, nullptr);
    QStringList cabeceras;
    const QAbstractItemModel &rejilla = FrmMain->FrmListaVueltas->Rejilla();
    for (int c = 0; c < rejilla.columnCount(); ++c)
        cabeceras << rejilla.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_TRUE(cabeceras.contains(nombre)) << cabeceras.join(QLatin1Char('|')).left(500).toStdString();
    for (const QString &c : cabeceras)
        EXPECT_LE(c.size(), 100);
    const QStringList log = Log();
    // The expected messages name the place as well as the sizes: the description is the second
    // line of the race file and the first car its fourth, where the name is the fifth field.
    // Exactly one match each means that a cut is reported once.
    for (const QString &linea : {QStringLiteral("línea 2: el valor de description tiene 2097152 caracteres; se toman "
                                                "los 100 primeros."),
                                 QStringLiteral("línea 4: el campo 5 de car tiene 2097152 caracteres; se toman los 50 "
                                                "primeros.")})
        EXPECT_EQ(log.filter(linea).size(), 1) << linea.toStdString();
}

// A race that cannot be read is a failed start, not an empty race: Arrancar returns false, one
// error names the text that could not be read, and the window has asked for the program's end.
TEST_F(RaceWindow, BrokenRaceFileEndsTheProgramWithItsReason)
{
    const QString fichero = Carrera("manager: KOLVAR\r\nrun: uno\r\n");
    // The error appears while Arrancar is running, so the object that answers it has to exist
    // before the program starts. An error nobody answers would hold the test up.
    ScriptedPrompt prompt;
    ProgramaKolvar programa({fichero}, opciones());
    EXPECT_FALSE(programa.Arrancar());
    // The window exists even after a failed start. It is the one that carries the request to end,
    // and the fixture still closes it.
    ASSERT_NE(FrmMain, nullptr);
    EXPECT_TRUE(FrmMain->TerminacionSolicitada());
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("uno"))) << prompt.shown[0].text;
}

TEST_F(RaceWindow, ShutdownClosesTheLapCounterAndSavesTheSettings)
{
    testsupport::PtyPair pty;
    IniRicino(pty);
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(ArrancarConRicino(programa, pty));
    EsperarArranque();
    // The window's editors are changed without going through the options, so what is found in the
    // file afterwards can only have been collected from the window while it closed.
    FrmMain->ETiempoSalidas->setText(QStringLiteral("7"));
    // The settings take the duration the window shows.
    FrmMain->EMDuracion->setText(QStringLiteral("7"));
    FrmMain->EHDuracionChange();
    // close() runs the shutdown but leaves the FrmMain object in place, which is why its port and
    // the log can still be read below. The 7 minutes shown in the editor are stored as 7 × 60 =
    // 420 seconds.
    FrmMain->close();
    EXPECT_FALSE(FrmMain->Contadores().ComPort1.IsOpen());
    EXPECT_TRUE(Log().contains(QStringLiteral("Puerto ") + pty.devicePath() + QStringLiteral(" cerrado")));
    EXPECT_TRUE(Log().contains(QStringLiteral("FINAL DE EVENTOS DE CARRERA")));
    platform::IniFile ini(dir.file(QStringLiteral("kolvar.ini")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("CARRERA"), QStringLiteral("Duracion"), 0), 420);
    EXPECT_TRUE(ini.valueExists(QStringLiteral("CONFIGURACION"), QStringLiteral("PanelLogContainerWidth")));
}

// "Componentes" of a car opened from the drivers window: the team editor picks members in a drivers window of its
// own, which leaves out the team itself.
TEST_F(RaceWindow, TheTeamEditorOverTheDriversWindowAddsMembersFromAWindowOfItsOwn)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    // Both are saved first, because the list of the picker is compared by driver id. A saved
    // driver has an id above 0, as the assertion on ana makes sure.
    TCoche equipo;
    equipo.SetNombre(QStringLiteral("Equipo Rojo"));
    equipo.EsEquipo = true;
    FrmPilotos->Registros().GuardarPiloto(equipo);
    TCoche ana;
    ana.SetNombre(QStringLiteral("Ana"));
    FrmPilotos->Registros().GuardarPiloto(ana);
    ASSERT_GT(ana.IdPiloto, 0);
    // Shown without modality, the drivers window stays open beneath without blocking the team
    // editor that is opened over it.
    FrmPilotos->setWindowModality(Qt::NonModal);
    FrmPilotos->show();  // open below, as when the car came from it

    ModalAnswer dialogos;
    bool anadir = false;
    QList<int> listados;
    QObject *segunda = nullptr;
    // Answers are used in the order they are queued: this one for the team editor, the next for
    // the drivers window its button opens.
    dialogos.Then([&](QDialog &editor) {
        auto *b = editor.findChild<QAbstractButton *>(QStringLiteral("BtnAgregar"));
        anadir = b && b->isVisible();
        // Clicked from the event loop: the answer to the window it opens comes from a later poll.
        QTimer::singleShot(0, &editor, [b, &editor] {
            if (b)
                b->click();
            // The click above comes back only when the drivers window it opened has been closed,
            // so the editor is rejected last and the two windows close from the inside out.
            editor.reject();
        });
    });
    dialogos.Then([&](QDialog &pilotos) {
        // Kept as a bare address to compare with FrmPilotos afterwards. The window it points to
        // has gone by then, so it must not be used for anything else.
        segunda = &pilotos;
        if (auto *p = qobject_cast<TFrmPilotos *>(&pilotos))
            listados = p->IdsListados();
        pilotos.reject();
    });
    EditarEquipoCarrera(*FrmMain, equipo);
    FrmPilotos->hide();
    EXPECT_TRUE(anadir);
    EXPECT_NE(segunda, static_cast<QObject *>(FrmPilotos));
    EXPECT_TRUE(listados.contains(ana.IdPiloto));
    // The team is a stored driver just as Ana is, so its absence from the list comes from leaving
    // it out on purpose and not from a missing record.
    EXPECT_FALSE(listados.contains(equipo.IdPiloto));
}

TEST_F(RaceWindow, DesktopSessionCannotEndWhileARaceRuns)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EXPECT_TRUE(FrmMain->PuedeTerminarSesion());
    // A start counter other than 0 is enough to hold the desktop session, so the test sets it
    // directly and needs no real race. It goes back to 0 at the end, which leaves the fixture an
    // idle window to close.
    FrmMain->ContadorInicio = 1;
    EXPECT_FALSE(FrmMain->PuedeTerminarSesion());
    FrmMain->ContadorInicio = 0;
}

TEST_F(RaceWindow, HeaderClicksSortTheList)
{
    // The cars are entered in neither alphabetical order nor its reverse, so both clicks below
    // have to move rows to pass.
    const QString fichero =
        Carrera("manager: KOLVAR\r\ncar: 1 -1 1 0 Carla\r\ncar: 2 -1 2 0 Ana\r\ncar: 3 -1 3 0 Bea\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    auto nombres = [] {
        QStringList n;
        for (const TCoche *c : FrmMain->ListaCoches())
            n << c->Nombre;
        return n;
    };
    // The first click on a column sorts it upwards and a second click on the same column turns the
    // order round.
    FrmMain->LVCochesColumnClick(int(ColumnaCoche::Piloto));
    EXPECT_EQ(nombres(), (QStringList{"Ana", "Bea", "Carla"}));
    FrmMain->LVCochesColumnClick(int(ColumnaCoche::Piloto));
    EXPECT_EQ(nombres(), (QStringList{"Carla", "Bea", "Ana"}));
    // Choosing a shown column in the columns menu hides it, and hiding means a width of 0; the
    // width is therefore what the settings need to remember.
    FrmMain->MostrarColumnasClick(int(ColumnaCoche::Clase));
    EXPECT_EQ(FrmMain->LVCoches->columnWidth(int(ColumnaCoche::Clase)), 0);
}

// The list's column order and widths come from the settings file and go back to it; a file without an order
// leaves the columns as they are, and a width of 0 unticks the column in "Mostrar Columnas".
TEST_F(RaceWindow, ListColumnsKeepTheirOrderAndWidthsInTheSettingsFile)
{
    // Widths wider than any title, so that nothing widens them; the class column hidden.
    const auto anchos = [](int columna, int ancho) {
        // Builds a width list in which no two shown columns are alike: 200 plus the column's id,
        // apart from the chosen one and the last, which is hidden. anchos(3, 222) begins
        // 200,201,202,222,204, so a width that lands on the wrong column is noticed.
        QStringList partes;
        for (int id = 0; id < NumeroColumnasLista; ++id)
            partes << QString::number(id == NumeroColumnasLista - 1 ? 0 : id == columna ? ancho : 200 + id);
        return partes.join(QLatin1Char(','));
    };
    // The order names just three of the columns. Those left out follow in their own order, so the
    // places from left to right are 3, 0, 1, 2, 4 and so on.
    Ini("[LISTA_CLASIFICACION]\r\nOrdenColumnas=3,0,1\r\nAnchoColumnas=" + anchos(3, 222).toLatin1() + "\r\n");
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    QHeaderView *cabecera = FrmMain->LVCoches->header();
    // logicalIndex goes from a place on the screen to the column standing there. Widths and
    // "Mostrar Columnas" use the column's id, which does not change when it is moved.
    for (auto [lugar, columna] : {std::pair{0, 3}, std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 2}, std::pair{4, 4}})
        EXPECT_EQ(cabecera->logicalIndex(lugar), columna) << lugar;
    EXPECT_EQ(FrmMain->LVCoches->columnWidth(3), 222);
    EXPECT_EQ(FrmMain->LVCoches->columnWidth(int(ColumnaCoche::Clase)), 0);
    EXPECT_FALSE(FrmMain->Columnas().Marcada(int(ColumnaCoche::Clase)));
    EXPECT_TRUE(FrmMain->Columnas().Marcada(3));

    // Column 5 stood behind 3,0,1,2,4 and goes to the front, so the saved order has to read
    // 5,3,0,1,2,4,6 and on. Its width changes as well, to show that widths are stored by column id
    // and not by place.
    cabecera->moveSection(cabecera->visualIndex(5), 0);
    FrmMain->LVCoches->setColumnWidth(5, 290);
    const QString guardado = dir.file(QStringLiteral("guardado.ini"));
    FrmOpciones->GuardarConfiguracion(guardado);
    const platform::IniFile ini(guardado);
    EXPECT_EQ(ini.readString(QStringLiteral("LISTA_CLASIFICACION"), QStringLiteral("OrdenColumnas")),
              QStringLiteral("5,3,0,1,2,4,6,7,8,9,10,11,12,13,14,15,16,17"));
    QStringList esperados = anchos(3, 222).split(QLatin1Char(','));
    esperados[5] = QStringLiteral("290");
    EXPECT_EQ(ini.readString(QStringLiteral("LISTA_CLASIFICACION"), QStringLiteral("AnchoColumnas")),
              esperados.join(QLatin1Char(',')));

    // Widths without an order change nothing.
    const QString sinOrden = dir.write(QStringLiteral("sinorden.ini"), "[LISTA_CLASIFICACION]\r\nAnchoColumnas=1,1,1\r\n");
    // The widths of 1 must be ignored as a whole when no order comes with them: column 5 keeps the
    // first place and column 0 its 200 pixels.
    FrmMain->CargarColumnasLista(platform::IniFile(sinOrden));
    EXPECT_EQ(cabecera->logicalIndex(0), 5);
    EXPECT_EQ(FrmMain->LVCoches->columnWidth(0), 200);
}

// Two cars with one transponder cannot be told apart at the line, so the check counts them as an
// error. The message gives the number of cars concerned, 2, and the log names the later car.
TEST_F(RaceWindow, VerificationReportsDuplicateTransponders)
{
    const QString fichero = Carrera("manager: KOLVAR\r\ncar: 1 -1 77 0 Ana\r\ncar: 2 -1 77 0 Bea\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    ScriptedPrompt prompt;
    FrmMain->Verificar1Click();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral(" 2 coches con el mismo transponder"));
    EXPECT_TRUE(Log().contains(QStringLiteral("CONFLICTO DE TRANSPONDER CON : 2-Bea")));
    // The conflict is also kept on the car itself, where the list model reads it, so the row goes
    // on warning after the message box has been closed.
    EXPECT_TRUE(CarListModel::Aviso(*FrmMain->ListaCoches()[0]));
}

TEST_F(RaceWindow, PastedEntriesAndDeletedCars)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("0\t3\tAna\n0\t1\tBea\n"));
    ASSERT_EQ(FrmMain->ListaCoches().size(), 2);
    // The second pasted field is not the start number. Bea comes with a 1 and Ana with a 3, yet
    // the cars are numbered in the order they were pasted, which makes Bea number 2.
    EXPECT_EQ(FrmMain->ListaCoches()[1]->Dorsal, 2);
    FrmMain->SeleccionarCocheBuscado(0);
    // Eliminar1Click acts on the selected row and asks first. The answer has to be in place before
    // the call, and the question's text shows that the car meant is the selected one.
    ScriptedPrompt prompt{platform::Button::Yes};
    FrmMain->Eliminar1Click();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("¿Desea eliminar al piloto \"1-Ana\"?"));
    ASSERT_EQ(FrmMain->ListaCoches().size(), 1);
    // The list on the screen and the race's own cars are two containers. A deletion has to reach
    // both, or the list would be left with a row for a car that has gone.
    EXPECT_EQ(FrmMain->Configuracion().Coches.size(), 1);
    EXPECT_TRUE(Log().contains(QStringLiteral("Coche eliminado. [Ana]")));
}

TEST_F(RaceWindow, DetectorNoticesReachRaceControl)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    SonidoRegistrado sonido;
    RaceSound *antes = FrmMain->Sesion().Sonido;
    // Race control is pointed at the recorder for the length of the test. The old pointer is kept,
    // because the recorder is a local object and the window outlives it.
    FrmMain->Sesion().Sonido = &sonido;
    // A sent message is handled before the call returns, so the log can be read at once. Its first
    // parameter is the number of milliseconds that appears in the log line.
    platform::SendMessage(FrmMain, 0x404, 1234, 0);
    EXPECT_TRUE(Log().contains(QStringLiteral("Detector Detenido: 1234 ms. Funcionando")));
    EXPECT_TRUE(sonido.alarmas.isEmpty()) << "outside a race it only logs";

    QElapsedTimer transcurrido;
    transcurrido.start();
    FrmMain->Sesion().Reloj.Arrancar();
    // Posted instead of sent, so it is handled from the event loop and has to be waited for.
    platform::PostMessage(FrmMain, 0x402, 10000, 0);
    livetest::WaitUntil([] { return FrmMain->Sesion().Reloj.DesfaseMs != 0; });
    // The detector's 10 s less the race time run when the notice was handled, which is at most what has passed.
    EXPECT_LE(FrmMain->Sesion().Reloj.DesfaseMs, 10000) << "race time follows the detector's clock";
    // The time run when the notice was handled is not known, only that it is at most what has
    // passed by now. Handled after 40 ms the offset would be 9960; anything from 10000 less the
    // elapsed time up to 10000 is accepted, with 1 ms spare for rounding.
    EXPECT_GE(FrmMain->Sesion().Reloj.DesfaseMs, 10000 - transcurrido.elapsed() - 1) << "race time follows the detector's clock";

    ScriptedPrompt prompt;
    // This notice meets a running clock and carries the value 5: alarm 6 sounds, the log reports
    // the detection system as disconnected and the race is ended.
    platform::SendMessage(FrmMain, 0x404, 5, 0);
    EXPECT_TRUE(sonido.alarmas.contains(6));
    EXPECT_TRUE(Log().contains(QStringLiteral("El sistema de detección se ha desconectado")));
    EXPECT_FALSE(FrmMain->CarreraIniciada()) << "the race ended";
    // The window is closed after this function has returned, when the recorder no longer exists,
    // so it gets its own sound object back first.
    FrmMain->Sesion().Sonido = antes;
}

TEST_F(RaceWindow, KeyboardCountsLapsOfTheCarOfTheKey)
{
    const QString fichero = Carrera("manager: KOLVAR\r\nmin_lap_time: 0\r\ncar: 1 -1 11 0 Ana\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    TCoche *ana = FrmMain->ListaCoches().value(0);
    ASSERT_NE(ana, nullptr);
    // The key is held as a Windows virtual key code, where F1 is 112, and not as Qt::Key_F1. The
    // window has to translate a Qt key event before it can find the car.
    EXPECT_EQ(ana->Tecla, 112) << "F1 counts car 1";
    // Starts the race clock directly, with no countdown, question or toolbar state involved;
    // running time is what the keys need in order to count.
    FrmMain->Sesion().Reloj.Arrancar();
    for (int i = 0; i < 3; ++i) {
        livetest::Settle(30);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(FrmMain->LVCoches, &f1);
    }
    // Three presses, and two laps at least: the first passing is the one the next lap is measured
    // from.
    EXPECT_GE(FrmMain->VueltasSesion().Count(), 2) << Log().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(ana->NumVueltas(), 1);
    FrmMain->Sesion().Reloj.Detener();
}

// The operator starts again the clock of a car that has finished: it is no longer counted among the finished
// cars, so the race ends when the others and that car have finished, not before.
TEST_F(RaceWindow, ACarWhoseClockIsStartedAgainByHandHoldsUpTheEnd)
{
    // A duration given in laps makes this a race of one lap, so a car has finished at its second
    // passing.
    const QString fichero = Carrera("manager: KOLVAR\r\nmin_lap_time: 0\r\nduration: 1 laps\r\n"
                                    "car: 1 -1 11 0 Ana\r\ncar: 2 -1 22 0 Bea\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    TCoche *ana = FrmMain->ListaCoches().value(0);
    TCoche *bea = FrmMain->ListaCoches().value(1);
    ASSERT_TRUE(ana && bea);
    FrmMain->Sesion().Reloj.Arrancar();
    // Hands a passing to the lap receiver with a time of the test's choosing, in milliseconds.
    // Minutes of racing can be played through without waiting, and the lap times come out exact.
    const auto paso = [](TCoche *coche, std::int64_t ms) {
        FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), coche, coche->Transponder, ms, nullptr, 0, 0);
    };
    // The passing at 100 ms opens Ana's count and the one at 1000 ms completes her only lap, which
    // finishes her while Bea has not yet passed.
    paso(ana, 100);
    paso(ana, 1000);
    ASSERT_TRUE(ana->Finalizado);
    FrmMain->SeleccionarCoche(ana);
    {
        // The block ends this prompt as soon as the question has been answered, so its Yes cannot
        // reach a later question.
        ScriptedPrompt si{platform::Button::Yes};
        FrmMain->IniciarCrono1Click();
    }
    EXPECT_FALSE(ana->Finalizado);
    // Bea now finishes at 2200 ms. Had Ana stayed among the finished cars, that would make two of
    // two and end the race; it has to go on until she has passed twice more, at 3000 and 4000 ms.
    paso(bea, 1200);
    paso(bea, 2200);
    ASSERT_TRUE(bea->Finalizado);
    EXPECT_TRUE(FrmMain->CarreraIniciada()) << "Ana still runs";
    paso(ana, 3000);
    paso(ana, 4000);
    EXPECT_TRUE(ana->Finalizado);
    EXPECT_FALSE(FrmMain->CarreraIniciada());
}

TEST_F(RaceWindow, LanguageSwitchRetranslatesTheOpenWindow)
{
    // The catalogue holds three texts, one for each place looked at: the counter's label, a
    // toolbar button and a column title. It is written before the program starts, since the folder
    // is handed over first.
    dir.write(QStringLiteral("locale/en/LC_MESSAGES/kolvar.mo"),
              Catalogo({{QStringLiteral("Sin conexión"), QStringLiteral("Not connected")},
                        {QStringLiteral("Mostrar/Ocultar eventos"), QStringLiteral("Show/hide events")},
                        {QStringLiteral("Piloto"), QStringLiteral("Driver")}}));
    platform::SetCatalogueFolder(dir.file(QStringLiteral("locale")));
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    // The actions are fetched once and read again after the switch, so the test also shows that
    // the open window's own objects change their texts and are not replaced by new ones.
    auto *eventos = FrmMain->ToolBar1->findChild<QAction *>(QStringLiteral("BtnMostrarEventos"));
    ASSERT_NE(eventos, nullptr);
    EXPECT_EQ(eventos->text(), QStringLiteral("Mostrar/Ocultar eventos"));
    auto *imprimir = FrmMain->ToolBar1->findChild<QAction *>(QStringLiteral("BtnImprimir"));
    ASSERT_NE(imprimir, nullptr);
    EXPECT_EQ(imprimir->toolTip(), QStringLiteral("Imprimir"));
    FrmMain->CambiarIdioma(QStringLiteral("en"));
    EXPECT_EQ(FrmMain->LabelContador->text(), QStringLiteral("Not connected"));
    EXPECT_EQ(eventos->text(), QStringLiteral("Show/hide events"));
    EXPECT_EQ(FrmMain->LVCoches->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Driver"));
    FrmMain->CambiarIdioma(QStringLiteral("es"));
    EXPECT_EQ(FrmMain->LabelContador->text(), QStringLiteral("Sin conexión"));
    // The catalogue folder is a setting of the whole process, and the one used here disappears
    // with the test's temporary folder. It is therefore taken back before the test ends.
    platform::SetCatalogueFolder(QString());
}

// A switch during a practice also reaches what the session shows in the language it was made in: the practice
// title and the class of cars without a registered driver.
TEST_F(RaceWindow, ALanguageSwitchDuringAPracticeReachesItsTitleAndTheCarsWithoutClass)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    DosCochesSinTiempoMinimo();
    ASSERT_TRUE(PracticaConTresVueltas());
    // Reads the class through the list's model, the same way the view does. The check therefore
    // covers what is shown in the row and not just what the car has stored.
    const auto clases = [] {
        QStringList out;
        const QAbstractItemModel *m = FrmMain->LVCoches->model();
        for (int fila = 0; fila < m->rowCount(); ++fila)
            out << m->index(fila, int(ColumnaCoche::Clase)).data().toString();
        return out;
    };
    EXPECT_TRUE(FrmMain->lDescripcion->text().startsWith(QStringLiteral("MODO ENTRENAMIENTO")));
    EXPECT_EQ(clases(), (QStringList{QStringLiteral("No registrada"), QStringLiteral("No registrada")}));
    FrmMain->CambiarIdioma(QStringLiteral("en_US"));
    EXPECT_TRUE(FrmMain->lDescripcion->text().startsWith(QStringLiteral("PRACTICE MODE")))
        << FrmMain->lDescripcion->text().toStdString();
    EXPECT_EQ(clases(), (QStringList{QStringLiteral("Not registered"), QStringLiteral("Not registered")}));
    FrmMain->CambiarIdioma(QStringLiteral("es"));
    EXPECT_TRUE(FrmMain->lDescripcion->text().startsWith(QStringLiteral("MODO ENTRENAMIENTO")));
    EXPECT_EQ(clases(), (QStringList{QStringLiteral("No registrada"), QStringLiteral("No registrada")}));
    // The practice is still running, and stopping it asks a question. The prompt is made just
    // before the call so that the question is answered with Yes.
    ScriptedPrompt detener{platform::Button::Yes};
    FrmMain->IniciarDetenerCarrera(true);
}

// The options window (open or not) and every window built after the switch show the chosen language; with the
// program's own English catalogue too.
TEST_F(RaceWindow, LanguageSwitchReachesTheOptionsAndTheQuestions)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    // The options are open during the first switch and hidden before the switch back, so both an
    // open and a hidden window have to take the new language.
    FrmOpciones->show();
    FrmMain->CambiarIdioma(QStringLiteral("en_US"));
    EXPECT_EQ(FrmOpciones->Nodo(0)->text(0), QStringLiteral("Options"));
    EXPECT_TRUE(FrmOpciones->windowTitle().startsWith(QStringLiteral("Kolvar settings - ")))
        << FrmOpciones->windowTitle().toStdString();
    // The texts are gathered from all widgets of a kind instead of from named ones. One known text
    // from each group is then enough to show that buttons, tabs and boxes were reached.
    QStringList botones;
    for (QPushButton *b : FrmOpciones->findChildren<QPushButton *>())
        botones << b->text();
    EXPECT_TRUE(botones.contains(QStringLiteral("&OK"))) << botones.join(QLatin1Char(',')).toStdString();
    QStringList pestanas;
    for (QTabWidget *t : FrmOpciones->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i)
            pestanas << t->tabText(i);
    EXPECT_TRUE(pestanas.contains(QStringLiteral("Presentation")));
    QStringList casillas;
    for (QCheckBox *c : FrmOpciones->findChildren<QCheckBox *>())
        casillas << c->text();
    EXPECT_TRUE(casillas.contains(QStringLiteral("Night mode")));
    FrmOpciones->hide();

    // A question asked after the switch.
    ModalAnswer dialogos;
    QString titulo, inicio;
    // The texts are copied while the dialog is being answered, because it is gone when Relanzar
    // returns. BtnCancelar then closes it without starting anything.
    dialogos.Click(QStringLiteral("BtnCancelar"), [&](QDialog &d) {
        titulo = d.windowTitle();
        inicio = d.findChild<QPushButton *>(QStringLiteral("BtnIniciar"))->text();
    });
    // Asks the start question through race control's own dialogs, so no race with laps has to be
    // run first.
    FrmMain->Sesion().Dialogos->Relanzar(QStringLiteral("Final A"), false, true);
    EXPECT_EQ(titulo, QStringLiteral("Race start"));
    EXPECT_EQ(inicio, QStringLiteral("&Start race"));

    FrmMain->CambiarIdioma(QStringLiteral("es"));
    EXPECT_EQ(FrmOpciones->Nodo(0)->text(0), QStringLiteral("Opciones"));
    EXPECT_TRUE(FrmOpciones->windowTitle().startsWith(QStringLiteral("Configuración de Kolvar - ")));
}

// The manager's switch of the shared language, told over the pipe: the running window and its options take it, and
// the settings hold it, so that saving the options later keeps the manager's choice.
TEST_F(RaceWindow, TheManagersLanguageSwitchOverThePipeIsTaken)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    const auto espanol = qScopeGuard([] { FrmMain->CambiarIdioma(QStringLiteral("es")); });
    // The test plays the manager and connects to the pipe the running program listens on. The
    // program handles the message from its event loop, so each change is waited for.
    livetest::PipeClient gestor;
    ASSERT_TRUE(gestor.Connect(CanalGestor::Nombre));
    gestor.Send(QStringLiteral("idioma:en_US"));
    ASSERT_TRUE(livetest::WaitUntil([] { return platform::CurrentLanguage() == QLatin1String("en_US"); }, 10000));
    EXPECT_EQ(FrmOpciones->Nodo(0)->text(0), QStringLiteral("Options"));
    EXPECT_EQ(FrmOpciones->Modelo().Valores().General.Idioma.valor, QStringLiteral("en_US"));
    // A language the program does not offer is left, the settings too.
    FrmMain->ServiciosGestor().CambiarIdioma(QStringLiteral("xx_XX"));
    // The unknown language is given to the service directly and not through the pipe. The call has
    // finished when it returns, so "nothing changed" can be checked at once without guessing how
    // long to wait.
    EXPECT_EQ(platform::CurrentLanguage(), QStringLiteral("en_US"));
    EXPECT_EQ(FrmOpciones->Modelo().Valores().General.Idioma.valor, QStringLiteral("en_US"));
    gestor.Send(QStringLiteral("idioma:es"));
    ASSERT_TRUE(livetest::WaitUntil([] { return platform::CurrentLanguage() == QLatin1String("es"); }, 10000));
    EXPECT_EQ(FrmOpciones->Nodo(0)->text(0), QStringLiteral("Opciones"));
    EXPECT_EQ(FrmOpciones->Modelo().Valores().General.Idioma.valor, QStringLiteral("es"));
    EXPECT_TRUE(gestor.Received().isEmpty()) << "a language is never answered";
}

// Every window of the race window's program, the options open, switched to each built-in language and back with the
// shipped catalogues: no Spanish text is left in the other language and none of it in Spanish, and no text is cut.
TEST_F(RaceWindow, ALanguageSwitchLeavesNoTextOfTheOtherLanguage)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->show();
    FrmOpciones->show();
    // The test screen is smaller than the window may be: the window as on a race office laptop's screen.
    auto comoEnUnPortatil = [] {
        // Until the window stays at that size and unmaximised over a few rounds of events (the platform may apply
        // a state it was asked for earlier).
        int seguidas = 0;
        // The counter goes back to 0 whenever the window is found at another size, so only three
        // good rounds in a row end the wait. A failed ASSERT here leaves the lambda and not the
        // test: the failure is recorded and the checks go on.
        ASSERT_TRUE(livetest::WaitUntil([&] {
            QCoreApplication::processEvents();
            if (FrmMain->isMaximized() || FrmMain->size() != QSize(1366, 768)) {
                seguidas = 0;
                FrmMain->showNormal();
                FrmMain->resize(1366, 768);
                return false;
            }
            return ++seguidas >= 3;
        }));
    };
    comoEnUnPortatil();
    auto lista = [](const QStringList &l) { return l.join(QLatin1Char('\n')).toStdString(); };
    // Spanish is measured first, before any switch, so that a text cut already in the source
    // language is not put down to a translation.
    EXPECT_EQ(testsupport::CutTextsInEveryWindow(), QStringList()) << "cut in Spanish";
    for (const QString &idioma : testsupport::BuiltInLanguages()) {
        // Built from the language's catalogue before the switch and used in both directions: first
        // for Spanish texts left in the translation, then for translated texts left in Spanish.
        const testsupport::LeftOvers catalogo(idioma);
        FrmMain->CambiarIdioma(idioma);
        // The size is set again after the switch, so that texts are measured at 1366 × 768 in
        // every language.
        comoEnUnPortatil();
        const QStringList otro = catalogo.InEveryWindow(idioma);
        EXPECT_TRUE(otro.isEmpty()) << "Spanish left in " << idioma.toStdString() << ":\n" << lista(otro);
        const QStringList cortados = testsupport::CutTextsInEveryWindow();
        EXPECT_TRUE(cortados.isEmpty()) << "cut in " << idioma.toStdString() << ":\n" << lista(cortados);
        FrmMain->CambiarIdioma(QStringLiteral("es"));
        const QStringList espanol = catalogo.InEveryWindow(QStringLiteral("es"));
        EXPECT_TRUE(espanol.isEmpty()) << idioma.toStdString() << " left in Spanish:\n" << lista(espanol);
    }
}

// In every language, the car list's menu gives each entry it shows a key of its own, during a practice with laps and
// after it, on a selected car that is a team on a slot track (so that the team and lane entries show too). Spanish,
// the source, is left out: its texts are the system's own.
TEST_F(RaceWindow, EveryLanguageGivesEachEntryOfTheCarListsMenuAKeyOfItsOwn)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    DosCochesSinTiempoMinimo();
    const auto espanol = qScopeGuard([] { FrmMain->CambiarIdioma(QStringLiteral("es")); });
    auto comprobar = [](const char *cuando) {
        for (const QString &idioma : testsupport::BuiltInLanguages()) {
            FrmMain->CambiarIdioma(idioma);
            FrmMain->SeleccionarCocheBuscado(0);
            // The car is fetched again in each round, after the language switch and the new
            // selection, instead of being kept from the round before.
            TCoche *coche = FrmMain->CocheSeleccionado();
            ASSERT_NE(coche, nullptr);
            // exchange sets the flag and hands back the old value in one step. The two flags are
            // true just while the menu decides what to show; they go back before anything is
            // checked, so the running practice never has to deal with a team or a slot track.
            const bool equipo = std::exchange(coche->EsEquipo, true);
            const bool slot = std::exchange(Ajustes.Contadores.Slot.Activar, true);
            FrmMain->PopupMenu1Popup();
            coche->EsEquipo = equipo;
            Ajustes.Contadores.Slot.Activar = slot;
            EXPECT_EQ(testsupport::SharedKeys(FrmMain->PopupMenu1), QStringList()) << idioma.toStdString() << ", " << cuando;
        }
        FrmMain->CambiarIdioma(QStringLiteral("es"));
    };
    ASSERT_TRUE(PracticaConTresVueltas());
    comprobar("during a practice");
    // Stops the practice so that the second pass sees the menu of a session that has laps but does
    // not run, where other entries are offered.
    ScriptedPrompt detener{platform::Button::Yes};
    FrmMain->IniciarDetenerCarrera(true);
    ASSERT_FALSE(FrmMain->CarreraIniciada());
    comprobar("after a practice");
}

TEST_F(RaceWindow, TimeToFinishThatIsNotANumberIsResetWithALogLine)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    // An unreadable text is written over in the editor itself and not just ignored, so that the
    // box and the race agree on 0 and the operator sees what will be used.
    FrmMain->ETiempoTerminar->setText(QStringLiteral("abc"));
    FrmMain->ETiempoTerminarChange();
    EXPECT_EQ(FrmMain->ETiempoTerminar->text(), QStringLiteral("0"));
    EXPECT_EQ(FrmMain->Configuracion().TimeToFinish, 0);
    EXPECT_TRUE(Log().contains(QStringLiteral("Error al editar parámetro")));
}

// Accepting the options, even unchanged, leaves the loaded race's own definition and its file alone; the settings
// file takes what the race controls show.
TEST_F(RaceWindow, AcceptingTheOptionsKeepsTheLoadedRace)
{
    // The settings say 300, 10 and 120 seconds and the race file 600, 3 and 30. All three differ,
    // so each check tells which of the two was kept.
    IniCarrera("Duracion=300\r\nMinimoVuelta=10\r\nTerminarCarrera=120\r\n");
    const QString fichero = Carrera("manager: KOLVAR\r\ndescription: Final A\r\nduration: 600\r\nmin_lap_time: 3\r\n"
                                    "TimeToFinish: 30\r\ncar: 1 -1 11 0 Ana\r\n");
    const QByteArray antes = dir.read(QStringLiteral("carreras/final.rcf"));
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();  // settings are not saved during start-up
    ASSERT_DOUBLE_EQ(FrmMain->Configuracion().duration * 86400, 600);
    ASSERT_DOUBLE_EQ(FrmMain->Configuracion().min_lap_time * 86400, 3);

    // Nothing was edited, so accepting must not carry the settings' values into the race. The flow
    // goes the other way: the file takes the 600 and the 3 of the race shown in the window.
    ASSERT_TRUE(FrmOpciones->Aceptar());
    EXPECT_DOUBLE_EQ(FrmMain->Configuracion().duration * 86400, 600);
    EXPECT_DOUBLE_EQ(FrmMain->Configuracion().min_lap_time * 86400, 3);
    EXPECT_NEAR(FrmMain->Configuracion().TimeToFinish * 86400, 30, 1e-6);
    EXPECT_NEAR(FrmMain->Sesion().Param.TiempoTerminar * 86400, 30, 1e-6);
    EXPECT_EQ(FrmMain->EMDuracion->text(), QStringLiteral("10"));
    EXPECT_EQ(dir.read(QStringLiteral("carreras/final.rcf")), antes);
    const platform::IniFile ini(dir.file(QStringLiteral("kolvar.ini")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("CARRERA"), QStringLiteral("Duracion"), 0), 600);
    EXPECT_EQ(ini.readString(QStringLiteral("CARRERA"), QStringLiteral("MinimoVuelta"), {}).toDouble(), 3.0);

    // An option the operator did edit still reaches the race window.
    TAjustes editados = FrmOpciones->Modelo().Valores();
    editados.Carrera.CountAllLaps = true;
    FrmOpciones->Modelo().Aceptar(editados);
    EXPECT_TRUE(FrmMain->ChkCompletarTodasVueltas->isChecked());
    EXPECT_TRUE(FrmMain->Sesion().Param.CompletarTodasVueltas);
    EXPECT_DOUBLE_EQ(FrmMain->Configuracion().duration * 86400, 600);
}

// The countdown, the start warning with its random variant and the spoken countdown are in the panel, take the
// settings at start-up and are what race control uses and what a save writes.
TEST_F(RaceWindow, CountdownAndStartWarningAreInThePanel)
{
    // The four values come from two sections: the numbers belong to the race and the two boxes to
    // the general settings. One box starts off and the other on, so neither can pass just by
    // having a fixed state.
    IniCarrera("CuentaAtras=7\r\nAvisoSalida=2\r\n", "AvisoSalidaAleatorio=0\r\nCuentaAtrasVoz=1\r\n");
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    EXPECT_EQ(FrmMain->ECuentaAtras->text(), QStringLiteral("7"));
    EXPECT_EQ(FrmMain->EAvisoSalida->text(), QStringLiteral("2"));
    EXPECT_FALSE(FrmMain->ChkAvisoAleatorio->isChecked());
    EXPECT_TRUE(FrmMain->chkCuentaVoz->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{FrmMain->ECuentaAtras, FrmMain->EAvisoSalida,
                                                       FrmMain->ChkAvisoAleatorio, FrmMain->chkCuentaVoz})
        EXPECT_TRUE(w->isVisibleTo(FrmMain)) << w->objectName().toStdString();

    // As typed: the editors' edit signal.
    for (auto [editor, texto] : {std::pair{FrmMain->ECuentaAtras, "12"}, std::pair{FrmMain->EAvisoSalida, "24"}}) {
        editor->setText(QString::fromLatin1(texto));
        // setText does not emit textEdited, which Qt keeps for changes made by the user. It is
        // emitted by hand so that the handler runs as it does when somebody types.
        Q_EMIT editor->textEdited(editor->text());
    }
    // One click turns each box over: the random warning from off to on, the spoken countdown from
    // on to off.
    FrmMain->ChkAvisoAleatorio->click();
    FrmMain->chkCuentaVoz->click();
    const TParametrosCarrera &p = FrmMain->Sesion().Param;
    EXPECT_EQ(p.CuentaAtras, QStringLiteral("12"));
    EXPECT_EQ(p.AvisoSalida, QStringLiteral("24"));
    EXPECT_TRUE(p.AvisoAleatorio);
    EXPECT_FALSE(p.CuentaVoz);

    FrmOpciones->GuardarConfiguracion(FicheroIni);
    const platform::IniFile ini(FicheroIni);
    EXPECT_EQ(ini.readString(QStringLiteral("CARRERA"), QStringLiteral("CuentaAtras"), {}), QStringLiteral("12"));
    EXPECT_EQ(ini.readString(QStringLiteral("CARRERA"), QStringLiteral("AvisoSalida"), {}), QStringLiteral("24"));
    // Both boxes are read with the opposite of the expected value as the default. A key missing
    // from the file therefore fails the check instead of passing unnoticed.
    EXPECT_TRUE(ini.readBool(QStringLiteral("CONFIGURACION"), QStringLiteral("AvisoSalidaAleatorio"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("CONFIGURACION"), QStringLiteral("CuentaAtrasVoz"), true));
}

// Whatever fonts the machine has: every title fits its column, and a row with an icon never cuts its number.
TEST_F(RaceWindow, ColumnsFitTheirTitlesAndTheNumberItsIcon)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("1234\t1\tAna\n"));
    ASSERT_EQ(FrmMain->ListaCoches().size(), 1);
    // Marking the row gives it its icon, which shares the first cell with the four digits of 1234.
    // The size hint counts icon and number together, so it tells whether the number still has
    // room.
    FrmMain->MarcarFilaCoche(FrmMain->ListaCoches()[0], true);
    QTreeView *lista = FrmMain->LVCoches;
    const QModelIndex numero = lista->model()->index(0, int(ColumnaCoche::Num));
    ASSERT_FALSE(numero.data(Qt::DecorationRole).isNull()) << "the row carries its icon";
    EXPECT_GE(lista->columnWidth(numero.column()), lista->sizeHintForIndex(numero).width());
    // In every language the program offers, switched to while the list shows.
    const auto espanol = qScopeGuard([] { FrmMain->CambiarIdioma(QStringLiteral("es")); });
    for (const QString &idioma : QStringList{QStringLiteral("es")} + testsupport::BuiltInLanguages()) {
        FrmMain->CambiarIdioma(idioma);
        QCoreApplication::processEvents();
        for (int id = 0; id < NumeroColumnasLista; ++id) {
            // A hidden column has a width of 0 and no title to show, so the comparison would fail
            // there without meaning anything.
            if (lista->columnWidth(id) > 0) {
                EXPECT_GE(lista->columnWidth(id), lista->header()->sectionSizeHint(id))
                    << idioma.toStdString() << ": "
                    << lista->model()->headerData(id, Qt::Horizontal).toString().toStdString();
            }
        }
    }
}

// At the default widths a row shows its usual widest values whole (a practice's 100% consistency was cut to "100…";
// after one lap of minutes the consistency, below zero by its definition, was cut to "-106.2…").
TEST_F(RaceWindow, ColumnsFitTheirWidestUsualValues)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("1234\t1\tAna\n1235\t2\tBea\n"));
    ASSERT_EQ(FrmMain->ListaCoches().size(), 2);
    // The first car takes the widest values of laps below 100 seconds, the second the three
    // figures that grow wider with laps of over a minute, among them a consistency below zero.
    const struct {
        int coche;
        ColumnaCoche columna;
        const char *valor;
    } casos[] = {
        {0, ColumnaCoche::Pos, "99"},
        {0, ColumnaCoche::Vueltas, "999(99+)"},
        {0, ColumnaCoche::Total, "00:59:59.999"},
        {0, ColumnaCoche::Intervalo, "+99.999"},
        {0, ColumnaCoche::Gap, "+999.999"},
        {0, ColumnaCoche::Ultima, "99.999"},
        {0, ColumnaCoche::Mejor, "99.999 (120)"},
        {0, ColumnaCoche::Media, "99.999"},
        {0, ColumnaCoche::Est, "120 V - 00:59:59.999"},
        {0, ColumnaCoche::Transponder, "9999999"},
        {0, ColumnaCoche::StdDev, "10.000"},
        {0, ColumnaCoche::Cons, "100.00%"},
        {0, ColumnaCoche::MediaUltimas, "99.999"},
        {1, ColumnaCoche::StdDev, "01:09.0"},
        {1, ColumnaCoche::Cons, "-106.57%"},
        {1, ColumnaCoche::MediaUltimas, "01:00.9"},
    };
    for (const auto &caso : casos) {
        auto *fila = dynamic_cast<TFilaListaCarrera *>(FrmMain->ListaCoches()[caso.coche]->ItemLista);
        // The texts are put straight into the row objects, past the classification, because no
        // real race would produce all these widths together. The cast fails, and with it the test,
        // if a car has no row in the list.
        ASSERT_NE(fila, nullptr);
        fila->SetTexto(caso.columna, QString::fromUtf8(caso.valor));
    }
    QTreeView *lista = FrmMain->LVCoches;
    for (const auto &caso : casos) {
        const QModelIndex i = lista->model()->index(caso.coche, int(caso.columna));
        // Makes sure that nothing has rewritten the cell since the first loop. Otherwise the width
        // of some other, shorter text would be measured.
        ASSERT_EQ(i.data().toString(), QString::fromUtf8(caso.valor));
        QFont negrita = lista->font();
        negrita.setBold(true);  // podium rows are bold
        // The hint was worked out for normal type, so the text's normal width is taken off and its
        // bold width put on. With a hint of 60, a text of 50 and a bold one of 56, the column
        // needs 66 pixels; the margins stay counted.
        EXPECT_GE(lista->columnWidth(i.column()),
                  lista->sizeHintForIndex(i).width() - QFontMetrics(lista->font()).horizontalAdvance(i.data().toString()) +
                      QFontMetrics(negrita).horizontalAdvance(i.data().toString()))
            << caso.valor;
    }
}

namespace {
// Contrast ratio of two colours (1 to 21) from their relative luminance.
double Contraste(const QColor &a, const QColor &b)
{
    // Undoes the gamma of an sRGB channel, which has a straight part near black and a power curve
    // above it. Without this step dark colours would seem further apart than the eye sees them.
    auto lineal = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    auto luminancia = [&](const QColor &c) {
        return 0.2126 * lineal(c.redF()) + 0.7152 * lineal(c.greenF()) + 0.0722 * lineal(c.blueF());
    };
    const double x = luminancia(a), y = luminancia(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White and
    // black give 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
}  // namespace

// In the configured colours (default: yellow on black) and in night mode every box, radio button and editor of
// the parameter panel can be seen and read: the box on the panel, its mark in the box, its caption on the panel.
TEST_F(RaceWindow, ParameterPanelControlsAreLegibleInEveryScheme)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    for (bool noche : {false, true}) {
        SCOPED_TRACE(noche ? "night" : "day");
        FrmMain->AlternarModoNocturno(noche);
        for (QWidget *w : FrmMain->Panel3->findChildren<QWidget *>()) {
            // Picks out what the operator reads or clicks; frames and plain labels of the panel
            // are passed over. Check boxes and radio buttons are both abstract buttons, so they
            // get through here and are looked at more closely below.
            if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLineEdit *>(w))
                continue;
            const QPalette p = w->palette();
            const std::string nombre = w->objectName().toStdString();
            // Text needs a ratio of 4.5 and the outline of a control 3, the usual accessibility
            // limits. A box is therefore compared three times: its mark with its inside, its
            // inside with the panel, and its caption with the panel.
            EXPECT_GE(Contraste(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5) << nombre;
            if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
                EXPECT_GE(Contraste(p.color(QPalette::Base), p.color(QPalette::Window)), 3.0) << nombre;
                EXPECT_GE(Contraste(p.color(QPalette::WindowText), p.color(QPalette::Window)), 3.0) << nombre;
            }
        }
    }
    FrmMain->AlternarModoNocturno(false);
}

// The lap list's tab titles, the current one and the others, can be read in every scheme.
TEST_F(RaceWindow, LapListTabTitlesAreLegibleInEveryScheme)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    ASSERT_NE(FrmMain->FrmListaVueltas, nullptr);
    const QTabBar *pestanas = FrmMain->FrmListaVueltas->PageControl1->tabBar();
    for (bool noche : {false, true}) {
        SCOPED_TRACE(noche ? "night" : "day");
        FrmMain->AlternarModoNocturno(noche);
        // The palette is read after each switch, as a copy taken before would still hold the
        // colours of the other scheme.
        const QPalette p = pestanas->palette();
        EXPECT_GE(Contraste(p.color(QPalette::WindowText), p.color(QPalette::Button)), 4.5);
        // Checked a second time on a shade darkened by a factor of 1.1, so that the titles stay
        // readable on the darker tabs as well as on the plain button colour.
        EXPECT_GE(Contraste(p.color(QPalette::WindowText), p.color(QPalette::Button).darker(110)), 4.5);
    }
}

// The lap list's strips, the colour legend with its reference radios and the replay controls, can be read in
// every scheme.
TEST_F(RaceWindow, LapListStripsAreLegibleInEveryScheme)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    ASSERT_NE(FrmMain->FrmListaVueltas, nullptr);
    struct Franja {
        const char *nombre;
        // A lower limit for the captions found. Without it a strip whose labels had gone or moved
        // elsewhere would pass with nothing compared.
        int textos;  // captions it holds at least
    };
    for (const Franja f : {Franja{"Panel1", 8}, Franja{"PanelSimControl", 6}}) {
        SCOPED_TRACE(f.nombre);
        auto *franja = FrmMain->FrmListaVueltas->findChild<QWidget *>(QString::fromLatin1(f.nombre));
        ASSERT_NE(franja, nullptr);
        // Without this the strip would not paint its palette's window colour, and the contrast
        // worked out from that colour would say nothing about the screen.
        EXPECT_TRUE(franja->autoFillBackground());
        for (bool noche : {false, true}) {
            SCOPED_TRACE(noche ? "night" : "day");
            FrmMain->AlternarModoNocturno(noche);
            int textos = 0;
            for (QWidget *w : franja->findChildren<QWidget *>()) {
                if (!qobject_cast<QLabel *>(w) && !qobject_cast<QRadioButton *>(w) && !qobject_cast<QCheckBox *>(w))
                    continue;
                if (qobject_cast<QLabel *>(w) && static_cast<QLabel *>(w)->text().isEmpty())
                    continue;  // colour swatches
                ++textos;
                // The text colour comes from the caption and the background from the strip,
                // because the captions are drawn on the strip and their own window colour is not
                // what lies behind them.
                EXPECT_GE(
                    Contraste(w->palette().color(QPalette::WindowText), franja->palette().color(QPalette::Window)), 4.5)
                    << w->objectName().toStdString() << " " << w->property("kolvarTexto").toString().toStdString();
            }
            EXPECT_GE(textos, f.textos);
        }
    }
    FrmMain->AlternarModoNocturno(false);
}

namespace {
// A display whose gamma ramp the test can see.
struct RampaVista {
    // Kept apart from the display object on purpose: the window owns and destroys that one, while
    // the test still has to read the ramp after the window has gone.
    TRampaGamma actual{};
    int escrituras = 0;
};
// Stands in for the display and works on a ramp owned by the test. It holds just a reference, so
// the RampaVista has to live at least as long as the window that was given this object.
class GammaVista : public IPantallaGamma {
public:
    explicit GammaVista(RampaVista &r) : r_(r) {}
    bool Leer(TRampaGamma &rampa) override
    {
        rampa = r_.actual;
        return true;
    }
    bool Escribir(const TRampaGamma &rampa) override
    {
        r_.actual = rampa;
        // Counts writes as well as keeping the ramp, since writing an equal ramp twice could not
        // be seen from its contents.
        ++r_.escrituras;
        return true;
    }

private:
    RampaVista &r_;
};
}  // namespace

// Night mode dims the display's gamma where there is one and always the window's own colours; switching it off
// gives back the ramp found. Without a ramp (here: no X display) night mode still works and reports nothing.
TEST_F(RaceWindow, NightModeDimsTheDisplayAndTheWindow)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    {
        ScriptedPrompt prompt;
        // First the display object the system itself provides, whatever that is on this machine.
        // The window's own colours have to change in any case, and no message may appear.
        FrmMain->UsarPantallaGamma(CrearPantallaGamma());
        FrmMain->AlternarModoNocturno(true);
        EXPECT_EQ(FrmMain->Esquema().Fondo, platform::clBlack);
        EXPECT_EQ(FrmMain->Esquema().Texto, platform::TColor(0x0000D0));
        EXPECT_EQ(FrmMain->Panel3->palette().color(QPalette::Window), QColor(Qt::black));
        FrmMain->AlternarModoNocturno(false);
        EXPECT_TRUE(prompt.shown.isEmpty()) << "never an error";
    }

    RampaVista rampa;
    // A straight ramp over the whole 16-bit range, the same for the three colours: entry 0 gives 0
    // and entry 255 gives 255 × 257 = 65535.
    for (std::size_t i = 0; i < 256; ++i)
        rampa.actual[0][i] = rampa.actual[1][i] = rampa.actual[2][i] = std::uint16_t(i * 257);
    const TRampaGamma inicial = rampa.actual;
    // The window takes the display object over; from here on the test looks at it through rampa
    // alone.
    FrmMain->UsarPantallaGamma(std::make_unique<GammaVista>(rampa));
    FrmMain->AlternarModoNocturno(true);
    EXPECT_EQ(rampa.actual, GammaNocturna(inicial));
    // Applying the colours again in night mode must leave the ramp as it is. Dimming a ramp that
    // is dimmed already would make the screen darker each time.
    FrmMain->AplicarColores();
    EXPECT_EQ(rampa.escrituras, 1) << "the ramp is written when night mode changes only";
    FrmMain->AlternarModoNocturno(false);
    EXPECT_EQ(rampa.actual, inicial);
    EXPECT_EQ(FrmMain->Esquema().TextoMarcadores, platform::clWhite) << "the day scheme again";

    // The options' "Modo Nocturno" box switches it.
    TAjustes editados = FrmOpciones->Modelo().Valores();
    editados.Colores.ModoNocturno = true;
    FrmOpciones->Modelo().Aceptar(editados);
    EXPECT_TRUE(FrmMain->ModoNocturno());
    EXPECT_EQ(rampa.actual, GammaNocturna(inicial));
    // Deleted while night mode is on, which is the case that matters: otherwise the display would
    // stay dim after the program has ended. rampa was declared in the test and can still be read.
    delete FrmMain;  // the window gives the display back its ramp
    EXPECT_EQ(rampa.actual, inicial);
}

// The lap corrections work on the selected row. Without one the call changes nothing and does not
// even mark the session as modified.
TEST_F(RaceWindow, ManualLapCorrectionsNeedASelectedCar)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("1\t1\tAna\n"));
    FrmMain->Aadirvuelta1Click();
    EXPECT_FALSE(FrmMain->Sesion().ModificacionesPendientes) << "no car selected";
    FrmMain->SeleccionarCocheBuscado(0);
    FrmMain->Restarvuelta1Click();
    EXPECT_EQ(FrmMain->ListaCoches()[0]->VueltasAjuste, -1);
    // A correction is kept apart from the counted laps and added to them when the number is read.
    // No lap has been counted, so taking one away gives 0 - 1 = -1; the number may go below zero.
    EXPECT_EQ(FrmMain->ListaCoches()[0]->NumVueltas(), -1);
    EXPECT_TRUE(FrmMain->Sesion().ModificacionesPendientes);
}

TEST_F(RaceWindow, SessionResetEmptiesTheListAndKeepsTheRaceParameters)
{
    const QString fichero = Carrera("manager: KOLVAR\r\nduration: 600\r\nmin_lap_time: 9\r\ncar: 1 -1 1 0 Ana\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    {
        // With No the session has to stay as it was, and the return value tells the caller so. The
        // block keeps this answer away from the second call.
        ScriptedPrompt no{platform::Button::No};
        EXPECT_FALSE(FrmMain->ReiniciarSesion());
        EXPECT_EQ(FrmMain->ListaCoches().size(), 1);
    }
    ScriptedPrompt si{platform::Button::Yes};
    EXPECT_TRUE(FrmMain->ReiniciarSesion());
    EXPECT_TRUE(FrmMain->ListaCoches().isEmpty());
    EXPECT_TRUE(FrmMain->Sesion().FicheroCarrera.isEmpty());
    EXPECT_DOUBLE_EQ(FrmMain->Configuracion().min_lap_time * 86400, 9);
    EXPECT_DOUBLE_EQ(FrmMain->Configuracion().duration * 86400, 600);
    // The sort order goes back to its starting column, upwards, so an order chosen during the last
    // race does not carry over to the next entries.
    EXPECT_EQ(FrmMain->Orden().Columna(), int(ColumnaCoche::Abr));
    EXPECT_TRUE(FrmMain->Orden().Ascendente());
}

TEST_F(RaceWindow, ARaceByLapsListsTheMostLapsFirst)
{
    const QString fichero = Carrera("manager: KOLVAR\r\nduration: 600\r\nmin_lap_time: 1\r\n"
                                    "car: 1 0 111 0 Ana\r\ncar: 2 0 222 0 Bea\r\ncar: 3 0 333 0 Cris\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    const TListaCoches &coches = FrmMain->ListaCoches();
    ASSERT_EQ(coches.size(), 3);
    for (TCoche *c : coches) {
        // Cars 1, 2 and 3 get 1, 3 and 2 laps at 10 seconds each. Sorted by laps downwards that
        // gives 2, 3, 1, which is neither the order of entry nor its reverse.
        c->Vueltas = c->Numero == 2 ? 3 : c->Numero == 3 ? 2 : 1;
        c->TotalTiempo = c->Vueltas * 10.0 / 86400;
    }
    // The order is asked for through the displays object that race control uses, not by a click on
    // the header. The last argument makes it run downwards.
    FrmMain->Sesion().Pantallas->OrdenarColumnas(int(ColumnaCoche::Vueltas), 7, false);
    EXPECT_EQ(FrmMain->Orden().Columna(), int(ColumnaCoche::Vueltas));
    EXPECT_FALSE(FrmMain->Orden().Ascendente());
    QList<int> orden;
    for (const TCoche *c : FrmMain->ListaCoches())
        orden << c->Numero;
    EXPECT_EQ(orden, (QList<int>{2, 3, 1}));
}

// Unknown transponders in a practice become rows of the list; a classification rewrites the texts of the rows
// at once, and the list hears of its changed rows when the event loop runs.
TEST_F(RaceWindow, UnknownTranspondersJoinTheListAndTheirRowsFollowEachPassing)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PrepararCarrera(true, false, false);
    ASSERT_TRUE(EsperarReloj());
    livetest::Settle(30);
    CarListModel &modelo = FrmMain->ModeloCoches();
    // The counters are connected after the practice has started, so they see the rows this test
    // causes and none from the start.
    int insertadas = 0;
    QList<std::pair<int, int>> cambios;
    QObject::connect(&modelo, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int primera, int ultima) { insertadas += ultima - primera + 1; });
    QObject::connect(&modelo, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &a, const QModelIndex &b) { cambios.append({a.row(), b.row()}); });
    // A passing without a car: the receiver gets no more than the transponder. T1 and T2 belong to
    // nobody, so each of them becomes a new car with a row of its own.
    const auto paso = [](const QString &tx, std::int64_t ms) {
        FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), nullptr, tx, ms, nullptr, 0, 0);
    };
    paso(QStringLiteral("T1"), 1000);
    paso(QStringLiteral("T2"), 1500);
    ASSERT_EQ(FrmMain->ListaCoches().size(), 2);
    EXPECT_EQ(insertadas, 2);
    // Lets the notices about the two new rows go out first. They would otherwise arrive after
    // cambios has been cleared and pass for the change made below.
    livetest::Settle(30);

    TCoche *t1 = nullptr;
    for (TCoche *c : FrmMain->ListaCoches())
        if (c->Transponder == QLatin1String("T1"))
            t1 = c;
    ASSERT_NE(t1, nullptr);
    const auto texto = [&](ColumnaCoche col) {
        return modelo.data(modelo.index(modelo.FilaDe(t1), int(col)), Qt::DisplayRole).toString();
    };
    cambios.clear();
    // The figures are set by hand and not by a passing, so that what the row shows afterwards can
    // only come from the classification.
    t1->Vueltas = 1;
    t1->TotalTiempo = t1->UltimaVuelta = 12.5 / 86400;
    FrmMain->ActualizarClasificacion();
    for (ColumnaCoche col : {ColumnaCoche::Vueltas, ColumnaCoche::Ultima, ColumnaCoche::Total})
        EXPECT_EQ(texto(col), TextoColumna(*t1, col)) << int(col);
    EXPECT_EQ(texto(ColumnaCoche::Vueltas), QStringLiteral("1"));
    // The views hear of the row at the next frame.
    const int fila = modelo.FilaDe(t1);
    // A notice covers a range of rows, so it is enough that the car's row lies within one of them.
    // A notice for rows 0 to 1, for example, serves either car.
    EXPECT_TRUE(livetest::WaitUntil([&] {
        return std::any_of(cambios.begin(), cambios.end(),
                           [fila](const std::pair<int, int> &c) { return c.first <= fila && fila <= c.second; });
    })) << "the list repaints the car's row";
    // Still 2: the update has to change the rows that are there and must not add the car a second
    // time.
    EXPECT_EQ(insertadas, 2);
}

// A transponder that is none of the race's cars comes on as a car named in the language shown; a switch of language
// names it again, on its row and in its spoken name, and leaves a driver's name alone.
TEST_F(RaceWindow, AnUnknownTransponderIsNamedInTheLanguageShown)
{
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    ProgramaKolvar programa({CarreraDeAna()}, opciones());
    ASSERT_TRUE(ArrancarCarrera(programa) && IniciarCarrera(dialogos));
    ASSERT_EQ(FrmMain->ListaCoches().size(), 1);
    const TCoche *ana = FrmMain->ListaCoches()[0];
    const auto espanol = qScopeGuard([] { FrmMain->CambiarIdioma(QStringLiteral("es")); });
    FrmMain->CambiarIdioma(QStringLiteral("ja_JP"));
    // The passing arrives while Japanese is shown, so the car gets its name in that language
    // first. The car argument is null because nobody in the race has this transponder.
    FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), nullptr, QStringLiteral("1000001"), 1000, nullptr, 0, 0);
    TCoche *nuevo = nullptr;
    TCoche *piloto = nullptr;
    // The result comes back through the two reference arguments. A car that was not found leaves
    // nuevo null, which the assertion catches before the pointer is used.
    FrmMain->ListaCoches().BuscarPorTransponder(QStringLiteral("1000001"), nuevo, piloto);
    ASSERT_NE(nuevo, nullptr);
    const CarListModel &modelo = FrmMain->ModeloCoches();
    const auto fila = [&] {
        return modelo.data(modelo.index(modelo.FilaDe(nuevo), int(ColumnaCoche::Piloto)), Qt::DisplayRole).toString();
    };
    for (const char *idioma : {"ja_JP", "nl_NL", "es"}) {
        SCOPED_TRACE(idioma);
        FrmMain->CambiarIdioma(QString::fromLatin1(idioma));
        QHash<QString, QString> catalogo;
        platform::ReadCatalogue(QString::fromLatin1(idioma), catalogo);
        // The expected name is looked up in the same catalogue the program uses, with the Spanish
        // source text when there is no entry. The test therefore needs no copy of the translations
        // and still knows what to expect.
        const QString nombre =
            catalogo.value(QStringLiteral("NO REGISTRADO %1"), QStringLiteral("NO REGISTRADO %1")).arg(QStringLiteral("1000001"));
        EXPECT_EQ(nuevo->Nombre, nombre);
        EXPECT_EQ(nuevo->NombreLocucion(), nombre);
        EXPECT_EQ(fila(), nombre);
        EXPECT_EQ(ana->Nombre, QStringLiteral("Ana"));
    }
    EXPECT_EQ(nuevo->Nombre, QStringLiteral("NO REGISTRADO 1000001"));
}

// Follows one practice through the toolbar: stopped, running, paused, running again and stopped.
// At each step the buttons that can be pressed and the colour of the clock have to match the
// state.
TEST_F(RaceWindow, ToolbarRunsAPracticeThatPausesAndStops)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    DosCochesSinTiempoMinimo();
    ScriptedPrompt prompt;
    EXPECT_EQ(ColorReloj(), Color(FrmMain->Esquema().CronoDetenido));
    EXPECT_FALSE(FrmMain->BtnPausa->isEnabled());
    FrmMain->BtnEntrenar->trigger();
    ASSERT_TRUE(EsperarReloj());
    EXPECT_FALSE(FrmMain->BtnEntrenar->isEnabled());
    EXPECT_TRUE(FrmMain->BtnPausa->isEnabled());
    EXPECT_EQ(ColorReloj(), Color(FrmMain->Esquema().CronoActivo));
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_F1);
    // The number of laps is kept as a base for the steps that follow. What counts is how it
    // changes, none while paused and one after going on, not how many laps the first presses gave.
    const int vueltas = FrmMain->VueltasSesion().Count();
    EXPECT_GE(vueltas, 1);

    FrmMain->BtnPausa->trigger();
    EXPECT_TRUE(FrmMain->Sesion().EnPausa);
    EXPECT_EQ(ColorReloj(), Color(FrmMain->Esquema().CronoPausa));
    EXPECT_EQ(FrmMain->BtnPausa->text(), QStringLiteral("&Continuar"));
    // The pointer reads what a click does.
    EXPECT_EQ(FrmMain->BtnPausa->toolTip(), QStringLiteral("Continuar"));
    Tecla(Qt::Key_F1);
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), vueltas) << "no lap while paused";
    EXPECT_TRUE(Log().contains(QStringLiteral("Vuelta no contada: la carrera está en pausa")))
        << "the operator is told why";

    FrmMain->BtnPausa->trigger();
    EXPECT_FALSE(FrmMain->Sesion().EnPausa);
    EXPECT_EQ(FrmMain->BtnPausa->toolTip(), QStringLiteral("Pausa"));
    EXPECT_EQ(ColorReloj(), Color(FrmMain->Esquema().CronoActivo));
    Tecla(Qt::Key_F1);
    // One press after the pause gives exactly one lap. The car has kept its place in the count, so
    // the passing is not taken as a first one again.
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), vueltas + 1);

    // Queued last, just before the stop that asks: the earlier clicks need no answer, and the text
    // of the question is checked to be the one about stopping.
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();
    EXPECT_EQ(prompt.shown.last().text, QStringLiteral("¿Desea detener la carrera?"));
    EXPECT_FALSE(FrmMain->CarreraIniciada());
    EXPECT_EQ(ColorReloj(), Color(FrmMain->Esquema().CronoDetenido));
    EXPECT_TRUE(FrmMain->BtnEntrenar->isEnabled());
    EXPECT_FALSE(FrmMain->BtnPausa->isEnabled());
}

// A race that holds laps is started again: the start question decides, also on the key that starts without it.
TEST_F(RaceWindow, StartQuestionDecidesWhatBecomesOfTheLaps)
{
    // One round per button of the start question, with the state expected afterwards: whether a
    // session runs and whether the old laps are still there.
    struct Caso {
        const char *nombre;
        bool teclaSinPregunta;
        const char *boton;
        bool sesionEnCurso;
        bool vueltasGuardadas;
    };
    const Caso casos[] = {
        {"cancel", false, "BtnCancelar", false, true},
        {"continue", false, "BtnRelanzar", true, true},
        {"start anew", false, "BtnIniciar", true, false},
        {"Ctrl+Q asks too", true, "BtnCancelar", false, true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Built anew in each round, so every case starts with a loaded race that has no laps. The
        // first start below therefore asks nothing.
        ProgramaKolvar programa({CarreraDeAna()}, opciones());
        ASSERT_TRUE(ArrancarCarrera(programa));
        ScriptedPrompt prompt;
        ModalAnswer dialogos;
        ASSERT_TRUE(IniciarCarrera(dialogos));
        for (int i = 0; i < 3; ++i)
            Tecla(Qt::Key_F1);
        const int vueltas = FrmMain->VueltasSesion().Count();
        ASSERT_GE(vueltas, 2);
        const TVueltaCorredor &ultima = *FrmMain->VueltasSesion()[vueltas - 1];
        // The race time of the last passing: the moment the car's own count began plus its total
        // time. It is copied here because ultima refers to a stored lap, and "start anew" drops
        // the laps.
        const double alcanzado = ultima.Coche->ReferenciaSalida + ultima.TiempoTotal;
        prompt.answer(platform::Button::Yes);
        FrmMain->BtnInicio->trigger();
        ASSERT_FALSE(FrmMain->CarreraIniciada());
        ASSERT_EQ(FrmMain->VueltasSesion().Count(), vueltas) << "stopping keeps the laps";
        // Two values are taken while the race is stopped, for the case that goes on with it: the
        // time at which the clock was stopped and the chosen kind of start.
        const double paro = FrmMain->Sesion().RelojFinal;
        const int salida = FrmMain->CBSalida->currentIndex();

        // The answer also looks at the question itself: with laps in the session, the button to go
        // on with the race has to be offered in every case.
        dialogos.Click(QString::fromLatin1(caso.boton), [](QDialog &d) {
            EXPECT_FALSE(d.findChild<QPushButton *>(QStringLiteral("BtnRelanzar"))->isHidden());
        });
        const qsizetype preguntas = dialogos.shown.size();
        if (caso.teclaSinPregunta)
            Tecla(Qt::Key_Q, Qt::ControlModifier);
        else
            FrmMain->BtnInicio->trigger();
        // Looks just at the dialogs shown since the second start, and there must be exactly one of
        // them, the start question, for the key as well as for the button.
        EXPECT_EQ(dialogos.shown.mid(preguntas), QStringList{QStringLiteral("FrmRelanzar")});
        EXPECT_EQ(FrmMain->Sesion().SesionEnCurso, caso.sesionEnCurso);
        EXPECT_EQ(FrmMain->VueltasSesion().Count(), caso.vueltasGuardadas ? vueltas : 0);
        if (std::string(caso.boton) == "BtnRelanzar") {
            EXPECT_GE(paro, alcanzado);
            // Compared in whole milliseconds, because the two times are fractions of a day and
            // reach this point by different sums. The clock takes up the last passing and not the
            // later moment of the stop.
            EXPECT_EQ(TiempoAMs(FrmMain->Sesion().Reloj.TiempoInicial), TiempoAMs(alcanzado))
                << "the clock goes on from the race time of the last passing";
            EXPECT_EQ(FrmMain->CBSalida->currentIndex(), salida) << "the start kind stays";
            EXPECT_TRUE(FrmMain->CarreraIniciada()) << "no countdown: the cars are on the track";
            // Runs one tick by hand, so that the clock's text is written now. A leading minus sign
            // would mean that a countdown is being shown.
            FrmMain->TimerCronoTimer();
            EXPECT_FALSE(FrmMain->lCrono->text().startsWith(QLatin1Char('-'))) << FrmMain->lCrono->text().toStdString();
        }
        // The two buttons that start a race leave it running. It is ended here, so that no window
        // is deleted in the middle of a session.
        if (FrmMain->Sesion().SesionEnCurso)
            FrmMain->FinalizarCarrera(true);
        delete FrmMain;
    }
}

// A start-light box as slave over its serial port: the race started from the toolbar waits for the box, a record in
// other letters starts nothing, "xx$GO" starts it once, and a second "$GO" while it runs starts nothing more.
TEST_F(RaceWindow, SlaveStartLightsStartAWaitingRaceOnce)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(pty.isOpen());
    // The settings switch the box on as slave, which the two assertions below confirm, and give
    // the port with its speed and format in one text. The device is the program's end of the
    // pseudo-terminal.
    Ini("[StartLights]\r\nModo=0\r\nActivar=1\r\nSetup=" + pty.devicePath().toUtf8() + ",9600,8,N,1\r\n");
    ProgramaKolvar programa({CarreraDeAna()}, opciones());
    ASSERT_TRUE(ArrancarCarrera(programa));
    EsperarArranque();
    const TStartLight &semaforo = FrmMain->Externas().Semaforo;
    ASSERT_TRUE(semaforo.Activo());
    ASSERT_FALSE(semaforo.Maestro());

    ScriptedPrompt prompt;
    FrmMain->BtnInicio->trigger();
    // At the start the program tells the box so, and then leaves the clock alone until the box
    // answers.
    EXPECT_EQ(pty.read(2000), QByteArray("$START\n"));
    livetest::Settle(300);
    ASSERT_TRUE(FrmMain->Sesion().SesionEnCurso);
    EXPECT_FALSE(FrmMain->CarreraIniciada()) << "the race waits for the box";

    // Counts the log line that is written when a race without automatic detection gets going. The
    // clock shows just that a race runs; the number of these lines shows whether it was started
    // twice.
    const auto arranques = [this] {
        return Log().count(QStringLiteral(
            "CARRERA EN MODO MANUAL. No hay definido ningún sistema de detección automática."));
    };
    ASSERT_TRUE(pty.write("$go\n"));
    // There is no event to wait for when nothing is meant to happen, so the loop runs for 300 ms
    // to give a wrong start the chance to show.
    livetest::Settle(300);
    EXPECT_FALSE(FrmMain->CarreraIniciada()) << "records are compared letter case included";
    EXPECT_EQ(arranques(), 0);

    // The letters in front of "$GO" do not matter: the order is recognised although the record
    // does not begin with it.
    ASSERT_TRUE(pty.write("xx$GO\n"));
    ASSERT_TRUE(EsperarReloj());
    EXPECT_EQ(FrmMain->Sesion().CuentaAtras, 0);
    ASSERT_TRUE(pty.write("$GO\n"));
    livetest::Settle(300);
    EXPECT_TRUE(FrmMain->CarreraIniciada());
    EXPECT_EQ(arranques(), 1) << "the race started once";
    FrmMain->FinalizarCarrera(true);
}

// The start countdown shows in large figures over the race window, and goes when the race starts.
TEST_F(RaceWindow, StartCountdownShowsLargeOverTheWindow)
{
    ProgramaKolvar programa({CarreraDeAna()}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    // Three seconds are enough to see a whole countdown and short enough to wait for.
    FrmMain->Sesion().Param.CuentaAtras = QStringLiteral("3");
    ScriptedPrompt prompt;
    FrmMain->BtnInicio->trigger();
    QLabel *cuenta = nullptr;
    ASSERT_TRUE(livetest::WaitUntil([&] {
        // Looked up again in each round, because the label need not exist before the countdown
        // begins.
        cuenta = FrmMain->findChild<QLabel *>(QStringLiteral("LCuentaAtrasGrande"));
        return cuenta && cuenta->isVisible();
    }));
    EXPECT_GT(cuenta->font().pixelSize(), QFontInfo(FrmMain->PEnPista->font()).pixelSize() * 2);
    QStringList vistos;
    // Samples the label for as long as the countdown runs and keeps each new text once, in order.
    // The expected list is exactly 3, 2, 1, so neither a 0 nor a skipped second passes. The limit
    // of 8 seconds leaves room beyond the 3 needed.
    const bool iniciada = livetest::WaitUntil([&] {
        if (cuenta->isVisible() && !vistos.contains(cuenta->text()))
            vistos << cuenta->text();
        return FrmMain->CarreraIniciada();
    }, 8000);
    ASSERT_TRUE(iniciada);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_FALSE(cuenta->isVisible());
    FrmMain->FinalizarCarrera(true);
}

// A practice uses the same session as the race before it, so starting one would drop the race's
// laps. The question has to come first, and cancelling it leaves both the laps and the stopped
// state alone.
TEST_F(RaceWindow, PracticeAfterARaceAsksBeforeTheLapsGo)
{
    ProgramaKolvar programa({CarreraDeAna()}, opciones());
    ASSERT_TRUE(ArrancarCarrera(programa));
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    ASSERT_TRUE(IniciarCarrera(dialogos));
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_F1);
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();
    const int vueltas = FrmMain->VueltasSesion().Count();
    ASSERT_GE(vueltas, 1);
    dialogos.Click(QStringLiteral("BtnCancelar"), [](QDialog &d) {
        // The same question serves races and practices; the text on its button tells which of the
        // two is about to begin.
        EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("BtnIniciar"))->text(), QStringLiteral("&Iniciar Entreno"));
    });
    FrmMain->BtnEntrenar->trigger();
    EXPECT_EQ(dialogos.shown, QStringList{QStringLiteral("FrmRelanzar")}) << "the race started without laps asked nothing";
    EXPECT_FALSE(FrmMain->Sesion().SesionEnCurso);
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), vueltas);
}

// A race defined in the window of a fresh program is saved through the file chooser and then started from that
// file; a practice per driver is saved car by car without the chooser.
TEST_F(RaceWindow, ARaceDefinedInTheWindowIsSavedThroughTheChooserAndStarted)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n0\t2\tBea\n"));
    FrmMain->Sesion().Param.CuentaAtras = QStringLiteral("0");
    FrmMain->ETiempoMinimo->setText(QStringLiteral("0"));
    FrmMain->ETiempoMinimoChange();
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    auto *guardar = FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"));
    ASSERT_NE(guardar, nullptr);

    // No button of the chooser has this name, so the dialog is closed without a choice. The
    // session must then still be without a file, not left with half a name.
    dialogos.Click(QStringLiteral("no such button"));  // the chooser cancelled
    guardar->trigger();
    EXPECT_EQ(dialogos.shown, QStringList{QStringLiteral("SaveDialog1")});
    EXPECT_TRUE(FrmMain->Sesion().FicheroCarrera.isEmpty());

    const QString fichero = dir.file(QStringLiteral("carreras/club.rcf"));
    // The folder is made first, so that the path typed into the chooser can be written to.
    QDir().mkpath(QFileInfo(fichero).absolutePath());
    dialogos.Then([&](QDialog &d) {
        ElegirFichero(d, fichero);
    });
    // Second answer in the queue: once the file is chosen the program asks for a description,
    // which ends up in the race file.
    dialogos.Then([](QDialog &d) {
        d.findChild<QLineEdit *>()->setText(QStringLiteral("Club night"));
        d.accept();
    });
    guardar->trigger();
    // The first entry of shown belongs to the chooser cancelled above, so the comparison starts at
    // the second.
    EXPECT_EQ(dialogos.shown.mid(1), (QStringList{QStringLiteral("SaveDialog1"), QStringLiteral("InputDescripcion")}));
    EXPECT_EQ(prompt.shown.last().text,
              QStringLiteral("Debe elegir un fichero para almacenar la configuración y resultados de carrera"));
    EXPECT_EQ(FrmMain->Sesion().FicheroCarrera, dir.file(QStringLiteral("carreras/club")));
    const QStringList lineas = platform::LoadTextLines(fichero);
    EXPECT_TRUE(lineas.contains(QStringLiteral("description: Club night")));
    EXPECT_TRUE(lineas.contains(QStringLiteral("manager: KOLVAR")));
    // A race gets its number when it is saved; before that it had none the later steps could use.
    EXPECT_GT(FrmMain->Configuracion().run, 0);

    ASSERT_TRUE(IniciarCarrera(dialogos));
    EXPECT_EQ(dialogos.shown.size(), 3) << "the start asks no file again, and a race without laps no question";
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_F1);
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();
    EXPECT_GE(FrmMain->VueltasSesion().Count(), 1);
    // Saved again, now with laps. The race has its file, so nothing is asked, and its results page
    // lies beside the race file under the same stem.
    guardar->trigger();
    EXPECT_EQ(dialogos.shown.size(), 3) << "a race with its file is saved without asking";
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("carreras/club.html"))));
}

TEST_F(RaceWindow, APracticePerDriverIsSavedWithoutTheChooser)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n"));
    FrmMain->ETiempoMinimo->setText(QStringLiteral("0"));
    FrmMain->ETiempoMinimoChange();
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    FrmMain->BtnEntrenar->trigger();
    ASSERT_TRUE(EsperarReloj());
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_F1);
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();
    // This flag is what makes the save go car by car. It is asserted first, because without it the
    // save would look for a race file and open the chooser.
    ASSERT_TRUE(FrmMain->Sesion().EntrenamientoPorPiloto);
    FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();
    EXPECT_TRUE(dialogos.shown.isEmpty());
    EXPECT_TRUE(FrmMain->Sesion().FicheroCarrera.isEmpty());
    // The save is finished although the session still has no file: nothing is left marked as
    // unsaved.
    EXPECT_FALSE(FrmMain->Sesion().ModificacionesPendientes);
}

TEST_F(RaceWindow, CarListRetiresAndPenalisesTheSelectedCar)
{
    ProgramaKolvar programa({CarreraDeAna()}, opciones());
    ASSERT_TRUE(ArrancarCarrera(programa));
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    ASSERT_TRUE(IniciarCarrera(dialogos));
    TCoche *ana = FrmMain->ListaCoches().value(0);
    ASSERT_NE(ana, nullptr);
    FrmMain->SeleccionarCocheBuscado(0);
    // Preparing the menu also returns the rule for each entry, indexed by EntradaMenuCoches, so
    // visibility can be checked without looking for texts.
    const TReglasMenuCoches reglas = FrmMain->PopupMenu1Popup();
    EXPECT_TRUE(reglas[std::size_t(EntradaMenuCoches::StopGo)].visible);
    EXPECT_TRUE(reglas[std::size_t(EntradaMenuCoches::DetenerCrono)].visible);

    dialogos.Then([](QDialog &d) {
        // The accept button is looked up first but clicked last, since the click closes the
        // dialog. The reason is chosen by its caption from among the buttons shown.
        auto *b = d.findChild<QAbstractButton *>(QStringLiteral("Button1"));
        for (QAbstractButton *r : d.findChildren<QAbstractButton *>())
            if (r->text() == QStringLiteral("Salida anticipada"))
                r->click();
        b->click();
    });
    FrmMain->StopGo1Click();
    EXPECT_EQ(ana->ContadorStopGo, 1);
    EXPECT_TRUE(FrmMain->Sesion().ModificacionesPendientes);
    const QStringList log = Log();
    // The line begins with details that change from run to run, so it is recognised by its end,
    // where the chosen reason stands.
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [](const QString &l) {
        return l.endsWith(QStringLiteral("Motivo: Salida anticipada."));
    }));

    dialogos.Click(QStringLiteral("Button2"));
    FrmMain->StopGo1Click();
    EXPECT_EQ(ana->ContadorStopGo, 1) << "a cancelled penalty counts nothing";

    // Asked twice, No first: the car must still be running after that, or the second answer would
    // prove nothing.
    prompt.answer(platform::Button::No);
    FrmMain->FinalizarPiloto1Click();
    EXPECT_FALSE(ana->Finalizado);
    prompt.answer(platform::Button::Yes);
    FrmMain->FinalizarPiloto1Click();
    EXPECT_EQ(prompt.shown.last().text, QStringLiteral("Desea retirar a Ana (1)"));
    EXPECT_TRUE(ana->Finalizado);
    EXPECT_TRUE(Log().contains(QStringLiteral("COCHE RETIRADO")));
}

TEST_F(RaceWindow, AssignDriverGivesTheUnregisteredCarsRaceToTheDriver)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n"));
    // Built as the receiver would leave it, with no driver id, a transponder nobody has entered
    // and three laps. AgregarCocheCarrera takes it into the race, so it is not deleted here.
    auto *noRegistrado = new TCoche;
    noRegistrado->IdPiloto = -1;
    noRegistrado->Transponder = QStringLiteral("77");
    noRegistrado->SetNombre(QStringLiteral("NO REGISTRADO 77"));
    noRegistrado->Vueltas = 3;
    FrmMain->AgregarCocheCarrera(noRegistrado);
    FrmMain->Sesion().EntrenamientoPorPiloto = false;
    ASSERT_EQ(FrmMain->ListaCoches().size(), 2);
    // The list may have been sorted again when the second car joined, so Ana is found by name and
    // not by her row.
    TCoche *ana = FrmMain->ListaCoches()[0]->Nombre == QStringLiteral("Ana") ? FrmMain->ListaCoches()[0]
                                                                             : FrmMain->ListaCoches()[1];
    FrmMain->SeleccionarCocheBuscado(FrmMain->ListaCoches().indexOf(noRegistrado));
    ASSERT_TRUE(FrmMain->PopupMenu1Popup()[std::size_t(EntradaMenuCoches::AsignarPiloto)].visible);
    // One entry means that the menu offers the drivers a car can be given to and leaves out the
    // unregistered car itself.
    ASSERT_EQ(FrmMain->MenuAsignarPiloto->actions().size(), 1);
    QAction *entrada = FrmMain->MenuAsignarPiloto->actions()[0];
    EXPECT_EQ(entrada->text(), QStringLiteral("Ana"));

    ScriptedPrompt prompt{platform::Button::No};
    entrada->trigger();
    EXPECT_EQ(prompt.shown.last().text, QStringLiteral("¿Asignar datos de NO REGISTRADO 77 a Ana?"));
    EXPECT_EQ(FrmMain->ListaCoches().size(), 2) << "No changes nothing";

    prompt.answer(platform::Button::Yes);
    entrada->trigger();
    // The unregistered car has left the list and its pointer is not used again. Ana is still the
    // same object and now holds its three laps and its transponder.
    ASSERT_EQ(FrmMain->ListaCoches().size(), 1);
    EXPECT_EQ(FrmMain->ListaCoches()[0], ana);
    EXPECT_EQ(ana->Vueltas, 3);
    EXPECT_EQ(ana->Transponder, QStringLiteral("77"));
    EXPECT_TRUE(ana->TieneTransponder(QStringLiteral("1"), false)) << "the driver keeps the lane she had";
}

// A Le Mans car first seen under a transponder no entry has, then given to its driver ("Asignar Piloto"): every lap
// is the time since the car's previous passing, before and after, in the car, its spread and the stored laps.
TEST_F(RaceWindow, AnUnknownCarGivenToItsDriverTimesEachLapFromItsOwnPassing)
{
    {
        // Ana is a driver of the database: her laps are stored while the race runs.
        ProgramaKolvar alta({}, opciones());
        // A first program creates the database, so that the driver exists before the race file
        // that names her is read. The second program below opens the same folder and finds her
        // there.
        ASSERT_TRUE(alta.Arrancar());
        platform::SqlExec(FrmPilotos->DB(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder) "
                                                           "VALUES (101, 'Ana', 'T1')"));
        CerrarPrograma();
    }
    const QString fichero = Carrera("manager: KOLVAR\r\ndescription: Le Mans\r\nrun: 31\r\nmin_lap_time: 0\r\n"
                                    "duration: 20 laps\r\nlemans: 1\r\ncar: 1 101 T1 0 Ana\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(ArrancarCarrera(programa));
    ScriptedPrompt prompt{platform::Button::Yes};
    ModalAnswer dialogos;
    ASSERT_TRUE(IniciarCarrera(dialogos));
    TCoche *ana = FrmMain->ListaCoches().value(0);
    ASSERT_NE(ana, nullptr);
    // Looks the transponder up before the passing, as the receiver expects the car it belongs to,
    // and again after it. The first passing creates the car and the assignment changes its owner,
    // so the caller gets whoever has T9 now.
    const auto paso = [](std::int64_t ms) {
        TCoche *coche = nullptr;
        TCoche *piloto = nullptr;
        FrmMain->Sesion().Config.Coches.BuscarPorTransponder(QStringLiteral("T9"), coche, piloto);
        FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), coche, QStringLiteral("T9"), ms, piloto, 0, 0);
        FrmMain->Sesion().Config.Coches.BuscarPorTransponder(QStringLiteral("T9"), coche, piloto);
        return coche;
    };
    // The gaps are 7756, 7780 and 7824 ms, and after the assignment 7808 and 7800. No two are
    // alike, so a lap measured from the wrong passing cannot give the right figure by chance.
    const std::int64_t antes[] = {4532, 12288, 20068, 27892};
    const std::int64_t despues[] = {35700, 43500};
    TCoche *noRegistrado = nullptr;
    for (std::size_t i = 0; i < std::size(antes); ++i) {
        noRegistrado = paso(antes[i]);
        ASSERT_NE(noRegistrado, nullptr);
        // The first passing is left out because there is no earlier one to take away from it.
        if (i > 0) {
            EXPECT_EQ(TiempoAMs(noRegistrado->UltimaVuelta), antes[i] - antes[i - 1]) << i;
        }
    }
    ASSERT_NE(noRegistrado, ana);
    FrmMain->SeleccionarCocheBuscado(FrmMain->ListaCoches().indexOf(noRegistrado));
    ASSERT_TRUE(FrmMain->PopupMenu1Popup()[std::size_t(EntradaMenuCoches::AsignarPiloto)].visible);
    ASSERT_EQ(FrmMain->MenuAsignarPiloto->actions().size(), 1);
    FrmMain->MenuAsignarPiloto->actions()[0]->trigger();
    ASSERT_EQ(FrmMain->ListaCoches().size(), 1);
    // Starts from the unknown car's last passing, 27892 ms. Ana's first lap after the assignment
    // is therefore 35700 - 27892 = 7808 ms, although she never crossed the line under that name
    // before.
    std::int64_t anterior = antes[std::size(antes) - 1];
    for (std::int64_t ms : despues) {
        ASSERT_EQ(paso(ms), ana);
        EXPECT_EQ(TiempoAMs(ana->UltimaVuelta), ms - anterior);
        anterior = ms;
    }
    // Six passings make five laps: three were taken over from the unknown car and two were driven
    // after the assignment.
    EXPECT_EQ(ana->Vueltas, 5);
    EXPECT_LT(ana->Desviacion * 86400, 0.05) << "laps of about 7.8 s hardly differ";
    EXPECT_GT(ana->Consistencia, 99);
    // Only laps of a driver are stored while the race runs: those after the assignment, with totals counted from
    // the start that differ by the lap.
    platform::SqlQuery q(FrmPilotos->DB(), QStringLiteral("SELECT vuelta, tiempo_vuelta, tiempo_total FROM VUELTA "
                                                          "WHERE carrera_id = 31 AND piloto_id = 101 ORDER BY vuelta"));
    q.Exec();
    QList<QList<qint64>> filas;
    while (q.Next())
        filas.append({q.Value(0).toLongLong(), q.Value(1).toLongLong(), q.Value(2).toLongLong()});
    ASSERT_EQ(filas.size(), 2);
    // Laps 4 and 5 with their times. The total is left out of these two comparisons and checked
    // below by its difference, 7800 ms, and against the car's own total.
    EXPECT_EQ(filas[0].mid(0, 2), (QList<qint64>{4, 7808}));
    EXPECT_EQ(filas[1].mid(0, 2), (QList<qint64>{5, 7800}));
    EXPECT_EQ(filas[1][2] - filas[0][2], 7800);
    EXPECT_EQ(filas[1][2], TiempoAMs(ana->TotalTiempo));
}

// The assignment hands over more than the laps: spread, consistency and recent average as well as
// the place on the track move with it at once, with no further passing needed. Both ways of
// counting the start are tried.
TEST_F(RaceWindow, AnUnknownCarGivenToItsDriverHandsOverItsPlaceOnTheTrackAndItsFigures)
{
    {
        ProgramaKolvar alta({}, opciones());
        ASSERT_TRUE(alta.Arrancar());
        platform::SqlExec(FrmPilotos->DB(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder) "
                                                           "VALUES (101, 'Ana', 'T1')"));
        CerrarPrograma();
    }
    // Ana never passes under her own transponder: the unknown car T9 runs her race.
    for (const char *lemans : {"0", "1"}) {
        SCOPED_TRACE(lemans);
        const QString fichero = Carrera(QStringLiteral("manager: KOLVAR\r\ndescription: Asignar\r\nrun: 32\r\n"
                                                       "min_lap_time: 0\r\nduration: 20 laps\r\nlemans: %1\r\n"
                                                       "car: 1 101 T1 0 Ana\r\n")
                                            .arg(QLatin1String(lemans))
                                            .toUtf8());
        ProgramaKolvar programa({fichero}, opciones());
        ASSERT_TRUE(ArrancarCarrera(programa));
        ScriptedPrompt prompt{platform::Button::Yes};
        ModalAnswer dialogos;
        ASSERT_TRUE(IniciarCarrera(dialogos));
        TSesionCarrera &s = FrmMain->Sesion();
        TCoche *ana = FrmMain->ListaCoches().value(0);
        ASSERT_NE(ana, nullptr);
        TCoche *noRegistrado = nullptr;
        // The first passing is given no car, which makes the receiver create one. From then on the
        // car just looked up is passed along, as the detector would do for a known transponder.
        for (std::int64_t ms : {4000, 11800, 19900, 27500, 35600}) {
            TCoche *piloto = nullptr;
            FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), noRegistrado, QStringLiteral("T9"), ms, piloto, 0, 0);
            s.Config.Coches.BuscarPorTransponder(QStringLiteral("T9"), noRegistrado, piloto);
            ASSERT_NE(noRegistrado, nullptr);
        }
        ASSERT_NE(noRegistrado, ana);
        // Copied before the assignment, because the car they belong to leaves the race with it and
        // must not be read afterwards.
        const double desviacion = noRegistrado->Desviacion;
        const double consistencia = noRegistrado->Consistencia;
        const double mediaUltimas = noRegistrado->MediaUltimas;
        ASSERT_GT(desviacion, 0);
        FrmMain->SeleccionarCocheBuscado(FrmMain->ListaCoches().indexOf(noRegistrado));
        ASSERT_TRUE(FrmMain->PopupMenu1Popup()[std::size_t(EntradaMenuCoches::AsignarPiloto)].visible);
        ASSERT_EQ(FrmMain->MenuAsignarPiloto->actions().size(), 1);
        FrmMain->MenuAsignarPiloto->actions()[0]->trigger();
        ASSERT_EQ(FrmMain->ListaCoches().size(), 1);
        // Before her next lap: the figures of the laps she took over, and one car on the track, hers.
        EXPECT_EQ(ana->Desviacion, desviacion);
        // Compared exactly, and not within a tolerance: the figures have to be the very same
        // numbers, handed over with the laps.
        EXPECT_EQ(ana->Consistencia, consistencia);
        EXPECT_EQ(ana->MediaUltimas, mediaUltimas);
        // Two cars became one. Had the count kept the old car beside Ana it would be 2, and the
        // end of the race would wait for a car that no longer exists.
        EXPECT_EQ(s.CochesEnPista, 1);
        EXPECT_EQ(s.CochesFinalizados, 0);
        CerrarPrograma();
    }
}

// The history is offered for a driver of the database and opens with that driver's stored
// practices. With no row selected the entry is hidden.
TEST_F(RaceWindow, PracticeSessionsEntryShowsTheSelectedDriversHistory)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    const QSqlDatabase db = FrmPilotos->DB();
    platform::SqlExec(db, QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, activo) VALUES (40, 'Marta', 'S')"));
    // A stored practice consists of a row here and one with its results below, joined by the
    // session number. Both belong to the current circuit.
    platform::SqlExec(db, QStringLiteral("INSERT INTO CARRERA (carrera_id, piloto_id, circuito_id) VALUES (700, 40, :c), "
                                         "(701, 40, :c)"),
                      {{QStringLiteral(":c"), IdCircuitoActual}});
    platform::SqlExec(db, QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, duracion, vueltas, "
                                         "tiempo_total) VALUES (700, 40, 0.0034722, 12, 300000), "
                                         "(701, 40, 0.0034722, 14, 300000)"));
    auto *marta = new TCoche;
    // Loads the driver from the database into the car, so that it carries the id 40 by which her
    // practices are found.
    FrmPilotos->Registros().CargarPiloto(*marta, 40);
    FrmMain->AgregarCocheCarrera(marta);
    FrmMain->SeleccionarCocheBuscado(FrmMain->ListaCoches().indexOf(marta));
    ASSERT_TRUE(FrmMain->PopupMenu1Popup()[std::size_t(EntradaMenuCoches::SesionesEntrenamiento)].visible);
    QAction *entrada = nullptr;
    for (QAction *a : FrmMain->PopupMenu1->actions())
        if (a->text() == QStringLiteral("Sesiones Entrenamiento"))
            entrada = a;
    ASSERT_NE(entrada, nullptr);

    QString nombre;
    // Starts at -1, a value no list can have. If another kind of dialog opened, the check below
    // would fail instead of passing by accident.
    qsizetype filas = -1;
    testsupport::ModalAnswer respuesta;
    respuesta.Then([&](QDialog &d) {
        if (auto *historia = qobject_cast<TFrmEntrenos *>(&d)) {
            nombre = historia->lNombre->text();
            filas = historia->Filas().size();
        }
        d.reject();
    });
    entrada->trigger();
    EXPECT_EQ(nombre, QStringLiteral("Marta"));
    EXPECT_EQ(filas, 2);

    FrmMain->SeleccionarCocheBuscado(-1);
    EXPECT_FALSE(FrmMain->PopupMenu1Popup()[std::size_t(EntradaMenuCoches::SesionesEntrenamiento)].visible);
}

TEST_F(RaceWindow, PlusAndMinusButtonsChangeDurationAndLaps)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    struct Caso {
        const char *boton;
        QLineEdit *editor;
        const char *antes;
        const char *despues;
    };
    // Covers the ends as well as the plain steps: minutes go round from 59 to 0 and from 0 to 59,
    // while hours and laps stop at 0. An unreadable "x" counts as 0, so one step up gives 1.
    const Caso casos[] = {
        {"mashora", FrmMain->EHDuracion, "1", "2"},     {"menoshora", FrmMain->EHDuracion, "0", "0"},
        {"masmin", FrmMain->EMDuracion, "59", "0"},     {"menosmin", FrmMain->EMDuracion, "0", "59"},
        {"massec", FrmMain->ESDuracion, "x", "1"},      {"menossec", FrmMain->ESDuracion, "10", "9"},
        {"maslap", FrmMain->EVueltas, "20", "21"},      {"menoslap", FrmMain->EVueltas, "0", "0"},
    };
    for (const Caso &c : casos) {
        // All three parts go back to 0 before each case, so that nothing left by the case before
        // can influence it.
        FrmMain->EHDuracion->setText(QStringLiteral("0"));
        FrmMain->EMDuracion->setText(QStringLiteral("0"));
        FrmMain->ESDuracion->setText(QStringLiteral("0"));
        c.editor->setText(QString::fromLatin1(c.antes));
        auto *boton = FrmMain->findChild<QPushButton *>(QString::fromLatin1(c.boton));
        ASSERT_NE(boton, nullptr) << c.boton;
        boton->click();
        EXPECT_EQ(c.editor->text(), QString::fromLatin1(c.despues)) << c.boton;
    }
    // The boxes' own change handlers apply what the buttons wrote.
    FrmMain->EMDuracion->setText(QStringLiteral("4"));
    FrmMain->findChild<QPushButton *>(QStringLiteral("masmin"))->click();
    // 4 minutes and one step give 5 minutes, 300000 ms. The session holds it although the test
    // called no handler itself, so the button's change has gone all the way through.
    EXPECT_EQ(TiempoAMs(FrmMain->Sesion().Duracion), 5 * 60000);
    FrmMain->EVueltas->setText(QStringLiteral("7"));
    FrmMain->findChild<QPushButton *>(QStringLiteral("maslap"))->click();
    EXPECT_EQ(FrmMain->Sesion().VueltasCarrera, 8);
}

// The race length reads with its unit in either mode: hours, minutes and seconds, or laps.
TEST_F(RaceWindow, TheRaceLengthShowsTheUnitsOfItsMode)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    const struct {
        const char *etiqueta, *texto;
        bool porTiempo;
    } unidades[] = {{"LH", "H", true}, {"LM", "M", true}, {"LS", "S", true}, {"LVueltas", "vueltas", false}};
    for (const bool porTiempo : {false, true}) {
        FrmMain->MostrarTipoDuracion(porTiempo);
        EXPECT_EQ(FrmMain->EVueltas->isHidden(), porTiempo);
        for (const auto &u : unidades) {
            const auto *l = FrmMain->findChild<QLabel *>(QString::fromLatin1(u.etiqueta));
            ASSERT_NE(l, nullptr) << u.etiqueta;
            EXPECT_EQ(l->text(), QString::fromLatin1(u.texto));
            // A unit label is hidden exactly when its mode is not the one shown, so a single
            // comparison covers both the labels that appear and the ones that go.
            EXPECT_EQ(l->isHidden(), porTiempo != u.porTiempo) << u.etiqueta << " " << porTiempo;
        }
    }
    // Every other number box of the panel shows its unit just after it, on its own row, before any next control.
    FrmMain->show();
    FrmMain->Panel3->show();
    QApplication::processEvents();
    const struct {
        QLineEdit *caja;
        const char *etiqueta, *texto;
    } cajas[] = {{FrmMain->ETiempoMinimo, "LSegMinimo", "seg."},   {FrmMain->ETiempoSalidas, "LSegSalidas", "seg."},
                 {FrmMain->ETiempoTerminar, "LSegTerminar", "seg."}, {FrmMain->ECuentaAtras, "LSegCuentaAtras", "seg."},
                 {FrmMain->EAvisoSalida, "LSegAvisoSalida", "seg."}};
    const QWidget *panel = FrmMain->Panel3;
    for (const auto &c : cajas) {
        SCOPED_TRACE(c.etiqueta);
        const auto *l = panel->findChild<QLabel *>(QString::fromLatin1(c.etiqueta));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), QString::fromLatin1(c.texto));
        ASSERT_TRUE(l->isVisible() && c.caja->isVisible());
        // Both rectangles are converted to the panel's coordinates, as a box and its unit may sit
        // in different containers, and positions relative to those could not be compared.
        const QRect caja(c.caja->mapTo(panel, QPoint()), c.caja->size()), unidad(l->mapTo(panel, QPoint()), l->size());
        EXPECT_GE(unidad.left(), caja.right());
        EXPECT_LE(unidad.left() - caja.right(), 8);
        // Two widgets share a row when their vertical ranges overlap. Their heights differ, so
        // equal tops are not asked for.
        EXPECT_TRUE(unidad.top() < caja.bottom() && caja.top() < unidad.bottom());
        // Nothing of the panel stands between the box and its unit.
        for (const QWidget *w : panel->findChildren<QWidget *>()) {
            const QRect r(w->mapTo(panel, QPoint()), w->size());
            // Containers are passed over by taking widgets without children alone: a frame that
            // holds both box and unit naturally covers the gap between them.
            if (w != l && w != c.caja && w->isVisible() && w->findChildren<QWidget *>().isEmpty()) {
                EXPECT_FALSE(r.left() >= caja.right() && r.right() <= unidad.left() && r.intersects(caja.united(unidad)))
                    << w->objectName().toStdString();
            }
        }
    }
}

namespace {

// What the operator can see change in the race window.
QStringList Huella()
{
    // One text for each thing that can change, compared as a whole before and after an action. The
    // number of log lines is among them, so a log entry alone already counts as an effect.
    const TSesionCarrera &s = FrmMain->Sesion();
    QStringList h;
    h << QString::number(FrmLOG->Eventos().size()) << QString::number(s.SesionEnCurso) << QString::number(s.EnPausa)
      << QString::number(FrmMain->CarreraIniciada()) << QString::number(s.CocheEsperandoTransponder != nullptr)
      << QString::number(FrmMain->VueltasSesion().Count()) << QApplication::clipboard()->text()
      << QString::number(FrmMain->Panel3->isHidden()) << QString::number(FrmMain->PanelEventos->isHidden())
      << QString::number(FrmMain->findChild<QWidget *>(QStringLiteral("PanelVentanasConsola"))->isHidden())
      << QString::number(FrmMain->Silenciado) << QString::number(FrmMain->isMaximized())
      << QString::number(FrmTxDebug && FrmTxDebug->isVisible());
    const QWidget *buscar = FrmMain->findChild<QWidget *>(QStringLiteral("FrmBuscar"));
    // The search window may not have been made yet. A window that does not exist counts as one
    // that does not show, here and for the other windows below.
    h << QString::number(buscar && buscar->isVisible());
    h << QString::number(FrmMain->PanelSesiones() && FrmMain->PanelSesiones()->isVisible());
    h << QString::number(FrmMain->FrmMonitor() && FrmMain->FrmMonitor()->isVisible());
    h << QString::number(FrmMain->Externas().Banner() && FrmMain->Externas().Banner()->isVisible());
    for (int id = 0; id < NumeroColumnasLista; ++id)
        h << QString::number(FrmMain->Columnas().Ancho(id));
    // The cars are added in the order of the list, so a mere change of sorting alters the result
    // too, and not just a change in one of their figures.
    for (const TCoche *c : FrmMain->ListaCoches())
        h << QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                 .arg(c->Nombre)
                 .arg(c->PosicionSalida)
                 .arg(c->VueltasAjuste)
                 .arg(c->LeerVueltas)
                 .arg(c->Finalizado)
                 .arg(c->ContadorStopGo)
                 .arg(c->ReferenciaSalida);
    return h;
}

}  // namespace

// Every visible toolbar button, car-list entry and key of the race window does something the operator notices: a
// state of the window changes, a question or a dialog shows, or a log line is written.
TEST_F(RaceWindow, EveryVisibleEntryButtonAndKeyHasAnEffect)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n0\t2\tBea\n0\t3\tCris\n"));
    FrmMain->Sesion().EntrenamientoPorPiloto = false;
    FrmMain->ETiempoMinimo->setText(QStringLiteral("0"));
    FrmMain->ETiempoMinimoChange();
    ScriptedPrompt prompt;
    ModalAnswer dialogos;  // every dialog is closed without a choice
    // Names are collected and reported together at the end, so one run lists everything that had
    // no effect and not just the first.
    QStringList sinEfecto;
    // Each entry starts from the same state: start order Ana, Bea, Cris, listed the other way round, Bea selected.
    const auto preparar = [] {
        if (FrmMain->PanelSesiones())
            FrmMain->PanelSesiones()->hide();
        for (TCoche *c : FrmMain->Configuracion().Coches)
            c->PosicionSalida = c->Nombre == QStringLiteral("Ana") ? 1 : c->Nombre == QStringLiteral("Bea") ? 2 : 3;
        // Listed by name downwards, Cris, Bea, Ana. Bea then has a neighbour on either side in the
        // list and in the start order, so entries that move a car one place up or down both have
        // somewhere to go.
        FrmMain->EstablecerOrden(int(ColumnaCoche::Piloto), false);
        FrmMain->AplicarOrden();
        for (int i = 0; i < FrmMain->ListaCoches().size(); ++i)
            if (FrmMain->ListaCoches()[i]->Nombre == QStringLiteral("Bea"))
                FrmMain->SeleccionarCocheBuscado(i);
        // Cleared so that an entry that copies text is noticed even if an earlier one had copied
        // the very same text.
        QApplication::clipboard()->clear();
    };
    const auto probar = [&](const QString &nombre, const std::function<void()> &accion) {
        preparar();
        // Several No answers are ready because one action may ask more than once. The question
        // itself counts as the effect, and No keeps the cars and laps for the entries that follow.
        for (int i = 0; i < 4; ++i)
            prompt.answer(platform::Button::No);
        const QStringList antes = Huella();
        const auto preguntas = prompt.shown.size();
        const auto ventanas = dialogos.shown.size();
        accion();
        livetest::Settle(30);
        // No effect means that the state is equal, no question was asked and no dialog opened. The
        // wait before it gives changes made from the event loop time to arrive.
        if (Huella() == antes && prompt.shown.size() == preguntas && dialogos.shown.size() == ventanas)
            sinEfecto << nombre;
    };
    const auto menu = [&](const QString &estado) {
        preparar();
        FrmMain->PopupMenu1Popup();
        QList<QAction *> acciones = FrmMain->PopupMenu1->actions() + FrmMain->MenuMostrarColumnas->actions();
        for (QAction *a : acciones) {
            // Leaves out what the operator could not click at this moment, together with
            // separators and the entries that just open a submenu.
            if (a->isSeparator() || a->menu() || !a->isVisible() || !a->isEnabled())
                continue;
            probar(estado + QLatin1Char(' ') + a->text(), [&] {
                preparar();
                // The menu is made ready again just before the click, since its entries follow the
                // selected car and the state of the session.
                FrmMain->PopupMenu1Popup();
                a->trigger();
            });
        }
    };
    // Ends a session that an entry has started and hides the windows it has opened. Otherwise the
    // next entry would start from another state and find its window open already.
    const auto volverAReposo = [] {
        if (FrmMain->Sesion().SesionEnCurso)
            FrmMain->FinalizarCarrera(true);
        if (FrmTxDebug)
            FrmTxDebug->hide();
        if (QWidget *buscar = FrmMain->findChild<QWidget *>(QStringLiteral("FrmBuscar")))
            buscar->hide();
    };

    // Idle: the toolbar, the car list's menu and the keys.
    for (QAction *a : FrmMain->ToolBar1->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->objectName().isEmpty())
            continue;
        probar(a->objectName(), [a] { a->trigger(); });
        volverAReposo();
    }
    menu(QStringLiteral("idle"));
    struct TeclaCaso {
        const char *nombre;
        int tecla;
        Qt::KeyboardModifiers mods;
    };
    const TeclaCaso teclasReposo[] = {
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier},
        {"Ctrl+T", Qt::Key_T, Qt::ControlModifier},
        {"Delete", Qt::Key_Delete, Qt::NoModifier},
        {"Insert", Qt::Key_Insert, Qt::NoModifier},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier},
    };
    for (const TeclaCaso &t : teclasReposo) {
        probar(QString::fromLatin1(t.nombre), [&] {
            // The window and the list get the focus first, as shortcuts depend on the active
            // window and an earlier entry may have opened another one.
            FrmMain->activateWindow();
            FrmMain->LVCoches->setFocus();
            RaceWindow::Tecla(t.tecla, t.mods);
        });
        volverAReposo();
    }

    // Running: a practice started from the toolbar, with laps.
    FrmMain->BtnEntrenar->trigger();
    ASSERT_TRUE(EsperarReloj());
    RaceWindow::Tecla(Qt::Key_F1);
    RaceWindow::Tecla(Qt::Key_F1);
    menu(QStringLiteral("running"));
    // Ctrl+P is tried twice in a row: the second press meets the state the first one left, and has
    // to have an effect there too.
    const TeclaCaso teclasCarrera[] = {
        {"F2", Qt::Key_F2, Qt::NoModifier},
        {"Ctrl+Alt+T", Qt::Key_T, Qt::ControlModifier | Qt::AltModifier},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier},
        {"Ctrl+P again", Qt::Key_P, Qt::ControlModifier},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
    };
    for (const TeclaCaso &t : teclasCarrera)
        probar(QString::fromLatin1(t.nombre), [&] { RaceWindow::Tecla(t.tecla, t.mods); });
    EXPECT_TRUE(sinEfecto.isEmpty()) << sinEfecto.join(QStringLiteral(", ")).toStdString();
    volverAReposo();
}

// Stops before the file chooser when the chosen printer cannot be found. One message says so, no
// dialog opens and no PDF is left in the folder.
TEST_F(RaceWindow, PrintingWithNoPrinterChosenSaysSoAndWritesNothing)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    Ajustes.General.Impresora = QStringLiteral("Impresora que no existe");
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    FrmMain->BtnImprimir->trigger();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("No hay ninguna impresora seleccionada")));
    EXPECT_TRUE(dialogos.shown.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
}

// A new best lap of the session reaches the best-laps tab, and the cars read their stored best from it.
TEST_F(RaceWindow, SessionBestLapsReachTheBestLapsTab)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    ASSERT_TRUE(FrmMain->FrmListaVueltas->PageControl1->isTabVisible(TFrmListaVueltas::PagVueltasRapidas));
    EXPECT_TRUE(FrmMain->FrmListaVueltas->PageControl1->isTabVisible(TFrmListaVueltas::PagTrackView));
    DosCochesSinTiempoMinimo();
    ScriptedPrompt prompt;
    ASSERT_TRUE(PracticaConTresVueltas());
    const TCoche *coche = nullptr;
    // Looks for the car that has a best time and does not rely on its row, since the list is
    // sorted again as laps come in.
    for (const TCoche *c : FrmMain->Configuracion().Coches)
        if (c->TiempoMejor > 0)
            coche = c;
    ASSERT_NE(coche, nullptr);
    const BestLapsList &lista = FrmMain->FrmListaVueltas->BestLaps()->Datos();
    // Best laps are filed by driver and class together, so both are needed to find the entry; an
    // index of 0 or more means that it was found.
    const int i = lista.Buscar(coche->IdPiloto, coche->Clase);
    ASSERT_GE(i, 0);
    // The entry has to hold exactly the best lap the car itself keeps, and the table that is shown
    // must have one row for each record.
    EXPECT_EQ(lista.Registros[i].tiempo, coche->MejorPeriodo);
    EXPECT_EQ(FrmMain->FrmListaVueltas->BestLaps()->Modelo().rowCount(), lista.Registros.size());
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();
}

// The printed lap table is the lap list window's grid: its car titles and its cell texts.
TEST_F(RaceWindow, PrintedLapTableIsTheLapGrid)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    DosCochesSinTiempoMinimo();
    ScriptedPrompt prompt;
    ASSERT_TRUE(PracticaConTresVueltas());
    // A reference to the window's live grid and not a copy. It is read again after the practice
    // has been stopped and printed, to be compared with the paper.
    const LapGridModel &rejilla = FrmMain->FrmListaVueltas->Rejilla();
    ASSERT_GE(rejilla.Filas(), 2);
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();  // stops the practice
    // This printer name sends the print to a file, and the path is asked for through a dialog.
    // That is why the answer has to be queued before the button is pressed.
    Ajustes.General.Impresora = QStringLiteral("PDF file");
    const QString pdf = dir.file(QStringLiteral("vueltas.pdf"));
    ModalAnswer dialogos;
    dialogos.Then([pdf](QDialog &d) {
        ElegirFichero(d, pdf);
    });
    FrmMain->BtnImprimir->trigger();
    ASSERT_TRUE(QFile::exists(pdf)) << dialogos.shown.join(QLatin1Char(',')).toStdString() << " "
                                    << (prompt.shown.isEmpty() ? std::string() : prompt.shown.last().text.toStdString());
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    texto.waitForFinished(-1);
    const QString impreso = QString::fromUtf8(texto.readAllStandardOutput());
    // Rows and car columns both count from 1. Empty cells are passed over, as there would be
    // nothing to look for on the page.
    for (int f = 1; f <= rejilla.Filas(); ++f)
        for (int c = 1; c < rejilla.Columnas(); ++c) {
            const QString celda = rejilla.TextoCelda(c, f);
            EXPECT_TRUE(celda.isEmpty() || impreso.contains(celda)) << celda.toStdString();
        }
}

// The title block's leader and fast-lap lines carry the driver's whole name, however long.
TEST_F(RaceWindow, PrintedLeaderAndFastLapShowTheWholeName)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    // 33 characters with an accent and a hyphen, more than a name column would usually hold, to
    // show that the title block does not shorten it.
    const QString nombre = QStringLiteral("Juan Antonio Fernández-Villaverde");
    FrmMain->PegarInscripciones(QStringLiteral("0\t1\t") + nombre + QStringLiteral("\n0\t2\tBea\n"));
    FrmMain->ETiempoMinimo->setText(QStringLiteral("0"));
    FrmMain->ETiempoMinimoChange();
    ScriptedPrompt prompt;
    ASSERT_TRUE(PracticaConTresVueltas());
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();  // stops the practice
    Ajustes.General.Impresora = QStringLiteral("PDF file");
    const QString pdf = dir.file(QStringLiteral("lider.pdf"));
    ModalAnswer dialogos;
    dialogos.Then([pdf](QDialog &d) { ElegirFichero(d, pdf); });
    FrmMain->BtnImprimir->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess texto;
    texto.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    texto.waitForFinished(-1);
    const QStringList lineas = QString::fromUtf8(texto.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &etiqueta : {QStringLiteral("PRIMERA POSICIÓN:"), QStringLiteral("VUELTA RÁPIDA:")}) {
        // With -layout, pdftotext puts what is printed on one row into one line of text. The label
        // and the whole name must therefore share a line, so a name broken over two rows fails as
        // well.
        const auto linea = std::find_if(lineas.begin(), lineas.end(), [&](const QString &l) { return l.contains(etiqueta); });
        ASSERT_NE(linea, lineas.end()) << etiqueta.toStdString() << "\n" << lineas.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(linea->contains(nombre)) << linea->toStdString();
    }
}

// A practice printed in either language: the document and its title block have a title, the lap table's heading
// and number column read in that language, and the drivers' names carry no stop-and-go mark of the list.
TEST_F(RaceWindow, PrintedPracticeHasATitleAndPlainNamesInTheChosenLanguage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdftotext or pdfinfo (poppler-utils) is not installed";
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    DosCochesSinTiempoMinimo();
    ScriptedPrompt prompt;
    ASSERT_TRUE(PracticaConTresVueltas());
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();  // stops the practice
    // Gives each car two penalties, and the refresh brings their mark into the rows of the list.
    // Only then does its absence from the print mean anything.
    for (TCoche *c : FrmMain->ListaCoches())
        c->ContadorStopGo = 2;
    FrmMain->RefrescarFilas();
    Ajustes.General.Impresora = QStringLiteral("PDF file");
    auto salida = [](const QString &programa, const QStringList &argumentos) {
        QProcess p;
        p.start(programa, argumentos);
        p.waitForFinished(-1);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    struct Caso {
        const char *idioma;
        QString titulo, tabla, numero;
    };
    // For each language: the document's title, the heading of the lap table and the title of its
    // number column. The same practice is printed twice, so the language alone makes the
    // difference.
    const Caso casos[] = {{"en_US", "Practice", "Laps by driver", "No."},
                          {"es", "Entrenamiento", "Vueltas por piloto", "Num."}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.idioma);
        FrmMain->CambiarIdioma(QString::fromLatin1(c.idioma));
        const QString pdf = dir.file(QStringLiteral("practica-%1.pdf").arg(QLatin1String(c.idioma)));
        // A new set of answers in each round, holding the one path of that round; the file name
        // contains the language, so the second print does not replace the first.
        ModalAnswer dialogos;
        dialogos.Then([pdf](QDialog &d) {
            ElegirFichero(d, pdf);
        });
        FrmMain->BtnImprimir->trigger();
        ASSERT_TRUE(QFile::exists(pdf));
        const QString impreso = salida(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(salida(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Kolvar - ") + c.titulo));
        for (const QString &texto : {c.titulo, c.tabla, c.numero, QStringLiteral("Ana"), QStringLiteral("Bea")})
            EXPECT_TRUE(impreso.contains(texto)) << texto.toStdString() << "\n" << impreso.toStdString();
        EXPECT_FALSE(impreso.contains(QStringLiteral("S&G"))) << impreso.toStdString();
    }
}

// The code is checked the way a phone would read it: the printed page is turned into an image and
// decoded, and the text found must be the link of this very race.
TEST_F(RaceWindow, PrintedQrCodeHoldsTheResultsLinkOfTheRace)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed";
    const QString ceros = QStringLiteral("00000000000000000000000000000000");
    struct Caso {
        QString campeonato, evento, esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("C0FFEE"), QStringLiteral("E1"), QStringLiteral("https://live.example/championship/C0FFEE/R42")},
        {ceros, QStringLiteral("E1"), QStringLiteral("https://live.example/event/E1/R42")},
    };
    for (const Caso &caso : casos) {
        Carrera("manager: KOLVAR\r\ndescription: Copa - Circuito - Domingo\r\nmin_lap_time: 0\r\nduration: 600\r\n"
                "championshipGuid: " + caso.campeonato.toUtf8() + "\r\neventoGuid: " + caso.evento.toUtf8() +
                "\r\nraceGuid: R42\r\ncar: 1 -1 11 0 Ana\r\n");
        ProgramaKolvar programa({dir.file(QStringLiteral("carreras/final.rcf"))}, opciones());
        ASSERT_TRUE(programa.Arrancar());
        EsperarArranque();
        Ajustes.General.Impresora = QStringLiteral("PDF file");
        // The results service is the logged-on account's.
        ASSERT_TRUE(FrmOpciones->CuentasLive());
        // The server's address is set on the account after the start. The printed link is built
        // from it without its last part, followed by the ids from the race file.
        FrmOpciones->CuentasLive()->SetServer(QStringLiteral("https://live.example/api"));
        const QString pdf = dir.file(QStringLiteral("clasificacion.pdf"));
        // Both cases print to the same name. The old file goes first, so that a print that failed
        // cannot be covered by the one before it.
        QFile::remove(pdf);
        ModalAnswer dialogos;
        dialogos.Then([pdf](QDialog &d) {
            ElegirFichero(d, pdf);
        });
        FrmMain->BtnImprimir->trigger();
        EXPECT_EQ(dialogos.shown, QStringList{QStringLiteral("SavePdf")});
        ASSERT_TRUE(QFile::exists(pdf));
        // Renders the page at 150 dots per inch. The output name is the PDF's path, to which the
        // tool adds ".png"; that is the name the decoder is given next.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                                      QStringLiteral("-singlefile"), pdf, pdf});
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), pdf + QStringLiteral(".png")});
        zbar.waitForFinished(-1);
        EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), caso.esperado);
        delete FrmMain;
        if (FrmInfo)
            delete FrmInfo;
    }
}

// The options window's remote-connections tab drives the window's viewer service: ticked and its port typed, nothing
// listens until "Aceptar", which opens the typed port alone; a connected viewer is listed and "Desconectar" closes
// it; unticked, it stops listening at "Aceptar".
TEST_F(RaceWindow, RemoteConnectionsTabDrivesTheViewerService)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    quint16 puerto = 0;
    {
        // Port 0 lets the system choose a free port. Its number is kept and the port is released
        // at the end of the block, so that the viewer service can open it.
        QTcpServer libre;
        ASSERT_TRUE(libre.listen(QHostAddress::LocalHost, 0));
        puerto = libre.serverPort();
    }
    TPaginasRed &red = FrmOpciones->Red();
    FrmOpciones->show();
    ASSERT_FALSE(FrmMain->ServicioVisores().Activo());
    red.ChkActivaRemoto->click();
    EXPECT_FALSE(FrmMain->ServicioVisores().Activo()) << "the box alone opens no port";
    red.EPuertoRemoto->selectAll();
    // With everything selected, insert replaces the old port as typing over it would.
    red.EPuertoRemoto->insert(QString::number(puerto));
    EXPECT_FALSE(FrmMain->ServicioVisores().Activo());
    ASSERT_TRUE(FrmOpciones->Aceptar());
    ASSERT_TRUE(FrmMain->ServicioVisores().Activo());
    EXPECT_EQ(FrmMain->ServicioVisores().Servidor.Puerto(), puerto);
    EXPECT_TRUE(red.ChkActivaRemoto->isChecked());

    QTcpSocket visor;
    visor.connectToHost(QHostAddress::LocalHost, puerto);
    ASSERT_TRUE(visor.waitForConnected(5000));
    // A viewer is listed once it has logged on: the binary logon frame, with the service's user and password.
    {
        // A field is its length in four hexadecimal digits followed by the text, so "abc" becomes
        // "0003abc". The receiver can then split the fields without a separator.
        auto campo = [](const QString &t) -> QString { return QStringLiteral("%1").arg(t.size(), 4, 16, QLatin1Char('0')) + t; };
        const QString logon = QStringLiteral("0005") + campo(FrmMain->ServicioVisores().Usuario) +
                              campo(FrmMain->ServicioVisores().Password);
        // Two bytes per character, as the text travels in UTF-16 with the low byte first. A user
        // of 4 and a password of 6 characters make 4 + 4 + 4 + 4 + 6 = 22 characters, 44 bytes.
        QByteArray bytes(logon.size() * 2, Qt::Uninitialized);
        qToLittleEndian<char16_t>(logon.utf16(), logon.size(), bytes.data());
        // The byte count goes in front as eight hexadecimal digits in capitals; for 44 bytes that
        // is 0000002C. It counts the text behind it and not itself.
        visor.write(QByteArray::number(bytes.size(), 16).toUpper().rightJustified(8, '0') + bytes);
    }
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FrmMain->ServicioVisores().Clientes().size() == 1; }));
    // The tab's table is filled from the service when this is called, so it has to come after the
    // viewer has logged on.
    red.MostrarClientesVisores();
    ASSERT_EQ(red.LVRemotos->topLevelItemCount(), 1);
    EXPECT_TRUE(red.LVRemotos->topLevelItem(0)->text(0).startsWith(QStringLiteral("127.0.0.1:")));
    red.LVRemotos->setCurrentItem(red.LVRemotos->topLevelItem(0));
    red.DesconectarClick();
    // Checked from both ends: the viewer's socket has to notice the disconnection, and the service
    // must have taken the viewer off its list.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return visor.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return FrmMain->ServicioVisores().Clientes().isEmpty(); }));

    FrmOpciones->show();
    red.ChkActivaRemoto->click();
    EXPECT_TRUE(FrmMain->ServicioVisores().Activo()) << "until Aceptar";
    ASSERT_TRUE(FrmOpciones->Aceptar());
    EXPECT_FALSE(FrmMain->ServicioVisores().Activo());
}

namespace {

// A practice of Ana (driver 5 in the database) with two counted laps, stopped and saved as a practice per driver.
bool PracticaDeAnaGuardada()
{
    // Inserts the driver just once however often the program is started on the same folder, so
    // that loops of cases can call this in each round.
    platform::SqlExec(FrmPilotos->DB(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre) SELECT 5, 'Ana' WHERE NOT "
                                                       "EXISTS (SELECT 1 FROM PILOTO WHERE piloto_id = 5)"));
    FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n"));
    // The pasted car gets the id of the stored driver. Without it the practice would belong to
    // nobody in the database and could not be found under driver 5.
    FrmMain->ListaCoches()[0]->IdPiloto = 5;
    FrmMain->ETiempoMinimo->setText(QStringLiteral("0"));
    FrmMain->ETiempoMinimoChange();
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    FrmMain->BtnEntrenar->trigger();
    if (!WaitUntil([] { return FrmMain->CarreraIniciada(); }, 5000))
        return false;
    // Three presses give two laps, because the first passing just opens the count. The test of the
    // stored laps depends on that number.
    for (int i = 0; i < 3; ++i) {
        livetest::Settle(30);
        QKeyEvent e(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(FrmMain->LVCoches, &e);
    }
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();
    // Tells the caller when the practice would not be stored by driver, in which case the save
    // below would open a file chooser instead.
    if (!FrmMain->Sesion().EntrenamientoPorPiloto)
        return false;
    FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();
    return true;
}

// The sent flag of Ana's last stored practice.
QString EnviadoPracticaDeAna()
{
    QSqlQuery q(FrmPilotos->DB());
    // The highest session number is the latest practice. A missing row comes back as "no row", so
    // that it can be told apart from a practice stored as not sent.
    q.exec(QStringLiteral("SELECT enviado FROM RESULTADO_ENTRENAMIENTO WHERE piloto_id = 5 "
                           "ORDER BY carrera_id DESC LIMIT 1"));
    return q.next() ? q.value(0).toString() : QStringLiteral("no row");
}

}  // namespace

// The number of people following the race shows with its thousands grouped by the regional settings, also where
// the settings leave four digits ungrouped, and the panel fits the text.
TEST_F(RaceWindow, FollowerCountGroupsThousandsUnderTheRegionalSettings)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    LiveServices &live = FrmMain->ServiciosLive();
    ASSERT_NE(live.lLiveSessionCount, nullptr);
    struct Caso {
        QLocale locale;
        int cuantos;
        const char *texto;
    };
    const Caso casos[] = {
        {QLocale(QLocale::Spanish, QLocale::Spain), 1500, "1.500"},
        {QLocale(QLocale::Spanish, QLocale::Spain), 1234567, "1.234.567"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1500, "1,500"},
        {QLocale(QLocale::Spanish, QLocale::Spain), 999, "999"},
    };
    for (const Caso &caso : casos) {
        // Changes the regional settings for this round alone; they go back when the guard leaves
        // the loop body, before the next case sets its own.
        testsupport::LocaleGuard regional(caso.locale);
        live.MostrarClientesLive(caso.cuantos);
        EXPECT_EQ(live.lLiveSessionCount->text(), QLatin1String(caso.texto));
        // The label is made to measure: the width of its text plus 10 pixels. A seven-digit number
        // with its separators is therefore shown whole, and 999 leaves no wide gap.
        EXPECT_EQ(live.lLiveSessionCount->width(),
                  live.lLiveSessionCount->fontMetrics().horizontalAdvance(QLatin1String(caso.texto)) + 10);
        EXPECT_TRUE(live.PanelLive->isVisible());
    }
    // With nobody following, the whole panel disappears and no 0 is shown.
    live.MostrarClientesLive(0);
    EXPECT_FALSE(live.PanelLive->isVisible());
}

// The web output tab: the browse button offers the chosen format's files, the HTML options show for HTML only,
// and once accepted the race writes the chosen file in the chosen format; the settings file keeps both.
TEST_F(RaceWindow, WebOutputTabChoosesWhatTheRaceWrites)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    TPaginasRed &red = FrmOpciones->Red();
    EXPECT_EQ(FrmOpciones->FormatoWeb(), 0);
    // The options window is not open in this test, so plain visibility would be false for
    // everything. isVisibleTo asks whether the panel would show if its parent did.
    EXPECT_TRUE(red.pnlHtmlOptions->isVisibleTo(red.rgWebFileFormat->parentWidget()));
    red.rgWebFileFormat->findChild<QRadioButton *>(QStringLiteral("rbWebFormat1"))->click();
    EXPECT_EQ(FrmOpciones->FormatoWeb(), 1);
    EXPECT_FALSE(red.pnlHtmlOptions->isVisibleTo(red.rgWebFileFormat->parentWidget()));
    red.ChkWebLive->setChecked(true);

    const QString fichero = dir.file(QStringLiteral("web/clasificacion.json"));
    QDir().mkpath(dir.file(QStringLiteral("web")));
    QStringList filtros;
    ModalAnswer dialogos;
    dialogos.Then([&](QDialog &d) {
        auto &f = static_cast<QFileDialog &>(d);
        // The filters are read while the dialog is open and before it is accepted; they tell that
        // the chooser offers files of the format picked by the radio button.
        filtros = f.nameFilters();
        ElegirFichero(d, fichero);
    });
    red.BtnExploreRTWeb->click();
    EXPECT_EQ(dialogos.shown, QStringList{QStringLiteral("SaveHTML")});
    EXPECT_EQ(filtros.value(0), QStringLiteral("Ficheros json (*.json)"));
    EXPECT_EQ(red.ERTWeb->text(), fichero);
    // Accepting is what carries the choices from the tab into Ajustes and the settings file. The
    // race started below writes by the accepted values.
    ASSERT_TRUE(FrmOpciones->Aceptar());
    EXPECT_EQ(Ajustes.General.WebLiveFileFormat.valor, 1);
    const QByteArray ini = dir.read(QStringLiteral("kolvar.ini"));
    EXPECT_TRUE(ini.contains("WebLiveFileFormat=1")) << ini.toStdString();

    FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n"));
    FrmMain->ETiempoMinimo->setText(QStringLiteral("0"));
    FrmMain->ETiempoMinimoChange();
    FrmMain->BtnEntrenar->trigger();
    ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); }, 5000));
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_F1);
    // The file appears during the practice and not at its end. It is written some time after the
    // laps, so it is waited for.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(fichero); }, 3000));
    QJsonParseError error{};
    // What counts here is that the whole file can be read as JSON; its contents are not compared.
    QJsonDocument::fromJson(dir.read(QStringLiteral("web/clasificacion.json")), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
}

// A stored practice goes to the results service through the window's uploader and is marked sent; a refused one
// is logged and stays unsent.
TEST_F(RaceWindow, StoredPracticeReachesTheResultsService)
{
    struct Caso {
        int estado;
        const char *linea;
        const char *enviado;
    };
    const Caso casos[] = {
        {200, "] sent to results site. ok", "S"},
        {404, "] sending to result site failed. practice failed. Code=404", "N"},
    };
    for (const Caso &caso : casos) {
        testsupport::LiveApiStub servidor;
        // The log-on answer grants the practice upload. Without that feature the program would
        // keep the practice to itself, and the second answer, the one under test, would never be
        // asked for.
        servidor.Serve(QStringLiteral("userLogon"), 200, R"({"id": 4, "token": "t", "features": ["practice-upload"]})");
        servidor.Serve(QStringLiteral("practice"), caso.estado, "ok");
        // The settings file keeps the password in the form Scramble gives it, so the test writes
        // it in that form and the program can read it back.
        Ini("[LIVE_RESULT]\r\nusr=u\r\npwd=" + manager::TLiveConfig::Scramble(QStringLiteral("p")).toLatin1() + "\r\nSavePwd=1\r\nkey=k\r\n"
            "server=" + servidor.Api() + "\r\nmaxConnectionTimeout=3000\r\nSendPracticeResutls=1\r\n");
        ProgramaKolvar programa({QStringLiteral("-debug")}, opciones());  // the upload lines are debug lines
        ASSERT_TRUE(programa.Arrancar());
        EsperarArranque();
        // The account's log-on, as "Iniciar sesión" runs it, lets the service take practices.
        manager::TLiveApi *api = FrmMain->ServiciosLive().Api();
        ASSERT_EQ(FrmOpciones->Red().lServer->text().toLatin1(), servidor.Api());
        api->BaseUrl = servidor.Api();
        // The call waits for its answer while the events are kept running, so that the stub can
        // serve it.
        testsupport::RunWhilePumping([api] { api->Logon(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("k")); });
        ASSERT_TRUE(api->PracticeUpload);
        ASSERT_TRUE(PracticaDeAnaGuardada());
        EXPECT_TRUE(WaitUntil([&] { return !Log().filter(QLatin1String(caso.linea)).isEmpty(); }, 5000))
            << Log().join('\n').toStdString();
        // The mark in the database follows the service's answer: S after a 200, and N after the
        // 404, which leaves the practice to be sent later.
        EXPECT_EQ(EnviadoPracticaDeAna(), QLatin1String(caso.enviado));
        const QList<QByteArray> &peticiones = servidor.stub.Requests();
        ASSERT_FALSE(peticiones.isEmpty());
        // The last request has to be the upload and to carry the driver's database id, which shows
        // that the practice was sent for the right person.
        EXPECT_TRUE(peticiones.last().contains("rquest=practice")) << peticiones.last().toStdString();
        EXPECT_TRUE(peticiones.last().contains("\"racerId\": 5"));
        CerrarPrograma();
    }
}

// "Registrar vueltas en base de datos" decides whether a driver's stored practice brings its laps into VUELTA.
TEST_F(RaceWindow, PracticeLapsGoToTheDatabaseOnlyWithTheirOption)
{
    for (const bool registrar : {false, true}) {
        SCOPED_TRACE(registrar ? "option on" : "option off");
        // Written at the start of each round, before the program that reads it. The database stays
        // from the first round to the second, which is why the laps below are counted for one
        // practice alone.
        Ini(QByteArray("[VUELTAS]\r\nGrabarVueltasEntrenamiento=") + (registrar ? "1" : "0") + "\r\n");
        ProgramaKolvar programa({}, opciones());
        ASSERT_TRUE(programa.Arrancar());
        EsperarArranque();
        ASSERT_TRUE(PracticaDeAnaGuardada());
        // The practice just stored has the highest number, so the laps of an earlier round are not
        // counted with it.
        const qint64 practica = platform::SqlInteger(
            FrmPilotos->DB(), QStringLiteral("SELECT MAX(carrera_id) FROM RESULTADO_ENTRENAMIENTO WHERE piloto_id = 5"));
        ASSERT_GT(practica, 0);
        // The three presses of the practice make two laps. With the option on both are in the
        // table; with it off there are none, although the result itself is stored in either case.
        EXPECT_EQ(platform::SqlInteger(FrmPilotos->DB(), QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id = :c"),
                                       {{QStringLiteral(":c"), practica}}),
                  registrar ? 2 : 0);
        CerrarPrograma();
    }
}

// "Enviar clasificación en tiempo real al gestor" decides whether the manager is told of stored results.
TEST_F(RaceWindow, TheManagerUpdateFollowsItsOption)
{
    for (const bool enviar : {false, true}) {
        SCOPED_TRACE(enviar ? "option on" : "option off");
        // Set to the opposite of what the settings will say. The value found after the start can
        // then only have come from the settings file.
        EnviaClasiKOLGEST = !enviar;
        IniCarrera({}, QByteArray("EnviaClasiKOLGEST=") + (enviar ? "1" : "0") + "\r\n");
        ProgramaKolvar programa({}, opciones());
        ASSERT_TRUE(programa.Arrancar());
        EsperarArranque();
        EXPECT_EQ(EnviaClasiKOLGEST, enviar);
        CerrarPrograma();
    }
    // A global that later tests share, so it goes back to true whatever the last round has set.
    EnviaClasiKOLGEST = true;
}

// "Abrir carrera" without a race loaded, and the chooser of a race defined in the window, open on the data folder,
// wherever the program was started from.
TEST_F(RaceWindow, TheOpenAndSaveDialogsStartInTheDataFolder)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    // The canonical path is empty for a folder that does not exist, so the assertion also shows
    // that the start has made the data folder. The dialogs' folders are compared in the same form,
    // with links resolved.
    const QString datos = QDir(dir.file(QStringLiteral("Datos"))).canonicalPath();
    ASSERT_FALSE(datos.isEmpty());
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    QStringList carpetas;
    const auto carpeta = [&](QDialog &d) {
        carpetas << static_cast<QFileDialog &>(d).directory().canonicalPath();
        d.reject();
    };
    dialogos.Then(carpeta);
    FrmMain->BtnAbrirCarrera->trigger();
    // Saving asks for a file once there is a race to save, so two cars are entered between the two
    // dialogs.
    DosCochesSinTiempoMinimo();
    dialogos.Then(carpeta);
    FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();
    EXPECT_EQ(dialogos.shown.size(), 2);
    EXPECT_EQ(carpetas, (QStringList{datos, datos}));
}

// Two option controls log what they set (debug lines): the AMB resend control's flag, and the lightness of a new background colour.
TEST_F(RaceWindow, ResendControlAndBackgroundColourAreLogged)
{
    ProgramaKolvar programa({QStringLiteral("-debug")}, opciones());  // debug lines shown
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    auto *reenvio = FrmOpciones->findChild<QCheckBox *>(QStringLiteral("chkAmbP3Resend"));
    ASSERT_NE(reenvio, nullptr);
    // Cleared first without a click, so that the one click always turns it on and the log line
    // ends in 1 whatever the settings were.
    reenvio->setChecked(false);
    reenvio->click();
    EXPECT_TRUE(Log().contains(QStringLiteral("AMB P3 Resend control: 1"))) << Log().join('\n').toStdString();

    auto *fondo = FrmOpciones->findChild<QPushButton *>(QStringLiteral("EFondo"));
    ASSERT_NE(fondo, nullptr);
    ModalAnswer dialogos;
    // Sets the colour and accepts, as the operator would in the colour dialog. For white the
    // logged lightness is 240.
    dialogos.Then([](QDialog &d) {
        static_cast<QColorDialog &>(d).setCurrentColor(QColor(Qt::white));
        d.accept();
    });
    fondo->click();
    EXPECT_TRUE(Log().contains(QStringLiteral("COLOR: Luminosity:240"))) << Log().join('\n').toStdString();
}

// The slot page's port mode shows the picture of the chosen mode only.
TEST_F(RaceWindow, SlotPortModeShowsThePictureOfTheChosenMode)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    auto *spp = FrmOpciones->findChild<QRadioButton *>(QStringLiteral("rSlotSPP"));
    auto *ecp = FrmOpciones->findChild<QRadioButton *>(QStringLiteral("rSlotECP"));
    auto *imagenSPP = FrmOpciones->findChild<QLabel *>(QStringLiteral("ImageLPTSPP"));
    auto *imagenECP = FrmOpciones->findChild<QLabel *>(QStringLiteral("ImageLPTECP"));
    ASSERT_TRUE(spp && ecp && imagenSPP && imagenECP);
    EXPECT_FALSE(imagenSPP->pixmap().isNull());
    // The options window is not shown here, so the pictures are judged by their own hidden flag.
    // Both modes are chosen in turn, since one of the two pictures shows from the start.
    ecp->click();
    EXPECT_TRUE(imagenSPP->isHidden());
    EXPECT_FALSE(imagenECP->isHidden());
    spp->click();
    EXPECT_FALSE(imagenSPP->isHidden());
    EXPECT_TRUE(imagenECP->isHidden());
}

// Speech has two ways out, the local voice and the viewers. With the local voice off the texts
// still go to the viewers, and muting in the toolbar closes that way too.
TEST_F(RaceWindow, SpeechGoesToTheViewersWhenLocalSpeechIsOffAndNowhereWhenMuted)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    // Notes what would be sent to the viewers as mode and text in one string, so that the order
    // and the mode can be checked together.
    struct Visores : IServicioVisores {
        QStringList lecturas;
        void EnviarLectura(int modo, const QString &texto) override
        {
            lecturas << QString::number(modo) + QLatin1Char(':') + texto;
        }
    } visores;
    // The window keeps using this object from here on. It is a local of the test, so it is taken
    // away again at the end, before it goes out of scope.
    FrmMain->AsignarServicios(nullptr, &visores);
    Ajustes.Voz.Activar = false;
    RaceSpeech &voz = *FrmMain->Sesion().Voz;
    voz.Leer(QStringLiteral("hola"), 2, false);
    voz.LeerPosicion(3);
    // A position goes out as mode 0 with nothing but its number, whereas a text keeps the mode it
    // was read with.
    EXPECT_EQ(visores.lecturas, QStringList({"2:hola", "0:3"}));

    FrmMain->BtnActivarVozClick();  // muted
    voz.Leer(QStringLiteral("nada"), 2, false);
    voz.LeerPosicion(4);
    // Still the two readings from before: while muted neither texts nor positions are passed on.
    EXPECT_EQ(visores.lecturas.size(), 2);
    FrmMain->BtnActivarVozClick();
    FrmMain->AsignarServicios(nullptr, nullptr);
}

// The toolbar's speech buttons: the whole classification, the first three and the time left.
TEST_F(RaceWindow, SpeechButtonsSpeakTheClassificationAndTheTimeLeft)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EXPECT_TRUE(FrmMain->findChild<QLabel *>(QStringLiteral("LPistaListaVacia"))->isVisibleTo(FrmMain->LVCoches))
        << "the empty list says how to begin";
    DosCochesSinTiempoMinimo();
    EXPECT_FALSE(FrmMain->findChild<QLabel *>(QStringLiteral("LPistaListaVacia"))->isVisibleTo(FrmMain->LVCoches));
    // Takes the place of the voice and keeps the phrases alone, so the test can count what one
    // press of a button says.
    struct Voz : RaceSpeech {
        QStringList frases;
        void Leer(const QString &texto, int, bool) override { frases << texto; }
    } voz;
    RaceSpeech *antes = FrmMain->Sesion().Voz;
    FrmMain->Sesion().Voz = &voz;
    FrmMain->EMDuracion->setText(QStringLiteral("10"));
    FrmMain->EHDuracionChange();
    EXPECT_FALSE(FrmMain->BtnLeeTiempo->isEnabled()) << "nothing to read before the start";
    FrmMain->Sesion().Reloj.Arrancar();
    // The clock was started directly and not with the toolbar, so the window has to be told to
    // bring its buttons into line; the time button can be used only after that.
    FrmMain->MostrarEstadoSesion();
    // Two presses for each car, which gives both of them a lap and so a place in the
    // classification.
    for (int tecla : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F1, Qt::Key_F2})
        Tecla(tecla);
    const auto pulsar = [&voz](QAction *boton) {
        // Emptied before each press, so that what comes back belongs to one button alone.
        voz.frases.clear();
        boton->trigger();
        return voz.frases;
    };
    EXPECT_EQ(pulsar(FrmMain->BtnLeerClasificacion).size(), 2) << FrmMain->BtnLeerClasificacion->toolTip().toStdString();
    // One phrase per car: the first three of a field of two are two phrases, with none for a third
    // place that nobody holds.
    EXPECT_EQ(pulsar(FrmMain->BtnLeeTop3).size(), 2) << "only two cars";
    const QStringList tiempo = pulsar(FrmMain->BtnLeeTiempo);
    ASSERT_EQ(tiempo.size(), 1);
    EXPECT_TRUE(tiempo[0].endsWith(Ajustes.Voz.Textos.AlarmaFin.valor)) << tiempo[0].toStdString();
    EXPECT_EQ(FrmMain->BtnLeeTop3->toolTip(), QStringLiteral("Primeros tres clasificados"));
    FrmMain->Sesion().Reloj.Detener();
    // The window lives on after this test's voice has gone, so it gets its own one back.
    FrmMain->Sesion().Voz = antes;
}

// The empty list says what to do next in the state the window is in: no race, a race not started yet, a practice or
// a race running (where the transponders that pass join the list, unless a race ignores those not entered); in the
// chosen language.
TEST_F(RaceWindow, TheEmptyListSaysWhatToDoNextInEachState)
{
    // The label is looked up on each call instead of being kept, because the helper is used with
    // several programs in turn and each has a label of its own.
    const auto pista = [] { return FrmMain->findChild<QLabel *>(QStringLiteral("LPistaListaVacia"))->text(); };
    // Three looks at the same state: in Spanish, after the switch to English and after the way
    // back. The hint must follow the language while the list stays empty.
    const auto enAmbasLenguas = [&](const char *es, const char *en) {
        EXPECT_EQ(pista(), QString::fromUtf8(es));
        FrmMain->CambiarIdioma(QStringLiteral("en_US"));
        EXPECT_EQ(pista(), QString::fromUtf8(en));
        FrmMain->CambiarIdioma(QStringLiteral("es"));
        EXPECT_EQ(pista(), QString::fromUtf8(es));
    };
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    {
        SCOPED_TRACE("no race, then a practice");
        ProgramaKolvar programa({}, opciones());
        ASSERT_TRUE(programa.Arrancar());
        EsperarArranque();
        enAmbasLenguas("No hay coches en la carrera. Pulse Insert o el botón \"Tabla de pilotos\" para añadir pilotos, "
                       "abra una carrera o inicie un entrenamiento: los transponders que pasen se añaden solos.",
                       "No cars in the race. Press Insert or the \"Drivers table\" button to add drivers, open a race, "
                       "or start a practice: the transponders that pass are added by themselves.");
        FrmMain->BtnEntrenar->trigger();
        ASSERT_TRUE(EsperarReloj());
        enAmbasLenguas("Entrenamiento en marcha: cada coche aparece aquí cuando su transponder pasa por primera vez. "
                       "También puede añadir pilotos con Insert o el botón \"Tabla de pilotos\".",
                       "Practice running: each car shows up here when its transponder first passes. You can also add "
                       "drivers with Insert or the \"Drivers table\" button.");
        prompt.answer(platform::Button::Yes);
        FrmMain->BtnInicio->trigger();
        ASSERT_FALSE(FrmMain->CarreraIniciada());
        CerrarPrograma();
    }
    struct Caso {
        bool ignorar;
        const char *enMarcha[2];
    };
    const Caso casos[] = {
        {false,
         {"Carrera en marcha: cada coche aparece aquí cuando su transponder pasa por primera vez.",
          "Race running: each car shows up here when its transponder first passes."}},
        {true,
         {"Carrera en marcha sin pilotos: los transponders no registrados se ignoran en carreras. Detenga la carrera "
          "e inscriba pilotos con Insert o el botón \"Tabla de pilotos\".",
          "Race running without drivers: transponders not entered are ignored in races. Stop the race and enter "
          "drivers with Insert or the \"Drivers table\" button."}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.ignorar ? "a race that ignores transponders not entered" : "a race");
        // Whether a race ignores unknown transponders is decided by the settings, so they are
        // written before each program. The race file is the same in both cases and has no cars.
        IniCarrera("", c.ignorar ? "IgnorarCochesNoRegistrados=1\r\n" : "");
        const QString fichero = Carrera("manager: KOLVAR\r\ndescription: Final A\r\nduration: 300\r\n");
        ProgramaKolvar programa({fichero}, opciones());
        ASSERT_TRUE(ArrancarCarrera(programa));
        EsperarArranque();
        ASSERT_TRUE(FrmMain->ListaCoches().isEmpty());
        // A race cannot start without drivers; a practice on it can.
        enAmbasLenguas("La carrera no tiene pilotos. Pulse Insert o el botón \"Tabla de pilotos\" para inscribirlos "
                       "antes de iniciarla, o inicie un entrenamiento: los transponders que pasen se añaden solos.",
                       "The race has no drivers. Press Insert or the \"Drivers table\" button to enter them before "
                       "starting it, or start a practice: the transponders that pass are added by themselves.");
        // The race's only car leaves while the race runs.
        FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n"));
        ASSERT_EQ(FrmMain->ListaCoches().size(), 1);
        ASSERT_TRUE(IniciarCarrera(dialogos));
        // The car is removed directly, with no question, while the clock goes on. That is how a
        // running race comes to have an empty list, although it could not have started with one.
        FrmMain->EliminarCoche(FrmMain->ListaCoches()[0]);
        ASSERT_TRUE(FrmMain->ListaCoches().isEmpty());
        enAmbasLenguas(c.enMarcha[0], c.enMarcha[1]);
        prompt.answer(platform::Button::Yes);
        FrmMain->BtnInicio->trigger();
        CerrarPrograma();
    }
}

// The monitor button's menu puts the monitor back at the top left corner and shows it.
TEST_F(RaceWindow, InitialPositionShowsTheMonitorFromTheCorner)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    // Two positions away from the corner, so that the zeros found afterwards were written by the
    // menu entry and were not there before.
    Ajustes.Monitor.Monitor_X = 300;
    Ajustes.Monitor.Monitor_Y = 200;
    ASSERT_NE(FrmMain->BtnVistaMonitor->menu(), nullptr);
    FrmMain->PosicionInicial1->trigger();
    EXPECT_EQ(int(Ajustes.Monitor.Monitor_X), 0);
    EXPECT_EQ(int(Ajustes.Monitor.Monitor_Y), 0);
    EXPECT_TRUE(FrmMain->FrmMonitor()->isVisible());
    EXPECT_TRUE(FrmMain->BtnVistaMonitor->isChecked());
    // The button works as a switch, so this hides the monitor again before the test ends.
    FrmMain->BtnVistaMonitorClick();
}

// On the race window's own screen the monitor comes up in front and keeps the focus, instead of sinking behind the
// maximised race window; hidden and shown again, the same.
TEST_F(RaceWindow, TheMonitorComesUpInFrontOnTheRaceWindowsScreen)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->showMaximized();
    FrmMain->activateWindow();
    // The window manager hands out the active window in its own time, so it is waited for. Without
    // a race window that really was active, the monitor's taking the focus would show nothing.
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == FrmMain; }));
    // Two rounds: the first shows the monitor for the first time, the second shows a window that
    // has been hidden before.
    for (int vez = 0; vez < 2; ++vez) {
        FrmMain->BtnVistaMonitor->trigger();
        ASSERT_TRUE(FrmMain->FrmMonitor()->isVisible());
        EXPECT_TRUE(WaitUntil([] { return QApplication::activeWindow() == FrmMain->FrmMonitor(); }))
            << "time " << vez << ": the race window has the focus";
        FrmMain->BtnVistaMonitor->trigger();
        EXPECT_FALSE(FrmMain->FrmMonitor()->isVisible());
        FrmMain->activateWindow();
        ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() == FrmMain; }));
    }
}

// The current circuit's picture stands in the description panel; none hides it.
TEST_F(RaceWindow, TheTrackPictureShowsTheCircuit)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EXPECT_FALSE(FrmMain->imgTrack->isVisibleTo(FrmMain));
    QImage pista(200, 100, QImage::Format_RGB32);
    pista.fill(Qt::darkGreen);
    FrmMain->MostrarPista(pista);
    EXPECT_TRUE(FrmMain->imgTrack->isVisibleTo(FrmMain));
    ASSERT_FALSE(FrmMain->imgTrack->pixmap().isNull());
    // The picture is 200 pixels wide and has to be brought down to the label where that is
    // narrower, so that the description panel keeps its size.
    EXPECT_LE(FrmMain->imgTrack->pixmap().width(), FrmMain->imgTrack->width());
    FrmMain->MostrarPista(QImage());
    EXPECT_FALSE(FrmMain->imgTrack->isVisibleTo(FrmMain));
}

// The console and lap-log widths a user left are the widths the next start shows, and the log keeps them when the
// options window opens over it.
TEST_F(RaceWindow, SavedPanelWidthsAreAppliedAtStart)
{
    // Both widths belong to the general section, which is the second argument here; the race
    // section stays empty.
    IniCarrera({}, "PanelLogContainerWidth=520\r\nPanelLapLogWidth=160\r\n");
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    QApplication::processEvents();
    const auto *consola = FrmMain->findChild<QSplitter *>(QStringLiteral("TntSplitter1"));
    const auto *registros = FrmMain->findChild<QSplitter *>(QStringLiteral("Splitter2"));
    const auto *log = FrmMain->findChild<QWidget *>(QStringLiteral("PanelLog"));
    ASSERT_TRUE(consola && registros && log);
    // The console is the first part of its splitter and the lap log the second part of its own,
    // hence the indexes 0 and 1.
    EXPECT_EQ(consola->sizes().value(0), 520);
    EXPECT_EQ(registros->sizes().value(1), 160);
    const int ancho = log->width();
    EXPECT_GT(ancho, 300) << "the log shows its text, not only the time stamps";

    testsupport::ModalAnswer dialogos;
    int anchoConOpciones = -1;
    // Measured while the options are open, from within the answer and after the pending layout has
    // run. Once the dialog has closed, a log that had been squeezed could be back at its old
    // width.
    dialogos.Then([&](QDialog &d) {
        QApplication::processEvents();
        anchoConOpciones = log->width();
        d.reject();
    });
    // Returns when the answer above has closed the dialog, so the last check sees the state after
    // it.
    FrmMain->AbrirOpciones(false);
    EXPECT_EQ(anchoConOpciones, ancho);
    EXPECT_EQ(log->width(), ancho);
}

// A first start creates the database and brings it up to date: normal lines, not an error's red. (The test's
// program folder has no sounds, whose lines are errors here.)
TEST_F(RaceWindow, AFirstStartLogsTheNewDatabaseAsNormalLines)
{
    // The test is about a first start, so it first makes sure that no database is there yet.
    ASSERT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Datos/kolvar.db"))));
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    ASSERT_TRUE(FrmLOG);
    QStringList vistas;
    for (const TLogItem &e : FrmLOG->Eventos())
        if (e.Texto.startsWith(QStringLiteral("Creando base de datos")) || e.Texto.startsWith(QStringLiteral("Reparando"))) {
            vistas << e.Texto;
            // An error in the log has level 4 and the red colour. Both are ruled out, for the
            // lines about creating the database and for those about bringing it up to date.
            EXPECT_NE(e.Nivel, 4) << e.Texto.toStdString();
            EXPECT_NE(e.Color.rgba(), ColorRojo) << e.Texto.toStdString();
        }
    // Makes sure that the loop found something to check: at least two such lines, or the test
    // would pass on an empty log.
    EXPECT_GE(vistas.size(), 2) << vistas.join(QLatin1Char('|')).toStdString();
}

// In serial debug mode a passing of an unknown transponder goes through race control 10 s after start-up, once.
TEST_F(RaceWindow, SerialDebugModeSimulatesOnePassingAfterStartUp)
{
    DepuracionSerie = true;
    // Serves as a guard: the pointer is not null, so its deleter runs when the test is left, even
    // by a failed assertion, and takes back the global flag before other tests see it.
    const std::unique_ptr<void, void (*)(void *)> fin(&DepuracionSerie, [](void *) { DepuracionSerie = false; });
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    ASSERT_TRUE(FrmMain->TimerDebug.isActive());
    EXPECT_TRUE(FrmMain->TimerDebug.isSingleShot());
    EXPECT_EQ(FrmMain->TimerDebug.interval(), 10000);
    // Starts the same timer again with no delay, so the test need not wait the 10 seconds checked
    // above. It is still a single shot, so it fires once and is inactive afterwards.
    FrmMain->TimerDebug.start(0);
    const auto simuladas = [this] {
        return Log().filter(QStringLiteral("XXXXXX")).size();
    };
    EXPECT_TRUE(WaitUntil([&] { return simuladas() > 0; })) << Log().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(FrmMain->TimerDebug.isActive());
}

// The race window's screen is stored with the monitor's settings: a stale number from another set-up is replaced
// by the screen the window is on.
TEST_F(RaceWindow, SavedSettingsNameTheScreenOfTheRaceWindow)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    FrmMain->show();
    // A number left from another set-up. The save has to write the screen the window is really on,
    // which is worked out below in the same way, as a place in the list of screens.
    Ajustes.Monitor.Screen1 = 3;
    const QString guardado = dir.file(QStringLiteral("pantalla.ini"));
    FrmOpciones->GuardarConfiguracion(guardado);
    const int pantalla = int(QGuiApplication::screens().indexOf(FrmMain->screen()));
    ASSERT_GE(pantalla, 0);
    EXPECT_EQ(platform::IniFile(guardado).readInteger(QStringLiteral("MONITOR"), QStringLiteral("Screen1"), -1), pantalla);

    // A hidden window keeps the stored number.
    FrmMain->hide();
    FrmOpciones->GuardarConfiguracion(guardado);
    // The 3 comes from Ajustes, which the first save left as it was: that save wrote the real
    // screen into the file and not into the settings in memory.
    EXPECT_EQ(platform::IniFile(guardado).readInteger(QStringLiteral("MONITOR"), QStringLiteral("Screen1"), -1), 3);
}

// The lap list reads the session's cars and laps: closing the window takes it down while they still exist, not
// with the child widgets after the race has gone.
// A new race definition frees the cars of the last one: the lap grid has let go of them first, so nothing it
// draws meanwhile reads a freed car.
TEST_F(RaceWindow, ANewRaceDefinitionLeavesTheLapGridNoCarOfTheLastOne)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    DosCochesSinTiempoMinimo();
    ASSERT_TRUE(PracticaConTresVueltas());
    {
        ScriptedPrompt detener{platform::Button::Yes};
        FrmMain->IniciarDetenerCarrera(true);
    }
    ASSERT_FALSE(FrmMain->CarreraIniciada());
    LapGridModel &rejilla = FrmMain->FrmListaVueltas->Rejilla();
    // Fills the grid with the practice's two cars now and does not wait for a repaint. The check
    // that it has been emptied needs it to be full first.
    rejilla.SincronizarCoches(FrmMain->Configuracion().Coches);
    ASSERT_EQ(rejilla.ListaCoches().size(), 2);
    // Both ways to begin a new race free the old cars, so both are tried. The grid is checked
    // right after the call, with no events run in between: it must already have let go.
    for (void (TFrmMain::*nueva)() : {&TFrmMain::ReiniciarConfiguracion, &TFrmMain::NuevaConfiguracion}) {
        (FrmMain->*nueva)();
        EXPECT_TRUE(rejilla.ListaCoches().isEmpty());
        EXPECT_EQ(rejilla.columnCount(), 0);
        // Puts two new cars into the race and the grid, so that the second way also has something
        // to clear.
        DosCochesSinTiempoMinimo();
        rejilla.SincronizarCoches(FrmMain->Configuracion().Coches);
    }
}

// The lap list reads cars and laps owned by the race, so it has to be destroyed while those are
// still there. The order of destruction is what this test holds on to.
TEST_F(RaceWindow, ClosingTakesTheLapListDownBeforeTheRace)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    DosCochesSinTiempoMinimo();
    ASSERT_NE(FrmMain->FrmListaVueltas, nullptr);
    bool carreraViva = false;
    // destroyed is emitted while the list is being taken down, so the answer is taken at exactly
    // that moment. FrmMain is tested first, as it may be null by then.
    QObject::connect(FrmMain->FrmListaVueltas, &QObject::destroyed,
                     [&carreraViva] { carreraViva = FrmMain && FrmMain->Carrera != nullptr; });
    delete FrmMain;
    EXPECT_TRUE(carreraViva);
    // The global is null once the window has been deleted, which is how the code that closes the
    // program can tell that nothing is left to do.
    EXPECT_EQ(FrmMain, nullptr);
}

// The drivers of a race of the program's own get TopQ entries that show their car rows. A practice follows, a car
// is deleted in it, and the options are accepted with the monitor open: the monitor paints its TopQ list again,
// without the deleted car's row.
TEST_F(RaceWindow, TheMonitorsTopQListOutlivesACarDeletedAfterTheRace)
{
    // Neither car is a driver of the database and the race has its own file, so the program keeps
    // the TopQ list itself, with an entry for each of the two.
    const QString fichero = Carrera("manager: KOLVAR\r\nmin_lap_time: 0\r\nduration: 600\r\n"
                                    "car: 1 -1 11 0 Ana\r\ncar: 2 -1 22 0 Bea\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(ArrancarCarrera(programa));
    FrmMain->BtnVistaMonitor->trigger();
    ASSERT_TRUE(FrmMain->FrmMonitor()->isVisible());
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    ASSERT_TRUE(IniciarCarrera(dialogos));
    // Two presses per car: the first opens its count and the second completes a lap, and that lap
    // is what brings it into the TopQ list.
    for (int i = 0; i < 2; ++i) {
        Tecla(Qt::Key_F1);
        Tecla(Qt::Key_F2);
    }
    // A reference to the race's list, read again after the deletion. It must still have two
    // entries by then, because results stay when a car leaves.
    const TListaCoches &topQ = FrmMain->Configuracion().CochesTQ;
    ASSERT_EQ(topQ.size(), 2);
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();
    ASSERT_FALSE(FrmMain->CarreraIniciada());

    // The session holds the race's laps, so starting a practice asks first; this answer lets the
    // practice begin and the laps go.
    dialogos.Click(QStringLiteral("BtnIniciar"));
    FrmMain->BtnEntrenar->trigger();
    ASSERT_TRUE(EsperarReloj());
    FrmMain->SeleccionarCocheBuscado(0);
    prompt.answer(platform::Button::Yes);
    FrmMain->Eliminar1Click();
    ASSERT_EQ(FrmMain->Configuracion().Coches.size(), 1);

    ASSERT_TRUE(FrmOpciones->Aceptar());
    // Accepting the options only asks for the list to be painted again. The monitor does it from
    // the event loop, so the test waits until nothing is pending, and a row that had gone would
    // have been read by then.
    EXPECT_TRUE(WaitUntil([] { return !FrmMain->FrmMonitor()->TopPendiente(); }));
    EXPECT_TRUE(FrmMain->FrmMonitor()->TopVisible());
    ASSERT_EQ(topQ.size(), 2) << "the race's results stay";
    const TCoche *bea = FrmMain->Configuracion().Coches[0];
    // An entry of the list may point to the row of its car. After the deletion there is one row
    // left, so each entry has either none or that one; any other pointer would lead to a row that
    // was freed.
    for (const TCoche *e : topQ)
        EXPECT_TRUE(!e->ItemLista || e->ItemLista == bea->ItemLista) << e->Nombre.toStdString();
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();
}
