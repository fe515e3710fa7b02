/*
 * Frames and decodes P3 records in both directions: requests are written into byte buffers, and
 * received bytes become callbacks. Scan unescapes bytes into Buffer, RecordEnded takes out the
 * finished record, ReadFields splits it into typed views, and Apply stores the common ids before
 * handing the fields to the handler for the record type. Race times rest on TimeBase, lastClock_
 * and lastCounter_, which ApplyStart, ApplyPassing and Rebase keep in step. WaitingStart has to be
 * set before the start reply arrives, as StartRace does, because passings are ignored until
 * Started is true.
 */
#include "uP3Decoder.h"

#include "ByteOrder.h"
#include "DecoderClock.h"
#include "Exception.h"

#include <array>
#include <initializer_list>
#include <limits>

namespace timing {

namespace {

// These three values frame the stream, so inside a record they travel as EscapeByte followed by
// the value plus 0x20.
constexpr quint8 EscapeByte = 0x8D;
constexpr quint8 StartByte = 0x8E;
constexpr quint8 EndByte = 0x8F;
constexpr quint8 ProtocolVersion = 0x02;
constexpr int HeaderSize = 10;

// Requests and received records share these numbers: a builder puts one in header bytes 8-9, and
// Apply picks the handler by it. TorError needs all 16 bits.
enum Tor : quint16 {
    TorPassing = 0x01,
    TorStatus = 0x02,
    TorVersion = 0x03,
    TorNetwork = 0x16,
    TorStart = 0x24,
    TorError = 0xFFFF,
};

// Built at compile time, one entry for each value of the register's top byte. Bits shifted above
// bit 15 are never tested and the final cast drops them: for i = 1, seven shifts give 0x8000, the
// eighth gives 0x11021, and 0x1021 is stored.
constexpr std::array<quint16, 256> CrcTable = [] {
    std::array<quint16, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned t = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            t = (t & 0x8000) ? ((t << 1) ^ 0x1021) : (t << 1);
        table[i] = quint16(t);
    }
    return table;
}();

// A request: header, the given fields with empty values, end byte, CRC. No escaping: these bytes never need it.
void BuildRecord(quint8 *buffer, int &size, int smallest, quint16 tor, std::initializer_list<quint8> fields,
                 const char *routine)
{
    // `smallest` must equal 10 header bytes, 2 for each field and 1 end byte, so one field needs
    // 13, four need 19 and six need 23. It is the only capacity check before the writes below.
    if (size < smallest)
        throw platform::Exception(QStringLiteral("P3Decoder.%1: Buffer too small").arg(QLatin1String(routine)));
    // Until this call `size` is the capacity; from here on it is the write position, starting at
    // 10.
    TP3Decoder::StartFrame(buffer, size, 1, tor);
    for (quint8 field : fields) {
        buffer[size++] = field;
        buffer[size++] = 0;
    }
    buffer[size++] = EndByte;
    // The CRC covers the end byte too, so it can only be computed once the record is complete. Its
    // low byte is stored first.
    const quint16 crc = TP3Decoder::Crc16(buffer, size);
    buffer[4] = quint8(crc);
    buffer[5] = quint8(crc >> 8);
}

QByteArray Request(void (*build)(quint8 *, int &))
{
    quint8 buffer[TP3Decoder::RequestBufferSize];
    int size = sizeof buffer;
    build(buffer, size);
    return QByteArray(reinterpret_cast<const char *>(buffer), size);
}

// Kept apart from TP3Decoder::StartRace so that StartRaceRequest can produce the same bytes
// without a decoder object and without touching WaitingStart.
void BuildStartRace(quint8 *buffer, int &size)
{
    BuildRecord(buffer, size, 13, TorStart, {0x01}, "StartRace");
}

// Little-endian number of the field's first bytes, at most `width`; 0 for an empty field.
quint64 Number(QByteArrayView value, int width)
{
    quint64 n = 0;
    const int count = int(std::min<qsizetype>(value.size(), width));
    // Runs from the highest byte used down to the first: 0x10, 0x27 gives 0x27, then 0x2710, which
    // is 10000.
    for (int i = count - 1; i >= 0; --i)
        n = n << 8 | quint8(value[i]);
    return n;
}

QString Text(QByteArrayView value)
{
    const qsizetype nul = value.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? value : value.first(nul));
}

