#pragma once

// One transponder's panel on the tester's first page: the lap-time plot, the badge with its number, the lap count
// and the last lap time.

#include "QxTestLogic.h"

#include <QFrame>

class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;

namespace tester {

class TransponderPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int PanelWidth = 150;
    static constexpr int PanelHeight = 120;

    TransponderPanel(int number, QWidget *parent = nullptr);

    // Shows the transponder's state: colours, texts, the plot's points and axes.
    void Show(const TransponderState &state);

    QLabel *Badge() const { return badge_; }
    QLabel *LapCount() const { return lapCount_; }
    QLabel *LapTime() const { return lapTime_; }
    QLineSeries *Series() const { return series_; }
    QCategoryAxis *LeftAxis() const { return left_; }
    QCategoryAxis *BottomAxis() const { return bottom_; }
    QChart *Chart() const { return chart_; }

private:
    QChart *chart_;
    QChartView *view_;
    QLineSeries *series_;
    QCategoryAxis *left_;
    QCategoryAxis *bottom_;
    QLabel *badge_;
    QLabel *lapCount_;
    QLabel *lapTime_;
};

// A label's colours: background and text.
void Paint(QWidget *widget, const QColor &background, const QColor &text);

}  // namespace tester
