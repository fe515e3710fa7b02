/*
 * Runs a serial port on a thread of its own and hands the received bytes to the callbacks of
 * TComPort. SerialWorker holds the QSerialPort on the reader thread; TComPort reaches it through
 * EnLector, which waits for the result, or through Enviar, which does not. Incoming chunks go to
 * Received, which gives them to a waiting ReadReply, calls OnRxChar at once, or queues them in
 * pending_ for Drain. mutex_ guards that hand-over: the delivery mode, the queue and the bytes
 * held for a reply. Errors met outside a waiting call reach OnError through Failed.
 */
#include "ComPort.h"

#include "Exception.h"
#include "SerialTransport.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace timing {

// Owns the QSerialPort on the reader thread.
class SerialWorker : public QObject {
public:
    // The port is a child of the worker, so moveToThread takes it along, and both handlers then
    // run on the reader thread.
    explicit SerialWorker(TComPort &owner) : owner_(owner), port_(new QSerialPort(this))
    {
        connect(port_, &QSerialPort::readyRead, this, [this] {
            const QByteArray chunk = port_->readAll();
            if (!chunk.isEmpty())
                owner_.Received(chunk);
        });
        connect(port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
            ReportError(error);
        });
    }

    // Returns an empty text on success and the reason otherwise. A port that is already open
    // counts as success and keeps its present settings.
    QString Open(const QString &name, const TLineSettings &line)
    {
        if (port_->isOpen())
            return {};
        // QSerialPort emits errorOccurred from within open; the flag keeps ReportError from
        // announcing a failure that is returned here.
        opening_ = true;
        port_->setPortName(SerialTransport::DevicePath(name));
        port_->setBaudRate(line.BaudRate);
        port_->setDataBits(static_cast<QSerialPort::DataBits>(line.DataBits));
        port_->setParity(ParidadQt(line.ParityMode));
        port_->setStopBits(line.StopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
        port_->setFlowControl(line.CtsFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
        const bool ok = port_->open(QIODevice::ReadWrite);
        opening_ = false;
        lost_ = false;
        if (!ok) {
            // Taken before clearError, which resets the error text.
            const QString reason = port_->errorString();
            port_->clearError();
            return reason.isEmpty() ? QStringLiteral("cannot be opened") : reason;
        }
        if (line.Rts)
            port_->setRequestToSend(true);
        return {};
    }

    // True when there was a port to close, including one already closed here because its device went away.
    bool Close()
    {
        // The loss is reported once: the first Close after a device went away returns true, so
        // OnAfterClose still runs, and a second one returns false.
        const bool lost = std::exchange(lost_, false);
        if (!port_->isOpen())
            return lost;
        port_->close();
        port_->clearError();
        return true;
    }

    bool IsOpen() const { return port_->isOpen(); }

    QString Write(const QByteArray &bytes)
    {
        if (!port_->isOpen())
            return QStringLiteral("port not open");
        if (port_->write(bytes) != bytes.size())
            return port_->errorString();
        // Starts sending what the driver accepts now, without waiting for the rest.
        port_->flush();
        return {};
    }

private:
    void ReportError(QSerialPort::SerialPortError error)
    {
        switch (error) {
        case QSerialPort::NoError:
        case QSerialPort::TimeoutError:
            return;
        case QSerialPort::DeviceNotFoundError:
        case QSerialPort::PermissionError:
        case QSerialPort::OpenError:
            if (opening_)
                return;  // Open reports these itself
            break;
        default:
            break;
        }
        if (lost_)
            return;  // closing a hung-up line fails too
        // Other errors on a line that is still up are reported as not fatal, and the port stays
        // open.
        if (error != QSerialPort::ResourceError && !HungUp()) {
            owner_.Failed(port_->errorString(), false);
            return;
        }
        // For a hung-up line the port's own text may describe a leftover errno, so the text for
        // EIO is used instead.
        const QString text = error == QSerialPort::ResourceError ? port_->errorString() : qt_error_string(EIO);
        // The device is gone: close at once, or the hung-up line keeps the reader busy with the same error.
        lost_ = true;
        port_->close();
        port_->clearError();
        // Cleared before the report is queued, so IsOpen already gives false when OnError hears of
        // the loss.
        owner_.abierto_ = false;
        owner_.Failed(text, true);
    }

    // A device that went away (adapter unplugged, other end of a terminal closed) leaves its line hung up. A read
    // then gives EIO or 0 bytes depending on how far the kernel got, and for 0 bytes QSerialPort names the error
    // after whatever errno was left over: the line's own state is what tells.
    bool HungUp() const
    {
        // No events are requested because poll reports hang-up, error and invalid descriptor
        // regardless; the timeout of 0 makes it return at once.
        pollfd p{int(port_->handle()), 0, 0};
        return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    TComPort &owner_;
    QSerialPort *port_;
    bool opening_ = false;
    bool lost_ = false;
};

TComPort::TComPort(QObject *parent) : QObject(parent)
{
    // Created without a parent, since Qt does not move an object that has one to another thread.
    worker_ = new SerialWorker(*this);
    worker_->moveToThread(&thread_);
    thread_.setObjectName(QStringLiteral("serial reader"));
    thread_.start();
}

TComPort::~TComPort()
{
    OnAfterOpen = nullptr;
    OnRxChar = nullptr;
    OnError = nullptr;
    OnAfterClose = nullptr;
    SerialWorker *worker = worker_;
    // The worker is deleted on its own thread, where its port lives, and before that thread's
    // event loop ends. Writes queued earlier by Enviar run first. The destructor must not run on
    // the reader thread, which would then wait for itself.
    QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void TComPort::SetEntrega(Entrega entrega)
{
    const std::lock_guard lock(mutex_);
    entrega_ = entrega;
}

TComPort::Entrega TComPort::GetEntrega() const
{
    const std::lock_guard lock(mutex_);
    return entrega_;
}

// Runs the action on the reader thread and returns when it is done. A call from that thread, such
// as a Write inside OnRxChar, runs directly, because a blocking call to its own thread would
// deadlock.
void TComPort::EnLector(const std::function<void()> &action)
{
    if (QThread::currentThread() == &thread_)
        action();
    else
        QMetaObject::invokeMethod(worker_, action, Qt::BlockingQueuedConnection);
}

// Only stores the values; they take effect at the next Open that finds the port closed.
void TComPort::Configure(const QString &name, const TLineSettings &line)
{
    name_ = name;
    line_ = line;
}

void TComPort::Open()
{
    QString error;
    bool wasOpen = false;
    EnLector([&] {
        wasOpen = worker_->IsOpen();
        if (!wasOpen)
            error = worker_->Open(name_, line_);
        abierto_ = worker_->IsOpen();
    });
    // Thrown here and not inside the action, so the exception reaches the caller instead of
    // passing through the reader's event loop.
    if (!error.isEmpty())
        throw platform::Exception(QStringLiteral("%1: %2").arg(name_, error));
    if (!wasOpen && OnAfterOpen)
        OnAfterOpen();
}

void TComPort::Close()
{
    bool closed = false;
    EnLector([&] {
        closed = worker_->Close();
        abierto_ = false;
    });
    if (closed && OnAfterClose)
        OnAfterClose();
}

// Answers from a stored flag, without waiting for the reader thread.
bool TComPort::IsOpen() const { return abierto_; }

void TComPort::Write(const QByteArray &bytes)
{
    QString error;
    EnLector([&] { error = worker_->Write(bytes); });
    if (!error.isEmpty())
        throw platform::Exception(QStringLiteral("%1: %2").arg(name_, error));
}

void TComPort::Enviar(const QByteArray &bytes)
{
    // The name is copied now, so an error names the port as configured at the time of the call
    // even if Configure runs before the write.
    QMetaObject::invokeMethod(
        worker_,
        [this, bytes, name = name_] {
            const QString error = worker_->Write(bytes);
            if (!error.isEmpty())
                Failed(QStringLiteral("%1: %2").arg(name, error), false);
        },
        Qt::QueuedConnection);
}

void TComPort::Received(QByteArray chunk)
{
    std::unique_lock lock(mutex_);
    if (holding_) {
        held_ += chunk;
        arrived_.notify_all();
        return;
    }
    // Direct delivery needs an empty queue; otherwise this chunk would overtake older ones still
    // waiting for Drain.
    if (entrega_ == Entrega::Lector && pending_.empty()) {
        // The handler runs unlocked, as it may call methods that take mutex_ themselves.
        lock.unlock();
        if (OnRxChar)
            OnRxChar(chunk);
        return;
    }
    pending_.push_back(std::move(chunk));
    arrived_.notify_all();
    ScheduleDrain();
}

void TComPort::ScheduleDrain()
{
    // Called with mutex_ held.
    if (drainQueued_)
        return;
    // One queued Drain takes all that has gathered, so no second is posted until it has run. Its
    // thread is chosen here: the reader's for Entrega::Lector, otherwise that of this object.
    drainQueued_ = true;
    QObject *target = entrega_ == Entrega::Lector ? static_cast<QObject *>(worker_) : this;
    QMetaObject::invokeMethod(target, [this] { Drain(); }, Qt::QueuedConnection);
}

void TComPort::Failed(const QString &error, bool fatal)
{
    QMetaObject::invokeMethod(
        this,
        [this, error, fatal] {
            if (OnError)
                OnError(error, fatal);
        },
        Qt::QueuedConnection);
}

void TComPort::Drain()
{
    std::deque<QByteArray> chunks;
    {
        const std::lock_guard lock(mutex_);
        // The queue is emptied under the lock and delivered outside it, so the reader can go on
        // adding chunks while handlers run.
        chunks.swap(pending_);
        drainQueued_ = false;
    }
    for (const QByteArray &chunk : chunks)
        if (OnRxChar)
            OnRxChar(chunk);
}

// Waits up to waitMs for maxBytes bytes and returns what came, possibly less or nothing. With
// maxBytes 4, 2 bytes pending and 5 more arriving, the reply is the first 4 and the other 3 go
// back to the queue for OnRxChar. Not for the reader thread: blocked here, it could not fetch the
// bytes awaited.
QByteArray TComPort::ReadReply(int waitMs, qint64 maxBytes)
{
    if (!IsOpen())
        return {};
    std::unique_lock lock(mutex_);
    holding_ = true;
    // Bytes read from the port but not yet handed on belong to the exchange, as they would if still unread.
    held_.clear();
    for (const QByteArray &chunk : pending_)
        held_ += chunk;
    pending_.clear();
    arrived_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return held_.size() >= maxBytes; });
    holding_ = false;
    const QByteArray reply = held_.left(maxBytes);
    const QByteArray rest = held_.mid(maxBytes);
    held_.clear();
    if (!rest.isEmpty()) {
        pending_.push_back(rest);
        ScheduleDrain();
    }
    return reply;
}

void TComPort::WaitForData(int waitMs)
{
    {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return !pending_.empty(); });
        if (entrega_ == Entrega::Lector)
            return;  // the reader thread delivers
    }
    // Delivers on the calling thread before returning; a Drain already queued then finds nothing
    // left, which does no harm.
    Drain();
}

QStringList TComPort::PuertosDetectados()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString path = info.systemLocation();
        // Keeps USB adapters and built-in serial ports, and drops other kinds of device.
        if (path.startsWith(QLatin1String("/dev/ttyUSB")) || path.startsWith(QLatin1String("/dev/ttyACM")) ||
            path.startsWith(QLatin1String("/dev/ttyS")))
            names << path;
    }
    return names;
}

}  // namespace timing

#include "moc_ComPort.cpp"