// A value under 4 bytes gives an empty string, which ApplyNetwork treats as no address; bytes
// after the fourth are ignored.
QString Address(QByteArrayView value)
{
    if (value.size() < 4)
        return {};
    return QStringLiteral("%1.%2.%3.%4")
        .arg(quint8(value[0]))
        .arg(quint8(value[1]))
        .arg(quint8(value[2]))
        .arg(quint8(value[3]));
}

}  // namespace

void TP3Decoder::StartFrame(quint8 *buffer, int &size, int fieldLen, quint16 tor)
{
    if (size < HeaderSize)
        throw platform::Exception(QStringLiteral("P3Decoder.StartFrame: buffer too small (%1)").arg(size));
    if (fieldLen != 1 && fieldLen != 4)
        throw platform::Exception(QStringLiteral("P3Decoder.StartFrame: Invalid field len (%1)").arg(fieldLen));
    // Byte 6 is the flag from which ReadFields derives the width of every field length: 0 for 1
    // byte, 1 for 4 bytes. Bytes 4-5 stay 0 until BuildRecord stores the CRC there.
    const quint8 header[HeaderSize] = {StartByte, ProtocolVersion, 0, 0, 0, 0, quint8(fieldLen == 4 ? 1 : 0), 0,
                                       quint8(tor), quint8(tor >> 8)};
    std::copy(std::begin(header), std::end(header), buffer);
    size = HeaderSize;
}

void TP3Decoder::StartRace(quint8 *buffer, int &size)
{
    // Built first: if the buffer is too small the exception leaves WaitingStart as it was, and no
    // reply is awaited for a request that was never made.
    BuildStartRace(buffer, size);
    WaitingStart = true;
}

void TP3Decoder::GetVersionInfo(quint8 *buffer, int &size)
{
    BuildRecord(buffer, size, 23, TorVersion, {0x01, 0x02, 0x03, 0x04, 0x08, 0x0A}, "GetVersionInfo");
}

void TP3Decoder::GetNetworkInfo(quint8 *buffer, int &size)
{
    BuildRecord(buffer, size, 19, TorNetwork, {0x02, 0x06, 0x07, 0x08}, "GetNetworkInfo");
}

// Leaves WaitingStart alone. Whoever sends these bytes must see to the flag, or ApplyStart will
// take the reply as one not asked for.
QByteArray TP3Decoder::StartRaceRequest()
{
    return Request(BuildStartRace);
}

QByteArray TP3Decoder::VersionInfoRequest()
{
    return Request(GetVersionInfo);
}

QByteArray TP3Decoder::NetworkInfoRequest()
{
    return Request(GetNetworkInfo);
}

QByteArray TP3Decoder::BuildRequest(const QString &request) const
{
    const QString name = SplitRequest(request).name;
    if (name == u"start" || name == u"startrace")
        return StartRaceRequest();
    if (name == u"version" || name == u"getversioninfo")
        return VersionInfoRequest();
    if (name == u"network" || name == u"getnetworkinfo")
        return NetworkInfoRequest();
    // An unknown name gives an empty array, not an exception.
    return {};
}

quint16 TP3Decoder::Crc16(const quint8 *record, int size)
{
    if (size < 6)
        return 0;
    quint16 c = 0xFFFF;
    for (int i = 0; i < size; ++i) {
        const quint8 b = (i == 4 || i == 5) ? 0 : record[i];
        // The data byte enters at the low end of the register and not through the table index, so
        // the common form CrcTable[(c >> 8) ^ b] would give different results.
        c = quint16(CrcTable[c >> 8] ^ quint16(c << 8) ^ b);
    }
    return c;
}

