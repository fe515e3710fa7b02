// The design window: its controls, the track picture and the handlers of its own controls.
#include "uTrack.h"

#include "Exception.h"
#include "Prompt.h"
#include "uLapSimulator.h"
#include "uTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace designer {

namespace {

// The first four names fill the tab's upper row and the last four its lower row. PieceCell maps
// them to rows 0 and 2 of the piece, so the order here and the arithmetic there must change
// together.
const QStringList DiagonalTab{"D00", "D01", "D02", "D03", "D20", "D21", "D22", "D23"};
// Row by row, four to a row, which is the order PieceCell counts in: with four columns, index 6 is
// column 2 of row 1, "C12".
const QStringList LargeCurveTab{"C00", "C01", "C02", "C03", "C10", "C11", "C12", "C13",
                                "C20", "C21", "C22", "C23", "C30", "C31", "C32", "C33"};
// Builds 48 names in the order the tab lays them out, eight to a row. A pass of either loop adds
// two groups of four, so it makes exactly one row: the first begins LO001_I to LO004_I and goes on
// with LO001 to LO004.
QStringList LargeOvalTab()
{
    QStringList names;
    const auto group = [&](int first, const char *suffix) {
        // Numbers are padded to three digits, so first = 5 with "_I" gives LO005_I to LO008_I.
        for (int k = first; k < first + 4; ++k)
            names << QStringLiteral("LO%1%2").arg(k, 3, 10, QLatin1Char('0')).arg(QLatin1String(suffix));
    };
    for (int first : {1, 5, 9}) {
        group(first, "_I");
        group(first, "");
    }
    for (int first : {1, 5, 9}) {
        group(first, "_BI");
        group(first, "_BD");
    }
    return names;
}
const QStringList Curve30Tab{"C300", "C301", "C302", "C310", "C311", "C312", "C320", "C321", "C322"};

// Counter label and stock field names of the palette positions that have a counter.
const char *const CounterNames[TrackDesign::PaletteSize][2] = {
    {nullptr, nullptr},         {"lSolid", "ESolid"},         {"lStraight", "EStraight"},
    {"lCurve", "ECurve"},       {"lIntCurve", "EIntCurve"},   {"lLtStraight", "ELtStraight"},
    {"lFInishLine", "EFinishLine"}, {nullptr, nullptr},       {nullptr, nullptr},
    {"lDiagTriangle", "EDiagTriangle"}, {"lRightWCurve", "ERightWCurve"}, {"lLeftWCurve", "ELeftWCurve"},
    {"lCenterWCurve", "ECenterWCurve"}, {"lLO01_R", "ELO01_R"}, {"LLO02_R", "ELO02_R"},
    {"lLO03_R", "ELO03_R"},     {"LLO04_R", "ELO04_R"},       {"lLO05_R", "ELO05_R"},
    {"LLO06_R", "ELO06_R"},     {"LLO01_L", "ELO01_L"},       {"LLO02_L", "ELO02_L"},
    {"LLO03_L", "ELO03_L"},     {"LLO04_L", "ELO04_L"},       {"LLO05_L", "ELO05_L"},
    {"LLO06_L", "ELO06_L"},
};

// Runs a modal dialog and returns the chosen file. A cancel gives an empty string, which is how
// FileQuestion's askers recognise it.
QString DefaultAsk(QWidget *parent, const FileQuestion &question)
{
    QFileDialog dialog(parent, QString(), question.proposed, question.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(question.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening accepts an existing one only.
    dialog.setFileMode(question.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(question.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace

// ---- TilePicture ----

TilePicture::TilePicture(const QString &name, int pictureTag, int side, QWidget *parent)
    : QWidget(parent), tag(pictureTag)
{
    setObjectName(name);
    setFixedSize(side, side);
}

void TilePicture::mousePressEvent(QMouseEvent *event)
{
    // The position is global because OnSetTilePen passes it straight to a popup menu. The base
    // handler is not called, so the press stays accepted and does not travel on to the parent
    // widget.
    emit pressed(event->button(), event->globalPosition().toPoint());
}

void TilePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Drawing into rect() scales the image to the widget, so the same tile fits a 34, 30 or 26
    // pixel picture. A null image leaves the widget blank.
    if (!image.isNull())
        p.drawImage(rect(), image);
}

// ---- TrackPicture ----

TrackPicture::TrackPicture(TFrmTrack &form) : QWidget(&form), form_(form)
{
    setObjectName(QStringLiteral("ImgTrack"));
    // Moves must arrive with no button held too, since the cursor label and the cell markers
    // follow the mouse.
    setMouseTracking(true);
    // Without focus the key handlers below would not run, and the pointer shape could not follow
    // Alt and Ctrl.
    setFocusPolicy(Qt::ClickFocus);
}

void TrackPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    TrackEditor &editor = form_.Editor();
    // The layers are painted from the bottom up: grid, path, markers, cars. Changing the order
    // would hide one layer under another.
    p.drawImage(0, 0, editor.Picture());
    const timing::TTrackPath &path = form_.Design().Path();
    if (path.LayerVisible())
        p.drawImage(0, 0, path.Layer());
    // With no pen, drawRect fills just the marker's rectangle and adds no outline outside it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0x80));
    for (const QRect &marker : editor.CursorMarkers())
        if (!marker.isEmpty())
            p.drawRect(marker);
    // The preview's cars show while they drive.
    const timing::TLapSimulator &simulator = form_.Design().Path().Simulator();
    // A car without a marker location has not been given a place to be drawn, and a stopped
    // simulator shows no cars even if old locations remain.
    for (const auto &car : simulator.Cars())
        if (simulator.State() != timing::TLapSimulator::Stopped && !car->markerLocation.isEmpty())
            p.drawImage(car->markerLocation.topLeft(), car->Marker());
}

void TrackPicture::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // A right press opens the cell menu and returns, so it does not reach the editor's mouse-down
    // handling.
    if (event->button() == Qt::RightButton) {
        form_.ImgTrackContextMenu(event->globalPosition().toPoint());
        return;
    }
    // Alt with the selection tool moves the background.
    const IToolPalette *tools = form_.Tools();
    // The palette pointer may be null, here and in KeyCursor; the window then works without the
    // special pointer shapes.
    if (tools && tools->SelectedTool() == SelectionTool && (event->modifiers() & Qt::AltModifier))
        setCursor(Qt::PointingHandCursor);
    form_.ImgTrackMouseDown(event->button(), event->modifiers(), at.x(), at.y());
}

void TrackPicture::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    form_.ImgTrackMouseMove(event->modifiers(), at.x(), at.y());
}

void TrackPicture::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    form_.ImgTrackMouseUp(event->button(), event->modifiers(), at.x(), at.y());
    // Also ends the hand shown while the background is moved: with the selection tool active,
    // KeyCursor takes its first branch and restores the normal pointer.
    KeyCursor(event->modifiers());
}

// Sets the pointer shape for the pen tool from the held modifiers. Alt is tested before Ctrl, so
// both together show the hand. Shift alone matches no branch and leaves the shape as it was.
void TrackPicture::KeyCursor(Qt::KeyboardModifiers modifiers)
{
    const IToolPalette *tools = form_.Tools();
    if (!tools || tools->SelectedTool() != PenTool || modifiers == Qt::NoModifier)
        unsetCursor();
    else if (modifiers & Qt::AltModifier)
        setCursor(Qt::PointingHandCursor);
    else if (modifiers & Qt::ControlModifier)
        setCursor(Qt::DragMoveCursor);
}

void TrackPicture::keyPressEvent(QKeyEvent *event)
{
    KeyCursor(event->modifiers());
    // The base class ignores keys it does not use, which lets them go on to the parent widgets.
    QWidget::keyPressEvent(event);
}

void TrackPicture::keyReleaseEvent(QKeyEvent *event)
{
    KeyCursor(event->modifiers());
    QWidget::keyReleaseEvent(event);
}

// ---- TrackPanel ----

TrackPanel::TrackPanel(TFrmTrack &form) : QScrollArea(&form), form_(form)
{
    setObjectName(QStringLiteral("TrackPanel"));
    // The picture's size is set by TFrmTrack from the editor's picture. If the scroll area resized
    // it to fit, a large grid would be squeezed instead of scrolled.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
}

void TrackPanel::resizeEvent(QResizeEvent *event)
{
    // The base class goes first. The form is then given the viewport's size, not the panel's, so
    // space taken by scroll bars is not counted. PanelResized uses the editor and ImgTrack, so
    // both must exist by the time the panel is first laid out.
    QScrollArea::resizeEvent(event);
    form_.PanelResized(viewport()->size());
}

// ---- TFrmTrack ----

TFrmTrack::TFrmTrack(IToolPalette *tools, QWidget *parent)
    : QWidget(parent), tools_(tools), design_(std::make_unique<TrackDesign>()),
      editor_(std::make_unique<TrackEditor>(*design_)), preview_(std::make_unique<RacePreview>(design_->Path()))
{
    setObjectName(QStringLiteral("FrmTrack"));
    setMinimumSize(640, 420);
    editor_->SetTools(tools_);
    // A replaceable function, so that a caller can answer file questions without a dialog.
    AskFileName = [this](const FileQuestion &question) { return DefaultAsk(this, question); };

    // Must exist before BuildStrip, which adds its row to the window's layout.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    BuildStrip();
    auto *body = new QHBoxLayout;
    // Creates PageControl and the tabs, so it has to run before the page control is added to the
    // body.
    BuildPalette();
    body->addWidget(PageControl);
    TrackPanelArea = new TrackPanel(*this);
    ImgTrack = new TrackPicture(*this);
    TrackPanelArea->setWidget(ImgTrack);
    body->addWidget(TrackPanelArea, 1);
    // Room for the tool palette, which stands beside the grid.
    body->addSpacing(TFrmTool::StripWidth);
    layout->addLayout(body, 1);
    BuildMenus();

    // The simulator moves the cars; a tick needs no more than a repaint, because paintEvent reads
    // their current locations.
    design_->Path().Simulator().OnTick = [this](timing::TLapSimulator &) { ImgTrack->update(); };
    // The first fill comes after all controls exist: Refresh touches the labels, the counters and
    // ImgTrack without checking that they were created.
    ShowSizeFields();
    ShowStockFields();
    RedrawGrid(true);
    Refresh();
}

TFrmTrack::~TFrmTrack()
{
    // The race preview's cars leave the replay before the design (and its path) goes.
    preview_.reset();
    // The editor was built on a reference to the design, so it too goes while the design still
    // exists.
    editor_.reset();
}

// Builds the row above the grid and adds it to the window's vertical layout. The edit fields start
// with placeholder text that ShowSizeFields replaces at the end of construction.
void TFrmTrack::BuildStrip()
{
    auto *strip = new QHBoxLayout;
    const auto label = [this, strip](const QString &text) {
        auto *l = new QLabel(text, this);
        strip->addWidget(l);
        return l;
    };
    label(QStringLiteral("wide"));
    EWide = new QLineEdit(QStringLiteral("10"), this);
    EWide->setObjectName(QStringLiteral("EWide"));
    EWide->setMaximumWidth(60);
    strip->addWidget(EWide);
    label(QStringLiteral("long"));
    ELong = new QLineEdit(QStringLiteral("10"), this);
    ELong->setObjectName(QStringLiteral("ELong"));
    ELong->setMaximumWidth(60);
    strip->addWidget(ELong);
    BtnApplySize = new QPushButton(QStringLiteral("Apply"), this);
    BtnApplySize->setObjectName(QStringLiteral("BtnApplySize"));
    connect(BtnApplySize, &QPushButton::clicked, this, [this] { Act([this] { BtnApplySizeClick(); }); });
    strip->addWidget(BtnApplySize);
    label(QStringLiteral("Units"));
    cbUnits = new QComboBox(this);
    cbUnits->setObjectName(QStringLiteral("cbUnits"));
    // The item's index is the unit value stored in the design: 0 for tiles, 1 for meters. SizeText
    // and BtnApplySizeClick depend on this order.
    cbUnits->addItems({QStringLiteral("tiles"), QStringLiteral("meters")});
    // The activated signal comes from a user's choice, not from setCurrentIndex, so ShowSizeFields
    // can set the box without calling this handler.
    connect(cbUnits, &QComboBox::activated, this, [this] { Act([this] { cbUnitsChange(); }); });
    strip->addWidget(cbUnits);
    strip->addSpacing(20);
    label(QStringLiteral("Cursor"));
    labelCursor = new QLabel(QStringLiteral("(X: 0; Y:0)"), this);
    labelCursor->setObjectName(QStringLiteral("labelCursor"));
    labelCursor->setMinimumWidth(110);
    strip->addWidget(labelCursor);
    label(QStringLiteral("Track Length:"));
    labelTrackLength = new QLabel(QStringLiteral("?"), this);
    labelTrackLength->setObjectName(QStringLiteral("labelTrackLength"));
    labelTrackLength->setMinimumWidth(90);
    strip->addWidget(labelTrackLength);
    strip->addStretch(1);
    // The cast holds because the constructor installs a QVBoxLayout before it calls this method.
    static_cast<QVBoxLayout *>(layout())->addLayout(strip);
}

// Makes the pictures, counters and stock fields of all palette positions first, then the tabs.
// That order matters: BuildSpareParts and the large oval's tab only place widgets that this loop
// has already stored in the arrays.
void TFrmTrack::BuildPalette()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setFixedWidth(340);
    for (int pos = 0; pos < TrackDesign::PaletteSize; ++pos) {
        auto *picture = new TilePicture(QLatin1String(TrackDesign::PalettePicture(pos)), pos, 34, this);
        picture->image = design_->PaletteTile(pos)->image;
        connect(picture, &TilePicture::pressed, this, [this, pos](Qt::MouseButton b, const QPoint &at) {
            Act([=, this] { OnSetTilePen(pos, b, at); });
        });
        PalettePictures[size_t(pos)] = picture;
        // Positions without a counter keep null entries in CounterLabels and StockFields, which
        // later code tests for. HasCounter must agree with the rows of CounterNames that hold
        // names.
        if (!design_->HasCounter(pos))
            continue;
        auto *counter = new QLabel(this);
        counter->setObjectName(QLatin1String(CounterNames[pos][0]));
        // Lets the background colour that UpdateCounter puts in the palette show; a label does not
        // paint it otherwise.
        counter->setAutoFillBackground(true);
        counter->setMinimumWidth(36);
        counter->setAlignment(Qt::AlignCenter);
        CounterLabels[size_t(pos)] = counter;
        auto *stock = new QLineEdit(this);
        stock->setObjectName(QLatin1String(CounterNames[pos][1]));
        stock->setMaximumWidth(44);
        // Digits only; control keys still edit.
        stock->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), stock));
        // textEdited reports typing but not setText, so ShowStockFields can fill the fields
        // without marking the design as modified.
        connect(stock, &QLineEdit::textEdited, this, [this, pos] { Act([=, this] { EStraightChange(pos); }); });
        StockFields[size_t(pos)] = stock;
    }
    PageControl->addTab(BuildSpareParts(), QStringLiteral("Spare Parts"));
    PageControl->addTab(BuildPieceTab(0, DiagonalTab, 4, 34), QStringLiteral("Diagonal"));
    PageControl->addTab(BuildPieceTab(1, LargeCurveTab, 4, 34), QStringLiteral("Large Curve"));
    PageControl->addTab(BuildPieceTab(2, LargeOvalTab(), 8, 30), QStringLiteral("L. Oval"));
    // The tab is built in full although it is hidden, so the arrays have entries for piece 3 as
    // well.
    const int hidden = PageControl->addTab(BuildPieceTab(3, Curve30Tab, 3, 34), QStringLiteral("3 x 30º Curve"));
    PageControl->setTabVisible(hidden, false);
    PageControl->setCurrentIndex(0);
}

