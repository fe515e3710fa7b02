/*
 * Keeps the state of a detector tester: log lines, lights, buttons and per-transponder laps.
 * Clicks only send requests to the detector; its answers come back as messages through event to
 * windowMessage, which is where connected_ and started_ follow the detector. A detection message
 * is logged and passed to Lap, which updates the counters and plot points, while Tick puts out
 * badges and indicators and renews the clock text. The detector's Window must point here before a
 * request, or the answers do not arrive. Views learn of changes through the signals.
 */
#include "QxTestLogic.h"

#include "Prompt.h"
#include "TextFile.h"
#include "uFormatW.h"
#include "uQuinx.h"

#include "qxevent.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace tester {

namespace {

constexpr qint64 MsPerDay = 86400000;
constexpr qint64 BadgeMs = 100;
constexpr qint64 IndicatorMs = 300;

// "hh:nn:ss" and the milliseconds after `separator`, `digits` of them; hours wrap at a day.
QString TimeText(qint64 ms, QChar separator, int digits)
{
    // The second modulo brings negative times into the day: -1 ms becomes 23:59:59, and 86400000
    // becomes 00:00:00.
    const QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(((ms % MsPerDay) + MsPerDay) % MsPerDay));
    QString text = t.toString(QStringLiteral("hh:mm:ss")) + separator;
    const QString millis = QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    // The milliseconds are cut, not rounded: 987 with one digit gives "9".
    return text + millis.left(digits);
}

}  // namespace

TesterOptions ParseArguments(const QStringList &arguments)
{
    TesterOptions options;
    // Arguments that match neither option are skipped without an error.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a.compare(QLatin1String("-debug"), Qt::CaseInsensitive) == 0) {
            options.debug = true;
        } else if (a.compare(QLatin1String("-port"), Qt::CaseInsensitive) == 0) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                options.error = QStringLiteral("-port needs the name of a serial device, for example -port /dev/ttyUSB0");
                return options;
            }
            // Advancing the index consumes the value, so it is not examined as an option itself.
            options.port = arguments[++i];
        }
    }
    return options;
}

QxTestLogic::QxTestLogic(timing::TQuinx &detector, bool debug, Clock clock, QObject *parent)
    : QObject(parent), detector_(detector), debug_(debug),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    lines_.append({QStringLiteral("QXTest 1.0"), 0});
}

QxTestLogic::~QxTestLogic()
{
    // Cleared only while it still points here; if another object has taken over the messages, it
    // keeps them.
    if (detector_.Window == this)
        detector_.Window = nullptr;
}

bool QxTestLogic::event(QEvent *e)
{
    return platform::HandleWindowMessage(this, e) || QObject::event(e);
}

qint64 QxTestLogic::NowMs() const
{
    return clock_().toMSecsSinceEpoch();
}

qint64 QxTestLogic::SinceStartMs() const
{
    // Until a start time is set, log lines carry the time of day; from then on, the time elapsed
    // since it.
    if (startMs_ < 0)
        return clock_().time().msecsSinceStartOfDay();
    // A system clock set back during a run gives 0 instead of a negative time.
    return std::max<qint64>(0, NowMs() - startMs_);
}

void QxTestLogic::SetLight(Light light)
{
    green_ = light == Light::Green;
    red_ = light == Light::Red;
    yellow_ = light == Light::Yellow;
}

void QxTestLogic::Create()
{
    debugText_.clear();
    SetLight(Light::Red);
    connected_ = false;
    started_ = false;
    // In debug mode time counts from here, so manual laps get elapsed times without a detector
    // start.
    if (debug_)
        startMs_ = NowMs();
    ResetAll();
    emit changed();
}

void QxTestLogic::Log(int n, const QString &text, int level)
{
    const QString time = TimeText(SinceStartMs(), QLatin1Char(','), 3);
    const QString line = n == 0 ? manager::FormatW(QStringLiteral("%s     %s"), {time, text})
                                : manager::FormatW(QStringLiteral("%s  %02d %s"), {time, n, text});
    lines_.append({line, level});
    emit lineAdded(static_cast<int>(lines_.size() - 1));
}

