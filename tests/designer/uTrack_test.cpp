/*
 * Presses the buttons, fields and menu actions of a track designer form and checks the design
 * behind it, what the form then shows, and the files, clipboard images and printed pages it
 * produces. The fixture supplies the form, its tools, a folder for files and a queue of file
 * names: a test pushes a name before the call that will ask for one, and a question that finds no
 * name queued counts as cancelled. Message boxes are met by a ScriptedPrompt, which has to exist
 * before the action that raises them. Tests that need a closed path or a modified design call
 * DrawLoop first.
 */
#include "WindowFixture.h"

#include "Exception.h"
#include "ScriptedPrompt.h"
#include "uLapSimulator.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

using designer::TFrmTrack;
using designertest::PressOn;
using designertest::Type;
using designertest::WindowFixture;
using platform::Button;
namespace palette = designer::palette;

namespace {

class Window : public WindowFixture {};

// One pair of size fields as typed, with the grid expected after the button. Units 0 reads the
// fields as tiles, 1 as metres with two tiles to the metre.
struct SizeCase {
    const char *wide;
    const char *length;
    int units;
    int columns;
    int rows;
};

class ApplySize : public Window, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ApplySize, ReadsTheFieldsInTilesOrMetres)
{
    form.cbUnits->setCurrentIndex(GetParam().units);
    form.EWide->setText(QLatin1String(GetParam().wide));
    form.ELong->setText(QLatin1String(GetParam().length));
    form.BtnApplySize->click();
    EXPECT_EQ(form.Design().Columns(), GetParam().columns) << GetParam().wide;
    EXPECT_EQ(form.Design().Rows(), GetParam().rows) << GetParam().length;
}

// Fractions of a tile are cut off: 10.7 tiles give 10 columns, and 2.3 m is 4.6 tiles, so 4. A
// side that comes to less than one tile rejects both fields, which is why "0.4" by "5" leaves the
// 10 by 10 grid and does not apply the valid 5.
INSTANTIATE_TEST_SUITE_P(Fields, ApplySize,
                         ::testing::Values(SizeCase{"10.7", "5", 0, 10, 5}, SizeCase{"2.3", "1.5", 1, 4, 3},
                                           SizeCase{"0.4", "5", 0, 10, 10}, SizeCase{"12", "0", 0, 10, 10}));

TEST_F(Window, SizeFieldWithLettersFocusesItAndLeavesTheGrid)
{
    form.ELong->setText(QStringLiteral("ten"));
    form.BtnApplySize->click();
    EXPECT_EQ(form.focusWidget(), form.ELong);
    // Still the 10 rows the form starts with, so the bad field changed nothing.
    EXPECT_EQ(form.Design().Rows(), 10);
}

TEST_F(Window, SizeBeyondTheLimitIsRefusedWithAMessage)
{
    testsupport::ScriptedPrompt prompt;
    // One more than the largest side allowed, so this is the smallest refused width.
    form.EWide->setText(QStringLiteral("1001"));
    form.BtnApplySize->click();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QLatin1String("A track design has at most 1000 tiles a side"));
    EXPECT_EQ(form.Design().Columns(), 10);
}

TEST_F(Window, MetresShowHalfTheTiles)
{
    // Five rows of seven eight-character cells. The last argument makes the design open in metres,
    // so 7 by 5 tiles show as 3.5 by 2.5.
    form.LoadFromList(designtest::Design(QStringList(5, QStringLiteral("0000R000").repeated(7)), 7, {}, 1));
    EXPECT_EQ(form.EWide->text(), QLatin1String("3.5"));
    EXPECT_EQ(form.ELong->text(), QLatin1String("2.5"));
    EXPECT_EQ(form.cbUnits->currentText(), QLatin1String("meters"));
    form.cbUnits->setCurrentIndex(0);
    form.cbUnitsChange();
    EXPECT_EQ(form.EWide->text(), QLatin1String("7"));
    // The unit belongs to the design, so switching it counts as a change although no tile moved.
    EXPECT_TRUE(form.Modified());
}

