/*
 * Runs the designer's main window: a frame of design windows with one menu bar, one tool bar and
 * one floating tool palette shared by them all. Commands on a design go through Run, which finds
 * the active design and shows an error box if the command throws. ApplicationEvents1Idle then
 * matches the menus and buttons to that design's state; it runs after menu actions, on design
 * changes and whenever the event loop is about to wait. Closing the window closes each design
 * first and is called off if one of them stays open.
 */
#include "uFrmMain.h"

#include "uSplashScreen.h"

#include "DesignerIcons.h"
#include "Exception.h"
#include "Prompt.h"
#include "WidgetTranslation.h"
#include "uOpenKTD.h"
#include "uTools.h"
#include "uTrack.h"
#include "WindowPlacement.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSessionManager>
#include <QScreen>
#include <QToolBar>

namespace designer {

const QString TFrmMain::Title = QStringLiteral("Kolvar Track Designer");

// Replaces the program's prompt handler with a Qt message box. The request's buttons are
// translated to Qt's through the pairs table and the answer is translated back through the same
// table, so a new button needs just one entry there; one without an entry is left out of the box.
void InstallEnglishPrompts()
{
    platform::SetPromptHandler([](const platform::PromptRequest &request) {
        using platform::Button;
        // In the order of the prompt kinds: information, warning, error, question.
        const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical,
                                           QMessageBox::Question};
        // The kind serves as an index, so the icons must keep the order of the enum. The clamp
        // holds an unexpected value within the four entries.
        const QMessageBox::Icon icon = icons[std::clamp(int(request.kind), 0, 3)];
        const std::pair<Button, QMessageBox::StandardButton> pairs[] = {
            {Button::Ok, QMessageBox::Ok},         {Button::Cancel, QMessageBox::Cancel},
            {Button::Abort, QMessageBox::Abort},   {Button::Retry, QMessageBox::Retry},
            {Button::Ignore, QMessageBox::Ignore}, {Button::Yes, QMessageBox::Yes},
            {Button::No, QMessageBox::No}};
        QMessageBox::StandardButtons buttons;
        for (Button b : request.buttons)
            for (const auto &[ours, standard] : pairs)
                if (b == ours)
                    buttons |= standard;
        // A request without a title gets the program's name. The box belongs to the active window,
        // so it appears over the window being used.
        QMessageBox box(icon, request.title.isEmpty() ? TFrmMain::Title : request.title, request.text, buttons,
                        QApplication::activeWindow());
        const int answer = box.exec();
        for (const auto &[ours, standard] : pairs)
            if (answer == standard)
                return ours;
        // Reached when the box reports something that the table does not hold.
        return Button::None;
    });
}

// Builds the parts in the order they depend on each other: frame and palette, dialogs, menus, tool
// bar, then the connections. The last step is a refresh, which starts the window with the design
// commands disabled, as no design is open yet.
TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("FrmMain"));
    // The designer speaks English; a language switch of a program that hosts it leaves it so.
    platform::SinTraducir(this);
    setWindowTitle(Title + QStringLiteral(" v") + QStringLiteral("1.2 Build 1"));
    setMinimumSize(640, 440);
    Mdi = new QMdiArea(this);
    Mdi->setObjectName(QStringLiteral("Mdi"));
    // Tiled or cascaded tracks larger than their share are scrolled to instead of growing the window off its screen.
    Mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(Mdi);
    tools_ = new TFrmTool(this);
    open_ = std::make_unique<TOpenKTDDialog>(this);

    // The dialogs are held as functions, so a caller can put others in their place. An empty name
    // means that the user cancelled, and Load1Click then does nothing.
    RunOpenDialog = [this] {
        if (open_->exec() != QDialog::Accepted || open_->selectedFiles().isEmpty())
            return QString();
        return open_->selectedFiles().first();
    };
    RunPrintDialog = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    AcercaDe = [this] { viewer::TSplash(viewer::VarianteSplash::Disenador, this).MostrarAcercaDe(); };

    // The menus come first, because the tool bar buttons trigger the actions made there.
    BuildMenus();
    BuildToolBar();
    connect(tools_, &TFrmTool::TileImageClick, this, [this] {
        if (TFrmTrack *track = ActiveTrack())
            track->TileImageClick();
    });
    // The palette and its path colour are shared, so every open design is redrawn, not just the
    // active one.
    connect(tools_, &TFrmTool::PathColourChanged, this, [this] {
        for (TFrmTrack *track : Tracks())
            track->RedrawGrid(false);
    });
    // The one palette shows the pen of whichever design is active, so a switch of windows has to
    // hand it the new design's pen.
    connect(Mdi, &QMdiArea::subWindowActivated, this, [this] {
        if (TFrmTrack *track = ActiveTrack())
            track->Editor().ShowCurrentPen();
        ApplicationEvents1Idle();
    });
    // The refresh runs each time the event loop is about to wait, so it has to be cheap and must
    // not cause new events when nothing has changed.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TFrmMain::ApplicationEvents1Idle);
