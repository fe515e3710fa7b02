/*
 * Tests the event log window TFrmLOG, the free routines such as Log and LogTiempo that write to it
 * through the global FrmLOG, and small helpers for row colours, window position and fonts. The
 * fixture drives the clock by hand, so the times in the texts are known. A new line changes
 * FilaSeleccionada at once, but the list view follows only when the event loop runs, so tests that
 * look at the view process events first. A new window starts with three header rows, which makes
 * row 3 the first one a test adds.
 */
#include "uLVLog.h"

#include "uFrmLogDetails.h"
#include "uKolvar.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include "KolvarTest.h"

#include <memory>

using namespace timing;

namespace {

// Has a part for each field down to the milliseconds, so it shows up in the expected texts as
// 14:03:07.089.
const QDateTime kAhora(QDate(2024, 5, 6), QTime(14, 3, 7, 89));

// A log window with a hand-driven clock, installed as the program's FrmLOG for the test.
class FrmLogTest : public ::testing::Test {
protected:
    // Tests change these two globals; the values found here are put back by the destructor.
    FrmLogTest() : ocultar_(OcultarDepuracion), marca_(HoraMarca)
    {
        // The window asks this function for the time whenever it needs it, so a test moves the
        // clock by assigning to ahora_.
        frm_ = std::make_unique<TFrmLOG>(nullptr, [this] { return ahora_; });
    }
    ~FrmLogTest() override
    {
        // The window goes first, while the clock it calls still exists. This also sets FrmLOG back
        // to null when it pointed here, which the routines tested without a window depend on.
        frm_.reset();
        OcultarDepuracion = ocultar_;
        HoraMarca = marca_;
    }

    QStringList Textos() const
    {
        QStringList textos;
        for (const TLogItem &e : frm_->Eventos())
            textos << e.Texto;
        return textos;
    }