// Lays the pieces out in two groups of three columns: picture, counter, stock. Position 5, for
// example, goes to row 2 with its picture in column 3, its counter in column 4 and its stock field
// in column 5.
QWidget *TFrmTrack::BuildSpareParts()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    for (int pos = 0; pos <= palette::CenterWCurve; ++pos) {
        const int row = pos / 2;
        const int column = (pos % 2) * 3;
        grid->addWidget(PalettePictures[size_t(pos)], row, column);
        if (CounterLabels[size_t(pos)]) {
            grid->addWidget(CounterLabels[size_t(pos)], row, column + 1);
            grid->addWidget(StockFields[size_t(pos)], row, column + 2);
        }
    }
    // The stretch row takes the spare height and keeps the rows above it together at the top.
    grid->setRowStretch(7, 1);
    return page;
}

// Returns the column as x and the row as y, so callers pass cell.y() before cell.x() to Tile. For
// the diagonal, index 5 gives column 1 of row 2.
QPoint TFrmTrack::PieceCell(int piece, int index) const
{
    // The diagonal's tab shows its first and last rows.
    if (piece == 0)
        return {index % 4, index < 4 ? 0 : 2};
    // Uses the kit's own column count, not the one the tab was laid out with. The two must be
    // equal for the pictures to join up as the piece.
    const int columns = design_->Piece(piece).Columns();
    return {index % columns, index / columns};
}

