#pragma once

#include "DecoderPort.h"

#include <QObject>
#include <QSerialPort>

#include <functional>

namespace timing {

// The parity of a line setting as QSerialPort names it.
inline QSerialPort::Parity ParidadQt(Parity parity)
{
    switch (parity) {
    case Parity::Even:
        return QSerialPort::EvenParity;
    case Parity::Odd:
        return QSerialPort::OddParity;
    case Parity::Mark:
        return QSerialPort::MarkParity;
    case Parity::Space:
        return QSerialPort::SpaceParity;
    case Parity::None:
        break;
    }
    return QSerialPort::NoParity;
}

// A serial port for the decoders: configures and opens the line, writes commands and hands every received chunk
// to OnData on the thread that owns it. Blocking request/answer exchanges hold received data back from OnData.
class SerialTransport : public QObject, public TDecoderPort {
    Q_OBJECT
public:
    explicit SerialTransport(QObject *parent = nullptr);
    ~SerialTransport() override;

    std::function<void(const QByteArray &chunk)> OnData;

    void Configure(const QString &name, const TLineSettings &line) override;
    QString Name() const override { return name_; }
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void Write(const QByteArray &bytes) override;
    QByteArray ReadReply(int waitMs, qint64 maxBytes) override;
    void WaitForData(int waitMs) override;

    // "COMn" names the n-th serial port (/dev/ttyS<n-1>); any other name is used as it is.
    static QString DevicePath(const QString &name);

private:
    void Deliver();

    QSerialPort port_;
    QString name_;
    bool holding_ = false;
};

}  // namespace timing