void TP3Decoder::AddBuffer(const quint8 *data, int count, quintptr source)
{
    // The QByteArray constructor copies the bytes, so the caller may reuse `data` after the call.
    ProcessDataFrom(source, QByteArray(reinterpret_cast<const char *>(data), count));
}

QString TP3Decoder::DeviceTypeText(int type)
{
    switch (type) {
    case 16:
        return QStringLiteral("AMBrc");
    case 17:
        return QStringLiteral("AMBMX");
    case 18:
        return QStringLiteral("TranX");
    case 19:
        return QStringLiteral("TranX Pro");
    case 20:
        return QStringLiteral("ChipX");
    default:
        return QStringLiteral("Unkown device");
    }
}

QString TP3Decoder::IpModeText(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("Static");
    case 2:
        return QStringLiteral("DHCP");
    case 3:
        return QStringLiteral("APIPA");
    default:
        return QStringLiteral("Unknown");
    }
}

void TP3Decoder::ParseChunk(const QByteArray &chunk)
{
    if (ChunkSource() != DatagramSource) {
        Scan(chunk, false);
        return;
    }
    // A datagram is parsed on its own: the stream's partial record and escape state wait untouched.
    struct StreamState {
        TP3Decoder &d;
        QByteArray buffer;
        bool escape;
        // Restoring in a destructor puts the stream state back even if Scan is left by an
        // exception.
        ~StreamState()
        {
            d.Buffer = std::move(buffer);
            d.Escape = escape;
        }
    } saved{*this, std::exchange(Buffer, QByteArray()), std::exchange(Escape, false)};
    // A record still unfinished at the end of the datagram is lost here, since `saved` overwrites
    // Buffer on return. It can never be joined to the next datagram.
    Scan(chunk, true);
}

void TP3Decoder::Scan(const QByteArray &chunk, bool datagram)
{
    for (char c : chunk) {
        const quint8 b = quint8(c);
        // Escape is a member and not a local, so an escape byte at the end of one chunk still
        // applies to the first byte of the next. A raw start or end byte keeps its framing role
        // even right after an escape byte.
        if (b == EscapeByte) {
            Escape = true;
        } else if (b == StartByte) {
            Buffer.clear();  // a new record: anything collected before is discarded
            Buffer.append(c);
            Escape = false;
        } else if (Buffer.isEmpty()) {
            Escape = false;  // outside a record
        } else if (b == EndByte) {
            Escape = false;
            if (AppendToFrame(c))
                RecordEnded(datagram);
        } else {
            // Undoes the escaping: 0x8D 0xAE on the wire becomes the data byte 0x8E.
            AppendToFrame(Escape ? char(b - 0x20) : c);
            Escape = false;
        }
    }
}

void TP3Decoder::RecordEnded(bool datagram)
{
    // Taken out of Buffer: once decoded, the bytes that follow until the next start byte are not part of it.
    const QByteArray record = std::exchange(Buffer, QByteArray());
    quint16 tor = 0;
    // The fields are views into `record`, not copies, so `record` has to outlive every use of
    // them, including the call to Apply.
    Fields fields;
    try {
        fields = ReadFields(record, tor);
    } catch (const platform::Exception &e) {
        ReportError(QStringLiteral("P3Decoder.DecodeFrame ") + e.message());
        return;
    }
    if (datagram && tor != TorNetwork) {
        // Discovery answers only: a datagram from anyone on the network must not inject passings or starts.
        Log(4, QStringLiteral("P3Decoder: record type %1 in a datagram ignored").arg(tor, 4, 16, QLatin1Char('0')));
        return;
    }
    // A network record from a datagram also passes through Apply's common part, so it can change
    // DecoderId.
    DispatchFrame("P3Decoder.DecodeFrame", [&] { Apply(tor, fields); });
}