// Builds one piece tab: the pictures, the large oval's counters where they apply, and the buttons.
// `piece` is the design's piece number and also the index into the widget arrays, while `columns`
// affects the layout alone.
QWidget *TFrmTrack::BuildPieceTab(int piece, const QStringList &names, int columns, int side)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *pictures = new QGridLayout;
    pictures->setSpacing(1);
    for (int k = 0; k < names.size(); ++k) {
        auto *picture = new TilePicture(names[k], k, side, page);
        const QPoint cell = PieceCell(piece, k);
        // A cell of the piece may hold no tile; its picture then stays blank.
        if (const TTile *tile = design_->Piece(piece).Tile(cell.y(), cell.x()))
            picture->image = tile->image;
        connect(picture, &TilePicture::pressed, this, [this, piece, k](Qt::MouseButton b, const QPoint &) {
            // Right presses do nothing here, since piece pictures have no menu.
            if (b != Qt::RightButton)
                Act([=, this] { OnSetPieceTile(piece, k); });
        });
        pictures->addWidget(picture, k / columns, k % columns);
        // Appended in index order, so a picture's place in the vector equals k. OnSetPieceTile and
        // ResetPieceClick rely on that.
        PiecePictures[size_t(piece)].push_back(picture);
    }
    // Side by side without gaps, so that the piece shows as the track it is.
    auto *packed = new QHBoxLayout;
    packed->addLayout(pictures);
    packed->addStretch(1);
    layout->addLayout(packed);
    if (piece == 2) {
        // The large oval's stock counters stand beside its pictures.
        auto *counters = new QGridLayout;
        for (int pos = palette::FirstLargeOval; pos < TrackDesign::PaletteSize; ++pos) {
            // Six counters stand below one another, then a second group starts three columns
            // further on: k = 7 lands in row 1 with its picture in column 3.
            const int k = pos - palette::FirstLargeOval;
            const int row = k % 6;
            const int column = (k / 6) * 3;
            // Shrinks the pictures that BuildPalette made 34 pixels wide.
            PalettePictures[size_t(pos)]->setFixedSize(26, 26);
            counters->addWidget(PalettePictures[size_t(pos)], row, column);
            counters->addWidget(CounterLabels[size_t(pos)], row, column + 1);
            counters->addWidget(StockFields[size_t(pos)], row, column + 2);
        }
        layout->addLayout(counters);
    }
    const char *const groupNames[] = {"chkGroupDiagonal", "bGroupLargeCurve", "bGroupLargeOval"};
    const char *const markNames[] = {"chkMarkDiagonal", "chkMarkLargeCurve", "chkMarkLargeOval"};
    const char *const resetNames[] = {"DiagonalReset", "LargeCurveReset", "BtnLargeOvalReset", "BitBtn1"};
    auto *buttons = new QHBoxLayout;
    // Piece 3 is placed as a whole and has no group or mark box. GroupBoxes and MarkBoxes have
    // three entries, so this test also keeps the index in range.
    if (piece < 3) {
        auto *group = new QCheckBox(QStringLiteral("Group tiles"), page);
        group->setObjectName(QLatin1String(groupNames[piece]));
        connect(group, &QCheckBox::clicked, this, [this, piece] { Act([=, this] { GroupPieceClick(piece); }); });
        GroupBoxes[size_t(piece)] = group;
        buttons->addWidget(group);
        auto *mark = new QCheckBox(QStringLiteral("Mark"), page);
        mark->setObjectName(QLatin1String(markNames[piece]));
        connect(mark, &QCheckBox::clicked, this, [this, piece] { Act([=, this] { MarkPieceClick(piece); }); });
        MarkBoxes[size_t(piece)] = mark;
        buttons->addWidget(mark);
    }
    auto *reset = new QPushButton(QStringLiteral("&Reset"), page);
    reset->setObjectName(QLatin1String(resetNames[piece]));
    connect(reset, &QPushButton::clicked, this, [this, piece] { Act([=, this] { ResetPieceClick(piece); }); });
    ResetButtons[size_t(piece)] = reset;
    buttons->addWidget(reset);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return page;
}

