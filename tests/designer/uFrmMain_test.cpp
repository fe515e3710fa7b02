/*
 * Drives the designer's main window through its actions and checks the open designs, the files
 * written and the state of the commands. A shared fixture replaces the open, print and about
 * dialogs with scripted answers and gives designs a queue of file names to answer from. One table
 * takes menu entries through a preparation, a trigger and a check; another pins where the tool
 * palette stands. Tests call the idle handler by hand before reading enabled states, and process
 * or wait for events where a result comes late. The last test starts the real program in a process
 * of its own.
 */
#include "KolvarTest.h"

#include "DesignFixtures.h"
#include "EventLoopWait.h"
#include "ProgramSignals.h"
#include "ScriptedPrompt.h"
#include "TerminationSignals.h"
#include "TempDir.h"
#include "WindowFixture.h"
#include "WindowTexts.h"
#include "uFrmMain.h"
#include "uOpenKTD.h"
#include "uTools.h"
#include "uTrack.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QScreen>

#include <csignal>

using designer::TFrmMain;
using designer::TFrmTrack;
using platform::Button;

namespace {

// Members are destroyed in reverse order, so files goes before main while open designs still hold
// the function that reads it. Nothing may therefore ask for a file name during teardown.
class MainWindow : public ::testing::Test {
protected:
    MainWindow()
    {
        // Reads openAnswer when the dialog would run, not now, so a test can change it between two
        // loads.
        main.RunOpenDialog = [this] { return openAnswer; };
        // Accepts at once and sends the pages to main.pdf in the temporary folder, where the
        // Print1 entry looks for the file.
        main.RunPrintDialog = [this](QPrinter &p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(dir.file(QStringLiteral("main.pdf")));
            return true;
        };
        // Stands in for the about box. The count serves tests of this fixture; the property serves
        // the checks of the entry table, which receive the window but not the fixture.
        main.AcercaDe = [this] {
            ++about;
            main.setProperty("aboutShown", true);
        };
        main.show();
    }
    // Clears the changed mark of the designs still open, so that the destruction of main, which
    // follows this body, meets no unsaved changes.
    ~MainWindow() override
    {
        for (TFrmTrack *track : main.Tracks())
            track->SetModified(false);
    }

    // A new design window whose file questions are answered from `files`.
    TFrmTrack *New()
    {
        TFrmTrack *track = main.New1Click();
        // Designs opened in one test share this queue, so names are handed out in the order of the
        // questions, whichever design asks.
        track->AskFileName = files.Answer();
        return track;
    }
    QString DesignFile(const QString &name)
    {
        // Three columns by two rows, type 2 above type 3, so that flips and turns show in the
        // cells and the counts. With cells of 50 pixels the path runs through cell centres: (25,
        // 25) is column 0 of the top row, (125, 25) column 2, and (125, 75) the cell below it.
        return dir.write(name, designtest::FileBytes(designtest::Design(
                                   {QStringLiteral("0002R000").repeated(3), QStringLiteral("0003R090").repeated(3)}, 3,
                                   {{25, 25}, {125, 25}, {125, 75}})));
    }

