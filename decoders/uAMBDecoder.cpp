/*
 * Builds the requests for AMB decoders and parses their CR LF records into events. ParseChunk
 * collects bytes in Buffer, and each finished line goes to HandleKind3 or HandleKind8 according to
 * DecoderKind. The first dialect learns DecoderId from a received record and uses it in later
 * requests. The second ignores its input until a time record has set TimeBase, from which passing
 * times are then counted.
 */
#include "uAMBDecoder.h"

#include "Exception.h"
#include "TextConversion.h"

#include <QStringList>

namespace timing {

namespace {

constexpr char SOH = 0x01;
constexpr char CR = 0x0D;
constexpr char LF = 0x0A;
constexpr qint32 DayMs = 86400000;

QByteArray Record(const QString &body)
{
    return QByteArray(1, SOH) + body.toLatin1() + "\r\n";
}

// Callers pass at most two characters a part, so the largest result, 362439000 for 99:99:99, fits
// in 32 bits. "12", "30", "05" gives 45005000.
qint32 ClockMs(const QString &hh, const QString &mm, const QString &ss)
{
    return (StrictInt(hh) * 3600 + StrictInt(mm) * 60 + StrictInt(ss)) * 1000;
}

}  // namespace

TAMBDecoder::TAMBDecoder()
{
    DecoderKind = KindAmb;
}

TLineSettings TAMBDecoder::Line()
{
    return TLineSettings{9600, 8, Parity::None, 1, false, false};
}

void TAMBDecoder::SetupPort(TDecoderPort *port)
{
    // Only the line settings change; the port keeps its name.
    if (port)
        port->Configure(port->Name(), Line());
}

QByteArray TAMBDecoder::WakeUpRecord() const
{
    return QByteArray(1, SOH) + "\r\n";
}

QByteArray TAMBDecoder::StartRecord(const QString &id)
{
    return Record(QStringLiteral("?,%1,0,11,").arg(id));
}

QByteArray TAMBDecoder::SettingsRecordFor(const QString &id)
{
    return Record(QStringLiteral("?,%1,0,37,0,").arg(id));
}

QByteArray TAMBDecoder::SettingsRecord() const
{
    return SettingsRecordFor(DecoderId);
}

QByteArray TAMBDecoder::StartCommand()
{
    // The other dialect has no start record, so the caller gets empty bytes.
    return DecoderKind == KindAmb ? StartRecord(DecoderId) : QByteArray();
}

// Stopping sends the same record as starting.
QByteArray TAMBDecoder::StopCommand()
{
    return StartCommand();
}

QByteArray TAMBDecoder::BuildRequest(const QString &request) const
{
    if (DecoderKind != KindAmb)
        return {};
    const RequestParts r = SplitRequest(request);
    // An id given in the request takes precedence over the one learned from the device.
    const QString id = r.hasArgument ? r.argument : DecoderId;
    if (r.name == u"wakeup")
        return WakeUpRecord();
    if (r.name == u"settings")
        return SettingsRecordFor(id);
    if (r.name == u"start" || r.name == u"stop")
        return StartRecord(id);
    return {};
}

QString TAMBDecoder::BatteryText(int status)
{
    if (status == 2)
        return QStringLiteral("Normal");
    if (status == 3)
        return QStringLiteral("Low");
    return QStringLiteral("Unkown: %1").arg(status);
}

void TAMBDecoder::ParseChunk(const QByteArray &chunk)
{
    for (char byte : chunk) {
        if (byte == SOH && DecoderKind == KindAmb)
            Buffer.clear();  // a record starts: an unfinished one before it is lost, not glued to this one
        // A byte that was not appended breaks a CR LF pair: with AfterCR left set, a following LF
        // would close the line and the cut below would remove a byte that is not the CR.
        if (!AppendToFrame(byte)) {
            AfterCR = false;
            continue;
        }
        if (AfterCR && byte == LF) {
            // Buffer ends in CR LF here, so two bytes come off. It is emptied before the dispatch,
            // so handlers run with no finished line left in it.
            const QByteArray line = Buffer.left(Buffer.size() - 2);
            Buffer.clear();
            if (DecoderKind == KindAmb)
                DispatchFrame("TAMBDecoder.ProcessData", [&] { HandleKind3(line); });
            else if (DecoderKind == Kind9200)
                DispatchFrame("TAMBDecoder.ProcessData", [&] { HandleKind8(line); });
        }
        AfterCR = byte == CR;
    }
}

void TAMBDecoder::HandleKind3(const QByteArray &record)
{
    const QString text = DeviceText(record);
    const QString start = text.left(3);
    // Field 1 is the text after the record start; fields are TAB separated.
    const QStringList fields = (QStringList() << QString()) + text.mid(3).split(u'\t');
    // value() gives an empty string past the last field, so a short record yields 0 through
    // IntOrDefault instead of failing.
    auto field = [&](int i) { return fields.value(i); };

    if (start == QStringLiteral("\x01$\t")) {
        // The first id received is kept; once it is set, later records of this type change nothing
        // and raise no event.
        if (DecoderId.isEmpty()) {
            DecoderId = field(1);
            if (OnDecoderStarted)
                OnDecoderStarted(*this, IntOrDefault(field(1)));
        }
    } else if (start == QStringLiteral("\x01#\t")) {
        if (OnStatus)
            OnStatus(*this, IntOrDefault(field(1)), IntOrDefault(field(3)));
    } else if (start == QStringLiteral("\x01@\t")) {
        if (!OnDetection)
            return;
        TDetection passing;
        try {
            const QString time = field(4);
            const qsizetype dot = time.indexOf(u'.');
            if (dot >= 0) {
                // The fraction is cut or padded to exactly three digits: "12.5" becomes 12 and
                // "500", so 12500 ms, and "12.3456" gives 12345 ms. Without the padding, ".5"
                // would count as 5 ms.
                QString fraction = time.mid(dot + 1, 3);
                while (fraction.size() < 3)
                    fraction += u'0';
                passing.TimeMs = StrictInt(time.left(dot)) * 1000 + StrictInt(fraction);
            } else {
                passing.TimeMs = StrictInt(time) * 1000;
            }
        } catch (const platform::EConvertError &e) {
            // An unreadable time discards the whole passing, whereas the numeric fields below
            // merely fall back to 0.
            ReportError(start + QStringLiteral(": ") + e.message());
            return;
        }
        passing.Tag = IntOrDefault(field(1));
        passing.Transponder = field(3);
        passing.Hits = IntOrDefault(field(5));
        passing.Level = IntOrDefault(field(6));
        passing.Battery = IntOrDefault(field(7));
        OnDetection(*this, passing);
    } else {
        ReportMessage(text);
    }
}

void TAMBDecoder::HandleKind8(const QByteArray &record)
{
    const QString text = DeviceText(record);
    const QString body = text.mid(2);  // positions count from the third character
    // Positions are 1-based within body: in "##TIM123005" at(1, 3) is "TIM" and at(4, 2) is "12".
    auto at = [&](int from, int count) { return body.mid(from - 1, count); };

    if (!Synced) {
        if (!text.startsWith(u"##") || at(1, 3) != u"TIM")
            return;
        // Set before the time is read, so a time record that cannot be converted is not awaited
        // again; passings then count from a TimeBase of 0.
        Synced = true;
        try {
            TimeBase = ClockMs(at(4, 2), at(6, 2), at(8, 2));
        } catch (const platform::EConvertError &e) {
            TimeBase = 0;
            ReportError(text + QStringLiteral(": ") + e.message());
            return;
        }
        if (OnDecoderStarted)
            OnDecoderStarted(*this, 0);
        if (OnClockReset)
            OnClockReset(*this, 0);
        return;
    }
    if (text.startsWith(u"@@")) {
        // HandleKind8Passing calls OnDetection unchecked, so this test has to stay in front of it.
        // Without a handler the passing is dropped, not reported as a message.
        if (OnDetection)
            HandleKind8Passing(text);
        return;
    }
    ReportMessage(text);
}

void TAMBDecoder::HandleKind8Passing(const QString &text)
{
    const QString body = text.mid(2);
    auto at = [&](int from, int count) { return body.mid(from - 1, count); };
    TDetection passing;
    try {
        // With TimeBase 86390000 (23:59:50), a passing at 00:00:05.250 gives 5250 - 86390000 =
        // -86384750; adding a day below makes it 15250 ms. Only differences under minus half a day
        // are moved, so a passing slightly before the base stays negative.
        passing.TimeMs = ClockMs(at(9, 2), at(11, 2), at(13, 2)) + StrictInt(at(15, 3)) - TimeBase;
    } catch (const platform::EConvertError &e) {
        ReportError(text + QStringLiteral(": ") + e.message());
        return;
    }
    // Times of day: a race that crosses midnight would otherwise go negative by most of a day.
    if (passing.TimeMs < -DayMs / 2)
        passing.TimeMs += DayMs;
    passing.Transponder = at(6, 3);
    OnDetection(*this, passing);
}

}  // namespace timing