    bool ocultar_;
    QDateTime marca_;
    QDateTime ahora_ = kAhora;
    std::unique_ptr<TFrmLOG> frm_;
};

TEST(LogRowColours, SelectedRowsStayReadable)
{
    QPalette paleta;
    // The palette is fixed here, so the expected colours do not depend on the desktop theme of the
    // machine.
    paleta.setColor(QPalette::Highlight, QColor(0x30, 0x60, 0xC0));
    paleta.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    const QColor rojo(ColorRojo), magenta(ColorMagenta), azul(ColorAzulClaro), verde(ColorVerde),
        amarillo(ColorAmarillo), blanco(ColorBlanco), negro(Qt::black), seleccion(0x30, 0x60, 0xC0);
    // Unselected rows keep their colour on black. When selected, red and magenta become the
    // background so that they still stand out, with the tool tip colour or white as text. The rest
    // lie on the highlight colour, where light blue turns black to stay readable.
    const struct {
        QColor color;
        bool seleccionada;
        QColor texto, fondo;
    } casos[] = {
        {rojo, false, rojo, negro},
        {azul, false, azul, negro},
        {blanco, false, blanco, negro},
        {rojo, true, QColor(0xFF, 0xFF, 0xE1), rojo},
        {magenta, true, blanco, magenta},
        {azul, true, negro, seleccion},
        {verde, true, verde, seleccion},
        {amarillo, true, amarillo, seleccion},
        {blanco, true, blanco, seleccion},
    };
    for (const auto &c : casos) {
        const TColoresFila colores = ColoresFilaLog(c.color, c.seleccionada, paleta);
        EXPECT_EQ(colores.texto, c.texto) << c.color.name().toStdString() << ' ' << c.seleccionada;
        EXPECT_EQ(colores.fondo, c.fondo) << c.color.name().toStdString() << ' ' << c.seleccionada;
    }
}

TEST(LogDetails, WindowAtTheCursorStaysAboveTheScreenBottom)
{
    const QRect pantalla(0, 0, 1920, 1080);
    const QSize tamano(600, 200);
    // The lowest allowed top is the bottom of the screen less the window height, 1080 - 200 = 880,
    // so 880 stays and 1000 is pulled up to it. On the second screen it is 200 + 1024 - 200 =
    // 1024. Only the height is limited: x stays 50 even though that screen starts at 1920.
    EXPECT_EQ(PosicionEnCursor({100, 300}, tamano, pantalla), QPoint(100, 300));
    EXPECT_EQ(PosicionEnCursor({100, 880}, tamano, pantalla), QPoint(100, 880));
    EXPECT_EQ(PosicionEnCursor({100, 1000}, tamano, pantalla), QPoint(100, 880));
    EXPECT_EQ(PosicionEnCursor({50, 1500}, tamano, QRect(1920, 200, 1280, 1024)), QPoint(50, 1024));
}

TEST(LogFont, AMissingFamilyFallsBackToAMonospacedOne)
{
    // Whatever the machine has installed: a family that exists nowhere, and the log's own choices.
    for (const char *familia : {"No Such Family Kolvar", "Lucida Console", "Consolas"}) {
        const QFont f = FixedPitchFont(QString::fromLatin1(familia), 12);
        EXPECT_TRUE(DrawsMonospaced(f)) << familia << " -> " << QFontInfo(f).family().toStdString();
        // QFontInfo describes the font really found and not the one asked for, so this shows that
        // a replacement also keeps the size.
        EXPECT_EQ(QFontInfo(f).pixelSize(), 12) << familia;
    }
}

TEST(LogRoutines, DoNothingWithoutTheLogWindow)
{
    // A window left over from another test would take these lines, and the calls would prove
    // nothing about the case without one.
    ASSERT_EQ(FrmLOG, nullptr);
    Log(QStringLiteral("lost"), 4);
    LogTexto(QStringLiteral("lost"));
    LogFmt(QStringLiteral("lost"), {}, 4);
    LogTextoFmt(QStringLiteral("lost"), {});
    LogTiempo(QStringLiteral("lost"), false, 5);
    // There is nothing to compare; the test passes when none of the calls fails on the null
    // window.
    SUCCEED();
}

TEST_F(FrmLogTest, WindowStartsWithTheHeaderAndSpanishTexts)
{
    EXPECT_EQ(frm_->windowTitle(), QStringLiteral("Log de eventos"));
    // These are the header rows. The count is asserted because later tests rely on their own first
    // line being row 3.
    ASSERT_EQ(frm_->Eventos().size(), 3);
    EXPECT_EQ(frm_->Eventos().at(0).Texto, QStringLiteral("[2024-05-06 14:03:07.089 LOG STARTED]"));
    EXPECT_EQ(frm_->LBLog->model()->rowCount(), 3);
    EXPECT_EQ(frm_->LBLog->sizeHintForRow(0), TFrmLOG::AltoFila);
    EXPECT_EQ(frm_->LBLog->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_TRUE(DrawsMonospaced(frm_->LBLog->font()));

    QStringList captions;
    // Separators have no caption of their own, so a dash stands for them and the grouping of the
    // menu is compared as well.
    for (QAction *a : frm_->PopupMenu1->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"&Ver evento de este coche", "&Copiar", "&Guardar como ...", "-",
                                     "&Propiedades", "-", "Limpiar"}));
}