TEST_F(Window, StockLabelShowsWhatRemainsInRedBelowZero)
{
    // Three straight pieces lie on the grid, and the label shows the stock less these: 2 - 3 = -1,
    // and later 5 - 3 = 2.
    form.LoadFromList(designtest::Design({QStringLiteral("0002R000").repeated(3)}, 3));
    QLineEdit *stock = form.StockFields[palette::Straight];
    QLabel *label = form.CounterLabels[palette::Straight];
    stock->clear();
    Type(stock, QStringLiteral("2x"));
    EXPECT_EQ(stock->text(), QLatin1String("2")) << "digits only";
    EXPECT_EQ(label->text(), QLatin1String(" -1 "));
    EXPECT_EQ(label->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    // With the old text selected the typed 5 replaces it; otherwise the field would read 25.
    stock->selectAll();
    Type(stock, QStringLiteral("5"));
    EXPECT_EQ(label->text(), QLatin1String(" 2 "));
    EXPECT_EQ(label->palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    EXPECT_EQ(form.Design().Stock(palette::Straight), QLatin1String("5"));
    EXPECT_TRUE(form.Modified()) << "a stock change is saved with the design";
}

TEST_F(Window, StockMenuSetsShowInTheFields)
{
    // The set is added to what is there, not put in its place: two calls of 24 straights give 48.
    form.AddWideLStock();
    form.AddWideLStock();
    EXPECT_EQ(form.StockFields[palette::Straight]->text(), QLatin1String("48"));
    form.ClearStock();
    EXPECT_EQ(form.StockFields[palette::Straight]->text(), QLatin1String("0"));
}

TEST_F(Window, SavedAndReadBackIsTheSameFile)
{
    DrawLoop();
    form.StockFields[palette::Curve]->setText(QStringLiteral("4"));
    // QLineEdit::setText does not emit textEdited as typing would, so the change handler is called
    // directly to hand the 4 to the design.
    form.EStraightChange(palette::Curve);
    const QString first = dir.file(QStringLiteral("loop.rcp"));
    files.names.push_back(first);
    // An empty name makes the form ask for one, and it takes the name queued above. A successful
    // save puts the path in the title and clears the modified state.
    ASSERT_TRUE(form.SaveToFile({}));
    EXPECT_EQ(files.asked[0].defaultSuffix, QLatin1String("rcp"));
    EXPECT_EQ(form.windowTitle(), first);
    EXPECT_FALSE(form.Modified());

    // A second form loads the file and writes it out again; comparing the two files also catches
    // content that has no field of its own on the form.
    designer::TFrmTrack again(&tools);
    again.LoadFromFile(first);
    EXPECT_EQ(again.StockFields[palette::Curve]->text(), QLatin1String("4"));
    EXPECT_EQ(again.labelTrackLength->text(), form.labelTrackLength->text());
    again.SaveToFile(dir.file(QStringLiteral("again.rcp")));
    EXPECT_EQ(dir.read(QStringLiteral("again.rcp")), dir.read(QStringLiteral("loop.rcp")));
}

TEST_F(Window, FileEndingInsideTheGridWarns)
{
    testsupport::ScriptedPrompt prompt;
    form.LoadFromList(designtest::Design({QStringLiteral("0002R000")}, 1).mid(0, 3) + QStringList{"3"});
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QLatin1String("This file seems to be corrupted near line: 4; tile: 1, 1"));
}

// The answers are given in the order of the questions; closes is what close() must return, and
// written tells whether the file must exist afterwards.
struct CloseCase {
    const char *name;
    QList<Button> answers;
    const char *saveAs;  // the file name the save question gets; empty: cancelled
    bool closes;
    bool written;
};

class CloseQuery : public Window, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQuery, AsksBeforeChangesAreLost)
{
    DrawLoop();
    testsupport::ScriptedPrompt prompt;
    for (Button b : GetParam().answers)
        prompt.answer(b);
    // With an empty name nothing is queued, so the save question that follows a Yes is cancelled.
    if (*GetParam().saveAs)
        files.names.push_back(dir.file(QLatin1String(GetParam().saveAs)));
    EXPECT_EQ(form.close(), GetParam().closes) << GetParam().name;
    ASSERT_GE(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QLatin1String("Do you want to save the track design before closing?"));
    EXPECT_EQ(QFileInfo::exists(dir.file(QStringLiteral("closed.rcp"))), GetParam().written) << GetParam().name;
}

// The last case matters most: after Yes, a cancelled save must also keep the window open, or the
// drawing would be lost.
INSTANTIATE_TEST_SUITE_P(Answers, CloseQuery,
                         ::testing::Values(CloseCase{"yes", {Button::Yes}, "closed.rcp", true, true},
                                           CloseCase{"no", {Button::No}, "", true, false},
                                           CloseCase{"cancel", {Button::Cancel}, "", false, false},
                                           CloseCase{"yes, save cancelled", {Button::Yes}, "", false, false}));