    testsupport::TempDir dir;
    TFrmMain main;
    designertest::FileAnswers files;
    QString openAnswer;
    int about = 0;
};

// The designer speaks English whatever language the catalogue is in: with a design open, no Spanish text shows
// before or after a switch.
TEST_F(MainWindow, ShowsNoSpanishTextInEitherLanguage)
{
    New();
    const testsupport::LeftOvers catalogo;
    for (const char *idioma : {"en_US", "es"}) {
        testsupport::SwitchLanguage(QString::fromLatin1(idioma));
        // The expected language is English in both passes, not the one just switched to.
        const QStringList espanol = catalogo.In(main, QStringLiteral("en_US"));
        EXPECT_TRUE(espanol.isEmpty()) << idioma << ":\n" << espanol.join(QLatin1Char('\n')).toStdString();
    }
    platform::SetLanguage(QStringLiteral("es"));
}

// The number comes from a counter of designs made, not from how many are open.
TEST_F(MainWindow, NewDesignsAreNumberedAndTheCounterNeverGoesBack)
{
    EXPECT_EQ(main.windowTitle(), QLatin1String("Kolvar Track Designer v1.2 Build 1"));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(New()->windowTitle(), QStringLiteral("New Kolvar Track #%1").arg(n));
    // Closes #3, the newest. Two designs stay open, so a number taken from the open windows would
    // give #3 a second time instead of #4.
    main.Mdi->currentSubWindow()->close();
    EXPECT_EQ(New()->windowTitle(), QLatin1String("New Kolvar Track #4"));
    EXPECT_TRUE(main.Mdi->currentSubWindow()->isMaximized());
}

// Close1 acts on the design while there is one and on the program once there is none, so the same
// action is triggered twice with different results.
TEST_F(MainWindow, CloseWithoutADesignClosesTheProgram)
{
    New();
    main.Close1->trigger();
    // A closed design may already be gone from the list or may still be there hidden; both count
    // as closed. The empty test comes first because first() needs an element.
    EXPECT_TRUE(main.Tracks().isEmpty() || !main.Mdi->subWindowList().first()->isVisible());
    EXPECT_TRUE(main.isVisible());
    // Lets the events left by the first close run, so that the second Close1 finds no design.
    QApplication::processEvents();
    main.Close1->trigger();
    EXPECT_FALSE(main.isVisible());
}

// Walks through the states in order: no design, a new design, a changed design, a saved one. The
// enabled states are refreshed by the idle handler, which is why it is called again after each
// step.
TEST_F(MainWindow, CommandsAreEnabledOnlyWhenTheyCanAct)
{
    main.ApplicationEvents1Idle();
    for (QAction *a : {main.SaveAs1, main.Print1, main.ExportSimulator1, main.tbRaceSimulation, main.tbFlipVertical})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(main.Edit1->isEnabled());
    EXPECT_TRUE(main.New1->isEnabled());
    EXPECT_TRUE(main.Close1->isEnabled());
    TFrmTrack *track = New();
    main.ApplicationEvents1Idle();
    for (QAction *a : {main.SaveAs1, main.Print1, main.ExportSimulator1, main.tbRaceSimulation, main.tbFlipVertical})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(main.Edit1->isEnabled());
    // A new design counts as unchanged, so Save1 and Undo1 stay off although SaveAs1 is on.
    EXPECT_FALSE(main.Save1->isEnabled());
    EXPECT_FALSE(main.Undo1->isEnabled());
    // A press and release on one cell with the palette's starting tool is enough to change the
    // design, which turns on Save1, tbSave and Undo1.
    const QPoint at = track->Editor().CellRect(2, 2).center();
    track->ImgTrackMouseDown(Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
    track->ImgTrackMouseUp(Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
    main.ApplicationEvents1Idle();
    EXPECT_TRUE(main.Save1->isEnabled());
    EXPECT_TRUE(main.tbSave->isEnabled());
    EXPECT_TRUE(main.Undo1->isEnabled());
    // The design has no file yet, so Save1 has to ask for a name. Without this answer the queue
    // would return an empty string.
    files.names.push_back(dir.file(QStringLiteral("saved.rcp")));
    main.Save1->trigger();
    main.ApplicationEvents1Idle();
    EXPECT_FALSE(main.Save1->isEnabled());
    EXPECT_EQ(track->windowTitle(), dir.file(QStringLiteral("saved.rcp")));
}

TEST_F(MainWindow, LoadShowsTheReadersErrorWithTheFileName)
{
    testsupport::ScriptedPrompt prompt;
    // A file that exists but lacks the design header, so the error comes from the reader and not
    // from a missing file.
    openAnswer = dir.write(QStringLiteral("notes.rcp"), "hello\r\n");
    main.Load1->trigger();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text,
              QStringLiteral("Error loading file %1: This doesn't look like a Kolvar track design file").arg(openAnswer));
    // A failed load must leave no empty design window behind.
    EXPECT_TRUE(main.Tracks().isEmpty());
    openAnswer = DesignFile(QStringLiteral("good.rcp"));
    // The second load goes through the toolbar button, so both ways of loading are covered by one
    // test.
    main.tbLoad->trigger();
    ASSERT_EQ(main.Tracks().size(), 1);
    EXPECT_EQ(main.Tracks().first()->windowTitle(), openAnswer);
    EXPECT_EQ(main.Tracks().first()->Design().Columns(), 3);
}

// A new design without changes does not hold up the log out; a change of stock alone, with nothing
// drawn, does.
TEST_F(MainWindow, LogOutIsRefusedOnlyWithUnsavedChanges)
{
    EXPECT_TRUE(main.QueryEndSession());
    TFrmTrack *track = New();
    EXPECT_TRUE(main.QueryEndSession());
    track->AddWideLStock();
    EXPECT_FALSE(main.QueryEndSession());
}

// The palette belongs to the main window, so a colour chosen there has to reach both open designs,
// not just the active one.
TEST_F(MainWindow, PathColourOfThePaletteShowsInEveryDesign)
{
    TFrmTrack *a = New();
    TFrmTrack *b = New();
    main.Tools()->AskColour = [](const QColor &) { return QColor(Qt::magenta); };
    main.Tools()->ChoosePathColor();
    EXPECT_EQ(a->Design().Path().PathColour(), QColor(Qt::magenta));
    EXPECT_EQ(b->Design().Path().PathColour(), QColor(Qt::magenta));
    // An invalid QColor is how the colour question reports a cancel; the earlier colour must
    // survive it.
    main.Tools()->AskColour = [](const QColor &) { return QColor(); };
    main.Tools()->ChoosePathColor();
    EXPECT_EQ(main.Tools()->PathColour(), QColor(Qt::magenta)) << "cancelled";
}

// The widget's area without any frame, in screen coordinates. It can then be compared with
// frameGeometry() of the palette, which as a window of its own is placed in screen coordinates
// too.
QRect GlobalRect(const QWidget *widget)
{
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// Compares rectangles on the screen, with a design open because its piece palette and grid are
// what must stay uncovered. The tool palette also has to lie wholly inside the client area and the
// screen.
TEST_F(MainWindow, ToolPaletteCoversNeitherThePiecePaletteNorTheGrid)
{
    TFrmTrack *track = New();
    const QRect tools = main.Tools()->frameGeometry();
    EXPECT_FALSE(tools.intersects(GlobalRect(track->PageControl))) << "over the piece palette";
    EXPECT_FALSE(tools.intersects(GlobalRect(track->TrackPanelArea))) << "over the grid";
    EXPECT_TRUE(GlobalRect(main.Mdi->viewport()).contains(tools));
    EXPECT_TRUE(main.screen()->availableGeometry().contains(tools));
}

// Resizing the frame carries the palette along until it is moved by something other than the
// frame; from then on its position is left alone.
TEST_F(MainWindow, ToolPaletteFollowsTheFrameUntilTheUserMovesIt)
{
    const auto inStrip = [this] {
        const QRect area = GlobalRect(main.Mdi->viewport());
        const QRect tools = main.Tools()->frameGeometry();
        // QRect::right() is the last pixel inside, so right() + 1 is the edge from which the strip
        // is measured. For an area 1000 pixels wide starting at 0, right() is 999 and a strip of
        // 140 pixels starts at 860.
        return tools.left() >= area.right() + 1 - designer::TFrmTool::StripWidth && tools.right() <= area.right();
    };
    EXPECT_TRUE(inStrip());
    main.resize(main.width() + 100, main.height() + 40);
    EXPECT_TRUE(inStrip()) << "after the frame grew";
    // Far enough left to leave the strip, so a palette that still followed the frame would jump
    // back and fail the comparison below.
    const QPoint moved = main.Tools()->pos() - QPoint(300, 0);
    main.Tools()->move(moved);
    main.resize(main.width() - 60, main.height());
    EXPECT_EQ(main.Tools()->pos(), moved) << "the user's place is kept";
}

// One row of the placement table: client area and screen in screen coordinates, and the top left
// corner expected for a palette of 124 x 210.
struct PlaceCase {
    QRect area;
    QRect screen;
    QPoint expected;
};

class ToolPalettePlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ToolPalettePlace, StandsInTheStripInsideTheScreen)
{
    EXPECT_EQ(designer::TFrmTool::Place(GetParam().area, QSize(124, 210), GetParam().screen), GetParam().expected);
}

// First row: the strip starts at 1000 - 140 = 860, and half of the spare 140 - 124 = 16 pixels
// gives x = 868. Third row: the same sum gives 1068, which is held back to 1000 - 124 = 876. Last
// row: y would be 910 on a screen that ends at 1000, so it becomes 1000 - 210 = 790, and x is
// counted on a screen that starts at 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolPalettePlace,
    ::testing::Values(
        // Centred in the 140-pixel strip at the right of the client area, 10 pixels below its top.
        PlaceCase{QRect(0, 60, 1000, 700), QRect(0, 0, 1000, 800), QPoint(868, 70)},
        PlaceCase{QRect(200, 100, 600, 500), QRect(0, 0, 1000, 800), QPoint(668, 110)},
        // A frame reaching past the screen's right or top edge: the palette stays on the screen.
        PlaceCase{QRect(0, 60, 1200, 700), QRect(0, 0, 1000, 800), QPoint(876, 70)},
        PlaceCase{QRect(0, -50, 1000, 700), QRect(0, 0, 1000, 800), QPoint(868, 0)},
        PlaceCase{QRect(1000, 900, 800, 500), QRect(1000, 0, 800, 1000), QPoint(1668, 790)}));

// Every entry of the menus acts on the active design.
struct EntryCase {
    // The object name of the action, which must match exactly because the action is looked up by
    // it.
    const char *action;
    // Brings the window into the state the entry needs, and queues file names if the entry will
    // ask for one.
    std::function<void(TFrmMain &, TFrmTrack &, testsupport::TempDir &, designertest::FileAnswers &)> before;
    // Tells from the window, the design or the folder whether the entry did its work.
    std::function<bool(TFrmMain &, TFrmTrack &, testsupport::TempDir &)> acted;
};

// MainWindow is already a ::testing::Test, so the parameter comes in through the interface class;
// TestWithParam would add a second Test base.
class MenuEntry : public MainWindow, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(MenuEntry, Acts)
{
    // The file questions are redirected before the preparation runs, so names queued there are the
    // ones the triggered entry receives.
    main.OpenDesign(DesignFile(QStringLiteral("design.rcp")))->AskFileName = files.Answer();
    TFrmTrack &track = *main.Tracks().first();
    GetParam().before(main, track, dir, files);
    // Has to come after the preparation, since that may change what is enabled, and before the
    // enabled check below.
    main.ApplicationEvents1Idle();
    QAction *action = main.findChild<QAction *>(QLatin1String(GetParam().action));
    ASSERT_NE(action, nullptr) << GetParam().action;
    EXPECT_TRUE(action->isEnabled()) << GetParam().action;
    action->trigger();
    // An entry that closes the design can leave Tracks() empty. The old reference then merely
    // fills the parameter, so the check of such an entry must not read the design; the one for
    // CloseAll1 does not.
    EXPECT_TRUE(GetParam().acted(main, main.Tracks().isEmpty() ? track : *main.Tracks().first(), dir))
        << GetParam().action;
}

const auto Nothing = [](TFrmMain &, TFrmTrack &, testsupport::TempDir &, designertest::FileAnswers &) {};
// Builds a preparation that queues one file name inside the temporary folder. It keeps the pointer
// it is given, so the name must be a string literal or live as long as the table.
const auto Answer = [](const char *name) {
    return [name](TFrmMain &, TFrmTrack &, testsupport::TempDir &d, designertest::FileAnswers &f) {
        f.names.push_back(d.file(QLatin1String(name)));
    };
};
// Changes the stock, the quickest way to an unsaved change; it also gives ClearStock1 something to
// clear.
const auto Changed = [](TFrmMain &, TFrmTrack &t, testsupport::TempDir &, designertest::FileAnswers &) {
    t.AddWideLStock();
};

// Expected values follow from the 3 x 2 design. Its picture is 3 * 50 by 2 * 50 = 150 x 100, and
// the printable copy is larger by 3 and 2 pixels, the numbers of columns and rows. A vertical flip
// brings type 3 to the top row, and a horizontal one moves the first path point from x = 25 to 150
// - 25 = 125. For entries that toggle, the check expects the opposite of the state before:
// ShowPath1 hides the path and DisplayGrid1 ends up checked.
INSTANTIATE_TEST_SUITE_P(
    Entries, MenuEntry,
    ::testing::Values(
        EntryCase{"SaveAs1", Answer("as.rcp"), [](auto &, auto &, auto &d) { return QFileInfo::exists(d.file("as.rcp")); }},
        EntryCase{"Save1", Changed, [](auto &, TFrmTrack &t, auto &) { return !t.Modified(); }},
        EntryCase{"SaveAll1", Answer("all.rcp"), [](auto &, auto &, auto &d) { return QFileInfo::exists(d.file("all.rcp")); }},
        EntryCase{"Print1", Nothing, [](auto &, auto &, auto &d) { return QFileInfo::exists(d.file("main.pdf")); }},
        EntryCase{"SaveAsJpeg1", Answer("p.jpg"),
                  [](auto &, auto &, auto &d) { return QImage(d.file("p.jpg")).size() == QSize(150, 100); }},
        EntryCase{"ExportSimulator1", Answer("s.kts"),
                  [](auto &, auto &, auto &d) { return QFileInfo::exists(d.file("s.bmp")); }},
        EntryCase{"Background1", [](auto &, auto &, auto &d, auto &f) {
                      // The picture has to be on disk before the entry asks for it. After the
                      // trigger the test does not call the idle handler again, so the check mark
                      // on BackgroundView1 has to be set by the action itself.
                      QImage bg(30, 20, QImage::Format_RGB32);
                      bg.fill(Qt::blue);
                      bg.save(d.file("bg.bmp"));
                      f.names.push_back(d.file("bg.bmp"));
                  },
                  [](TFrmMain &m, TFrmTrack &t, auto &) { return t.BackgroundVisible() && m.BackgroundView1->isChecked(); }},
        EntryCase{"CloseAll1", Nothing, [](TFrmMain &m, auto &, auto &) {
                      // Closing may finish in later events, so these run first; afterwards a
                      // hidden design counts as closed, as does one that is gone.
                      QApplication::processEvents();
                      return m.Tracks().isEmpty() || !m.Mdi->subWindowList().first()->isVisible();
                  }},
        EntryCase{"Undo1", [](auto &, TFrmTrack &t, auto &, auto &) { t.Rotate90(); },
                  [](auto &, TFrmTrack &t, auto &) { return t.Design().Rows() == 2; }},
        EntryCase{"CopyImage1", Nothing,
                  [](auto &, auto &, auto &) { return QApplication::clipboard()->image().size() == QSize(150, 100); }},
        EntryCase{"CopyPrintable1", Nothing,
                  [](auto &, auto &, auto &) { return QApplication::clipboard()->image().size() == QSize(153, 102); }},
        EntryCase{"ClearMarks1", [](auto &, TFrmTrack &t, auto &, auto &) { t.Editor().MarkPaletteType(2, true); },
                  [](auto &, TFrmTrack &t, auto &) {
                      // A fresh tile of type 2, filled from the design's own piece, gives the
                      // unmarked picture. QImage compares pixels, so a mark left on the cell makes
                      // the two differ.
                      designer::TTile plain(nullptr, 2, nullptr, 0, 0, nullptr, nullptr);
                      plain.Assign(t.Design().TileForId(2));
                      return t.Design().Cell(0, 0)->image == plain.image;
                  }},
        EntryCase{"FlipVertical1", Nothing, [](auto &, TFrmTrack &t, auto &) { return t.Design().Cell(0, 0)->typeId == 3; }},
        EntryCase{"FlipHorizontal1", Nothing,
                  [](auto &, TFrmTrack &t, auto &) { return t.Design().Path().Point(0).x == 125; }},
        EntryCase{"Rotate901", Nothing, [](TFrmMain &m, TFrmTrack &t, auto &) {
                      // Two rows of three become three rows of two.
                      return t.Design().Rows() == 3 && t.Design().Columns() == 2 && m.Rotate901->isEnabled();
                  }},
        EntryCase{"AddWideL1", Nothing, [](auto &, TFrmTrack &t, auto &) { return t.Design().Stock(2) == "24"; }},
        EntryCase{"AddDiagonal1", Nothing, [](auto &, TFrmTrack &t, auto &) { return t.Design().Stock(9) == "4"; }},
        EntryCase{"AddLargeCurve1", Nothing, [](auto &, TFrmTrack &t, auto &) { return t.Design().Stock(10) == "4"; }},
        EntryCase{"AddWideOval1", Nothing, [](auto &, TFrmTrack &t, auto &) { return t.Design().Stock(2) == "16"; }},
        EntryCase{"AddLargeRadiusOval1", Nothing, [](auto &, TFrmTrack &t, auto &) { return t.Design().Stock(13) == "2"; }},
        EntryCase{"ClearStock1", Changed, [](auto &, TFrmTrack &t, auto &) { return t.Design().Stock(2) == "0"; }},
        EntryCase{"Tile1", Nothing, [](TFrmMain &m, auto &, auto &) { return !m.Mdi->currentSubWindow()->isMaximized(); }},
        EntryCase{"Cascade1", Nothing, [](TFrmMain &m, auto &, auto &) { return !m.Mdi->currentSubWindow()->isMaximized(); }},
        EntryCase{"Organize1", [](TFrmMain &m, auto &, auto &, auto &) { m.Mdi->currentSubWindow()->showMinimized(); },
                  [](TFrmMain &m, auto &, auto &) {
                      // A minimised window belongs in the bottom left corner. bottom() is the last
                      // row inside, hence the viewport height minus one.
                      QMdiSubWindow *sub = m.Mdi->subWindowList().first();
                      return sub->geometry().bottom() == m.Mdi->viewport()->height() - 1 && sub->x() == 0;
                  }},
        EntryCase{"BackgroundView1",
                  [](auto &, TFrmTrack &t, auto &, auto &) {
                      // Loads a background and hides it, so that the toggle has something to show
                      // again.
                      t.Editor().LoadBackground(QImage(30, 20, QImage::Format_RGB32));
                      t.SetBackgroundVisible(false);
                  },
                  [](auto &, TFrmTrack &t, auto &) { return t.BackgroundVisible(); }},
        EntryCase{"ShowPath1", Nothing, [](auto &, TFrmTrack &t, auto &) { return !t.PathVisible(); }},
        EntryCase{"ViewToolbox1", [](TFrmMain &m, auto &, auto &, auto &) { m.Tools()->hide(); },
                  [](TFrmMain &m, auto &, auto &) { return m.Tools()->isVisible(); }},
        EntryCase{"DisplayGrid1", Nothing, [](TFrmMain &m, auto &, auto &) { return m.DisplayGrid1->isChecked(); }},
        EntryCase{"tbRaceSimulation", Nothing,
                  [](TFrmMain &m, TFrmTrack &t, auto &) { return t.Preview().Running() && m.tbRaceSimulation->property("running").toBool(); }},
        EntryCase{"About1", Nothing, [](TFrmMain &m, auto &, auto &) { return m.property("aboutShown").toBool(); }}));

// The table sees only that the box was shown; this test also makes sure that one trigger runs it
// once.
TEST_F(MainWindow, AboutRunsTheAboutBox)
{
    main.About1->trigger();
    EXPECT_EQ(about, 1);
}

// SIGTERM or SIGINT closes the program as "&Exit" does: a design with changes asks first. Kept open by the answer,
// it stays with its changes; saved, its file holds them and the program ends.
TEST_F(MainWindow, ATerminationSignalClosesAsExitDoesAndAsksForAChangedDesign)
{
    const QString fichero = DesignFile(QStringLiteral("club.rcp"));
    TFrmTrack *track = main.OpenDesign(fichero);
    ASSERT_NE(track, nullptr);
    // The bytes before the change, to tell later whether the file was written.
    const QByteArray antes = dir.read(QStringLiteral("club.rcp"));
    track->AddWideLStock();
    ASSERT_TRUE(track->Modified());
    // Must be set up before the first raise: without a handler, SIGTERM would end the test process
    // itself.
    platform::TerminationSignals senales;
    senales.CloseOnRequest(&main);
    testsupport::ScriptedPrompt prompt{Button::Cancel};
    std::raise(SIGTERM);
    // raise() returns before the window has reacted; the question appears while events are
    // processed, so the test waits up to five seconds for it.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return prompt.shown.size() == 1; }, 5000));
    // Leaves time for a close that would wrongly follow the cancelled question; checked at once,
    // the window might still be visible by chance.
    testsupport::Settle(100);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Do you want to save the track design before closing?"));
    EXPECT_TRUE(main.isVisible());
    ASSERT_EQ(main.Tracks().size(), 1);
    EXPECT_TRUE(main.Tracks().first()->Modified());
    EXPECT_EQ(dir.read(QStringLiteral("club.rcp")), antes);

    // The same design is still changed, so the second signal asks again. Yes saves into the file
    // it was opened from, with no file name asked.
    prompt.answer(Button::Yes);
    std::raise(SIGINT);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !main.isVisible(); }, 5000));
    EXPECT_EQ(prompt.shown.size(), 2);
    EXPECT_NE(dir.read(QStringLiteral("club.rcp")), antes) << "the changes were saved";
}