void TFrmTrack::BuildMenus()
{
    PopupImages = new QMenu(this);
    PopupImages->setObjectName(QStringLiteral("PopupImages"));
    // Adds a menu entry whose action runs through Act, so an error is shown and the window
    // refreshed afterwards. The object name matters as well: ImgTrackContextMenu finds the undo
    // entry by it.
    const auto item = [this](QMenu *menu, const char *name, const QString &text, std::function<void()> action) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, action] { Act(action); });
        return a;
    };
    item(PopupImages, "Erase1", QStringLiteral("&Erase"), [this] { editor_->EraseCell(); });
    item(PopupImages, "Rotate1", QStringLiteral("&Rotate"), [this] { editor_->RotateCell(); });
    item(PopupImages, "SetPen1", QStringLiteral("Set &Pen"), [this] { editor_->SetPenFromCell(); });
    item(PopupImages, "ImageUndo1", QStringLiteral("&Undo"), [this] { Undo(); });
    PopupImages->addSeparator();
    // Inserting or deleting a row or column changes the grid's size, and Refresh does not update
    // the size fields, so these entries do it themselves.
    item(PopupImages, "InsertRow1", QStringLiteral("Insert Ro&w"), [this] { editor_->InsertRow(); ShowSizeFields(); });
    item(PopupImages, "InsertColumn1", QStringLiteral("Insert &Column"),
         [this] { editor_->InsertColumn(); ShowSizeFields(); });
    item(PopupImages, "DeleteRow1", QStringLiteral("Delete Row"), [this] { editor_->DeleteRow(); ShowSizeFields(); });
    item(PopupImages, "DeleteColumn1", QStringLiteral("Delete Column"),
         [this] { editor_->DeleteColumn(); ShowSizeFields(); });

    PopupPen = new QMenu(this);
    PopupPen->setObjectName(QStringLiteral("PopupPen"));
    // The entries of this menu work on menuPalettePosition_, which OnSetTilePen sets just before
    // it opens the menu.
    item(PopupPen, "Select1", QStringLiteral("&Select"),
         [this] { editor_->SetPen(design_->PaletteTile(menuPalettePosition_)); });
    item(PopupPen, "RotatePen1", QStringLiteral("&Rotate"), [this] {
        editor_->RotatePaletteTile(menuPalettePosition_);
        TilePicture *picture = PalettePictures[size_t(menuPalettePosition_)];
        // The widget keeps its own QImage, so it has to be given the tile's image again after the
        // rotation.
        picture->image = design_->PaletteTile(menuPalettePosition_)->image;
        picture->update();
    });
    item(PopupPen, "Mark1", QStringLiteral("&Mark"), [this] { editor_->MarkPaletteType(menuPalettePosition_, true); });
    item(PopupPen, "ClearPenMarks1", QStringLiteral("&Clear marks"),
         [this] { editor_->MarkPaletteType(menuPalettePosition_, false); });
}

