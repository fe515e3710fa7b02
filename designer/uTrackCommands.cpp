// The design window's commands that the main window runs: files, pictures, printing, the race preview and the
// whole-design edits. Errors reach the caller, which shows them.
#include "uTrack.h"

#include "DesignPrint.h"
#include "Exception.h"
#include "Prompt.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace designer {

namespace {

// The hourglass while a command runs, given back on every path.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copy would
    // restore twice and take away a cursor that someone else had set.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

}  // namespace

// ---- files ----

QStringList TFrmTrack::SaveToList()
{
    return design_->SaveToList();
}

// An empty name opens the file dialog, which starts from the current file name. The result is
// false only when that dialog gives no name, and then nothing has been written. A failed write
// leaves as an exception instead.
bool TFrmTrack::SaveToFile(const QString &fileName)
{
    RefreshGuard guard{*this};
    QString name = fileName;
    if (name.isEmpty()) {
        name = Ask({true, QStringLiteral("Rcp Files (*.rcp);;All files (*)"), QStringLiteral("rcp"), FileName()});
        if (name.isEmpty())
            return false;
    }
    design_->SaveToFile(name);
    // Reached only when the write did not throw, so after a failed save the caption and the
    // modified mark still describe the earlier state.
    shownModified_ = false;
    SetCaption(name);
    return true;
}

// Loads through the editor, not straight into the design as saving does. With an empty name the
// caption stays as it was.
void TFrmTrack::LoadFromFile(const QString &fileName)
{
    RefreshGuard guard{*this};
    if (!fileName.isEmpty())
        SetCaption(fileName);
    const QString warning = editor_->LoadFromFile(fileName);
    // The fields are filled before the warning is shown, so the window already has the loaded size
    // and stock behind the message.
    ShowSizeFields();
    ShowStockFields();
    if (!warning.isEmpty())
        platform::ShowWarning(warning);
}

void TFrmTrack::LoadFromList(const QStringList &lines)
{
    RefreshGuard guard{*this};
    const QString warning = editor_->LoadFromList(lines);
    ShowSizeFields();
    ShowStockFields();
    if (!warning.isEmpty())
        platform::ShowWarning(warning);
}

// The path is checked before the dialog opens, so nobody picks a file name for an export that
// cannot be made. A path with fewer than two entries throws, while a cancelled dialog returns
// quietly.
void TFrmTrack::ExportSimulator(bool)
{
    RefreshGuard guard{*this};
    // The picture has one pixel a centimetre whatever the grid lines say: the replay reads its scale from it.
    if (design_->Path().Count() < 2)
        throw platform::Exception(
            QStringLiteral("Kolvar Track Simulator needs a path. Please use the Path Tool to draw it on"));
    // Proposes the design's own name without its last suffix, in the same folder: "/a/oval.v2.rcp"
    // gives "/a/oval.v2". An unnamed design proposes nothing.
    const QString proposed = FileName().isEmpty() ? QString()
                                                  : QFileInfo(FileName()).dir().filePath(
                                                        QFileInfo(FileName()).completeBaseName());
    const QString name = Ask({true, QStringLiteral("Kolvar Track Simulator (*.kts);;All files (*)"),
                              QStringLiteral("kts"), proposed});
    if (name.isEmpty())
        return;
    design_->ExportSimulator(name);
}

// ---- pictures ----

void TFrmTrack::RenderToBitmap(QImage &bitmap, bool showPath, bool fit, int gap) const
{
    design_->RenderToBitmap(bitmap, showPath, fit, gap);
}

void TFrmTrack::CopyImage(bool gridLines)
{
    QGuiApplication::clipboard()->setImage(design_->Picture(gridLines ? 1 : 0, false));
}

void TFrmTrack::CopyPrintable()
{
    QImage picture = design_->Picture(1, false);
    // Converts the local picture in place, so this has to come before the clipboard takes it.
    TrackDesign::ConvertToPrintable(picture);
    QGuiApplication::clipboard()->setImage(picture);
}

void TFrmTrack::ExportPicture(bool gridLines, const QString &fileName, bool asBitmap, bool showPath)
{
    QString name = fileName;
    if (name.isEmpty()) {
        name = asBitmap ? Ask({true, QStringLiteral("Bmp files (*.bmp);;All files (*)"), QStringLiteral("bmp"), {}})
                        : Ask({true, QStringLiteral("jpeg files (*.jpg);;All files (*)"), QStringLiteral("jpg"), {}});
        if (name.isEmpty())
            return;
    }
    // Set only once the name is known, so that the hourglass does not lie over the file dialog.
    WaitCursor wait;
    design_->ExportPicture(name, gridLines, asBitmap, showPath);
}

