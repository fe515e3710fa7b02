#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>

namespace timing {

class TDecoderPort;
class TDecoderClock;
class RecordSilence;

// One passing as the decoders report it. Fields a device lacks stay 0.
struct TDetection {
    qint32 Tag = 0;
    QString Transponder;  // as the decoder formats it; compared as text
    qint32 TimeMs = 0;    // device time on the decoder's own time base
    qint32 Hits = 0;
    qint32 Level = 0;
    qint32 Battery = 0;
};

// What an OnMessage text is: something the device said, or an error met while decoding.
enum class MessageKind { Device, Error };

// Base of every lap-counter decoder: bytes in, events out. A decoder knows nothing of the race; the race window
// feeds it received chunks and writes the bytes it returns (or lets it write through a lent port).
class TDecoder {
public:
    TDecoder();
    virtual ~TDecoder();
    TDecoder(const TDecoder &) = delete;
    TDecoder &operator=(const TDecoder &) = delete;

    // Events; each fires only when assigned. They run inside ProcessData, on the caller's thread.
    std::function<void(TDecoder &sender, qint32 value)> OnClockReset;
    std::function<void(TDecoder &sender, const TDetection &passing)> OnDetection;
    std::function<void(TDecoder &sender, const QString &text, MessageKind kind)> OnMessage;
    std::function<void(TDecoder &sender, qint32 value, double number)> OnValue;
    // Diagnostic lines for the event log (level as the event log counts them).
    std::function<void(int level, const QString &text)> OnLog;

    quint8 DecoderKind = 0;

    // Bytes to send when a race starts / stops (empty: nothing to send). Decoders that are started through
    // their own operations return empty here.
    virtual QByteArray StartCommand() { return {}; }
    virtual QByteArray StopCommand() { return {}; }

    // Accepts one received chunk (any length, any split of frames). Events fire synchronously inside the call;
    // a chunk that arrives while an event handler runs (re-entry) is parsed afterwards by the running loop.
    virtual void ProcessData(const QByteArray &chunk);
    // The same for a decoder fed by several connections or transports: `source` names the one the chunk came
    // from, so that a subclass keeps a partial frame per source instead of mixing them.
    void ProcessDataFrom(quintptr source, const QByteArray &chunk);

    void ClearBuffer();

    // Bytes of a named request ("start", "stop", protocol-specific names; "name=argument" where the request
    // takes one), without changing the decoder's state. Empty when the protocol has no such request.
    virtual QByteArray BuildRequest(const QString &request) const;

    // Largest frame or line kept while waiting for its end; a longer one is dropped with an error.
    static constexpr qsizetype MaxFrameBytes = 1024;

    bool IsBusy() const { return Busy; }
    qsizetype BufferedBytes() const { return Buffer.size(); }

    // The injected performance counter; a steady system clock unless set.
    void SetClock(TDecoderClock *clock);
    TDecoderClock &Clock() const;

protected:
    // The framing step of the subclass: parse the bytes of one queued chunk.
    virtual void ParseChunk(const QByteArray &chunk) = 0;
    // Source of the chunk being parsed (0 unless given to ProcessDataFrom).
    quintptr ChunkSource() const { return chunkSource_; }

    // Runs one frame's handling: an exception (also one thrown by an event handler) is reported and parsing
    // goes on with the next frame.
    template <typename Handle>
    void DispatchFrame(const char *routine, Handle &&handle)
    {
        try {
            handle();
        } catch (...) {
            ReportFrameFailure(routine);
        }
    }
    // Reports the exception being handled; only to be called from a catch block.
    void ReportFrameFailure(const char *routine);

    void ReportMessage(const QString &text);
    void ReportError(const QString &text);
    void Log(int level, const QString &text);

    // Appends a byte to Buffer; a frame that outgrows MaxFrameBytes is dropped (reported) and false returned.
    bool AppendToFrame(char byte);

    // Appends one byte of a CR LF line whose CR flag survives the LF, so that CR LF LF ends a second line made
    // of the LF alone. True when Buffer holds a complete line, CR LF included.
    bool AppendCrLfLineByte(char byte, bool &prevCr);

    // Binary protocols: drops (and reports) a partial record that waited in Buffer through a silence.
    void DropPartialAfterSilence(const RecordSilence &silence, const char *routine);

    QByteArray Buffer;

private:
    void Drain();

    struct QueuedChunk {
        QByteArray bytes;
        quintptr source = 0;
    };
    std::deque<QueuedChunk> Queue;
    bool Busy = false;
    quintptr chunkSource_ = 0;
    TDecoderClock *clock_ = nullptr;
};

// Reads "name=argument" requests.
struct RequestParts {
    QString name;
    QString argument;
    bool hasArgument = false;
};
RequestParts SplitRequest(const QString &request);

}  // namespace timing