// Runs the action at once. An exception derived from std::exception becomes an error message, and
// Refresh follows in either case, so a change made before the failure is still shown.
void TFrmTrack::Act(const std::function<void()> &action)
{
    try {
        action();
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    Refresh();
}

// ---- state shown ----

void TFrmTrack::SetCaption(const QString &caption)
{
    caption_ = caption;
    // The asterisk goes into the window title only; caption_ stays without it, so repeated calls
    // do not add more.
    setWindowTitle(shownModified_ ? caption_ + QLatin1Char('*') : caption_);
}

// Stores the flag in the design and brings the title into line with it. Refresh passes the
// design's own flag back in, which is how changes made directly by the editor reach the title.
// shownModified_ remembers what the title shows, so an unchanged state costs nothing.
void TFrmTrack::SetModified(bool on)
{
    design_->SetModified(on);
    if (on == shownModified_)
        return;
    shownModified_ = on;
    // When the changes are gone and the design has a file name, that name replaces the earlier
    // caption, as after a first save.
    if (!on && !FileName().isEmpty())
        caption_ = FileName();
    SetCaption(caption_);
}

// In meters two tiles make one unit, so 7 tiles show as 3.5 in the locale's notation.
// BtnApplySizeClick uses the same factor the other way round.
QString TFrmTrack::SizeText(int tiles) const
{
    return design_->Units() == 1 ? QLocale().toString(tiles / 2.0) : QString::number(tiles);
}

void TFrmTrack::ShowSizeFields()
{
    EWide->setText(SizeText(design_->Columns()));
    ELong->setText(SizeText(design_->Rows()));
    cbUnits->setCurrentIndex(design_->Units());
}

void TFrmTrack::ShowStockFields()
{
    for (int pos = 0; pos < TrackDesign::PaletteSize; ++pos)
        if (StockFields[size_t(pos)])
            StockFields[size_t(pos)]->setText(design_->Stock(pos));
}

void TFrmTrack::UpdateCounter(int position)
{
    QLabel *label = CounterLabels[size_t(position)];
    if (!label)
        return;
    const int remaining = design_->Remaining(position);
    const QString text = QStringLiteral(" %1 ").arg(remaining);
    // Refreshed after every mouse move: an unchanged label is left alone.
    if (label->text() == text)
        return;
    label->setText(text);
    QPalette colours = label->palette();
    // A negative remainder is shown white on red; from zero up the label takes the window's button
    // colour with black text.
    colours.setColor(QPalette::Window, remaining < 0 ? QColor(Qt::red) : palette().color(QPalette::Button));
    colours.setColor(QPalette::WindowText, remaining < 0 ? QColor(Qt::white) : QColor(Qt::black));
    label->setPalette(colours);
}

void TFrmTrack::ShowTrackLength(double total)
{
    // The total is divided by 100 to give meters: 1234 is shown as 12.34 followed by "m.", with
    // the locale's decimal sign.
    labelTrackLength->setText(QLocale().toString(total / 100, 'f', 2) + QStringLiteral("m."));
}

QString TFrmTrack::CursorText() const
{
    const TTile *cursor = editor_->CursorCell();
    // The cell it named is gone until the mouse moves over the grid again.
    if (!cursor)
        return QStringLiteral("(X: 0; Y:0)");
    // Cells count from 0 inside and from 1 on screen: column 0 of row 4 reads "X: 01; Y: 05".
    return QString::asprintf("X: %02d; Y: %02d", cursor->column + 1, cursor->row + 1);
}

// Brings everything but the size and stock fields up to date from the design and the editor. Those
// fields are left out because the user may be typing in them, and this runs after each mouse event
// on the grid.
void TFrmTrack::Refresh()
{
    SetModified(design_->Modified());
    labelCursor->setText(CursorText());
    ShowTrackLength(design_->Path().TotalLength());
    for (int pos = 0; pos < TrackDesign::PaletteSize; ++pos)
        UpdateCounter(pos);
    if (ImgTrack->size() != editor_->Picture().size())
        ImgTrack->resize(editor_->Picture().size());
    ImgTrack->update();
    // Emitted last, so that a listener reads the state the window already shows.
    emit Changed();
}

void TFrmTrack::RedrawGrid(bool full)
{
    editor_->RedrawGrid(full);
    ImgTrack->resize(editor_->Picture().size());
    ImgTrack->update();
}

// The editor must know the new panel size before it draws again; RedrawGrid then fits ImgTrack to
// the picture that results.
void TFrmTrack::PanelResized(QSize size)
{
    editor_->SetPictureSize(size);
    RedrawGrid(false);
}

// ---- handlers of the window's controls ----

void TFrmTrack::BtnApplySizeClick()
{
    // Tries the user's locale first and plain C notation second, so 3.5 is also accepted where the
    // locale writes 3,5.
    const auto read = [](QLineEdit *field, double &value) {
        bool ok = false;
        value = QLocale().toDouble(field->text().trimmed(), &ok);
        if (!ok)
            value = QLocale::c().toDouble(field->text().trimmed(), &ok);
        return ok;
    };
    double width = 0;
    double length = 0;
    // Both fields are read before anything is applied. The first one that is not a number gets a
    // beep and the focus, and the grid stays as it is.
    for (auto [field, value] : {std::pair{EWide, &width}, std::pair{ELong, &length}})
        if (!read(field, *value)) {
            QApplication::beep();
            field->setFocus();
            return;
        }
    const double perTile = cbUnits->currentIndex() == 1 ? 2 : 1;
    // Parts of a tile are cut off: 3.7 meters is 7.4 tiles and becomes 7. Less than one tile, such
    // as 0.4 meters, ends the method without a message.
    const double columns = std::trunc(width * perTile);
    const double rows = std::trunc(length * perTile);
    if (columns < 1 || rows < 1)
        return;
    // The limit is tested while the values are still doubles, so a very large number is turned
    // away before the conversion to int.
    if (columns > TrackDesign::MaxTiles || rows > TrackDesign::MaxTiles) {
        platform::ShowWarning(QStringLiteral("A track design has at most %1 tiles a side").arg(TrackDesign::MaxTiles));
        return;
    }
    editor_->ApplySize(int(columns), int(rows));
}

void TFrmTrack::cbUnitsChange()
{
    // Choosing the unit already in use must not mark the design as modified.
    if (cbUnits->currentIndex() == design_->Units())
        return;
    design_->SetUnits(cbUnits->currentIndex());
    design_->SetModified(true);
    // The grid keeps its tiles; the fields just state the same size in the new unit, so 7 becomes
    // 3.5.
    ShowSizeFields();
}

void TFrmTrack::EStraightChange(int position)
{
    design_->SetStock(position, StockFields[size_t(position)]->text());
    design_->SetModified(true);
}

void TFrmTrack::ImgTrackMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // TrackPicture calls the three mouse handlers directly from its events, so they go through Act
    // themselves to keep errors out of the event loop.
    Act([&] { editor_->OnMouseDown(button, shift, x, y); });
}

