#pragma once

#include "DecoderPort.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace timing {

class SerialWorker;

// The race window's serial port shared by the serial lap counters. The port is read on a reader thread of its own;
// received chunks reach OnRxChar on the UI thread ("in step with the window"), or on the reader thread itself when
// the delivery is set to the reader (the Kyosho lap counter). Opening, closing and errors are reported on the UI
// thread. Blocking exchanges (ReadReply) keep received bytes away from OnRxChar while they wait.
class TComPort : public QObject, public TDecoderPort {
    Q_OBJECT
public:
    enum class Entrega { Ventana, Lector };

    explicit TComPort(QObject *parent = nullptr);
    ~TComPort() override;

    std::function<void()> OnAfterOpen;
    // Received bytes; on the reader thread while the delivery is Lector.
    std::function<void(const QByteArray &chunk)> OnRxChar;
    // A port error; `fatal` when the device is gone (the port can no longer be used).
    std::function<void(const QString &error, bool fatal)> OnError;
    std::function<void()> OnAfterClose;

    void SetEntrega(Entrega entrega);
    Entrega GetEntrega() const;

    void Configure(const QString &name, const TLineSettings &line) override;
    QString Name() const override { return name_; }
    TLineSettings Line() const { return line_; }
    // Raises platform::Exception with the system's reason when the port cannot be opened.
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    void Write(const QByteArray &bytes) override;
    // Queues the bytes for the reader thread and returns at once; a failure reaches OnError.
    void Enviar(const QByteArray &bytes);
    QByteArray ReadReply(int waitMs, qint64 maxBytes) override;
    void WaitForData(int waitMs) override;

    // Runs `action` on the reader thread and waits for it: the decoder of a port that delivers there is touched
    // only from that thread.
    void EnLector(const std::function<void()> &action);

    // Serial ports of this machine (USB, ACM and on-board), for the log.
    static QStringList PuertosDetectados();

private:
    friend class SerialWorker;
    // Reader thread.
    void Received(QByteArray chunk);
    void Failed(const QString &error, bool fatal);
    // Delivers the pending chunks on the thread of the delivery.
    void ScheduleDrain();
    void Drain();

    QThread thread_;
    SerialWorker *worker_ = nullptr;
    QString name_;
    TLineSettings line_;
    mutable std::mutex mutex_;
    // Set by Open and Close on the reader thread, which alone opens and closes the port: IsOpen reads it without a
    // round trip to that thread.
    std::atomic<bool> abierto_{false};
    std::condition_variable arrived_;
    Entrega entrega_ = Entrega::Ventana;
    bool holding_ = false;
    bool drainQueued_ = false;
    QByteArray held_;
    std::deque<QByteArray> pending_;
};

}  // namespace timing
