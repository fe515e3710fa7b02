#pragma once

#include "DecoderPort.h"
#include "uDecoderProtocol.h"

namespace timing {

// Shared part of the ASCII lap counters whose frames run from a start character to an end character (Vetra,
// RiCino and the own lap counter): the framing and the lent serial port at 19200 8N1.
class DelimitedFrameDecoder : public TDecoder {
public:
    static TLineSettings Line();

    // Raises "commport interface is null" without a port; keeps it (never owned) and sets name and line.
    void SetupPort(TDecoderPort *port, const QString &portName);
    // When a port is lent and not open: sets it up, opens it (errors propagate) and leaves any frame.
    void Open(const QString &portName);
    void Close();
    // Write the start / stop request when the port is lent and open.
    virtual bool Start();
    virtual bool Stop();

    bool InFrame = false;
    TDecoderPort *Port = nullptr;

protected:
    DelimitedFrameDecoder(char start, char end, const char *routine);

    void ParseChunk(const QByteArray &chunk) override;
    // One frame without its delimiters.
    virtual void HandleFrame(const QByteArray &frame) = 0;
    bool PortReady() const { return Port && Port->IsOpen(); }
    // Writes a named request; false when the port is not ready.
    bool WriteRequest(TDecoderPort *port, const QString &request);

private:
    const char start_;
    const char end_;
    const char *routine_;
};

}  // namespace timing