void TFrmTrack::ImgTrackMouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    Act([&] { editor_->OnMouseMove(shift, x, y); });
}

void TFrmTrack::ImgTrackMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    Act([&] { editor_->OnMouseUp(button, shift, x, y); });
}

void TFrmTrack::ImgTrackContextMenu(const QPoint &globalPosition)
{
    // The cell commands need a cell under the cursor, while undo depends only on there being a
    // step to take back. The states are set anew at each opening.
    const bool cell = editor_->CursorCell() != nullptr;
    for (QAction *a : PopupImages->actions())
        if (a->objectName() != QLatin1String("ImageUndo1"))
            a->setEnabled(cell);
        else
            a->setEnabled(UndoCount() > 0);
    PopupImages->popup(globalPosition);
}

void TFrmTrack::OnSetTilePen(int position, Qt::MouseButton button, const QPoint &globalPosition)
{
    if (button == Qt::RightButton) {
        // popup returns at once, so the position has to be remembered for the entry chosen later.
        menuPalettePosition_ = position;
        PopupPen->popup(globalPosition);
        return;
    }
    editor_->OnSetTilePen(position);
}

void TFrmTrack::OnSetPieceTile(int piece, int picture)
{
    if (piece == 3) {
        // The 30-degree curve is placed as a whole only.
        const int tool = editor_->SelectedTool();
        if (tool != SelectionTool && tool != PenTool)
            return;
        // The first press makes the kit the current piece; a further press while it is current
        // rotates it. It is handed to the editor again after the rotation too.
        timing::TTileKit &kit = design_->Piece(3);
        if (editor_->CurrentPiece() == &kit)
            kit.Rotate();
        editor_->SetCurrentPiece(&kit);
        return;
    }
    const QPoint cell = PieceCell(piece, picture);
    // On true the tile's image is fetched again for the tab's picture. Piece 3 has returned above,
    // which keeps the GroupBoxes index in range.
    if (editor_->OnSetPieceTile(piece, cell.y(), cell.x(), GroupBoxes[size_t(piece)]->isChecked())) {
        TilePicture *shown = PiecePictures[size_t(piece)][size_t(picture)];
        shown->image = design_->Piece(piece).Tile(cell.y(), cell.x())->image;
        shown->update();
    }
}

