#pragma once

#include "TrackEditor.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QToolButton;

namespace designer {

class TFrmTool;

namespace tools {
// A small picture that reports presses: the pen picture and the path colour square.
class ClickArea : public QWidget {
    Q_OBJECT
public:
    explicit ClickArea(QWidget *parent) : QWidget(parent) {}
    QImage image;
    QColor colour;
    bool smooth = false;

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
}  // namespace tools

// The tool palette of the designer: the drawing tool of every design window, the pen's picture and the colour of
// car paths. One for the whole program, always on top of the main window.
class TFrmTool : public QWidget, public IToolPalette {
    Q_OBJECT
public:
    explicit TFrmTool(QWidget *parent = nullptr);

    // Design windows leave a strip this wide free at their right; the palette stands in it, at the top of the
    // frame's client area, so that it covers neither a piece palette nor the grid.
    static constexpr int StripWidth = 140;
    static constexpr int Margin = 10;
    // Where the palette's frame goes for the frame's client area `area` and a palette frame of size `frame`
    // (global coordinates): centred in the strip at the area's right, Margin below its top, kept inside `screen`.
    static QPoint Place(const QRect &area, const QSize &frame, const QRect &screen);

    int SelectedTool() const override;
    QColor PathColour() const override { return pathColour_; }
    void ShowPen(const QImage &picture) override;
    void PressPenTool() override;

    void ChoosePathColor();
    // The colour dialog; tests answer it. An invalid colour is a cancel.
    std::function<QColor(const QColor &current)> AskColour;

    QToolButton *bSelect = nullptr;
    QToolButton *bUseTile = nullptr;
    QToolButton *bPath = nullptr;
    QToolButton *bPaint = nullptr;
    QToolButton *bEraser = nullptr;
    QLabel *TntPanel1 = nullptr;
    tools::ClickArea *TileImage = nullptr;
    tools::ClickArea *PathColorShape = nullptr;
    QLabel *TntLabel1 = nullptr;

signals:
    // A click on the pen picture: the active design window turns its pen.
    void TileImageClick();
    void PathColourChanged(const QColor &colour);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QButtonGroup *group_ = nullptr;
    QColor pathColour_ = Qt::yellow;
};

}  // namespace designer
