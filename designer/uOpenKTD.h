#pragma once

#include "TrackDesign.h"

#include <QFileDialog>
#include <QImage>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QToolButton;

namespace designer {

namespace openktd {
// The box that shows the preview bitmap: "none" when there is none, at its size when it fits, else scaled.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    PaintBox(const QImage &bitmap, QWidget *parent);
    // Where the bitmap is drawn in a box of that size; empty for no bitmap.
    static QRect PreviewRect(const QImage &bitmap, const QRect &box);

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    const QImage &bitmap_;
};
}  // namespace openktd

// The designer's open dialog: the file list with a preview panel beside it. Each selection is read into a
// design of its own, its size shown and its picture drawn; a button or a double click shows the picture at full
// size.
class TOpenKTDDialog : public QFileDialog {
    Q_OBJECT
public:
    static const QString DefaultFilter;

    explicit TOpenKTDDialog(QWidget *owner = nullptr);
    ~TOpenKTDDialog() override;

    void DoSelectionChange(const QString &fileName);
    // The full-size preview window, shown modally.
    void ShowPreview();
    bool IsFilterStored() const;
    const QImage &PreviewBitmap() const { return bitmap_; }

    QFrame *PicturePanel = nullptr;
    QLabel *TrackLabel = nullptr;
    QToolButton *PreviewButton = nullptr;
    QFrame *PaintPanel = nullptr;
    openktd::PaintBox *PaintBox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;  // DoShow
    void hideEvent(QHideEvent *event) override;

private:
    void Render();

    QImage bitmap_;
    std::unique_ptr<TrackDesign> hidden_;
};

}  // namespace designer
