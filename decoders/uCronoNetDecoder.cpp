/*
 * Turns reading lines pushed by several network clients into car passings in race milliseconds.
 * Start clears the reader, requests the marker and forgets the old time base. ParseChunk joins
 * each client's pieces into lines, keeping unfinished ones in lines_ by client, and HandleLine
 * converts each line's stamp. A disconnect may happen while a line is being handled, which
 * sourceGone_ passes back to ParseChunk.
 */
#include "uCronoNetDecoder.h"

#include "Exception.h"
#include "TextConversion.h"

#include <QDateTime>

namespace timing {

namespace {

// Reading time stamp "YYYY-MM-DD hh:mm:ss.zzz"; the separators are not checked.
qint64 StampMs(const QString &stamp)
{
    // Positions are 1-based, and whatever follows the 23rd character is ignored, such as a CR
    // before the LF.
    auto part = [&](int from, int count) { return StrictInt(stamp.mid(from - 1, count)); };
    const QDate date(part(1, 4), part(6, 2), part(9, 2));
    const QTime time(part(12, 2), part(15, 2), part(18, 2), part(21, 3));
    // Digits can parse and still name no real moment, such as 2023-02-30; raising the same
    // exception type lets HandleLine report both cases alike.
    if (!date.isValid() || !time.isValid())
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(stamp));
    // Read as UTC, so no daylight-saving change can distort the difference between two stamps.
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
}

}  // namespace

void TCrononetDecoder::ClientConnected(quintptr client)
{
    Client = client;
}

void TCrononetDecoder::ClientDisconnected(quintptr client)
{
    // A newer connection may have replaced this one, and its id must survive the older one's
    // disconnect.
    if (Client == client)
        Client.reset();
    lines_.remove(client);
    // ParseChunk has already taken this client's entry out of lines_, so the removal above cannot
    // reach it; the flag stops ParseChunk from putting it back.
    if (IsBusy() && ChunkSource() == client)
        sourceGone_ = true;
}

QString TCrononetDecoder::RequestUrl(const QString &path) const
{
    return QStringLiteral("http://%1:%2/%3").arg(Host).arg(HttpPort).arg(path);
}

QByteArray TCrononetDecoder::Authorization() const
{
    return "Basic " + (User + u':' + Password).toUtf8().toBase64();
}

bool TCrononetDecoder::Start()
{
    if (!Http)
        throw platform::Exception(QStringLiteral("CronoNet reader interface is not set"));
    Http->Get(RequestUrl(QStringLiteral("clear")), Authorization());
    Http->Get(RequestUrl(QStringLiteral("step?id=%1").arg(MarkerId)), Authorization());
    // Reached only when both requests succeed; if Get throws, the previous base stays.
    TimeBase.reset();
    return true;
}

void TCrononetDecoder::ProcessData(quintptr client, const QByteArray &text)
{
    ProcessDataFrom(client, text);
}

void TCrononetDecoder::ParseChunk(const QByteArray &chunk)
{
    // Worked on a copy: a handler may disconnect the client while its line is parsed.
    QByteArray line = lines_.take(ChunkSource());
    sourceGone_ = false;
    for (char byte : chunk) {
        if (byte != '\n') {
            // Bounds what a client that never sends LF can make the decoder hold.
            if (line.size() >= MaxFrameBytes) {
                line.clear();
                ReportError(QStringLiteral("Frame longer than %1 bytes dropped").arg(MaxFrameBytes));
            }
            line.append(byte);
            continue;
        }
        const QByteArray complete = line;
        line.clear();
        DispatchFrame("TCrononetDecoder.ProcessData", [&] { HandleLine(complete); });
    }
    if (!line.isEmpty() && !sourceGone_)
        lines_.insert(ChunkSource(), line);
}

void TCrononetDecoder::HandleLine(const QByteArray &bytes)
{
    const QString line = DeviceText(bytes);
    try {
        const qsizetype first = line.indexOf(u',');
        const qsizetype second = first < 0 ? -1 : line.indexOf(u',', first + 1);
        const QString field2 = first < 0 ? QString() : line.mid(first + 1, second < 0 ? -1 : second - first - 1);
        const QString field3 = second < 0 ? QString() : line.mid(second + 1);
        // Only the last five characters identify the transponder, and they are what is compared
        // with MarkerId.
        const QString identifier = field2.right(5);
        const qint64 stamp = StampMs(field3);
        if (identifier == MarkerId) {
            TimeBase = stamp;
            return;
        }
        // Without a marker the first reading becomes race time 0 and is itself reported at 0 ms. A
        // marker arriving later replaces that base.
        if (!TimeBase)
            TimeBase = stamp;
        // With a base of 10:00:00.000, a stamp of 10:01:02.500 is reported as 62500 ms.
        if (OnRegisterCar)
            OnRegisterCar(*this, identifier, static_cast<qint32>(stamp - *TimeBase));
    } catch (const platform::EConvertError &e) {
        ReportError(QStringLiteral("Frame [%1]. Error: %2").arg(line, e.message()));
    }
}

}  // namespace timing