void TFrmTrack::GroupPieceClick(int piece)
{
    if (GroupBoxes[size_t(piece)]->isChecked()) {
        editor_->SetCurrentPiece(&design_->Piece(piece));
        return;
    }
    // Unchecked: the piece's top-left tile becomes the pen, as a press on the tab's first picture.
    editor_->SetCurrentPiece(nullptr);
    // The box is already unchecked here, so this call passes false for the group and picks a
    // single tile.
    OnSetPieceTile(piece, 0);
}

void TFrmTrack::MarkPieceClick(int piece)
{
    editor_->MarkPiece(piece, MarkBoxes[size_t(piece)]->isChecked());
}

void TFrmTrack::ResetPieceClick(int piece)
{
    // Collects pointers to the tab pictures' own images, in index order, for ResetAndShow to fill.
    // They stay valid because the widgets remain in place during the call.
    std::vector<QImage *> controls;
    for (TilePicture *picture : PiecePictures[size_t(piece)])
        controls.push_back(&picture->image);
    timing::TTileKit &kit = design_->Piece(piece);
    // The casts rely on pieces 0, 1 and 2 of the design being exactly these kit types, in this
    // order.
    switch (piece) {
    case 0: static_cast<timing::TDiagonal &>(kit).ResetAndShow(controls); break;
    case 1: static_cast<timing::TLargeCurve &>(kit).ResetAndShow(controls); break;
    case 2: static_cast<timing::TLargeOval &>(kit).ResetAndShow(controls); break;
    default:
        kit.ResetRotation();
        // If the kit is the current piece, the editor is given it again after the reset, as after
        // a rotation in OnSetPieceTile.
        if (editor_->CurrentPiece() == &kit)
            editor_->SetCurrentPiece(&kit);
        break;
    }
    // Writing to an image does not repaint its widget, so the pictures are updated here.
    for (TilePicture *picture : PiecePictures[size_t(piece)])
        picture->update();
}

