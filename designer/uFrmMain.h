#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QToolBar;

namespace designer {

class TFrmTool;
class TFrmTrack;
class TOpenKTDDialog;

// The designer speaks English: its message boxes get English buttons and its title.
void InstallEnglishPrompts();

// The designer's main window: a frame of design windows with the menus and toolbar that act on the active one,
// the open dialog and the tool palette.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    static const QString Title;

    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    TFrmTrack *New1Click();
    // A design window that reads the file; on an error it is freed and the error thrown.
    TFrmTrack *OpenDesign(const QString &fileName);
    void Load1Click();
    // The enabling of menus and buttons, run whenever the application goes idle.
    void ApplicationEvents1Idle();
    TFrmTrack *ActiveTrack() const;
    QList<TFrmTrack *> Tracks() const;
    // A desktop log-out may go on unless a design has unsaved changes.
    bool QueryEndSession() const;

    TFrmTool *Tools() const { return tools_; }
    TOpenKTDDialog *OpenDialog() const { return open_.get(); }
    QPrinter &Printer() { return *printer_; }

    // The dialogs the commands run; tests answer them.
    std::function<QString()> RunOpenDialog;
    std::function<bool(QPrinter &)> RunPrintDialog;
    std::function<void()> AcercaDe;

    QMdiArea *Mdi = nullptr;
    QMenu *File1 = nullptr;
    QMenu *Edit1 = nullptr;
    QMenu *Stock1 = nullptr;
    QMenu *View1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QAction *New1 = nullptr, *Load1 = nullptr, *SaveAs1 = nullptr, *Save1 = nullptr, *SaveAll1 = nullptr,
            *Print1 = nullptr, *Background1 = nullptr, *SaveAsJpeg1 = nullptr, *ExportSimulator1 = nullptr,
            *Close1 = nullptr, *CloseAll1 = nullptr, *Exit1 = nullptr;
    QAction *Undo1 = nullptr, *CopyImage1 = nullptr, *CopyPrintable1 = nullptr, *ClearMarks1 = nullptr,
            *FlipVertical1 = nullptr, *FlipHorizontal1 = nullptr, *Rotate901 = nullptr;
    QAction *AddWideL1 = nullptr, *AddDiagonal1 = nullptr, *AddLargeCurve1 = nullptr, *AddWideOval1 = nullptr,
            *AddLargeRadiusOval1 = nullptr, *ClearStock1 = nullptr;
    QAction *Tile1 = nullptr, *Cascade1 = nullptr, *Organize1 = nullptr, *BackgroundView1 = nullptr,
            *ShowPath1 = nullptr, *ViewToolbox1 = nullptr, *DisplayGrid1 = nullptr, *About1 = nullptr;
    QAction *tbNew = nullptr, *tbLoad = nullptr, *tbSave = nullptr, *tbPrint = nullptr, *tbUndo = nullptr,
            *tbCopy = nullptr, *tbCopyPrintable = nullptr, *tbFlipHorizontal = nullptr, *tbFlipVertical = nullptr,
            *tbRotate = nullptr, *tbRaceSimulation = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    QMdiSubWindow *AddTrack(TFrmTrack *track);
    // Runs a command on the active design window; an error is shown.
    void Run(const std::function<void(TFrmTrack &)> &command);
    void Organize();
    void FillWindowList();
    void RaceSimulationClick();
    void SaveAll();
    void CloseAll();
    // Puts the tool palette in the strip beside the design windows' grids; `always` false leaves a palette that
    // the user moved where it is.
    void PlaceTools(bool always);

    int newDesigns_ = 0;
    TFrmTool *tools_ = nullptr;
    std::unique_ptr<TOpenKTDDialog> open_;
    std::unique_ptr<QPrinter> printer_;
    QMenu *windowList_ = nullptr;
    bool toolsPlaced_ = false;
    QPoint toolsPlace_;  // where PlaceTools put the palette last
};

}  // namespace designer