TEST_F(FrmLogTest, PlainRoutinesWriteToTheLogWindow)
{
    // The routines take no window as an argument and reach it only through this global.
    FrmLOG = frm_.get();
    // While debug output is hidden, level 6 is dropped and level 5 is still written, hence
    // "hidden" is missing from the texts below.
    OcultarDepuracion = true;
    // Clears the header rows, so that the lines written here start at index 0.
    frm_->Limpiar(false);
    Log(QStringLiteral("level two"), 2);
    LogTexto(QStringLiteral("warning"));
    Log(QStringLiteral("hidden"), 6);
    LogFmt(QStringLiteral("plain format"), {}, 5);
    LogTextoFmt(QStringLiteral("plain warning"), {});

    EXPECT_EQ(Textos(), (QStringList{"level two", "warning", "plain format", "plain warning"}));
    const QList<TLogItem> &e = frm_->Eventos();
    EXPECT_EQ(e[0].Nivel, 2);
    // LogTexto and LogTextoFmt take no level and write at level 4.
    EXPECT_EQ(e[1].Nivel, 4);
    EXPECT_EQ(e[2].Nivel, 5);
    EXPECT_EQ(e[3].Nivel, 4);
    // A line without a car has two blanks where the two-digit number would be, which keeps the
    // columns aligned.
    EXPECT_EQ(e[3].TextoCoche, QStringLiteral("  "));

    frm_.reset();
    EXPECT_EQ(FrmLOG, nullptr);
}

TEST_F(FrmLogTest, StartupTimeIsLoggedInTotalSeconds)
{
    FrmLOG = frm_.get();
    frm_->Limpiar(false);
    MarcarTiempo(kAhora);
    // Moves the clock 75 seconds past the mark. The text must say 75.000 and not one minute and 15
    // seconds, as minutes are not split off.
    ahora_ = kAhora.addMSecs(75000);
    LogTiempo(QStringLiteral("Startup time"), false, 5);
    EXPECT_EQ(HoraMarca, kAhora);

    ahora_ = kAhora.addMSecs(75250);
    // With true the mark moves to the current time after the line is written, so the next
    // measurement starts from 75.250.
    LogTiempo(QStringLiteral("Startup time"), true, 5);
    EXPECT_EQ(HoraMarca, ahora_);
    ahora_ = ahora_.addMSecs(1500);
    // Level 6 is dropped here while debug output is hidden. As false leaves the mark alone, the
    // same call further down still measures 1.5 seconds and writes "01.500".
    LogTiempo(QStringLiteral("Next"), false, 6);

    EXPECT_EQ(Textos(), (QStringList{"Startup time: 75.000", "Startup time: 75.250"}));
    EXPECT_EQ(frm_->Eventos().at(0).Nivel, 5);
    OcultarDepuracion = false;
    LogTiempo(QStringLiteral("Next"), false, 6);
    EXPECT_EQ(Textos().last(), QStringLiteral("Next: 01.500"));
}

TEST_F(FrmLogTest, NewRowsAreSelectedAndBulkRowsAtTheEnd)
{
    frm_->Agregar(5, QStringLiteral("one"), 3);
    EXPECT_EQ(frm_->FilaSeleccionada(), 3);

    // Between this call and FinalizarActualizacion the view keeps its 4 rows and its selection
    // while 500 lines are collected. Then all appear together: 504 rows, with the last one, 503,
    // selected.
    frm_->IniciarActualizacion();
    for (int i = 0; i < 500; ++i)
        frm_->Agregar(i, QStringLiteral("lap"), 3);
    EXPECT_EQ(frm_->LBLog->model()->rowCount(), 4);
    EXPECT_EQ(frm_->FilaSeleccionada(), 3);
    frm_->FinalizarActualizacion();
    EXPECT_EQ(frm_->LBLog->model()->rowCount(), 504);
    EXPECT_EQ(frm_->FilaSeleccionada(), 503);
}

