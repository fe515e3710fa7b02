/*
 * Turns fixed four-byte records into passings and builds the commands for the lap counter. Open
 * stores the port and clears both flags, Reset sends the reset command and arms the decoder, and
 * records are accepted only while Armed is set. Align then searches for the synchronisation
 * record, HandleRecord sets Synced on it, and the records after it are reported as passings.
 */
#include "uSpeedTxDecoder.h"

#include "DecoderCatalog.h"
#include "Exception.h"

#include <algorithm>
#include <cmath>

namespace timing {

namespace {

// The explicit length is needed because the record contains zero bytes, at which a plain C string
// would end.
const QByteArray SyncRecord("\x90\x00\x00\x00", 4);
const QByteArray ResetBytes("RES\r");
constexpr int StepMs = 4;

}  // namespace

TSpeedTxDecoder::TSpeedTxDecoder() : FixedRecordDecoder(RecordSize, "TSpeedTxDecoder.ProcessData") {}

TLineSettings TSpeedTxDecoder::Line(const QString &portName, QString &deviceName)
{
    TLineSettings line;
    deviceName = ParseLineDescription(portName + QStringLiteral(",9600,8,N,1"), line);
    line.CtsFlow = true;
    line.Rts = true;
    return line;
}

void TSpeedTxDecoder::Open(TDecoderPort *port, const QString &portName)
{
    Port = port;
    if (!Simulate && Port) {
        QString device;
        const TLineSettings line = Line(portName, device);
        Port->Configure(device, line);
        Port->Open();
    }
    Synced = false;
    Armed = false;
}

void TSpeedTxDecoder::Send(const QByteArray &command)
{
    if (Simulate) {
        Log(6, QStringLiteral("SpeedTransponder Send %1").arg(QString::fromLatin1(command)));
        return;
    }
    if (!Port)
        throw platform::Exception(QStringLiteral("Speed Transponder port is not set"));
    Port->Write(command);
}

QByteArray TSpeedTxDecoder::MinLapCommand(double minLap)
{
    // Days become seconds, rounded to the nearest, and negative values become 0. Twelve seconds
    // give "S0C" and a CR; 300 seconds give "S12C", since the padding never shortens.
    const qint64 seconds = std::max<qint64>(0, qint64(std::floor(minLap * 86400.0 + 0.5)));
    // The device reads the seconds as hexadecimal digits; a single digit is padded with a zero.
    return "S" + QByteArray::number(seconds, 16).toUpper().rightJustified(2, '0') + "\r";
}

void TSpeedTxDecoder::SendMinLap(double minLap)
{
    if (CanSend())
        Send(MinLapCommand(minLap));
}

void TSpeedTxDecoder::Reset()
{
    Synced = false;
    if (CanSend())
        Send(ResetBytes);
    // Set last, so a Send that throws does not arm the decoder; without an open port it is armed
    // all the same.
    Armed = true;
}

QByteArray TSpeedTxDecoder::StopCommand()
{
    Armed = false;
    Synced = false;
    return {};
}

QByteArray TSpeedTxDecoder::BuildRequest(const QString &request) const
{
    const RequestParts r = SplitRequest(request);
    if (r.name == u"reset")
        return ResetBytes;
    if (r.name == u"minlap" && r.hasArgument) {
        bool ok = false;
        const double seconds = r.argument.toDouble(&ok);
        // The request carries seconds while MinLapCommand expects days.
        if (ok && seconds >= 0)
            return MinLapCommand(seconds / 86400.0);
    }
    return {};
}

// Before the synchronisation record nothing else counts, so it is looked for at every byte: a byte lost before it
// does not shift the records that follow.
void TSpeedTxDecoder::Align()
{
    if (Synced)
        return;
    const qsizetype at = Buffer.indexOf(SyncRecord);
    if (at >= 0)
        Buffer.remove(0, at);
    else
        Buffer.remove(0, std::max<qsizetype>(0, Buffer.size() - (RecordSize - 1)));
}

bool TSpeedTxDecoder::HandleRecord(const QByteArray &record)
{
    if (!Synced) {
        if (record == SyncRecord) {
            Synced = true;
            if (OnReadyToStart)
                OnReadyToStart(*this, 0);
        }
        return true;
    }
    const int minutes = quint8(record[1]);  // long races go past 59 minutes
    const int seconds = quint8(record[2]);
    const int steps = quint8(record[3]);
    // The highest step count that passes is 249, which is 996 ms; 250 would make a full second.
    if (seconds >= 60 || steps * StepMs >= 1000) {
        const QString text =
            QStringLiteral("Speed Transponder record %1 out of range: buffer cleared").arg(HexPairs(record));
        Log(4, text);
        ReportError(text);
        return false;
    }
    // The bytes 05 01 02 0A give transponder "5" at 1000 * 62 + 4 * 10 = 62040 ms.
    if (OnPassing)
        OnPassing(*this, 0, QString::number(quint8(record[0])), 1000 * (minutes * 60 + seconds) + StepMs * steps);
    return true;
}

}  // namespace timing