// The design's answer decides for the program: Cancel stops the exit, while No drops the changes
// and lets it go on.
TEST_F(MainWindow, ExitClosesEveryDesignFirst)
{
    TFrmTrack *track = New();
    track->AddWideLStock();
    testsupport::ScriptedPrompt prompt{Button::Cancel};
    main.Exit1->trigger();
    EXPECT_TRUE(main.isVisible()) << "the design's question was cancelled";
    prompt.answer(Button::No);
    main.Exit1->trigger();
    EXPECT_FALSE(main.isVisible());
}

// The designer program, started on a design, ends normally on either signal sent by its process id.
TEST(DesignerProgram, EndsNormallyOnATerminationSignal)
{
    testsupport::TempDir dir;
    const QString design = dir.write(QStringLiteral("club.rcp"),
                                     designtest::FileBytes(designtest::Design({QStringLiteral("0002R000").repeated(3)}, 1,
                                                                              {{25, 25}, {125, 25}})));
    // The design is not changed in the program, so nothing asks about saving and the process can
    // end with code 0. Both rounds use the same file, which must keep its bytes each time.
    for (const int signal : {SIGTERM, SIGINT}) {
        const testsupport::SignalledEnd end = testsupport::EndBySignal(QStringLiteral(KOLTRAZO_PATH), {design}, signal);
        EXPECT_TRUE(end.caught) << signal << " " << end.errors.toStdString();
        EXPECT_TRUE(end.ended) << signal;
        EXPECT_EQ(end.exitCode, 0) << signal;
        EXPECT_EQ(dir.read(QStringLiteral("club.rcp")),
                  designtest::FileBytes(designtest::Design({QStringLiteral("0002R000").repeated(3)}, 1, {{25, 25}, {125, 25}})));
    }
}

}  // namespace