#ifndef QT_NO_SESSIONMANAGER
    // At the end of a session unsaved designs hold up the logout; no question is asked here.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!QueryEndSession())
            manager.cancel();
    });
#endif
    ApplicationEvents1Idle();
}

TFrmMain::~TFrmMain()
{
    // The design windows go first, while the window that their signals reach is still whole: the frame would
    // otherwise report each one's deactivation to a window half destroyed.
    disconnect(Mdi, nullptr, this, nullptr);
    // The event dispatcher outlives this window, so the idle refresh is cut off before the designs
    // and actions it reads are gone.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    qDeleteAll(Mdi->subWindowList());
}

void TFrmMain::BuildMenus()
{
    // Makes a named menu entry whose handler is followed by a refresh, so that the menus show the
    // result at once. The handler is captured by value, since it is called long after BuildMenus
    // has returned.
    const auto action = [this](QMenu *menu, const char *name, const QString &text, std::function<void()> run) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, run] {
            run();
            ApplicationEvents1Idle();
        });
        return a;
    };
    // As action, but for the active design: Run supplies it, skips the call when there is none and
    // shows errors.
    const auto command = [this, action](QMenu *menu, const char *name, const QString &text,
                                        std::function<void(TFrmTrack &)> run) {
        return action(menu, name, text, [this, run] { Run(run); });
    };

    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    New1 = action(File1, "New1", QStringLiteral("New"), [this] { New1Click(); });
    Load1 = action(File1, "Load1", QStringLiteral("&Load"), [this] { Load1Click(); });
    SaveAs1 = command(File1, "SaveAs1", QStringLiteral("Save as ..."), [](TFrmTrack &t) { t.SaveToFile({}); });
    Save1 = command(File1, "Save1", QStringLiteral("&Save"), [](TFrmTrack &t) { t.SaveToFile(t.FileName()); });
    SaveAll1 = action(File1, "SaveAll1", QStringLiteral("Save all"), [this] { SaveAll(); });
    File1->addSeparator();
    Print1 = command(File1, "Print1", QStringLiteral("&Print"),
                     [this](TFrmTrack &t) { t.Print(*printer_, RunPrintDialog); });
    // Ticking the entry from code does not emit triggered, so the view command is not run a second
    // time. BackgroundView1 is made further down; that works because the member is read when the
    // command runs, not here.
    Background1 = command(File1, "Background1", QStringLiteral("Background ..."), [this](TFrmTrack &t) {
        if (t.LoadBackground())
            BackgroundView1->setChecked(true);
    });
    SaveAsJpeg1 = command(File1, "SaveAsJpeg1", QStringLiteral("Save as jpeg ..."),
                          [this](TFrmTrack &t) { t.ExportPicture(DisplayGrid1->isChecked(), {}, false, true); });
    ExportSimulator1 = command(File1, "ExportSimulator1", QStringLiteral("Export to Kolvar Track Simulator ..."),
                               [this](TFrmTrack &t) { t.ExportSimulator(DisplayGrid1->isChecked()); });
    File1->addSeparator();
    // Closes the current design, or the program when no design is open.
    Close1 = action(File1, "Close1", QStringLiteral("&Close"), [this] {
        if (QMdiSubWindow *sub = Mdi->currentSubWindow())
            sub->close();
        else
            close();
    });
    CloseAll1 = action(File1, "CloseAll1", QStringLiteral("Close all"), [this] { CloseAll(); });
    Exit1 = action(File1, "Exit1", QStringLiteral("&Exit"), [this] { close(); });

    Edit1 = menuBar()->addMenu(QStringLiteral("&Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Undo1 = command(Edit1, "Undo1", QStringLiteral("&Undo"), [](TFrmTrack &t) { t.Undo(); });
    Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    CopyImage1 = command(Edit1, "CopyImage1", QStringLiteral("&Copy Image"),
                         [this](TFrmTrack &t) { t.CopyImage(DisplayGrid1->isChecked()); });
    CopyPrintable1 =
        command(Edit1, "CopyPrintable1", QStringLiteral("Copy &Printable Image"), [](TFrmTrack &t) { t.CopyPrintable(); });
    ClearMarks1 = command(Edit1, "ClearMarks1", QStringLiteral("&Clear Marks"), [](TFrmTrack &t) { t.ClearAllMarks(); });
    Edit1->addSeparator();
    FlipVertical1 =
        command(Edit1, "FlipVertical1", QStringLiteral("Flip &Vertical"), [](TFrmTrack &t) { t.FlipVertical(); });
    FlipHorizontal1 =
        command(Edit1, "FlipHorizontal1", QStringLiteral("Flip &Horizontal"), [](TFrmTrack &t) { t.FlipHorizontal(); });
    // The entry is disabled while the turn runs, so it cannot be started again in the middle. The
    // local object enables it again on every way out, also when Rotate90 throws and Run shows the
    // error.
    Rotate901 = command(Edit1, "Rotate901", QString::fromUtf8("&Rotate 90º"), [this](TFrmTrack &t) {
        Rotate901->setEnabled(false);
        struct Enable {
            QAction *a;
            ~Enable() { a->setEnabled(true); }
        } enable{Rotate901};
        t.Rotate90();
    });
    Edit1->addSeparator();
    Stock1 = Edit1->addMenu(QStringLiteral("Stock"));
    Stock1->setObjectName(QStringLiteral("Stock1"));
    AddWideL1 = command(Stock1, "AddWideL1", QStringLiteral("Add Wide-L"), [](TFrmTrack &t) { t.AddWideLStock(); });
    AddDiagonal1 =
        command(Stock1, "AddDiagonal1", QStringLiteral("Add Diagonal"), [](TFrmTrack &t) { t.AddDiagonalStock(); });
    AddLargeCurve1 = command(Stock1, "AddLargeCurve1", QStringLiteral("Add Large Curve"),
                             [](TFrmTrack &t) { t.AddLargeCurveStock(); });
    AddWideOval1 =
        command(Stock1, "AddWideOval1", QStringLiteral("Add Wide-&Oval"), [](TFrmTrack &t) { t.AddWideOvalStock(); });
    AddLargeRadiusOval1 = command(Stock1, "AddLargeRadiusOval1", QStringLiteral("Add Large &Radius Oval"),
                                  [](TFrmTrack &t) { t.AddLargeRadiusOvalStock(); });
    Stock1->addSeparator();
    ClearStock1 = command(Stock1, "ClearStock1", QStringLiteral("Clear"), [](TFrmTrack &t) { t.ClearStock(); });

    View1 = menuBar()->addMenu(QStringLiteral("&View"));
    View1->setObjectName(QStringLiteral("View1"));
    Tile1 = action(View1, "Tile1", QStringLiteral("&Tile"), [this] {
        Mdi->tileSubWindows();
        platform::MantenerEnPantalla(this);
    });
    Cascade1 = action(View1, "Cascade1", QStringLiteral("&Cascade"), [this] {
        Mdi->cascadeSubWindows();
        platform::MantenerEnPantalla(this);
    });
    Organize1 = action(View1, "Organize1", QStringLiteral("Organize"), [this] { Organize(); });
    View1->addSeparator();
    // Qt toggles a checkable action before it emits triggered, so isChecked already gives the
    // state the user wants.
    BackgroundView1 = command(View1, "BackgroundView1", QStringLiteral("Background"),
                              [this](TFrmTrack &t) { t.SetBackgroundVisible(BackgroundView1->isChecked()); });
    BackgroundView1->setCheckable(true);
    ShowPath1 = command(View1, "ShowPath1", QStringLiteral("Show Path"),
                        [this](TFrmTrack &t) { t.SetPathVisible(ShowPath1->isChecked()); });
    ShowPath1->setCheckable(true);
    // Only the starting state; ApplicationEvents1Idle matches the tick to the active design from
    // then on.
    ShowPath1->setChecked(true);
    ViewToolbox1 = action(View1, "ViewToolbox1", QStringLiteral("&View Toolbox"), [this] {
        tools_->show();
        tools_->raise();
    });
    // Does nothing when clicked: its tick is read when an image is copied, saved as jpeg or
    // exported to the simulator.
    DisplayGrid1 = action(View1, "DisplayGrid1", QStringLiteral("Display Grid"), [] {});
    DisplayGrid1->setCheckable(true);
    View1->addSeparator();
    windowList_ = View1;
    // The entries for open windows are rebuilt at each opening of the menu, so closed designs drop
    // out and titles are current.
    connect(View1, &QMenu::aboutToShow, this, &TFrmMain::FillWindowList);

    About1 = menuBar()->addAction(QStringLiteral("&About"));
    About1->setObjectName(QStringLiteral("About1"));
    connect(About1, &QAction::triggered, this, [this] {
        if (AcercaDe)
            AcercaDe();
    });
}

void TFrmMain::BuildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("Tools"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    // A button triggers its menu action instead of having a handler of its own, so both do the
    // same and share the refresh. With null for same the caller connects the button itself, as the
    // race simulation does.
    const auto button = [this](const char *name, Glyph glyph, const char *hint, QAction *same) {
        QAction *a = ToolBar1->addAction(DesignerIcon(glyph), QLatin1String(hint));
        a->setObjectName(QLatin1String(name));
        a->setToolTip(QLatin1String(hint));
        if (same)
            connect(a, &QAction::triggered, same, &QAction::trigger);
        return a;
    };
    tbNew = button("tbNew", Glyph::New, "New track", New1);
    tbLoad = button("tbLoad", Glyph::Load, "Load Track", Load1);
    tbSave = button("tbSave", Glyph::Save, "Save Track Design", Save1);
    tbPrint = button("tbPrint", Glyph::Print, "Print track design", Print1);
    ToolBar1->addSeparator();
    tbUndo = button("tbUndo", Glyph::Undo, "Undo", Undo1);
    tbCopy = button("tbCopy", Glyph::Copy, "Copy track image to Clipboard", CopyImage1);
    tbCopyPrintable = button("tbCopyPrintable", Glyph::CopyPrintable, "Copy printable image", CopyPrintable1);
    ToolBar1->addSeparator();
    tbFlipHorizontal = button("tbFlipHorizontal", Glyph::FlipHorizontal, "Flip Horizontal", FlipHorizontal1);
    tbFlipVertical = button("tbFlipVertical", Glyph::FlipVertical, "Flip Vertical", FlipVertical1);
    tbRotate = button("tbRotate", Glyph::Rotate, "Rotate 90", Rotate901);
    ToolBar1->addSeparator();
    tbRaceSimulation = button("tbRaceSimulation", Glyph::Play, "Race simulation", nullptr);
    connect(tbRaceSimulation, &QAction::triggered, this, &TFrmMain::RaceSimulationClick);
}

// The palette is placed and shown at the first showing only; when the window is shown again it
// stays where it is. toolsPlaced_ has to be set before the call, since PlaceTools does nothing
// while it is false. That also keeps resize and move events before the first showing from placing
// it.
void TFrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!toolsPlaced_) {
        toolsPlaced_ = true;
        PlaceTools(true);
        tools_->show();
    }
}

void TFrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    PlaceTools(false);
}

void TFrmMain::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    PlaceTools(false);
}

// Keeps the palette at its place beside the designs while the main window moves or changes size,
// until the user drags it off. With always set the distance check is skipped.
void TFrmMain::PlaceTools(bool always)
{
    if (!toolsPlaced_)
        return;
    // The window manager may shift a window by its frame when it maps it; a palette that moved further was moved
    // by the user.
    if (!always && (tools_->pos() - toolsPlace_).manhattanLength() > 16)
        return;
    // The area is converted to screen coordinates, to be compared with the screen's free area.
    // Without a screen the area itself is the limit.
    QWidget *area = Mdi->viewport();
    const QRect client(area->mapToGlobal(QPoint(0, 0)), area->size());
    const QRect screenArea = screen() ? screen()->availableGeometry() : client;
    toolsPlace_ = TFrmTool::Place(client, tools_->frameGeometry().size(), screenArea);
    tools_->move(toolsPlace_);
}

// The sub-window becomes the track's parent and deletes itself on closing, so a TFrmTrack pointer
// is no longer valid once its window has been closed.
QMdiSubWindow *TFrmMain::AddTrack(TFrmTrack *track)
{
    QMdiSubWindow *sub = Mdi->addSubWindow(track);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(track, &TFrmTrack::Changed, this, &TFrmMain::ApplicationEvents1Idle);
    sub->showMaximized();
    ApplicationEvents1Idle();
    return sub;
}