// An empty dialog function prints at once with the printer as it was passed in. A dialog that
// returns false cancels the command without an error.
void TFrmTrack::Print(QPrinter &printer, const std::function<bool(QPrinter &)> &dialog)
{
    if (dialog && !dialog(printer))
        return;
    WaitCursor wait;
    // The printing code reports failure as a result, and this turns it into an exception like the
    // other commands' errors. The hourglass is given back while the exception unwinds.
    if (!PrintTrackDesign(*design_, printer))
        throw platform::Exception(QStringLiteral("The track design could not be printed"));
}

void TFrmTrack::RaceSimulation()
{
    RefreshGuard guard{*this};
    preview_->RaceSimulation();
}

// ---- whole-design commands ----

void TFrmTrack::Undo()
{
    RefreshGuard guard{*this};
    editor_->Undo();
    // The step taken back may have changed the size of the design, so the fields are read again.
    ShowSizeFields();
}

void TFrmTrack::ClearAllMarks()
{
    RefreshGuard guard{*this};
    editor_->ClearAllMarks();
}

void TFrmTrack::FlipVertical()
{
    RefreshGuard guard{*this};
    // Declared after the guard and therefore destroyed before it: the normal cursor is back by the
    // time the guard ends. The other commands that hold both keep this order.
    WaitCursor wait;
    editor_->FlipVertical();
}

void TFrmTrack::FlipHorizontal()
{
    RefreshGuard guard{*this};
    WaitCursor wait;
    editor_->FlipHorizontal();
}

void TFrmTrack::Rotate90()
{
    RefreshGuard guard{*this};
    WaitCursor wait;
    editor_->Rotate90();
    // A quarter turn exchanges width and height, so the size fields must follow. The two flips
    // keep the size and need no such call.
    ShowSizeFields();
}

void TFrmTrack::AddWideLStock()
{
    RefreshGuard guard{*this};
    design_->AddStock(StockSet::WideL);
    // The stock fields do not follow the design by themselves here; each command that changes the
    // stock ends with this call.
    ShowStockFields();
}

void TFrmTrack::AddDiagonalStock()
{
    RefreshGuard guard{*this};
    design_->AddStock(StockSet::Diagonal);
    ShowStockFields();
}

void TFrmTrack::AddLargeCurveStock()
{
    RefreshGuard guard{*this};
    design_->AddStock(StockSet::LargeCurve);
    ShowStockFields();
}

void TFrmTrack::AddWideOvalStock()
{
    RefreshGuard guard{*this};
    design_->AddStock(StockSet::WideOval);
    ShowStockFields();
}

void TFrmTrack::AddLargeRadiusOvalStock()
{
    RefreshGuard guard{*this};
    design_->AddStock(StockSet::LargeRadiusOval);
    ShowStockFields();
}

void TFrmTrack::ClearStock()
{
    RefreshGuard guard{*this};
    design_->ClearStock();
    ShowStockFields();
}

// False means that the dialog was cancelled. A file that was chosen but cannot be read throws
// instead, so the caller can tell the two apart.
bool TFrmTrack::LoadBackground()
{
    RefreshGuard guard{*this};
    const QString name =
        Ask({false, QStringLiteral("All (*.jpg *.jpeg *.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                                   "Bitmaps (*.bmp)"),
             QString(), QString()});
    if (name.isEmpty())
        return false;
    const QImage picture(name);
    // QImage does not throw on a missing or undecodable file but stays null. Testing it here keeps
    // the editor's present background untouched.
    if (picture.isNull())
        throw platform::FileError(QStringLiteral("Cannot read the picture %1").arg(name));
    WaitCursor wait;
    editor_->LoadBackground(picture);
    return true;
}

void TFrmTrack::SetBackgroundVisible(bool on)
{
    RefreshGuard guard{*this};
    WaitCursor wait;
    editor_->SetBackgroundVisible(on);
}

void TFrmTrack::SetPathVisible(bool on)
{
    RefreshGuard guard{*this};
    editor_->SetPathVisible(on);
}

}  // namespace designer
