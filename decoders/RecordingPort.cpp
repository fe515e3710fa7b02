/*
 * Keeps a port's traffic in memory: writes pile up in Written, reads are cut from the front of
 * Replies, and OnWait may refill Replies in between.
 */
#include "RecordingPort.h"

#include "Exception.h"

namespace timing {

void RecordingPort::Configure(const QString &name, const TLineSettings &line)
{
    name_ = name;
    LineUsed = line;
}

void RecordingPort::Write(const QByteArray &bytes)
{
    if (FailWrites)
        throw platform::Exception(QStringLiteral("write failed"));
    Written += bytes;
}

QByteArray RecordingPort::ReadReply(int, qint64 maxBytes)
{
    // Takes what is queued, up to maxBytes; an empty script reads as no answer.
    const QByteArray reply = Replies.left(maxBytes);
    Replies.remove(0, reply.size());
    return reply;
}

void RecordingPort::WaitForData(int waitMs)
{
    if (OnWait)
        OnWait(waitMs);
}

}  // namespace timing