TFrmTrack *TFrmMain::New1Click()
{
    // The design has no owner until AddTrack hands it to its sub-window. The number in the caption
    // only counts up, so closing a design does not free its number for the next one.
    auto *track = new TFrmTrack(tools_);
    track->SetCaption(QStringLiteral("New Kolvar Track #%1").arg(++newDesigns_));
    AddTrack(track);
    return track;
}

// The file is read before the design gets a window. If reading throws, the unique_ptr deletes the
// half-read design, no window appears, and the error goes to the caller: Load1Click shows it in a
// box, and main also ends the program.
TFrmTrack *TFrmMain::OpenDesign(const QString &fileName)
{
    auto track = std::make_unique<TFrmTrack>(tools_);
    track->SetCaption(fileName);
    track->LoadFromFile(fileName);
    AddTrack(track.get());
    return track.release();
}

void TFrmMain::Load1Click()
{
    const QString fileName = RunOpenDialog ? RunOpenDialog() : QString();
    if (fileName.isEmpty())
        return;
    // The file name is added to the message, as the error text alone may not tell which file
    // failed.
    try {
        OpenDesign(fileName);
    } catch (const std::exception &e) {
        platform::ShowError(QStringLiteral("Error loading file %1: %2").arg(fileName, platform::ExceptionText(e)));
    }
}