// Every field is checked against the record's end before it is read; received CRCs are not checked.
TP3Decoder::Fields TP3Decoder::ReadFields(const QByteArray &record, quint16 &tor)
{
    // The shortest record is the 10-byte header and the end byte, with no fields.
    if (record.size() < HeaderSize + 1)
        throw platform::Exception(QStringLiteral("Record too short (%1 bytes)").arg(record.size()));
    const quint64 flags = LittleEndian(record, 6, 2);
    if (flags > 1)
        throw platform::Exception(
            QStringLiteral("Invalid header flag (field len) value(%1). 0/1 expected").arg(flags));
    FieldLenSize = flags == 0 ? 1 : 4;
    tor = quint16(LittleEndian(record, 8, 2));

    Fields fields;
    const qsizetype end = record.size() - 1;  // the end byte
    qsizetype pos = HeaderSize;
    // A byte equal to EndByte where a type is expected also ends the list. Traced with fields 01
    // 00 8F after the header: size 13, end 12, pos 10; the length is 0, pos moves to 12, and one
    // empty field results.
    while (pos < end && quint8(record[pos]) != EndByte) {
        const quint8 type = quint8(record[pos]);
        if (pos + 1 + FieldLenSize > end)
            throw platform::Exception(QStringLiteral("Field %1 without its length").arg(type, 2, 16, QLatin1Char('0')));
        const quint64 length = LittleEndian(record, pos + 1, FieldLenSize);
        pos += 1 + FieldLenSize;
        // The check before guarantees that pos is not beyond end, so the difference is not
        // negative and the cast to unsigned is sound. Comparing in 64 bits keeps a huge 4-byte
        // length from wrapping.
        if (length > quint64(end - pos))
            throw platform::Exception(QStringLiteral("Field %1 of %2 bytes overruns the record")
                                          .arg(type, 2, 16, QLatin1Char('0'))
                                          .arg(length));
        fields.emplace_back(type, QByteArrayView(record).sliced(pos, qsizetype(length)));
        pos += qsizetype(length);
    }
    return fields;
}

void TP3Decoder::Apply(quint16 tor, const Fields &fields)
{
    // These fields are taken from any record type, and before the switch, so that the handlers
    // pass on the DecoderId of the current record. A field that is absent or of another size
    // leaves the former value.
    for (const auto &[type, value] : fields) {
        if (type == 0x81 && value.size() == 4)
            DecoderId = quint32(Number(value, 4));
        else if (type == 0x83 && value.size() == 4)
            ControllerValue = quint32(Number(value, 4));
        else if (type == 0x85 && value.size() == 8)
            RequestValue = Number(value, 8);
    }
    switch (tor) {
    case TorPassing:
        ApplyPassing(fields);
        break;
    case TorStatus:
        ApplyStatus(fields);
        break;
    case TorVersion:
        ApplyVersion(fields);
        break;
    case TorNetwork:
        ApplyNetwork(fields);
        break;
    case TorStart:
        ApplyStart(fields);
        break;
    case TorError:
        ApplyError(fields);
        break;
    default:
        break;  // 0x13 and the rest have no effect here
    }
}

// Decoder clock and PC counter must be stored as a pair taken at the same moment, because Rebase
// adds the PC time elapsed since then to the race time of that clock.
void TP3Decoder::NoteClock(quint64 clock)
{
    lastClock_ = clock;
    lastCounter_ = Clock().Counter();
}

void TP3Decoder::Rebase(quint64 clock, const QString &reason)
{
    // Must be worked out before NoteClock overwrites both values. Example: TimeBase 1,000,000 and
    // last clock 61,000,000 give 60,000 ms; 5,000 ms of PC time later the race is at 65,000 ms. If
    // the new clock is 2,000,000, TimeBase becomes -63,000,000, and that clock again yields 65,000
    // ms.
    const qint64 raceMsThen = lastClock_ ? (qint64(*lastClock_) - TimeBase) / 1000 : 0;
    const qint64 raceMsNow = raceMsThen + std::max<qint64>(0, Clock().MillisecondsBetween(lastCounter_, Clock().Counter()));
    TimeBase = qint64(clock) - raceMsNow * 1000;
    baseKnown_ = true;
    NoteClock(clock);
    const QString text = QStringLiteral("P3Decoder: %1; time base moved, race time goes on at %2 ms").arg(reason).arg(raceMsNow);
    Log(4, text);
    ReportError(text);
}