bool QxTestLogic::Connect(const QString &port)
{
    Log(0, QStringLiteral("Connecting to QuinxUSB"), 5);
    // Set before connecting, so that messages sent during the call already reach this object.
    detector_.Window = this;
    detector_.PortName = port;
    int result = 0;
    {
        // The block ends before any error prompt appears, so the prompt is shown with the normal
        // cursor.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        // On success the button stays disabled until the connected message enables it with its new
        // caption; on failure it is enabled again below.
        connectButton_.enabled = false;
        emit changed();
        result = detector_.Connect();
    }
    if (result == 1) {
        const QString name = detector_.PortName;
        const qsizetype com = name.indexOf(QLatin1String("COM"));
        // Keeps the name from "COM" on, so "\\.\COM3" is shown as "COM3", while "/dev/ttyUSB0" is
        // shown whole.
        portText_ = com >= 0 ? name.mid(com) : name;
        Log(0, QStringLiteral("Quinx Port: ") + portText_, 1);
    } else {
        Log(0, QStringLiteral("Cannot connect to Quinx USB port. rc=%1").arg(result), 2);
        connectButton_.enabled = true;
        emit changed();
        platform::Prompt(platform::PromptKind::Error, QStringLiteral("Cannot connect to Quinx USB port"),
                         {platform::Button::Ok}, QStringLiteral("Quinx USB Tester"));
    }
    emit changed();
    return result == 1;
}

void QxTestLogic::Disconnect()
{
    Log(0, QStringLiteral("Quinx Disconnect Request"), 5);
    // connected_ is left alone here: the disconnected message clears it and resets the buttons and
    // light.
    detector_.Disconnect();
    startButton_.enabled = false;
    emit changed();
}

void QxTestLogic::StartDetection()
{
    detector_.Window = this;
    const int result = detector_.Start();
    // A result of 1 means only that the request was accepted. started_ waits for the started
    // message, and the button stays disabled meanwhile to prevent a second request.
    if (result == 1) {
        Log(0, QStringLiteral("Quinx Start Request done"), 5);
        startButton_.enabled = false;
    } else {
        SetLight(Light::Yellow);
        Log(0, QStringLiteral("Quinx Start Request failure. Rc=%1").arg(result), 2);
    }
    emit changed();
}

void QxTestLogic::StopDetection()
{
    if (!started_)
        return;
    Log(0, QStringLiteral("Stop request"), 5);
    detector_.Stop();
    // Disabled until the stopped message arrives, which also clears started_.
    startButton_.enabled = false;
    emit changed();
}

void QxTestLogic::ConnectClick(const QString &port)
{
    if (connected_)
        Disconnect();
    else
        Connect(port);
}

void QxTestLogic::StartClick()
{
    if (started_)
        StopDetection();
    else
        StartDetection();
}

void QxTestLogic::ResetTransponder(int n)
{
    if (n < 1 || n > Transponders)
        return;
    TransponderState &t = transponders_[n - 1];
    // Clears the laps, the points and the last passing time together, so the next lap is measured
    // from 0.
    t = TransponderState{};
    emit transponderChanged(n);
}

void QxTestLogic::ResetAll()
{
    indicatorBoxBlack_ = false;
    for (int n = 1; n <= Transponders; ++n)
        ResetTransponder(n);
    emit changed();
}