// Qt reports no active sub-window while another window, such as the tool palette, has the focus,
// so the current one is tried next and then the last in the list. Null means that no design is
// open.
TFrmTrack *TFrmMain::ActiveTrack() const
{
    QMdiSubWindow *sub = Mdi->activeSubWindow();
    if (!sub)
        sub = Mdi->currentSubWindow();
    if (!sub && !Mdi->subWindowList().isEmpty())
        sub = Mdi->subWindowList().last();
    return sub ? qobject_cast<TFrmTrack *>(sub->widget()) : nullptr;
}

QList<TFrmTrack *> TFrmMain::Tracks() const
{
    QList<TFrmTrack *> tracks;
    for (QMdiSubWindow *sub : Mdi->subWindowList())
        if (auto *track = qobject_cast<TFrmTrack *>(sub->widget()))
            tracks << track;
    return tracks;
}

// Only looks for unsaved changes; nothing is saved or closed here.
bool TFrmMain::QueryEndSession() const
{
    for (const TFrmTrack *track : Tracks())
        if (track->Modified())
            return false;
    return true;
}

// The common way from a command to the active design. Exceptions end here in an error box, because
// they must not travel on into Qt's event loop.
void TFrmMain::Run(const std::function<void(TFrmTrack &)> &command)
{
    TFrmTrack *track = ActiveTrack();
    if (!track)
        return;
    try {
        command(*track);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

void TFrmMain::SaveAll()
{
    QList<TFrmTrack *> tracks = Tracks();
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
        // Each design has its own try, so one that cannot be saved does not keep the others from
        // being saved.
        try {
            (*it)->SaveToFile({});
        } catch (const std::exception &e) {
            platform::ShowError(platform::ExceptionText(e));
        }
    }
}

void TFrmMain::CloseAll()
{
    // Works on a copy of the list, as closing takes windows out of the area. A design that refuses
    // to close does not stop the rest; closeEvent checks afterwards which ones are left.
    QList<QMdiSubWindow *> subs = Mdi->subWindowList();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        (*it)->close();
}

void TFrmMain::Organize()
{
    // The minimised windows line up along the bottom edge.
    int x = 0;
    // Each window starts where the one before it ended: with widths of 160 they stand at 0, 160
    // and 320.
    for (QMdiSubWindow *sub : Mdi->subWindowList())
        if (sub->isMinimized()) {
            sub->move(x, Mdi->viewport()->height() - sub->height());
            x += sub->width();
        }
}

void TFrmMain::FillWindowList()
{
    // The windowEntry property tells these entries from the fixed ones, so only they are removed.
    // The loop runs over a copy of the action list, and deletion is put off until control is back
    // in the event loop.
    for (QAction *a : View1->actions())
        if (a->property("windowEntry").toBool())
            View1->removeAction(a), a->deleteLater();
    int n = 0;
    for (QMdiSubWindow *sub : Mdi->subWindowList()) {
        // The title is filled in last, so a percent sign followed by a digit in it is not taken
        // for a placeholder.
        QAction *a = View1->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setProperty("windowEntry", true);
        a->setCheckable(true);
        a->setChecked(sub == Mdi->currentSubWindow());
        // The entry keeps a plain pointer to the window, so the list must be made anew before each
        // showing.
        connect(a, &QAction::triggered, this, [this, sub] { Mdi->setActiveSubWindow(sub); });
    }
}

void TFrmMain::RaceSimulationClick()
{
    // This button has no menu action behind it, so the refresh that swaps its icon is called here.
    Run([](TFrmTrack &t) { t.RaceSimulation(); });
    ApplicationEvents1Idle();
}

// Derives the state of menus and buttons from the active design. It is called very often, so most
// values are compared first and set only when they differ.
void TFrmMain::ApplicationEvents1Idle()
{
    TFrmTrack *track = ActiveTrack();
    const bool open = track != nullptr;
    // The tick follows the design when another one is activated. Setting it does not emit
    // triggered, so no command goes back to the design.
    if (track && ShowPath1->isChecked() != track->PathVisible())
        ShowPath1->setChecked(track->PathVisible());
    for (QAction *a : {SaveAsJpeg1, CloseAll1, SaveAs1, SaveAll1, ShowPath1, ExportSimulator1, Background1,
                       BackgroundView1, Print1, CopyPrintable1, tbFlipHorizontal, tbFlipVertical, tbRotate, tbCopy,
                       tbCopyPrintable, tbPrint, tbRaceSimulation})
        if (a->isEnabled() != open)
            a->setEnabled(open);
    if (Edit1->isEnabled() != open)
        Edit1->setEnabled(open);
    for (QAction *a : {CopyImage1, ClearMarks1, FlipVertical1, FlipHorizontal1, AddWideL1, AddDiagonal1,
                       AddLargeCurve1, AddWideOval1, AddLargeRadiusOval1, ClearStock1})
        if (a->isEnabled() != open)
            a->setEnabled(open);
    if (Rotate901->isEnabled() != open)
        Rotate901->setEnabled(open);
    // Saving needs a design with changes, and undo below needs at least one stored step.
    const bool modified = open && track->Modified();
    Save1->setEnabled(modified);
    tbSave->setEnabled(modified);
    const bool undo = open && track->UndoCount() > 0;
    Undo1->setEnabled(undo);
    tbUndo->setEnabled(undo);
    const bool running = open && track->Preview().Running();
    // Setting an icon makes the tool bar repaint even if the icon is the same, so the state last
    // shown is kept as a property on the button and the icon is swapped only when it changes.
    if (tbRaceSimulation->property("running").toBool() != running) {
        tbRaceSimulation->setProperty("running", running);
        tbRaceSimulation->setIcon(DesignerIcon(running ? Glyph::Stop : Glyph::Play));
    }
}

void TFrmMain::closeEvent(QCloseEvent *event)
{
    // Each design gets its chance to ask about changes. One that was closed may still be listed
    // until Qt deletes it, but is hidden; one still visible has refused, and the main window then
    // stays open as well.
    CloseAll();
    for (QMdiSubWindow *sub : Mdi->subWindowList())
        if (sub->isVisible()) {
            event->ignore();
            return;
        }
    event->accept();
}

}  // namespace designer