TEST_F(Window, UnchangedWindowClosesWithoutAsking)
{
    testsupport::ScriptedPrompt prompt;
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_F(Window, ExportProposesTheDesignNameAndWritesTheSimulatorFile)
{
    testsupport::ScriptedPrompt prompt;
    try {
        form.ExportSimulator(true);
        // Reached only if the export did not throw; FAIL then ends the test at once.
        FAIL();
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QLatin1String("Kolvar Track Simulator needs a path. Please use the Path Tool to draw it on"));
    }
    EXPECT_TRUE(files.asked.isEmpty()) << "refused before the file question";
    DrawLoop();
    // Saving first gives the design a name, from which the export proposes the same path without
    // its suffix.
    form.SaveToFile(dir.file(QStringLiteral("club.rcp")));
    files.names.push_back(dir.file(QStringLiteral("club.kts")));
    form.ExportSimulator(true);
    ASSERT_EQ(files.asked.size(), 1);
    EXPECT_EQ(files.asked[0].proposed, dir.file(QStringLiteral("club")));
    EXPECT_EQ(files.asked[0].defaultSuffix, QLatin1String("kts"));
    // The picture is written beside the simulator file under the same base name. Ten tiles of 50
    // pixels make 500; grid lines would add one pixel per tile and give 510.
    EXPECT_EQ(QImage(dir.file(QStringLiteral("club.bmp"))).size(), QSize(500, 500)) << "no grid lines";
}

struct PrintCase {
    int columns;
    int rows;
    bool landscape;
};

// The page is turned only when the design is wider than it is high, so the square 8 by 8 case
// stays upright.
class Printing : public Window, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(Printing, OnePageTurnedToTheDesign)
{
    form.Editor().ApplySize(GetParam().columns, GetParam().rows);
    form.SaveToFile(dir.file(QStringLiteral("print.rcp")));
    const QString pdf = dir.file(QStringLiteral("print.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // The callback stands where the print dialog would be: it sets up the printer, and its result
    // decides whether printing goes ahead.
    form.Print(printer, [&](QPrinter &p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // The test needs the pdfinfo program; if it cannot be started, this wait returns false and the
    // test stops here.
    ASSERT_TRUE(info.waitForFinished(30000));
    QMap<QString, QString> fields;
    // Each line is split at its first colon only, so a value that contains colons itself, such as
    // a path in the title, stays whole.
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        fields[line.section(QLatin1Char(':'), 0, 0)] = line.section(QLatin1Char(':'), 1).trimmed();
    EXPECT_EQ(fields[QStringLiteral("Pages")], QLatin1String("1"));
    EXPECT_EQ(fields[QStringLiteral("Page size")],
              GetParam().landscape ? QLatin1String("842 x 595 pts (A4)") : QLatin1String("595 x 842 pts (A4)"));
    EXPECT_EQ(fields[QStringLiteral("Title")], QStringLiteral("Kolvar Track Design - ") + dir.file(QStringLiteral("print.rcp")));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Printing,
                         ::testing::Values(PrintCase{8, 3, true}, PrintCase{8, 8, false}, PrintCase{3, 8, false}));

TEST_F(Window, CancelledPrintDialogPrintsNothing)
{
    QPrinter printer(QPrinter::HighResolution);
    // The output name is set beforehand, so a job started in spite of the false answer would leave
    // this file behind.
    printer.setOutputFileName(dir.file(QStringLiteral("no.pdf")));
    form.Print(printer, [](QPrinter &) { return false; });
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("no.pdf"))));
}

TEST_F(Window, CopiesPicturesToTheClipboard)
{
    form.Editor().ApplySize(4, 2);
    form.CopyImage(false);
    // A tile is 50 pixels square, so 4 by 2 tiles give 200 by 100. With grid lines each tile takes
    // one pixel more: 204 by 102.
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(200, 100));
    form.CopyImage(true);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(204, 102));
    form.CopyPrintable();
    const QImage printable = QApplication::clipboard()->image();
    EXPECT_EQ(printable.size(), QSize(204, 102));
    // The first tile covers x from 0 to 49, so x = 50 lies on the grid line after it, which is
    // grey in the printable picture.
    EXPECT_EQ(printable.pixelColor(50, 10), QColor(0xBF, 0xBF, 0xBF));
}

TEST_F(Window, RacePreviewDrivesAlongThePathAndStops)
{
    // Without a path there is nothing to drive along, and the call throws instead of starting.
    EXPECT_THROW(form.RaceSimulation(), platform::Exception);
    DrawLoop();
    form.RaceSimulation();
    EXPECT_TRUE(form.Preview().Running());
    form.Design().Path().Simulator().Tick();
    // The same call is a switch: it stops a preview that is running.
    form.RaceSimulation();
    EXPECT_FALSE(form.Preview().Running());
}

