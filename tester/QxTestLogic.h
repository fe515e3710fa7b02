#pragma once

// What the detector tester shows, without a window: the detector's messages, the passings of each transponder with
// their lap times and plot points, the status lights, the indicators, the buttons and the coloured log. The window
// reads this state when `changed`, `transponderChanged` or `lineAdded` fires and forwards its buttons, keys and
// timer here; tests drive it directly with detector messages and a clock of their own.

#include "WindowMessages.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace timing {
class TQuinx;
}

namespace tester {

// Transponders with a panel: 1 to 24 (the detector reports up to 29).
inline constexpr int Transponders = 24;
// A plot shows the last laps only.
inline constexpr int MaxPlotPoints = 100;

// The command line: "-debug" (any case) and "-port NAME", the serial device handed to the detector library.
struct TesterOptions {
    bool debug = false;
    QString port;
    QString error;  // not empty: the command line cannot be used
};
TesterOptions ParseArguments(const QStringList &arguments);

struct TransponderState {
    qint64 lastPassingMs = 0;  // since the start time
    int laps = 0;
    QList<QPointF> points;     // (lap, seconds)
    bool badgeRed = false;     // a passing less than 0.1 s ago
    bool active = false;       // after a first lap: black plot, green and navy panels; grey after a reset
    bool axisAuto = false;     // left axis scaled to the points, else 0 to 10
    QString lapCountText = QStringLiteral("0");
    QString lapTimeText = QStringLiteral("00.000");
};

struct LogLine {
    QString text;
    int level = 0;  // 2 red, 3 green, 4 yellow, 5 white, any other aqua
};

struct ButtonState {
    QString caption;
    bool enabled = true;
};

class QxTestLogic : public QObject, public platform::WindowMessageHandler {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // The detector gets this object as its window. The clock gives the time of day (the system's by default).
    QxTestLogic(timing::TQuinx &detector, bool debug, Clock clock = {}, QObject *parent = nullptr);
    ~QxTestLogic() override;

    // Plays the passing sound from its start; none: silence.
    std::function<void()> PlaySound;
    // How long closing waits for the detector's stopped message, and the pause before the program ends.
    int CloseWaitMs = 5000;
    int ClosePauseMs = 2000;

    // The window's creation: red light, every panel reset, in debug mode the start time set; the connection is
    // the caller's next step.
    void Create();

    bool Connect(const QString &port);
    void Disconnect();
    void StartDetection();
    void StopDetection();
    void ConnectClick(const QString &port);
    void StartClick();
    void ResetAll();
    void ResetTransponder(int n);
    void Lap(int n, qint64 ms);
    void Log(int n, const QString &text, int level);
    // Every 100 ms: badges, indicators, the blinking yellow light and the clock.
    void Tick();
    // Debug mode only: a lap of transponder n typed on the keyboard. True when the key was taken.
    bool ManualLap(int n);
    // Stops detection, waits for the stopped message (CloseWaitMs at most), disconnects and pauses.
    void Close();
    // The log as Windows-1252 text, CR LF after every line. Throws platform::FileError.
    void SaveLog(const QString &path) const;

    bool Debug() const { return debug_; }
    bool Connected() const { return connected_; }
    bool Started() const { return started_; }
    bool SoundOn() const { return soundOn_; }
    void SetSoundOn(bool on) { soundOn_ = on; }

    bool GreenLight() const { return green_; }
    bool RedLight() const { return red_; }
    bool YellowLight() const { return yellow_; }
    const ButtonState &ConnectButton() const { return connectButton_; }
    const ButtonState &StartButton() const { return startButton_; }
    const QString &PortText() const { return portText_; }
    const QString &ClockText() const { return clockText_; }
    const QString &DebugText() const { return debugText_; }
    // The indicator box: grey after a reset, black once detection starts or a lap is counted.
    bool IndicatorBoxBlack() const { return indicatorBoxBlack_; }
    bool AlarmLit() const { return alarmMs_ != 0; }
    bool ErrorLit() const { return errorMs_ != 0; }
    bool ClockLit() const { return clockMs_ != 0; }
    const TransponderState &Transponder(int n) const { return transponders_.at(n - 1); }
    const QList<LogLine> &Lines() const { return lines_; }

    platform::LRESULT windowMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override;
    bool event(QEvent *e) override;

signals:
    void changed();
    void transponderChanged(int n);
    void lineAdded(int row);

private:
    enum class Light { Green, Red, Yellow };
    void SetLight(Light light);
    qint64 NowMs() const;
    // Milliseconds since the start time; the time of day while there is none.
    qint64 SinceStartMs() const;

    timing::TQuinx &detector_;
    bool debug_;
    Clock clock_;
    bool connected_ = false;
    bool started_ = false;
    // The bridge was lost while detecting: the library looks for it and goes on detecting when it is found.
    bool lostWhileStarted_ = false;
    bool soundOn_ = true;
    bool closing_ = false;
    qint64 startMs_ = -1;  // since the epoch; -1 until detection starts (or the window is created in debug mode)
    qint64 alarmMs_ = 0, errorMs_ = 0, clockMs_ = 0;
    bool green_ = false, red_ = false, yellow_ = false;
    bool indicatorBoxBlack_ = false;
    ButtonState connectButton_{QStringLiteral("&Connect"), true};
    ButtonState startButton_{QStringLiteral("&Start"), false};
    QString portText_;
    QString clockText_ = QStringLiteral("00:00:00.000");
    QString debugText_;
    std::array<TransponderState, Transponders> transponders_;
    QList<LogLine> lines_;
};

}  // namespace tester
