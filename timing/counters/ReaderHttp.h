#pragma once

#include "uCronoNetDecoder.h"

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace timing {

// The CronoNet reader's HTTP requests through libcurl, on a thread of their own so that a slow or absent reader
// never holds up the race window. Requests run one after the other in the order given, each with a time-out; Get
// returns at once. A failure is reported on the thread that created the object. The Authorization value is never
// logged.
class TReaderHttp : public TCronoNetHttp {
public:
    explicit TReaderHttp(int timeoutMs = 5000);
    ~TReaderHttp() override;  // requests not yet started are dropped; a running one ends by its time-out
    TReaderHttp(const TReaderHttp &) = delete;
    TReaderHttp &operator=(const TReaderHttp &) = delete;

    void Get(const QString &url, const QByteArray &authorization) override;

    // A request failed: its URL (which carries no credentials) and the reason.
    std::function<void(const QString &url, const QString &error)> OnFallo;
    // A request was answered (any status below 400).
    std::function<void(const QString &url)> OnRespuesta;

    // Runs one request on the calling thread; returns the error text, empty on success.
    static QString Ejecutar(const QString &url, const QByteArray &authorization, int timeoutMs);

private:
    struct Request {
        QString url;
        QByteArray authorization;
    };
    void Run();

    int timeoutMs_;
    QObject context_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace timing
