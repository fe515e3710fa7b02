/*
 * Draws one transponder as a chart with a badge over its corner and a strip of two labels below.
 * The constructor builds the widgets once and ends by showing a default state; after that, Show
 * repaints everything from the state it is handed. The panel keeps no copy of that state, so a
 * caller passes it whole, not just what changed.
 */
#include "TransponderPanel.h"

#include "PlotAxis.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>

#include <cmath>

namespace tester {

namespace {

constexpr int StripHeight = 20;
const QColor Grey(0x80, 0x80, 0x80);
const QColor Green(0, 0x80, 0);
const QColor Navy(0, 0, 0x80);
const QColor Lime(0, 0xFF, 0);
const QColor DarkGreen(0, 0x40, 0);

// The old labels go first because a category axis takes a label text only once; for the same
// reason the format must give each tick a different text. The step must not be 0. A scale of 0 to
// 10 in steps of 2 starts at -0.002 and gets six labels: 0, 2, 4, 6, 8 and 10.
void SetTicks(QCategoryAxis *axis, const AxisScale &scale)
{
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    axis->setRange(scale.min, scale.max);
    // Each label stands on its value; the first category ends on the axis minimum.
    axis->setStartValue(scale.min - scale.step / 1000);
    // Rounded, not cut: 0.3 / 0.1 comes out just below 3 in floating point, and a cut would lose
    // the last tick.
    const int ticks = static_cast<int>(std::lround((scale.max - scale.min) / scale.step));
    for (int i = 0; i <= ticks; ++i) {
        const double value = scale.min + i * scale.step;
        axis->append(FormatNumber(value, scale.format), value);
    }
}

// The axis has no parent here; the chart takes it over in addAxis.
QCategoryAxis *NewAxis()
{
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setTruncateLabels(false);
    axis->setLinePen(QPen(Qt::green));
    QPen grid(Qt::green);
    grid.setStyle(Qt::DotLine);
    axis->setGridLinePen(grid);
    axis->setLabelsColor(Qt::green);
    QFont font = axis->labelsFont();
    font.setPointSizeF(6.5);
    axis->setLabelsFont(font);
    return axis;
}

}  // namespace

void Paint(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    // Without this a label does not fill its own background, and the Window colour would not show.
    widget->setAutoFillBackground(true);
}

TransponderPanel::TransponderPanel(int number, QWidget *parent) : QFrame(parent)
{
    setFixedSize(PanelWidth, PanelHeight);
    setFrameShape(QFrame::Box);

    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setMargins(QMargins(1, 7, 6, 0));
    chart_->setBackgroundRoundness(0);
    chart_->setPlotAreaBackgroundVisible(true);
    series_ = new QLineSeries;
    series_->setPen(QPen(Lime, 1));
    series_->setPointsVisible(false);
    chart_->addSeries(series_);
    left_ = NewAxis();
    bottom_ = NewAxis();
    chart_->addAxis(left_, Qt::AlignLeft);
    chart_->addAxis(bottom_, Qt::AlignBottom);
    // An axis attaches only when it and the series are already in the chart, hence the order
    // above.
    series_->attachAxis(left_);
    series_->attachAxis(bottom_);

    view_ = new QChartView(chart_, this);
    view_->setGeometry(0, 0, PanelWidth, PanelHeight - StripHeight);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setRenderHint(QPainter::Antialiasing, false);

    // Created after the view, so it is stacked above the plot.
    badge_ = new QLabel(QString::number(number), this);
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setGeometry(2, 2, 20, 14);
    QFont bold = badge_->font();
    bold.setBold(true);
    bold.setPointSizeF(7);
    badge_->setFont(bold);
    Paint(badge_, DarkGreen, Qt::white);

    lapCount_ = new QLabel(this);
    lapCount_->setAlignment(Qt::AlignCenter);
    lapCount_->setGeometry(0, PanelHeight - StripHeight, 50, StripHeight);
    lapCount_->setFont(bold);
    lapTime_ = new QLabel(this);
    lapTime_->setAlignment(Qt::AlignCenter);
    lapTime_->setGeometry(50, PanelHeight - StripHeight, PanelWidth - 50, StripHeight);
    lapTime_->setFont(bold);

    Show(TransponderState{});
}

void TransponderPanel::Show(const TransponderState &state)
{
    const QColor field = state.active ? QColor(Qt::black) : Grey;
    chart_->setBackgroundBrush(field);
    chart_->setPlotAreaBackgroundBrush(field);
    view_->setBackgroundBrush(field);
    Paint(lapCount_, state.active ? Green : Grey, Qt::white);
    Paint(lapTime_, state.active ? Navy : Grey, Lime);
    Paint(badge_, state.badgeRed ? QColor(Qt::red) : DarkGreen, Qt::white);
    lapCount_->setText(state.lapCountText);
    lapTime_->setText(state.lapTimeText);

    series_->replace(state.points);
    // Qualified, since inside the class the plain name finds the getter, which takes no arguments.
    SetTicks(left_, tester::LeftAxis(state.points, state.axisAuto));
    SetTicks(bottom_, tester::BottomAxis(state.points));
}

}  // namespace tester