void QxTestLogic::Lap(int n, qint64 ms)
{
    // Transponder numbers come straight from the detector's message, so those outside the array
    // are dropped here.
    if (n < 1 || n > Transponders)
        return;
    if (soundOn_ && PlaySound)
        PlaySound();
    TransponderState &t = transponders_[n - 1];
    ++t.laps;
    t.badgeRed = true;
    // Only the oldest plot point is dropped; the lap count goes on, so the points keep their true
    // lap numbers.
    if (t.points.size() >= MaxPlotPoints)
        t.points.removeFirst();
    if (t.laps == 1) {
        t.active = true;
        t.axisAuto = true;
        indicatorBoxBlack_ = true;
    }
    // The first lap is measured from the start, because lastPassingMs is 0 then: passings at 12500
    // and 15750 give 12.500 and 3.250 seconds.
    const double seconds = static_cast<double>(ms - t.lastPassingMs) / 1000.0;
    t.lapTimeText = manager::FormatW(QStringLiteral("%.03n"), {seconds});
    t.lapCountText = QString::number(t.laps);
    debugText_ = manager::FormatW(QStringLiteral("TX %s  / Lap time: %s"), {QString::number(n), t.lapTimeText});
    t.points.append(QPointF(t.laps, seconds));
    t.lastPassingMs = ms;
    emit transponderChanged(n);
    emit changed();
}

void QxTestLogic::Tick()
{
    // Two time bases are in use: indicators store absolute times and are compared with now, while
    // badges use lastPassingMs, which counts from the start.
    const qint64 now = NowMs();
    const qint64 sinceStart = SinceStartMs();
    for (int n = 1; n <= Transponders; ++n) {
        TransponderState &t = transponders_[n - 1];
        if (t.badgeRed && sinceStart - t.lastPassingMs > BadgeMs) {
            t.badgeRed = false;
            emit transponderChanged(n);
        }
    }
    // Zero means the indicator is off; any other value is the time it was lit.
    for (qint64 *lit : {&errorMs_, &alarmMs_, &clockMs_})
        if (*lit != 0 && now - *lit > IndicatorMs)
            *lit = 0;
    // Connected but idle, the yellow light blinks: on from 501 to 999 ms of each second, off for
    // the rest.
    if (connected_ && !started_)
        yellow_ = clock_().time().msec() > 500;
    // Tenths of a second after the seconds.
    if (started_ || debug_)
        clockText_ = TimeText(sinceStart, QLatin1Char('.'), 1);
    emit changed();
}

bool QxTestLogic::ManualLap(int n)
{
    if (!debug_ || n < 1 || n > Transponders)
        return false;
    Log(n, QStringLiteral("MANUAL LAP on keyboard"), 4);
    // The elapsed time stands in for the detector's time, so Lap treats both kinds of passing
    // alike.
    Lap(n, SinceStartMs());
    return true;
}

