/*
 * A small fixed-size tool palette: exclusive tool buttons, a picture of the pen and a swatch for
 * the path colour. The chosen tool is not stored apart; it is read from whichever button is
 * checked. The picture is pushed in from outside, while a new path colour is kept here and
 * announced by a signal.
 */
#include "uTools.h"

#include "DesignerIcons.h"
#include "WidgetTranslation.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace designer {

namespace tools {

// Reacts to the press, not the release, and ignores the other mouse buttons.
void ClickArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

// Colour and image are both optional, and the image is painted over the colour.
void ClickArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (colour.isValid()) {
        p.fillRect(rect(), colour);
        p.setPen(Qt::black);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it
        // is shrunk to keep the outline inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (!image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        // Stretched to fill the widget, whatever the image's own proportions.
        p.drawImage(rect(), image);
    }
}

}  // namespace tools

// Centres the frame across the strip at the area's right edge: a frame 20 pixels narrower than the
// strip starts 10 pixels into it. The + 1 is there because QRect::right() is the last column
// inside, not the one after it.
QPoint TFrmTool::Place(const QRect &area, const QSize &frame, const QRect &screen)
{
    int x = area.right() + 1 - StripWidth + (StripWidth - frame.width()) / 2;
    int y = area.top() + Margin;
    // The left and top limits are applied last, so a frame larger than the screen keeps its top
    // left corner visible. On a screen 1920 wide, a frame of 120 starts at 1800 at most.
    x = std::max(screen.left(), std::min(x, screen.right() + 1 - frame.width()));
    y = std::max(screen.top(), std::min(y, screen.bottom() + 1 - frame.height()));
    return {x, y};
}

TFrmTool::TFrmTool(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmTool"));
    platform::SinTraducir(this);
    setWindowTitle(QStringLiteral("Tools"));
    setFixedSize(120, 185);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    const auto button = [this](const char *name, int x, int y, const char *hint, Glyph glyph, int tool) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, 23, 23);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setToolTip(QLatin1String(hint));
        b->setIcon(DesignerIcon(glyph));
        // The tool constant doubles as the button's id in the group.
        group_->addButton(b, tool);
        return b;
    };
    bSelect = button("bSelect", 13, 8, "Selection tool", Glyph::Select, SelectionTool);
    bUseTile = button("bUseTile", 38, 8, "Use tile tool", Glyph::UseTile, UseTileTool);
    bPath = button("bPath", 62, 8, "Path tool", Glyph::Path, PathTool);
    bPaint = button("bPaint", 13, 33, "Pen tool", Glyph::Pen, PenTool);
    bEraser = button("bEraser", 38, 33, "Eraser tool", Glyph::Eraser, EraserTool);
    bPaint->setChecked(true);

    TntPanel1 = new QLabel(QStringLiteral("Pen"), this);
    TntPanel1->setObjectName(QStringLiteral("TntPanel1"));
    TntPanel1->setGeometry(0, 64, 120, 20);
    TntPanel1->setAlignment(Qt::AlignCenter);
    TntPanel1->setAutoFillBackground(true);
    // The label paints this Window colour only because its background fill was switched on above.
    QPalette grey = TntPanel1->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    grey.setColor(QPalette::WindowText, Qt::white);
    TntPanel1->setPalette(grey);

    TileImage = new tools::ClickArea(this);
    TileImage->setObjectName(QStringLiteral("TileImage"));
    TileImage->setGeometry(19, 90, 65, 65);
    connect(TileImage, &tools::ClickArea::pressed, this, &TFrmTool::TileImageClick);

    PathColorShape = new tools::ClickArea(this);
    PathColorShape->setObjectName(QStringLiteral("PathColorShape"));
    PathColorShape->setGeometry(16, 168, 12, 12);
    PathColorShape->setToolTip(QStringLiteral("Track path color. Click to change"));
    PathColorShape->colour = pathColour_;
    connect(PathColorShape, &tools::ClickArea::pressed, this, &TFrmTool::ChoosePathColor);
    TntLabel1 = new QLabel(QStringLiteral("Track Path"), this);
    TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
    TntLabel1->move(32, 166);
    // A QLabel has no click signal, so its mouse events are watched to make the text work like the
    // swatch.
    TntLabel1->installEventFilter(this);

    // Replaceable, so the colour can be supplied without opening a dialog. Cancelling the dialog
    // gives an invalid colour.
    AskColour = [this](const QColor &current) { return QColorDialog::getColor(current, this); };
}

bool TFrmTool::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TntLabel1 && event->type() == QEvent::MouseButtonRelease) {
        ChoosePathColor();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The group allows one checked button at a time, so the order of the tests does not matter; the
// last line covers none being checked.
int TFrmTool::SelectedTool() const
{
    if (bSelect->isChecked())
        return SelectionTool;
    if (bUseTile->isChecked())
        return UseTileTool;
    if (bPaint->isChecked())
        return PenTool;
    if (bEraser->isChecked())
        return EraserTool;
    if (bPath->isChecked())
        return PathTool;
    return SelectionTool;
}

void TFrmTool::ShowPen(const QImage &picture)
{
    TileImage->image = picture;
    TileImage->update();
}

// The exclusive group releases the tool that was down before.
void TFrmTool::PressPenTool()
{
    bPaint->setChecked(true);
}

// An invalid colour, from a cancelled dialog or an empty AskColour, changes nothing and sends no
// signal. Otherwise the stored colour and the swatch are both updated before listeners hear of it,
// even if the same colour was picked again.
void TFrmTool::ChoosePathColor()
{
    const QColor chosen = AskColour ? AskColour(pathColour_) : QColor();
    if (!chosen.isValid())
        return;
    pathColour_ = chosen;
    PathColorShape->colour = chosen;
    PathColorShape->update();
    emit PathColourChanged(chosen);
}

}  // namespace designer
