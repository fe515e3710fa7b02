#include "uRobitronicDecoder.h"

#include "ByteOrder.h"
#include "Exception.h"
#include "TextConversion.h"

namespace timing {

namespace {

constexpr quint8 SyncLength = 11;  // a time frame
constexpr qsizetype SyncPair = 2 * SyncLength;
// Smallest frame that holds its fields: length, byte 2 and type; a time frame adds its time, a passing frame its
// transponder, time, hits and strength.
constexpr qsizetype MinFrame = 3;
constexpr qsizetype MinTimeFrame = 7;
constexpr qsizetype MinPassingFrame = 13;

}  // namespace

TRobitronicDecoder::TRobitronicDecoder(platform::HidBackend &backend)
    : SyncedRecordDecoder("TRobitronicDecoder.ProcessData"), UsbLink(std::make_unique<TRobitronicUSB>(backend))
{
    UsbLink->OnData = [this](TRobitronicUSB &, const QByteArray &data) { ProcessData(data); };
}

TRobitronicDecoder::~TRobitronicDecoder() = default;

platform::HidUartConfig TRobitronicDecoder::BridgeConfig()
{
    return platform::HidUartConfig{38400, platform::HidUartDataBits::Eight, platform::HidUartParity::None,
                                   platform::HidUartStopBits::Short, platform::HidUartFlowControl::None};
}

void TRobitronicDecoder::SetConnectionType(quint8 type)
{
    if (type == ConnectionType)
        return;
    Synced = false;
    Armed = false;
    if (type != RS232 && type != USB)
        throw platform::Exception(QStringLiteral("Robitronic only supports RS232/USB connection Types"));
    ConnectionType = type;
}

bool TRobitronicDecoder::Connected(const TDecoderPort *port) const
{
    if (ConnectionType == RS232)
        return port && port->IsOpen();
    if (ConnectionType == USB)
        return UsbLink->IsOpen;
    return false;
}

void TRobitronicDecoder::SetupPort(TDecoderPort *port, const QString &portName)
{
    UsbSerial.clear();
    SyncedRecordDecoder::SetupPort(port, portName);
}

void TRobitronicDecoder::OpenUSB()
{
    if (ConnectionType != USB)
        return;
    if (!UsbLink->Open(QString(), BridgeConfig()))
        throw platform::Exception(QStringLiteral("Error connection Robitronic USB interface: %1. %2")
                                      .arg(int(UsbLink->LastStatus))
                                      .arg(UsbLink->LastError));
    UsbSerial = UsbLink->SerialNumber;
}

void TRobitronicDecoder::CloseUSB()
{
    UsbSerial.clear();
    if (ConnectionType == USB)
        UsbLink->Close();
}

QString TRobitronicDecoder::SerialNumber() const
{
    return ConnectionType == USB ? UsbLink->SerialNumber : QString();
}

TRobitronicDecoder::Step TRobitronicDecoder::ParseRecord()
{
    const qsizetype length = quint8(Buffer[0]);
    const quint8 type = quint8(Buffer[2]);
    const bool known = type == TimeFrame || type == PassingFrame;
    const qsizetype smallest = type == TimeFrame ? MinTimeFrame : type == PassingFrame ? MinPassingFrame : MinFrame;
    // While stepping over garbage only a frame of a known type marks a boundary: an unknown type's length would
    // swallow the frames that follow.
    if (length < smallest || (skipping_ && !known)) {
        SkipGarbage();
        return Step::Consumed;
    }
    if (Buffer.size() < length)
        return Step::Wait;
    const QByteArray frame = Buffer.first(length);
    Buffer.remove(0, length);
    skipping_ = false;
    if (type == TimeFrame)
        DispatchFrame(Routine(), [&] { HandleTime(frame); });
    else if (type == PassingFrame)
        DispatchFrame(Routine(), [&] { HandlePassing(frame); });
    return Step::Consumed;
}

// The buffer must start with a time frame directly followed by another frame of a time frame's length; the second
// one's device time is the time base.
TRobitronicDecoder::Step TRobitronicDecoder::Synchronise()
{
    for (;;) {
        const qsizetype start = Buffer.indexOf(char(SyncLength));
        if (start < 0) {
            ClearBuffer();  // nothing here can begin a time frame
            return Step::Wait;
        }
        Buffer.remove(0, start);
        if (Buffer.size() < SyncPair)
            return Step::Wait;
        if (quint8(Buffer[2]) == TimeFrame && quint8(Buffer[SyncLength]) == SyncLength) {
            TimeBase = LittleEndian32(Buffer, SyncLength + 3);
            Buffer.remove(0, SyncPair);
            Synced = true;
            if (OnReadyToStart)
                OnReadyToStart(*this, 0);
            return Step::Consumed;
        }
        Buffer.remove(0, 1);
    }
}

// A length that cannot hold its own frame (0 among them) would stall or misread: step one byte at a time until a
// plausible frame starts.
void TRobitronicDecoder::SkipGarbage()
{
    if (!skipping_) {
        const QString text = QStringLiteral("%1: frame length %2 too short for type %3, skipping")
                                 .arg(QLatin1String(Routine()))
                                 .arg(quint8(Buffer[0]))
                                 .arg(quint8(Buffer[2]), 2, 16, QLatin1Char('0'));
        Log(4, text);
        ReportError(text);
    }
    skipping_ = true;
    Buffer.remove(0, 1);
}

void TRobitronicDecoder::HandleTime(const QByteArray &frame)
{
    if (OnValue)
        OnValue(*this, 0, MsToDays(qint32(LittleEndian32(frame, 3) - TimeBase)));
}

void TRobitronicDecoder::HandlePassing(const QByteArray &frame)
{
    if (!OnDetection)
        return;
    TDetection passing;
    passing.Transponder = QString::number(LittleEndian32(frame, 3));
    passing.TimeMs = qint32(LittleEndian32(frame, 7) - TimeBase);
    passing.Hits = quint8(frame[11]);
    passing.Level = quint8(frame[12]);
    OnDetection(*this, passing);
}

}  // namespace timing
