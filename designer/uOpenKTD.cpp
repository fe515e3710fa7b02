/*
 * Previews the file highlighted in an open dialog. A selection change loads the file into a
 * scratch design, draws that into one shared bitmap and repaints the small box in the side panel;
 * the button or a double click opens a modal window on the same bitmap. Both picture widgets hold
 * a reference to it, not a copy, so replacing the image takes only a repaint to show. Showing and
 * hiding the dialog both empty it, so each opening starts without a picture.
 */
#include "uOpenKTD.h"

#include "DesignerIcons.h"
#include "Exception.h"
#include "Prompt.h"

#include <QDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace designer {

const QString TOpenKTDDialog::DefaultFilter = QStringLiteral("Kolvar Track Design (*.rcp);;All files (*)");

namespace {

// A preview beyond this many pixels is drawn with smaller cells: it is only ever shown scaled.
constexpr qint64 MaxPreviewPixels = 4000 * 4000;

// The full-size preview's picture, scaled down when the window is made smaller than it.
class PreviewImage : public QWidget {
public:
    // The reference must stay valid for as long as the widget can paint; the caller passes the
    // dialog's own member, which outlives the modal window.
    PreviewImage(const QImage &bitmap, QWidget *parent) : QWidget(parent), bitmap_(bitmap)
    {
        setObjectName(QStringLiteral("Image"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (bitmap_.isNull())
            return;
        QPainter p(this);
        // A picture that fits is drawn unscaled from the top left corner, since the window was
        // sized around it. Once either side is too short, the whole picture is shrunk in
        // proportion.
        if (bitmap_.width() <= width() && bitmap_.height() <= height())
            p.drawImage(0, 0, bitmap_);
        else
            p.drawImage(openktd::PaintBox::PreviewRect(bitmap_, rect()), bitmap_);
    }

private:
    const QImage &bitmap_;
};

}  // namespace

namespace openktd {

// Keeps a reference, so the owner can assign a new image at any time and need only call update().
PaintBox::PaintBox(const QImage &bitmap, QWidget *parent) : QWidget(parent), bitmap_(bitmap)
{
    setObjectName(QStringLiteral("PaintBox"));
}

// Centres a bitmap that fits, otherwise scales it down from the box's top left corner. In a 150 x
// 150 box, a 300 x 100 bitmap has ratio 3 against 1, so it takes the full width and becomes 150 x
// 50; a 100 x 300 one takes the full height and becomes 50 x 150.
QRect PaintBox::PreviewRect(const QImage &bitmap, const QRect &box)
{
    if (bitmap.isNull())
        return {};
    const int w = bitmap.width();
    const int h = bitmap.height();
    if (w <= box.width() && h <= box.height())
        return {box.left() + (box.width() - w) / 2, box.top() + (box.height() - h) / 2, w, h};
    // Scaled by the side that fills the box first, so that the other never runs out of it.
    if (double(w) / h >= double(box.width()) / box.height())
        return {box.topLeft(), QSize(box.width(), int(std::lround(double(h) * box.width() / w)))};
    return {box.topLeft(), QSize(int(std::lround(double(w) * box.height() / h)), box.height())};
}

void PaintBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (bitmap_.isNull()) {
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("none"));
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(PreviewRect(bitmap_, rect()), bitmap_);
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent *)
{
    emit doubleClicked();
}

}  // namespace openktd

TOpenKTDDialog::TOpenKTDDialog(QWidget *owner)
    : QFileDialog(owner, QString(), QString(), DefaultFilter), hidden_(std::make_unique<TrackDesign>())
{
    setObjectName(QStringLiteral("OpenKTDDialog"));
    // Needed for the panel: only Qt's own dialog has a grid layout to extend, and a native one
    // would show none of these widgets.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);

    PicturePanel = new QFrame(this);
    PicturePanel->setObjectName(QStringLiteral("PicturePanel"));
    PicturePanel->setMinimumWidth(260);
    auto *panel = new QVBoxLayout(PicturePanel);
    panel->setContentsMargins(6, 6, 6, 6);
    auto *top = new QHBoxLayout;
    TrackLabel = new QLabel(PicturePanel);
    TrackLabel->setObjectName(QStringLiteral("TrackLabel"));
    TrackLabel->setWordWrap(true);
    top->addWidget(TrackLabel, 1);
    PreviewButton = new QToolButton(PicturePanel);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    PreviewButton->setIcon(DesignerIcon(Glyph::Preview));
    PreviewButton->setToolTip(QStringLiteral("Preview"));
    PreviewButton->setFixedSize(22, 23);
    PreviewButton->setEnabled(false);
    top->addWidget(PreviewButton);
    panel->addLayout(top);
    PaintPanel = new QFrame(PicturePanel);
    PaintPanel->setObjectName(QStringLiteral("PaintPanel"));
    PaintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *paint = new QVBoxLayout(PaintPanel);
    paint->setContentsMargins(2, 2, 2, 2);
    // The bitmap is still null here, so the box says "none" until a design is loaded.
    PaintBox = new openktd::PaintBox(bitmap_, PaintPanel);
    PaintBox->setMinimumSize(141, 153);
    paint->addWidget(PaintBox);
    panel->addWidget(PaintPanel, 1);

    // The panel stands right of the file list.
    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(PicturePanel, 0, grid->columnCount(), grid->rowCount(), 1);

    resize(900, 520);
    connect(PreviewButton, &QToolButton::clicked, this, &TOpenKTDDialog::ShowPreview);
    connect(PaintBox, &openktd::PaintBox::doubleClicked, this, &TOpenKTDDialog::ShowPreview);
    // Fires as the highlight moves through the list, before anything is accepted.
    connect(this, &QFileDialog::currentChanged, this, &TOpenKTDDialog::DoSelectionChange);
}

TOpenKTDDialog::~TOpenKTDDialog() = default;

// Drops what the previous use left behind before the dialog appears, so label, button and picture
// agree that nothing is selected.
void TOpenKTDDialog::showEvent(QShowEvent *event)
{
    bitmap_ = QImage();
    TrackLabel->clear();
    PreviewButton->setEnabled(false);
    QFileDialog::showEvent(event);
}

void TOpenKTDDialog::hideEvent(QHideEvent *event)
{
    // The last design previewed may be large: it is not kept while the dialog is closed.
    bitmap_ = QImage();
    // A fresh design rather than a null pointer, because the next selection uses it without a
    // check.
    hidden_ = std::make_unique<TrackDesign>();
    QFileDialog::hideEvent(event);
}

// True once the filters differ from the default. Qt splits the filter string at ";;", so joining
// the list with the same separator gives back the original text if nothing changed.
bool TOpenKTDDialog::IsFilterStored() const
{
    return nameFilters().join(QStringLiteral(";;")) != DefaultFilter;
}

// Draws the loaded design at full size up to 6400 cells (16,000,000 / 2500), and into a smaller
// bitmap beyond that. An empty design takes the first way, which keeps the division below from
// meeting zero.
void TOpenKTDDialog::Render()
{
    const int rows = hidden_->Rows();
    const int columns = hidden_->Columns();
    // Widened before multiplying, so a large design cannot overflow int.
    const qint64 pixels = qint64(rows) * columns * 50 * 50;
    if (pixels <= MaxPreviewPixels) {
        hidden_->RenderToBitmap(bitmap_, false, false, 0);
        return;
    }
    // A bitmap in which the fitted drawing gets exactly `cell` pixels a cell.
    const int cell = std::max(1, int(std::sqrt(double(MaxPreviewPixels) / (double(rows) * columns))) - 1);
    // For 100 x 100 cells the root is 40 and `cell` is 39, giving a bitmap of 100 * 40 + 20 = 4020
    // pixels a side.
    bitmap_ = QImage(columns * (cell + 1) + 20, rows * (cell + 1) + 20, QImage::Format_ARGB32_Premultiplied);
    hidden_->RenderToBitmap(bitmap_, false, true, 0);
}

// Loads, labels and draws the selected file. Folders and unreadable files skip the attempt, and an
// exception from loading or drawing ends the same way: no picture and a disabled button.
void TOpenKTDDialog::DoSelectionChange(const QString &fileName)
{
    const QFileInfo info(fileName);
    bool design = false;
    if (info.isFile() && info.isReadable()) {
        try {
            // A warning does not stop the preview; only an exception does.
            const QString warning = hidden_->LoadFromFile(fileName);
            if (!warning.isEmpty())
                platform::ShowWarning(warning);
            // In units of 1 a tile counts as half a meter, so 7 tiles read as 3.5, written with
            // the locale's decimal separator.
            const auto field = [this](int tiles) {
                return hidden_->Units() == 1 ? QLocale().toString(tiles / 2.0) : QString::number(tiles);
            };
            TrackLabel->setText(QStringLiteral("Size (%1): %2 x %3")
                                    .arg(hidden_->Units() == 1 ? QStringLiteral("meters") : QStringLiteral("tiles"),
                                         field(hidden_->Columns()), field(hidden_->Rows())));
            Render();
            PreviewButton->setEnabled(true);
            // Set last, so that a failure in any step above, drawing included, still clears the
            // panel.
            design = true;
        } catch (const std::exception &) {
            // Anything that does not read as a design is simply not one.
        }
    }
    if (!design) {
        TrackLabel->setText(QStringLiteral("That's not a track design"));
        PreviewButton->setEnabled(false);
        bitmap_ = QImage();
    }
    PaintBox->update();
}

// Runs until the window is closed, so the form can live on the stack and the bitmap it refers to
// stays in place meanwhile.
void TOpenKTDDialog::ShowPreview()
{
    QDialog form(this);
    form.setObjectName(QStringLiteral("PreviewForm"));
    form.setWindowTitle(QStringLiteral("Preview"));
    form.setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(&form);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(5, 5, 5, 5);
    auto *image = new PreviewImage(bitmap_, panel);
    inner->addWidget(image);
    layout->addWidget(panel);
    // Used when there is no picture, which a double click on the box can reach even while the
    // button is disabled.
    QSize size(320, 240);
    if (!bitmap_.isNull()) {
        // The panel's client area holds the picture and its 5-pixel border.
        size = bitmap_.size() + QSize(10, 10) + QSize(2 * panel->frameWidth(), 2 * panel->frameWidth());
        if (const QScreen *screen = form.screen())
            size = size.boundedTo(screen->availableSize() * 9 / 10);
    }
    // A 1000 x 500 picture asks for 1012 x 512: 10 for the margins and 2 for the one-pixel frame.
    // On a small screen each side is capped separately at nine tenths, and the painting keeps the
    // proportions.
    form.resize(size);
    if (const QScreen *screen = form.screen())
        form.move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
    form.exec();
}

}  // namespace designer
