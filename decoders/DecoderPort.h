#pragma once

#include <QByteArray>
#include <QString>

namespace timing {

enum class Parity : char { None = 'N', Even = 'E', Odd = 'O', Mark = 'M', Space = 'S' };

// Line parameters of a serial lap counter.
struct TLineSettings {
    qint32 BaudRate = 9600;
    int DataBits = 8;
    Parity ParityMode = Parity::None;
    int StopBits = 1;
    bool CtsFlow = false;  // CTS output flow control
    bool Rts = false;      // RTS line on

    bool operator==(const TLineSettings &) const = default;
};

// The transport a decoder writes its commands to: the race window's shared serial port (lent, never owned) or a
// network connection. Decoders never read it in their receive path: received chunks come through ProcessData.
class TDecoderPort {
public:
    virtual ~TDecoderPort() = default;

    virtual void Configure(const QString &name, const TLineSettings &line) = 0;
    virtual QString Name() const = 0;
    // Raises platform::Exception when the port cannot be opened.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Raises platform::Exception when the bytes cannot be written.
    virtual void Write(const QByteArray &bytes) = 0;

    // Blocking request/answer exchange: keeps what arrives for `waitMs` away from the decoder, then gives up to
    // `maxBytes` of it. Bytes not taken reach the decoder as usual afterwards.
    virtual QByteArray ReadReply(int waitMs, qint64 maxBytes) = 0;
    // Lets received data reach the decoder for up to `waitMs` (used while a handshake is awaited).
    virtual void WaitForData(int waitMs) = 0;
};

// A serial description "port,baud,data bits,parity,stop bits" (for example "COM1,2400,8,N,1"). Missing or
// unreadable values keep the defaults of TLineSettings; returns the port name.
QString ParseLineDescription(const QString &description, TLineSettings &line);

}  // namespace timing
