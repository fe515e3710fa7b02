#pragma once

// The detector tester's window: connects to the USB detector, starts and stops detection, shows 24 transponder
// panels with their laps and plots, the status lights and indicators, beeps on each passing and keeps a coloured
// log that can be saved. Its logic is QxTestLogic; the window builds the widgets and forwards to it.

#include "QxTestLogic.h"

#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace timing {
class IDispositivoAudio;
class TDSPlay;
class TQuinx;
class TQuinxLibrary;
}  // namespace timing

namespace tester {

class TransponderPanel;

// The log's rows: the level's colour on black, the text 2 pixels from the row's left and top.
class LogLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int RowHeight = 16;
    static constexpr int LevelRole = Qt::UserRole + 1;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QColor LevelColour(int level);
};

// What the program takes from the machine; tests give their own.
struct TesterServices {
    timing::TQuinxLibrary *library = nullptr;     // default: the detector library beside the program
    QxTestLogic::Clock clock;                     // default: the system's
    timing::IDispositivoAudio *audio = nullptr;   // default: the default audio output
    QString soundFile;                            // default: resources/count.wav beside the program
    std::function<QString()> chooseLogFile;       // default: the save dialog
    // A detector of the tests' own in place of the USB binding.
    timing::TQuinx *detector = nullptr;
};

class TQXTestMain : public QWidget {
    Q_OBJECT
public:
    using Services = TesterServices;

    explicit TQXTestMain(const TesterOptions &options, Services services = {}, QWidget *parent = nullptr);
    ~TQXTestMain() override;

    QxTestLogic &Logic() { return *logic_; }

    // Handlers.
    void btnConnectClick();
    void BtnStartClick();
    void BtnResetClick();
    void Savetofile1Click();
    void Timer1Timer();

    QPushButton *BtnConnect = nullptr;
    QLabel *QuinxPort = nullptr;
    QLabel *GreenLight = nullptr;
    QLabel *RedLight = nullptr;
    QLabel *YellowLight = nullptr;
    QLabel *lClock = nullptr;
    QLabel *lDebug = nullptr;
    QPushButton *BtnStart = nullptr;
    QPushButton *BtnReset = nullptr;
    QCheckBox *CheckSound = nullptr;
    QTabWidget *PageControl = nullptr;
    QFrame *PanelAlarmas = nullptr;
    QLabel *AlarmIndicator = nullptr;
    QLabel *ErrorIndicator = nullptr;
    QLabel *ClockIndicator = nullptr;
    QListWidget *LBLog = nullptr;
    QAction *Savetofile1 = nullptr;
    QTimer Timer1;
    std::array<TransponderPanel *, Transponders> Panels{};

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildTopStrip();
    void BuildPages();
    void LoadSound(const QString &file);
    void Refresh();
    void AddLine(int row);

    TesterOptions options_;
    Services services_;
    std::unique_ptr<timing::IDispositivoAudio> audio_;
    std::unique_ptr<timing::TDSPlay> player_;
    std::unique_ptr<timing::TQuinx> ownDetector_;
    std::unique_ptr<QxTestLogic> logic_;
    enum class Closing { No, InProgress, Done } closing_ = Closing::No;
};

}  // namespace tester