void TP3Decoder::ApplyPassing(const Fields &fields)
{
    // Without a start reply there is no race time to give, so the passing is discarded silently.
    if (!Started)
        return;
    QString transponder;
    std::optional<quint64> clock;
    qint32 strength = 0, hits = 0;
    quint64 flags = 0;
    double voltage = 0;
    for (const auto &[type, value] : fields) {
        switch (type) {
        case 0x03:
            // Fields 0x03 (number) and 0x0A (text) fill the same variable; if a record has both,
            // the later one wins.
            transponder = QString::number(qint32(Number(value, 4)));
            break;
        case 0x0A:
            transponder = Text(value);
            break;
        case 0x04:
            if (!value.isEmpty())
                clock = Number(value, 8);
            break;
        case 0x05:
            strength = qint32(Number(value, 2));
            break;
        case 0x06:
            hits = qint32(Number(value, 2));
            break;
        case 0x08:
            flags = Number(value, 2);
            break;
        case 0x30:
            // Tenths of a volt: 123 becomes 12.3.
            voltage = value.isEmpty() ? 0 : quint8(value[0]) / 10.0;
            break;
        default:
            break;
        }
    }
    const bool lowBattery = flags & 1;
    const bool resend = flags & 2;
    if (!clock) {
        ReportError(QStringLiteral("P3Decoder: passing of %1 without its time dropped").arg(transponder));
        return;
    }
    if (*clock > MaxClockUs) {
        // Taken as a time base it would make every later passing's time wrap round.
        ReportError(
            QStringLiteral("P3Decoder: passing of %1 with a decoder time out of range dropped").arg(transponder));
        return;
    }
    if (!baseKnown_) {
        // With no clock from the start reply, the first passing sets the base 1 µs below its own
        // clock, so its race time is 1 / 1000 = 0 ms.
        TimeBase = qint64(*clock) - 1;
        baseKnown_ = true;
    } else if (!resend && lastClock_ && qint64(*clock) + ClockRestartUs < qint64(*lastClock_)) {
        // Reached only when the clock is more than 10 s behind: after 50,000,000, a clock of
        // 39,999,999 counts as a restart and 40,000,000 does not. Resends are exempt because they
        // carry old clocks by nature. It runs before the check against TimeBase, which would
        // otherwise drop the passing.
        Rebase(*clock, QStringLiteral("decoder clock went back %1 s").arg((*lastClock_ - *clock) / 1000000));
    }
    if (qint64(*clock) < TimeBase) {
        // Stale or resent from before the race start: it must not move the time base of every later lap.
        const QString text = QStringLiteral("P3Decoder: passing of %1 from before the race start dropped%2")
                                 .arg(transponder, resend ? QStringLiteral(" (resend)") : QString());
        Log(4, text);
        ReportError(text);
        return;
    }
    // Whole milliseconds, rounded down: 2,001,999 µs after the base is 2001 ms.
    const qint64 ms = (qint64(*clock) - TimeBase) / 1000;
    // The event carries the time as qint32, which ends after about 24.8 days.
    if (ms > std::numeric_limits<qint32>::max()) {
        ReportError(QStringLiteral("P3Decoder: passing of %1 beyond the race's time range dropped").arg(transponder));
        return;
    }
    // A resend's old clock paired with the present PC counter would make the next Rebase compute
    // too small a race time.
    if (!resend)
        NoteClock(*clock);
    if (OnPassing)
        OnPassing(*this, DecoderId, resend, transponder, qint32(ms), strength, hits, lowBattery, voltage);
}

