/*
 * Drives a serial line through QSerialPort, with two ways of receiving. Normally readyRead calls
 * Deliver, which passes all buffered bytes to OnData. During ReadReply, holding_ makes Deliver
 * return at once, so the answer stays in the port's buffer for the caller. Configure comes before
 * Open, as it sets the port name.
 */
#include "SerialTransport.h"

#include "Exception.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace timing {

SerialTransport::SerialTransport(QObject *parent) : QObject(parent)
{
    connect(&port_, &QSerialPort::readyRead, this, &SerialTransport::Deliver);
}

SerialTransport::~SerialTransport() = default;

QString SerialTransport::DevicePath(const QString &name)
{
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const auto match = com.match(name.trimmed());
    // COM3 gives /dev/ttyS2. COM0, or a number too large for int, which toInt turns into 0, is
    // returned unchanged.
    if (match.hasMatch() && match.captured(1).toInt() > 0)
        return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    return name;
}

void SerialTransport::Configure(const QString &name, const TLineSettings &line)
{
    name_ = name;
    port_.setPortName(DevicePath(name));
    port_.setBaudRate(line.BaudRate);
    port_.setDataBits(static_cast<QSerialPort::DataBits>(line.DataBits));
    port_.setParity(ParidadQt(line.ParityMode));
    port_.setStopBits(line.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    port_.setFlowControl(line.CtsFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    if (port_.isOpen())
        port_.setRequestToSend(line.Rts);
}

void SerialTransport::Open()
{
    if (port_.isOpen())
        return;
    if (!port_.open(QIODevice::ReadWrite))
        throw platform::Exception(QStringLiteral("%1: %2").arg(name_, port_.errorString()));
}

void SerialTransport::Close()
{
    if (port_.isOpen())
        port_.close();
}

bool SerialTransport::IsOpen() const
{
    return port_.isOpen();
}

void SerialTransport::Write(const QByteArray &bytes)
{
    if (!port_.isOpen())
        throw platform::Exception(QStringLiteral("%1: port not open").arg(name_));
    // A short count or -1 means the port did not take the whole command.
    if (port_.write(bytes) != bytes.size())
        throw platform::Exception(QStringLiteral("%1: %2").arg(name_, port_.errorString()));
    port_.flush();
}

QByteArray SerialTransport::ReadReply(int waitMs, qint64 maxBytes)
{
    if (!port_.isOpen())
        return {};
    // waitForReadyRead emits readyRead itself, so without this flag Deliver would empty the buffer
    // before the read below.
    holding_ = true;
    QDeadlineTimer deadline(waitMs);
    // Waits out the full time even when bytes have come, because an answer may arrive in pieces
    // and its end is not known here.
    while (!deadline.hasExpired()) {
        port_.flush();
        if (!port_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))
            && port_.error() != QSerialPort::TimeoutError && port_.error() != QSerialPort::NoError)
            break;  // the device went away: no answer will come
    }
    holding_ = false;
    const QByteArray reply = port_.read(maxBytes);
    // The signal for bytes beyond maxBytes has already passed while held, so Deliver is queued for
    // them; it runs after the caller has its reply.
    if (port_.bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SerialTransport::Deliver, Qt::QueuedConnection);
    return reply;
}

void SerialTransport::WaitForData(int waitMs)
{
    // Nothing is held here, so OnData may be called before this returns.
    if (port_.isOpen())
        port_.waitForReadyRead(waitMs);
}

void SerialTransport::Deliver()
{
    // The queued call from ReadReply may arrive after the port was closed.
    if (holding_ || !port_.isOpen())
        return;
    const QByteArray chunk = port_.readAll();
    if (!chunk.isEmpty() && OnData)
        OnData(chunk);
}

}  // namespace timing

#include "moc_SerialTransport.cpp"