// A list with no room on the screen selects its last line once it has some: the selection is what the operator
// sees there, whatever was written meanwhile.
TEST_F(FrmLogTest, AListWithNoRoomSelectsItsLastLineWhenItGetsRoom)
{
    // Makes several passes, because handling one event can post another, such as a layout that
    // follows a selection.
    const auto asentar = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    const struct {
        const char *caso;
        bool mostrada;  // shown with its pane closed to nothing, or not shown at all
    } casos[] = {{"hidden, then shown", false}, {"a pane closed to nothing, then opened", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QSplitter panel(Qt::Vertical);
        panel.resize(800, 400);
        panel.addWidget(new QWidget);
        // Inserting the window into the splitter makes the splitter its owner, so it is deleted
        // with panel at the end of each pass.
        auto *frm = new TFrmLOG(nullptr, [this] { return ahora_; });
        panel.addWidget(frm);
        panel.setCollapsible(1, true);
        if (c.mostrada) {
            panel.show();
            panel.setSizes({400, 0});
        }
        asentar();
        for (int i = 0; i < 5; ++i)
            frm->Agregar(i, QStringLiteral("lap"), 3);
        asentar();
        const int ultima = frm->LBLog->model()->rowCount() - 1;
        // The window already reports the last row as selected although the view has not selected
        // it. The two may differ as long as the list has no room.
        EXPECT_EQ(frm->FilaSeleccionada(), ultima);
        // Not laid out for it yet (a list that takes the focus makes its first row current).
        EXPECT_NE(frm->LBLog->currentIndex().row(), ultima);
        EXPECT_FALSE(frm->LBLog->selectionModel()->isRowSelected(ultima, {}));
        panel.show();
        panel.setSizes({200, 200});
        asentar();
        EXPECT_EQ(frm->LBLog->currentIndex().row(), ultima);
        EXPECT_TRUE(frm->LBLog->selectionModel()->isRowSelected(ultima, {}));
        EXPECT_EQ(frm->FilaSeleccionada(), ultima);
        // Every line is there to see: the last one within the list, below the one before it.
        const QRect vista = frm->LBLog->viewport()->rect();
        const QRect ultimaFila = frm->LBLog->visualRect(frm->LBLog->model()->index(ultima, 0));
        EXPECT_TRUE(vista.intersects(ultimaFila)) << ultimaFila.y() << " in " << vista.height();
        // If the rows had not been laid out, both rectangles would start at the same height; a
        // larger top shows that the last row really lies below the one before.
        EXPECT_GT(ultimaFila.top(), frm->LBLog->visualRect(frm->LBLog->model()->index(ultima - 1, 0)).top());
    }
}

// A line wider than the pane scrolls sideways to its end; new lines keep the place the operator scrolled to, and a
// cleared log needs no scrolling.
TEST_F(FrmLogTest, ALongLineScrollsSidewaysToItsEnd)
{
    frm_->resize(800, 200);
    frm_->show();
    QScrollBar *barra = frm_->LBLog->horizontalScrollBar();
    const auto asentar = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    asentar();
    EXPECT_EQ(barra->maximum(), 0) << "the header fits";
    EXPECT_FALSE(barra->isVisibleTo(frm_.get()));

    // Plain and accented text, and a script that another font (or none, on a machine without one) may have to
    // draw; each made twice as wide as the pane in the font the machine has.
    const QFontMetrics medida(frm_->LBLog->font());
    QStringList largas;
    for (const auto &[letra, fin] : {std::pair{QChar(0x00F1), QStringLiteral("fin")},
                                     std::pair{QChar(0x6F22), QStringLiteral("end")},
                                     std::pair{QChar(u'x'), QStringLiteral("END")}}) {
        QString larga(20, letra);
        // Adds 20 letters at a time until the text is twice as wide as the pane. The limit of 4000
        // ends the loop when the font gives the letter little or no width.
        while (medida.horizontalAdvance(larga) <= 2 * frm_->LBLog->viewport()->width() && larga.size() < 4000)
            larga += QString(20, letra);
        largas << larga + fin;
    }
    for (const QString &larga : largas) {
        frm_->Limpiar(false);
        frm_->Agregar(7, larga, 4);
        asentar();
        // Measures the text the model shows, which includes time and car in front of the message,
        // as the whole row has to be reachable and not only the message.
        const int ancho = QFontMetrics(frm_->LBLog->font()).horizontalAdvance(
            frm_->LBLog->model()->index(0, 0).data().toString());
        // The checks on the bar mean nothing unless the row is wider than the pane, so the test
        // stops here if it is not.
        ASSERT_GT(ancho, frm_->LBLog->viewport()->width());
        EXPECT_TRUE(barra->isVisibleTo(frm_.get()));
        // The rightmost pixel that can be reached is the bar's maximum plus the width of the pane,
        // and it has to pass the text's end by at least 2 pixels.
        EXPECT_GE(barra->maximum() + frm_->LBLog->viewport()->width(), ancho + 2)
            << "the end can be reached: " << larga.toStdString();
    }
    const int fila = 0;

    barra->setValue(barra->maximum());
    const int lugar = barra->value();
    for (int i = 0; i < 30; ++i)
        frm_->Agregar(1, QStringLiteral("next"), 3);
    asentar();
    EXPECT_EQ(frm_->FilaSeleccionada(), fila + 30);
    // Shows that the list did scroll down. Without that movement an unchanged horizontal place
    // would prove nothing.
    ASSERT_GT(frm_->LBLog->verticalScrollBar()->value(), 0) << "the list followed the new lines down";
    EXPECT_EQ(barra->value(), lugar) << "a new line keeps the place";

    // The row left at the top is the last of largas, a little over twice the width of the pane at
    // 800 pixels, so 2400 has room for it.
    frm_->resize(2400, 200);
    asentar();
    EXPECT_FALSE(barra->isVisibleTo(frm_.get())) << "a wider pane holds the line";
    frm_->resize(800, 200);
    asentar();
    EXPECT_TRUE(barra->isVisibleTo(frm_.get()));

    frm_->Limpiar(false);
    frm_->Agregar(1, QStringLiteral("short"), 3);
    asentar();
    EXPECT_EQ(barra->maximum(), 0);
    EXPECT_FALSE(barra->isVisibleTo(frm_.get()));
}

// Selecting lays out every row: a burst of lines selects its last row once, when the event loop runs.
TEST_F(FrmLogTest, ABurstOfLinesSelectsItsLastRowWhenTheEventLoopRuns)
{
    frm_->resize(800, 200);
    frm_->show();
    // No events are processed inside this loop, so the selection in the view is still waiting when
    // it ends, while FilaSeleccionada already gives the last row.
    for (int i = 0; i < 100; ++i)
        frm_->Agregar(i, QStringLiteral("lap"), 3);
    const int ultima = frm_->LBLog->model()->rowCount() - 1;
    EXPECT_EQ(frm_->FilaSeleccionada(), ultima);
    QCoreApplication::processEvents();
    const QModelIndex indice = frm_->LBLog->model()->index(ultima, 0);
    EXPECT_EQ(frm_->LBLog->currentIndex(), indice);
    EXPECT_TRUE(frm_->LBLog->selectionModel()->isSelected(indice));

    // A row chosen by hand must survive the event loop: no selection left waiting from the burst
    // may overwrite it. Only the next line moves the selection on.
    frm_->SeleccionarFila(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(frm_->FilaSeleccionada(), 2) << "the operator's row stays until the next line";
    frm_->Agregar(1, QStringLiteral("next"), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(frm_->FilaSeleccionada(), ultima + 1);
    EXPECT_EQ(frm_->LBLog->currentIndex().row(), ultima + 1);
}

TEST_F(FrmLogTest, CarEventsItemFollowsTheSelectedRow)
{
    frm_->Agregar(7, QStringLiteral("car"), 3);
    const struct {
        int fila;
        bool habilitado;
    } casos[] = {{3, true}, {0, false}, {-1, false}};
    // Row 3 belongs to car 7, row 0 is a header line without a car, and -1 means no row. The menu
    // item is set when the menu opens, so PopupMenu1Popup has to run before it is checked.
    for (const auto &c : casos) {
        frm_->SeleccionarFila(c.fila);
        frm_->PopupMenu1Popup();
        EXPECT_EQ(frm_->Vereventodeestecoche1->isEnabled(), c.habilitado) << c.fila;
    }
}

TEST_F(FrmLogTest, CarWindowIsASnapshotOfOneCar)
{
    frm_->Agregar(7, QStringLiteral("seven"), 3);
    frm_->Agregar(17, QStringLiteral("seventeen"), 3);
    // This line lands in row 5 and shows 07 in its text, but the window for the car leaves it out:
    // rows loaded with LeerLineaFichero are not picked up there.
    frm_->AnadirItem(*LeerLineaFichero(QStringLiteral("C10:00:00.000 07 reloaded")));
    frm_->Agregar(7, QStringLiteral("seven again"), 2);
    frm_->SeleccionarFila(3);

    QPointer<TFrmLOG> coche = frm_->VentanaCoche(QStringLiteral("07"));
    ASSERT_TRUE(coche);
    EXPECT_TRUE(coche->EsVentanaCoche());
    EXPECT_TRUE(coche->isWindow());
    EXPECT_TRUE(coche->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(coche->Vereventodeestecoche1->isVisible());
    const QList<TLogItem> &e = coche->Eventos();
    // Three header rows plus rows 3 and 6 of the main log make five. Car 17 in row 4 does not
    // match, as the whole number is compared.
    ASSERT_EQ(e.size(), 5);
    EXPECT_EQ(e[0].Texto, QStringLiteral("[2024-05-06 14:03:07.089 LOG STARTED]"));
    EXPECT_EQ(e[3], frm_->Eventos()[3]);
    EXPECT_EQ(e[4], frm_->Eventos()[6]);

    // The car window holds its own rows, so a later line for the same car does not reach it.
    frm_->Agregar(7, QStringLiteral("later"), 3);
    EXPECT_EQ(coche->Eventos().size(), 5);

    coche->close();
    // Closing only schedules the deletion, so the pending delete is sent explicitly; the QPointer
    // then turns null, which proves that the window frees itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(coche);
}

TEST_F(FrmLogTest, CopyPutsEveryRowOnTheClipboard)
{
    frm_->Limpiar(false);
    frm_->Agregar(5, QStringLiteral("five"), 3);
    frm_->Agregar(std::nullopt, QStringLiteral("none"), 4);
    frm_->Copiar1Click();
    // Time, car and text are separated by two blanks, and the missing car leaves two more, which
    // makes six before "none". Each row ends with a line feed, the last one too.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("14:03:07.089  05  five\n14:03:07.089      none\n"));
}

TEST_F(FrmLogTest, DetailsShowTheSelectedRow)
{
    frm_->Agregar(5, QStringLiteral("a long message about car five"), 3);
    frm_->SeleccionarFila(3);
    // The double click takes the selected row, here row 3, just below the header, and shows it in
    // the shared FrmLogDetails window.
    frm_->LBLogDblClick();
    ASSERT_NE(FrmLogDetails, nullptr);
    EXPECT_TRUE(FrmLogDetails->isVisible());
    EXPECT_EQ(FrmLogDetails->Lines->toPlainText(), QStringLiteral("14:03:07.089  05  a long message about car five"));
    EXPECT_TRUE(DrawsMonospaced(FrmLogDetails->Lines->font()));
    // The details window is global and outlives this test, so it is hidden again here.
    FrmLogDetails->hide();
}

TEST_F(FrmLogTest, ClearItemEmptiesTheWindow)
{
    // The menu item removes the header rows as well, so no row is left to select and
    // FilaSeleccionada gives -1.
    frm_->Limpiar1Click();
    EXPECT_TRUE(frm_->Eventos().isEmpty());
    EXPECT_EQ(frm_->LBLog->model()->rowCount(), 0);
    EXPECT_EQ(frm_->FilaSeleccionada(), -1);
}

}  // namespace
