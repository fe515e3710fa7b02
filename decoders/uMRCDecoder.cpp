/*
 * Drives the controller through LF-terminated text commands and turns its replies into state
 * changes and events. Commands go out through Send; received bytes gather in Buffer until an LF,
 * then pass through HandleLine to ApplyCommand. Open sends the init command and waits for the
 * replies to set InitComplete. StartCountdown records Mode and CountdownStart, which decide how
 * the later start confirmation is read. That confirmation sets Running and TimeBase for a race
 * start, and lap lines are reported only while Running is set.
 */
#include "uMRCDecoder.h"

#include "DecoderClock.h"
#include "Exception.h"
#include "TextConversion.h"

#include <QStringList>

#include <cmath>

namespace timing {

namespace {

const QString CmdInit = QStringLiteral("CMD_INIT");
const QString CmdAbort = QStringLiteral("CMD_COUNTDOWN_ABORT");
const QString CmdStop = QStringLiteral("CMD_COUNTDOWN_SET:111110");
const QString CmdPause = QStringLiteral("CMD_COUNTDOWN_SET:111111");
const QString CmdResume = QStringLiteral("CMD_COUNTDOWN_SET:000001");
constexpr int InitPollMs = 150;

QString BlinkCommand(int onMs, int offMs)
{
    return QStringLiteral("CMD_COUNTDOWN_BLINK:%1,%2").arg(onMs).arg(offMs);
}

QString CountdownCommand(int seconds, int delayMs)
{
    return QStringLiteral("CMD_COUNTDOWN_START:%1,%2").arg(seconds).arg(delayMs);
}

QByteArray Wire(const QString &command)
{
    return command.toLatin1() + '\n';
}

// Comma-separated fields, taken one at a time; an empty rest ends the list.
QStringList Fields(const QString &text)
{
    // "a,b," gives two fields and an empty text none; an empty field in the middle stays, so
    // positions do not shift.
    QStringList fields = text.split(u',');
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

}  // namespace

TLineSettings TMRCDecoder::Line()
{
    return TLineSettings{19200, 8, Parity::None, 1, false, false};
}

void TMRCDecoder::SetupPort(TDecoderPort *port, const QString &portName)
{
    if (!port)
        throw platform::Exception(QStringLiteral("commport interface is null"));
    Port = port;
    Port->Configure(portName, Line());
}

void TMRCDecoder::Open(const QString &portName)
{
    if (!SerialDebug) {
        if (!Port)
            return;
        if (!Port->IsOpen()) {
            SetupPort(Port, portName);
            Port->Open();
        }
    }
    // Reset before the init command goes out: the replies handled during the wait below set these
    // fields, and a later reset would wipe them.
    State = Aborted;
    InitComplete = false;
    Buffer.clear();
    LightState = LightsNone;
    Mode = ModeNone;
    Running = false;
    Send(CmdInit);
    if (SerialDebug) {
        InitComplete = true;
        State = Connected;
        return;
    }
    const qint64 sent = Clock().Counter();
    // Ends on completion, on the clock, or after 21 waits (3000 / 150 = 20, counted from 0). A
    // timeout raises no error; the caller sees it by InitComplete still being false.
    for (int round = 0; !InitComplete && round <= InitTimeoutMs / InitPollMs; ++round) {
        if (Clock().MillisecondsBetween(sent, Clock().Counter()) >= InitTimeoutMs)
            break;
        Port->WaitForData(InitPollMs);
    }
}

void TMRCDecoder::Close()
{
    if (Port)
        Port->Close();
    Buffer.clear();
    LightState = LightsNone;
}

QString TMRCDecoder::StateText() const
{
    switch (State) {
    case Aborted:
        return QStringLiteral("Aborted");
    case Connected:
        return QStringLiteral("Connected");
    case Failed:
        return QStringLiteral("Failed");
    case Disconnected:
        return QStringLiteral("Disconnected");
    default:
        return QStringLiteral("Unknown");
    }
}

void TMRCDecoder::Send(const QString &command)
{
    if (SerialDebug) {
        Log(6, QStringLiteral("Mini Race Challenge SIMULATE: [%1]").arg(command));
        return;
    }
    Log(6, QStringLiteral("OUTPUT :[%1]").arg(command));
    try {
        // Thrown so that a missing port takes the same path as a failed write: a level 4 log line,
        // with the caller not told.
        if (!Port)
            throw platform::Exception(QStringLiteral("commport interface is null"));
        Port->Write(Wire(command));
    } catch (const std::exception &e) {
        Log(4, QStringLiteral("Exception on TMRCDecoder.Send(%1) -> %2").arg(command, platform::ExceptionText(e)));
    }
}

void TMRCDecoder::StartCountdown(int seconds, bool test)
{
    LightState = LightsNone;
    // A light test wins over the seconds. Otherwise 0 seconds is a race start, sent as "0,0", and
    // 5 seconds a countdown, sent as "5,2000" with the default delay. Mode must be set before
    // sending, because the confirmation is interpreted by it.
    Mode = test ? ModeLightTest : seconds < 1 ? ModeRaceStart : ModeCountdown;
    const int delay = Mode == ModeRaceStart ? 0 : LightsStartDelayMs;
    Send(CmdAbort);
    // Read after the abort and just before the start command, so the measured time covers only the
    // countdown's own round trip.
    CountdownStart = Clock().Counter();
    Send(CountdownCommand(seconds, delay));
}

bool TMRCDecoder::TryStartCountdown(int seconds)
{
    // Debug mode needs no port, as its commands are only logged.
    if (!SerialDebug && !PortReady())
        return false;
    StartCountdown(seconds, false);
    return true;
}

void TMRCDecoder::Stop()
{
    // From here on lap lines still arriving are ignored.
    Running = false;
    LightsStop();
}

void TMRCDecoder::AbortCountdown()
{
    LightState = LightsNone;
    Send(CmdAbort);
}

void TMRCDecoder::SetLights(int state, const QString &command)
{
    // Avoids sending a light command for the state already recorded. Open, Close, StartCountdown
    // and AbortCountdown set LightsNone, which lets the next light command through.
    if (LightState == state)
        return;
    Send(command);
    LightState = state;
}

void TMRCDecoder::LightsStop()
{
    SetLights(LightsStopped, CmdStop);
}

void TMRCDecoder::LightsPause()
{
    SetLights(LightsPaused, CmdPause);
}

void TMRCDecoder::LightsResume()
{
    SetLights(LightsGo, CmdResume);
}

void TMRCDecoder::LightsBlink(int onMs, int offMs)
{
    SetLights(LightsBlinking, BlinkCommand(onMs, offMs));
}

QByteArray TMRCDecoder::BuildRequest(const QString &request) const
{
    const RequestParts r = SplitRequest(request);
    if (r.name == u"init")
        return Wire(CmdInit);
    if (r.name == u"abort")
        return Wire(CmdAbort);
    if (r.name == u"stop")
        return Wire(CmdStop);
    if (r.name == u"pause")
        return Wire(CmdPause);
    if (r.name == u"resume")
        return Wire(CmdResume);
    if (r.name == u"blink") {
        const QStringList times = r.argument.split(u',');
        // "blink=500,100" uses its two times; without exactly two fields the defaults 300 and 200
        // apply. A field that is no number reads as 0.
        const bool given = r.hasArgument && times.size() == 2;
        return Wire(BlinkCommand(given ? times[0].toInt() : 300, given ? times[1].toInt() : 200));
    }
    if (r.name == u"start")
        return Wire(CmdAbort) + Wire(CountdownCommand(0, 0));
    if (r.name == u"countdown") {
        bool ok = false;
        const int seconds = r.argument.toInt(&ok);
        // "countdown=5" yields the abort and the start command; a missing, non-numeric or zero
        // argument yields no bytes.
        if (!ok || seconds < 1)
            return {};
        return Wire(CmdAbort) + Wire(CountdownCommand(seconds, LightsStartDelayMs));
    }
    return {};
}

void TMRCDecoder::ParseChunk(const QByteArray &chunk)
{
    for (char byte : chunk) {
        if (byte != '\n') {
            AppendToFrame(byte);
            continue;
        }
        // Taken out of Buffer before handling, so a handler that throws cannot leave this line in
        // front of the next one.
        QByteArray line = Buffer;
        Buffer.clear();
        // A controller that ends its lines with CR LF would otherwise have every reply rejected and every lap
        // time misread.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            DispatchFrame("TMRCDecoder.ProcessData", [&] { HandleLine(DeviceText(line)); });
    }
}

void TMRCDecoder::HandleLine(const QString &line)
{
    // Caught here rather than in DispatchFrame, so that the error quotes the offending line. A
    // std::exception from an event handler ends here too.
    try {
        // "0,12,61500" has no colon and is read as a LAP with its fields kept in place:
        // transponder "12" at index 1, time 61500 at index 2.
        const qsizetype colon = line.indexOf(u':');
        if (colon >= 0)
            ApplyCommand(line.left(colon), Fields(line.mid(colon + 1)));
        else if (line.startsWith(u"0,"))
            ApplyCommand(QStringLiteral("LAP"), Fields(line));
        else
            ApplyCommand(line, {});
    } catch (const std::exception &e) {
        ReportError(QStringLiteral("\"%1\".  Error: %2").arg(line, platform::ExceptionText(e)));
    }
}

void TMRCDecoder::ApplyCommand(const QString &command, const QStringList &parameters)
{
    if (command == u"LAP") {
        // With TimeBase 1500, a time field of 61500 is reported as 60000 ms. Falling back to
        // TimeBase makes the result 0.
        const qint32 time = IntOrDefault(parameters.value(2), TimeBase);
        if (Running && OnRegisterCar)
            OnRegisterCar(*this, parameters.value(1), time - TimeBase);
    } else if (command == u"MSG_INIT_START") {
        // Checked first, because the fields are indexed directly below: six numbers, then three
        // texts.
        if (parameters.size() < 9)
            throw platform::Exception(
                QStringLiteral("MSG_INIT_START with %1 parameters, 9 expected").arg(parameters.size()));
        if (OnDeviceInfo) {
            TMRCDeviceInfo info;
            for (int i = 0; i < 6; ++i)
                info.Values[i] = IntOrDefault(parameters[i]);
            info.HardwareVersion = parameters[6];
            info.FirmwareVersion = parameters[7];
            info.MacId = parameters[8];
            OnDeviceInfo(*this, info);
        }
    } else if (command == u"MSG_INIT_OK") {
        State = Connected;
    } else if (command == u"MSG_INIT_FAIL") {
        State = Failed;
    } else if (command == u"MSG_INIT_DISCONNECTED") {
        State = Disconnected;
    } else if (command == u"MSG_INIT_COMPLETE") {
        // Ends the wait in Open.
        InitComplete = true;
    } else if (command == u"MSG_COUNTDOWN_START_OK") {
        // The same confirmation serves each kind of start; after a light test it is ignored.
        if (Mode == ModeCountdown) {
            // Half the round trip stands for the one-way delay: 80 ms gives 40, and 81 ms rounds
            // up to 41.
            const qint64 elapsed = Clock().MillisecondsBetween(CountdownStart, Clock().Counter());
            if (OnStartCountDown)
                OnStartCountDown(*this, static_cast<qint32>(std::llround(elapsed / 2.0)));
        } else if (Mode == ModeRaceStart) {
            // Parsed into a local first, so that an exception here leaves Running and TimeBase as
            // they were.
            const qint32 base = StrictInt(parameters.value(0));
            Running = true;
            TimeBase = base;
            if (OnCountDown)
                OnCountDown(*this, double(TimeBase));
        }
    } else {
        // HandleLine turns this into an error report, and parsing goes on with the next line.
        throw platform::Exception(QStringLiteral("Command not implemented: ") + command);
    }
}

}  // namespace timing