void TFrmTrack::TileImageClick()
{
    Act([this] { editor_->TileImageClick(); });
}

// Closes at once when nothing was changed or the user answers No. With Yes the window closes only
// if SaveToFile reports success; a design without a file name makes it ask for one.
void TFrmTrack::closeEvent(QCloseEvent *event)
{
    if (!Modified()) {
        event->accept();
        return;
    }
    const platform::Button answer =
        platform::Prompt(platform::PromptKind::Question, QStringLiteral("Do you want to save the track design before closing?"),
                         {platform::Button::Yes, platform::Button::No, platform::Button::Cancel});
    if (answer == platform::Button::No) {
        event->accept();
        return;
    }
    // Anything other than Yes or No counts as a cancel and keeps the window open.
    if (answer != platform::Button::Yes) {
        event->ignore();
        return;
    }
    try {
        // A cancelled save question keeps the window, and the changes, open.
        if (SaveToFile(FileName()))
            event->accept();
        else
            event->ignore();
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        // A failed save keeps the window open as well, so the changes are not lost.
        event->ignore();
    }
    Refresh();
}

QString TFrmTrack::Ask(const FileQuestion &question)
{
    // With no function set, the question counts as cancelled.
    return AskFileName ? AskFileName(question) : QString();
}

}  // namespace designer