TEST_F(Window, BackgroundShowsUnderTheTilesAndGoes)
{
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.save(dir.file(QStringLiteral("bg.bmp")));
    files.names.push_back(dir.file(QStringLiteral("bg.bmp")));
    ASSERT_TRUE(form.LoadBackground());
    EXPECT_TRUE(form.BackgroundVisible());
    QImage shown;
    // The pixel read below, 25, 25, is the middle of the first tile, away from its edges.
    form.RenderToBitmap(shown, false, false, 0);
    EXPECT_EQ(shown.pixelColor(25, 25), QColor(Qt::blue)) << "white tiles let the background through";
    form.SetBackgroundVisible(false);
    form.RenderToBitmap(shown, false, false, 0);
    EXPECT_EQ(shown.pixelColor(25, 25), QColor(Qt::white));
    // The only queued name was used up by the first load.
    EXPECT_FALSE(form.LoadBackground()) << "cancelled";
}

TEST_F(Window, GridMenuActsAtTheCursorCell)
{
    // CellRect takes the row before the column, both from zero. Row 9, column 2 therefore shows as
    // X 03, Y 10, counted from one.
    form.ImgTrackMouseMove(Qt::NoModifier, form.Editor().CellRect(9, 2).center().x(),
                           form.Editor().CellRect(9, 2).center().y());
    EXPECT_EQ(form.labelCursor->text(), QLatin1String("X: 03; Y: 10"));
    // The cursor is in the last row, 9, and the new row comes after it as row 10.
    form.PopupImages->findChild<QAction *>(QStringLiteral("InsertRow1"))->trigger();
    EXPECT_EQ(form.Design().Rows(), 11);
    EXPECT_EQ(form.ELong->text(), QLatin1String("11"));
    EXPECT_EQ(form.Design().Cell(10, 2)->typeId, 0) << "an empty row at the bottom";
    form.PopupImages->findChild<QAction *>(QStringLiteral("DeleteColumn1"))->trigger();
    EXPECT_EQ(form.EWide->text(), QLatin1String("9"));
    EXPECT_EQ(form.Editor().CursorCell(), nullptr) << "the cursor went with its column";
}

TEST_F(Window, PalettePressSwitchesTheEraserBackToThePen)
{
    tools.bEraser->setChecked(true);
    PressOn(form.PalettePictures[palette::Curve]);
    EXPECT_TRUE(tools.bPaint->isChecked());
    // The pen is the palette's own tile, not merely one that looks like it.
    EXPECT_EQ(form.Editor().Pen(), form.Design().PaletteTile(palette::Curve));
    EXPECT_EQ(tools.TileImage->image, form.Design().PaletteTile(palette::Curve)->image);
}

TEST_F(Window, PaletteMenuRotateShowsTheTurnedPicture)
{
    // The right press selects the tile the menu will act on. The menu is closed before its action
    // is triggered, and the action must still find that tile.
    PressOn(form.PalettePictures[palette::Curve], Qt::RightButton);
    form.PopupPen->hide();
    form.PopupPen->findChild<QAction *>(QStringLiteral("RotatePen1"))->trigger();
    EXPECT_EQ(form.Design().PaletteTile(palette::Curve)->rotation, 1);
    EXPECT_EQ(form.PalettePictures[palette::Curve]->image, form.Design().PaletteTile(palette::Curve)->image);
}

TEST_F(Window, GroupedPieceIsThePenAndUngroupedItsFirstTile)
{
    // The box is a toggle: the first click makes the whole piece the pen, the second goes back to
    // single tiles, starting with the piece's tile at 0, 0.
    form.GroupBoxes[1]->click();
    EXPECT_EQ(form.Editor().CurrentPiece(), &form.Design().Piece(1));
    EXPECT_EQ(tools.TileImage->image.size(), form.Design().Piece(1).Preview().size());
    form.GroupBoxes[1]->click();
    EXPECT_EQ(form.Editor().CurrentPiece(), nullptr);
    EXPECT_EQ(form.Editor().Pen(), form.Design().Piece(1).Tile(0, 0));
}

TEST_F(Window, ThirtyDegreeCurveTabIsHidden)
{
    // QTabWidget counts hidden tabs too, so the tab at index 4 is among the five and the others
    // keep their indexes.
    EXPECT_EQ(form.PageControl->count(), 5);
    EXPECT_FALSE(form.PageControl->isTabVisible(4));
    EXPECT_EQ(form.PageControl->tabText(3), QLatin1String("L. Oval"));
}

TEST_F(Window, UndoBringsBackTheSizeFieldsAfterAQuarterTurn)
{
    form.Editor().ApplySize(5, 3);
    // A quarter turn swaps the sides, 5 by 3 becoming 3 by 5, so both fields must follow the undo.
    form.Rotate90();
    EXPECT_EQ(form.EWide->text(), QLatin1String("3"));
    form.Undo();
    EXPECT_EQ(form.EWide->text(), QLatin1String("5"));
    EXPECT_EQ(form.ELong->text(), QLatin1String("3"));
}

}  // namespace