void TP3Decoder::ApplyStatus(const Fields &fields)
{
    // Fields missing from the record keep their last values. Field 0x07 is signed, so 0xFFFB is
    // -5; field 0x0C is in tenths, so 120 is 12.0.
    for (const auto &[type, value] : fields) {
        if (type == 0x01)
            Noise = qint32(Number(value, 2));
        else if (type == 0x07)
            Temperature = qint16(Number(value, 2));
        else if (type == 0x0C)
            Voltage = qint32(Number(value, 1)) / 10.0;
    }
    if (OnStatus)
        OnStatus(*this, DecoderId);
}

void TP3Decoder::ApplyVersion(const Fields &fields)
{
    // The build date counts days from 30 December 1899, where 1 January 1970 is day 25569: 43200
    // seconds give 25569.5, noon of that day.
    for (const auto &[type, value] : fields) {
        if (type == 0x01)
            DeviceType = DeviceTypeText(int(Number(value, 1)));
        else if (type == 0x02)
            Description = Text(value);
        else if (type == 0x03)
            Version = Text(value);
        else if (type == 0x04)
            BuildDate = double(Number(value, 4)) / 86400.0 + 25569.0;  // Unix seconds as a date-time
        else if (type == 0x08)
            Build = quint16(Number(value, 2));
    }
    if (OnVersion)
        OnVersion(*this, DecoderId);
}

void TP3Decoder::ApplyNetwork(const Fields &fields)
{
    QString staticIp, activeIp;
    bool autoAddress = false;
    quint8 mode = 0;
    for (const auto &[type, value] : fields) {
        if (type == 0x02)
            staticIp = Address(value);
        else if (type == 0x08)
            activeIp = Address(value);
        else if (type == 0x06)
            autoAddress = !value.isEmpty() && value[0] != 0;
        else if (type == 0x07)
            mode = quint8(Number(value, 1));
    }
    // One address is enough for the event; a record with neither is dropped.
    if (staticIp.isEmpty() && activeIp.isEmpty())
        return;
    if (OnDecoderFound)
        OnDecoderFound(*this, DecoderId, autoAddress, mode, staticIp, activeIp);
}

void TP3Decoder::ApplyStart(const Fields &fields)
{
    std::optional<quint64> clock;
    for (const auto &[type, value] : fields)
        if (type == 0x01 && !value.isEmpty())
            clock = Number(value, 8);
    // A clock out of range is none: the first passing gives the base.
    if (clock && *clock > MaxClockUs)
        clock.reset();
    if (WaitingStart) {
        // Cleared at once, so that a second start reply takes the path below and moves the base
        // instead of restarting the race at 0.
        WaitingStart = false;
        // A reply without a clock, or with 0, leaves the base to the first passing.
        const bool conocida = clock && *clock != 0;
        TimeBase = conocida ? qint64(*clock) : 0;
        baseKnown_ = conocida;
        // Forgets the clock of an earlier race; otherwise the first passing could look like a
        // clock restart and trigger Rebase.
        lastClock_.reset();
        if (conocida)
            NoteClock(*clock);
        // Set before the callback, so a handler already sees the race as started.
        Started = true;
        if (OnReadyToStart)
            OnReadyToStart(*this, DecoderId);
        return;
    }
    // Not asked for: while a race runs it tells that the decoder started afresh.
    if (Started && clock)
        Rebase(*clock, QStringLiteral("start reply not asked for"));
}

void TP3Decoder::ApplyError(const Fields &fields)
{
    // Reported when the record has no error code or an empty one.
    qint32 code = -999;
    QString text;
    for (const auto &[type, value] : fields) {
        if (type == 0x01 && !value.isEmpty())
            code = qint32(Number(value, 2));
        else if (type == 0x02)
            text = Text(value);
    }
    if (OnError)
        OnError(*this, DecoderId, code, text);
}

}  // namespace timing