void QxTestLogic::Close()
{
    // The event loops below can deliver another close request while this one is still running; the
    // flag makes it return at once.
    if (closing_)
        return;
    closing_ = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // Does nothing unless detection is running; otherwise started_ stays true until the answer is
    // handled, which the wait below needs.
    StopDetection();
    // The stopped (or disconnected) message clears `started_`; a detector that never answers costs CloseWaitMs.
    if (started_) {
        QEventLoop wait;
        QTimer::singleShot(CloseWaitMs, &wait, &QEventLoop::quit);
        // The loop is the connection's context object, so the connection ends with it and the
        // captured reference cannot be used afterwards.
        connect(this, &QxTestLogic::changed, &wait, [this, &wait] {
            if (!started_)
                wait.quit();
        });
        // User input is held back so that no click can send a new request during the wait.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Comes after the wait, so the detector has had its chance to stop before the connection goes.
    Disconnect();
    if (ClosePauseMs > 0) {
        QEventLoop pause;
        QTimer::singleShot(ClosePauseMs, &pause, &QEventLoop::quit);
        // Events are still handled during the pause, so an answer to the disconnect request can be
        // processed before returning.
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void QxTestLogic::SaveLog(const QString &path) const
{
    QStringList texts;
    texts.reserve(lines_.size());
    for (const LogLine &line : lines_)
        texts.append(line.text);
    platform::SaveTextLines(path, texts, platform::TextEncoding::Windows1252);
}

platform::LRESULT QxTestLogic::windowMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    switch (message) {
    case WM_QX_CONNECTED:
        Log(0, QStringLiteral("Quinx Connected"), 3);
        connected_ = true;
        connectButton_ = {QStringLiteral("&DISCONNECT"), true};
        startButton_.enabled = true;
        SetLight(Light::Yellow);
        // Set when the connection dropped during a run. No started message is awaited in this
        // case, so its effects on the buttons and light are repeated here, but startMs_ and the
        // lap data are kept.
        if (lostWhileStarted_) {
            // The library found the bridge again and detects on.
            lostWhileStarted_ = false;
            started_ = true;
            startButton_.caption = QStringLiteral("&STOP");
            connectButton_.enabled = false;
            SetLight(Light::Green);
        }
        break;
    case WM_QX_DISCONNECTED:
        Log(0, QStringLiteral("Quinx Disconnected"), 3);
        // A repeated message, or one that follows a failed connection, is logged without touching
        // the state.
        if (connected_) {
            // Must be read before started_ is cleared. A loss during closing does not count, so
            // nothing resumes then.
            lostWhileStarted_ = started_ && !closing_;
            connected_ = false;
            started_ = false;
            SetLight(Light::Red);
            connectButton_ = {QStringLiteral("&CONNECT"), true};
            startButton_ = {QStringLiteral("&START"), false};
        }
        break;
    case WM_QX_STARTED:
        Log(0, QStringLiteral("Quinx Started"), 3);
        indicatorBoxBlack_ = true;
        SetLight(Light::Green);
        startButton_ = {QStringLiteral("&STOP"), true};
        connectButton_.enabled = false;
        started_ = true;
        // Sets the zero point for log times, the clock text and badge ages, to match the
        // detector's own restarted count.
        startMs_ = NowMs();
        // Detector times start again at 0: a passing of the last run would give the next lap a negative time.
        for (int n = 1; n <= Transponders; ++n) {
            transponders_[n - 1].lastPassingMs = 0;
            transponders_[n - 1].badgeRed = false;
            emit transponderChanged(n);
        }
        break;
    case WM_QX_STOPPED:
        Log(0, QStringLiteral("Quinx Stopped"), 3);
        started_ = false;
        // After a stop, a later reconnection must not be taken for a resumed run.
        lostWhileStarted_ = false;
        connectButton_.enabled = true;
        startButton_.caption = QStringLiteral("&START");
        // Without a bridge there is nothing to start: the light stays red.
        startButton_.enabled = connected_;
        SetLight(connected_ ? Light::Yellow : Light::Red);
        break;
    case WM_QX_CLOCK:
        Log(0, QStringLiteral("CLOCK Signal"), 4);
        clockMs_ = NowMs();
        break;
    case WM_QX_ALARM:
        Log(0, QStringLiteral("ALARM"), 4);
        alarmMs_ = NowMs();
        break;
    case WM_QX_ERROR:
        Log(0, QStringLiteral("ERROR"), 2);
        errorMs_ = NowMs();
        break;
    case WM_QX_DETECTION: {
        // The upper 16 bits hold the transponder and the lower 16 the duration: 0x0003000F is
        // transponder 3 with 15.
        const auto packed = static_cast<std::uint32_t>(lParam);
        const int transponder = static_cast<int>(packed >> 16);
        const int duration = static_cast<int>(packed & 0xFFFF);
        const auto ms = static_cast<std::uint32_t>(wParam);
        // Logged before Lap checks the number, so a passing from an unknown transponder still
        // appears in the log.
        Log(transponder, manager::FormatW(QStringLiteral("ms: %d; interval: %d"), {static_cast<qint64>(ms), duration}), 3);
        Lap(transponder, ms);
        break;
    }
    default:
        // Other messages leave without the changed signal, as no state has moved.
        return 0;
    }
    emit changed();
    return 0;
}

}  // namespace tester
