/*
 * Queues received chunks and hands them one at a time to the subclass's ParseChunk, and supplies
 * the framing, logging and error reporting that subclasses share. The outermost ProcessDataFrom
 * call drains Queue, while a call made from an event handler only appends to it, so parsing does
 * not nest. Buffer holds an unfinished frame from one chunk to the next. Exceptions are turned
 * into log lines and OnMessage errors, so one bad frame or chunk does not stop the ones behind it.
 */
#include "uDecoderProtocol.h"

#include "DecoderClock.h"
#include "Exception.h"
#include "RecordSilence.h"

#include <QLoggingCategory>

namespace timing {

Q_LOGGING_CATEGORY(lcDecoder, "kolvar.decoder")

namespace {

// Sets the busy flag for the lifetime of the drain loop, whatever leaves it.
class BusyGuard {
public:
    explicit BusyGuard(bool &flag) : flag_(flag) { flag_ = true; }
    // Runs during unwinding too: a flag left set would make later chunks queue up with no loop to
    // parse them.
    ~BusyGuard() { flag_ = false; }
    BusyGuard(const BusyGuard &) = delete;
    BusyGuard &operator=(const BusyGuard &) = delete;

private:
    bool &flag_;
};

QString CurrentExceptionText()
{
    // Rethrows the exception in flight to recover its type. Outside a catch block the bare throw
    // would end the program.
    try {
        throw;
    } catch (const std::exception &e) {
        return platform::ExceptionText(e);
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

}  // namespace

TDecoder::TDecoder() = default;
TDecoder::~TDecoder() = default;

void TDecoder::ProcessData(const QByteArray &chunk)
{
    ProcessDataFrom(0, chunk);
}

void TDecoder::ProcessDataFrom(quintptr source, const QByteArray &chunk)
{
    // Queued before the busy test, so a nested call leaves its chunk for the running loop, in
    // order of arrival.
    Queue.push_back({chunk, source});
    if (Busy)
        return;  // the loop further up the stack parses it
    Drain();
}

void TDecoder::Drain()
{
    BusyGuard guard(Busy);
    while (!Queue.empty()) {
        // Copy: a handler may clear the queue (ClearBuffer does not, but a subclass might).
        const QueuedChunk chunk = Queue.front();
        chunkSource_ = chunk.source;
        try {
            ParseChunk(chunk.bytes);
        } catch (...) {
            // Only an OnMessage handler that throws gets here; the rest of this chunk is lost, the next is parsed.
            qCWarning(lcDecoder) << "ProcessData:" << CurrentExceptionText();
        }
        if (!Queue.empty())
            Queue.pop_front();
    }
}

void TDecoder::ClearBuffer()
{
    Buffer.clear();
}

QByteArray TDecoder::BuildRequest(const QString &) const
{
    return {};
}

void TDecoder::SetClock(TDecoderClock *clock)
{
    clock_ = clock;
}

TDecoderClock &TDecoder::Clock() const
{
    return clock_ ? *clock_ : SteadyDecoderClock::Instance();
}

void TDecoder::ReportFrameFailure(const char *routine)
{
    const QString text = QStringLiteral("%1: %2").arg(QLatin1String(routine), CurrentExceptionText());
    Log(4, text);
    ReportError(text);
}

void TDecoder::ReportMessage(const QString &text)
{
    if (OnMessage)
        OnMessage(*this, text, MessageKind::Device);
}

void TDecoder::ReportError(const QString &text)
{
    if (OnMessage)
        OnMessage(*this, text, MessageKind::Error);
}

void TDecoder::Log(int level, const QString &text)
{
    if (OnLog)
        OnLog(level, text);
    else
        qCInfo(lcDecoder).noquote() << text;
}

bool TDecoder::AppendToFrame(char byte)
{
    // Tested before appending: 1024 bytes still fit, and the next byte is discarded together with
    // the whole frame.
    if (Buffer.size() >= MaxFrameBytes) {
        const QString text = QStringLiteral("Frame longer than %1 bytes dropped").arg(MaxFrameBytes);
        Buffer.clear();
        Log(4, text);
        ReportError(text);
        return false;
    }
    Buffer.append(byte);
    return true;
}

bool TDecoder::AppendCrLfLineByte(char byte, bool &prevCr)
{
    if (!AppendToFrame(byte)) {
        prevCr = false;
        return false;
    }
    if (!prevCr) {
        prevCr = byte == '\r';
        return false;
    }
    // Buffer is left filled here; the caller has to take the line and empty it.
    if (byte == '\n')
        return true;
    prevCr = false;
    return false;
}

void TDecoder::DropPartialAfterSilence(const RecordSilence &silence, const char *routine)
{
    if (!silence.PartialIsStale(Clock(), !Buffer.isEmpty()))
        return;
    // Built before the clear, because the text lists the dropped bytes.
    const QString text = QStringLiteral("%1: partial record %2 dropped after a silence")
                             .arg(QLatin1String(routine), QString::fromLatin1(Buffer.toHex(' ').toUpper()));
    Buffer.clear();
    Log(4, text);
    ReportError(text);
}

RequestParts SplitRequest(const QString &request)
{
    // " Blink=300,200" gives the name "blink" and the argument "300,200"; the argument is passed
    // on untrimmed and in its own case.
    RequestParts parts;
    const qsizetype eq = request.indexOf(u'=');
    if (eq < 0) {
        parts.name = request.trimmed().toLower();
    } else {
        parts.name = request.left(eq).trimmed().toLower();
        parts.argument = request.mid(eq + 1);
        parts.hasArgument = true;
    }
    return parts;
}

}  // namespace timing
