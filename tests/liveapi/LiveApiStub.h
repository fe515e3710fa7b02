#pragma once

#include "HttpStub.h"
#include "uLiveApi.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <memory>

namespace testsupport {

inline QByteArray LiveTlsFile(const char *name)
{
    QFile file(QStringLiteral(KOLVAR_SOURCE_DIR "/tests/liveapi/tls/") + QLatin1String(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

inline QSslConfiguration LiveTls()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(LiveTlsFile("loopback.crt")));
    tls.setPrivateKey(QSslKey(LiveTlsFile("loopback.key"), QSsl::Rsa));
    return tls;
}

// An HTTPS stub of the results service whose certificate the client trusts through the test CA.
class LiveApiStub {
public:
    LiveApiStub() : tls_(LiveTls()), stub(&tls_)
    {
        manager::TLiveApi::SetCaBundle(QStringLiteral(KOLVAR_SOURCE_DIR "/tests/liveapi/tls/test-ca.crt"));
    }
    ~LiveApiStub() { manager::TLiveApi::SetCaBundle({}); }

    QByteArray Api() const { return stub.Url(QStringLiteral("/api")).toLatin1(); }
    void Serve(const QString &request, int status, const QByteArray &body, const QByteArray &headers = {})
    {
        stub.Serve(QStringLiteral("/api/api.php?rquest=") + request, {status, body, false, headers});
    }
    void Serve(const QString &request, const HttpStub::Response &response)
    {
        stub.Serve(QStringLiteral("/api/api.php?rquest=") + request, response);
    }

private:
    QSslConfiguration tls_;

public:
    HttpStub stub;
};

// The results-service stub on a thread of its own, so that the window's blocking requests run on the test's
// (the window's) thread.
class StubThread {
    template <class F>
    auto Run(F f)
    {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            QMetaObject::invokeMethod(&contexto_, f, Qt::BlockingQueuedConnection);
        } else {
            R result{};
            QMetaObject::invokeMethod(&contexto_, [&] { result = f(); }, Qt::BlockingQueuedConnection);
            return result;
        }
    }

public:
    StubThread()
    {
        thread_.start();
        contexto_.moveToThread(&thread_);
        Run([this] { stub_ = std::make_unique<LiveApiStub>(); });
        api_ = Run([this] { return stub_->Api(); });
    }
    ~StubThread()
    {
        QThread *principal = QThread::currentThread();
        Run([this, principal] {
            stub_.reset();
            contexto_.moveToThread(principal);
        });
        thread_.quit();
        thread_.wait();
    }
    QByteArray Api() const { return api_; }
    void Serve(const QString &request, int status, const QByteArray &body, const QByteArray &headers = {})
    {
        Run([&] { stub_->Serve(request, status, body, headers); });
    }
    void Serve(const QString &request, const HttpStub::Response &response)
    {
        Run([&] { stub_->Serve(request, response); });
    }
    QList<QByteArray> Requests() { return Run([this] { return stub_->stub.Requests(); }); }
    // The request names ("userLogon", "event", ...) in arrival order.
    QStringList Names()
    {
        QStringList names;
        for (const QByteArray &r : Requests()) {
            const QByteArray line = r.left(r.indexOf("\r\n"));
            const int at = line.indexOf("rquest=");
            names << QString::fromLatin1(line.mid(at + 7, line.indexOf(' ', at) - at - 7)).section(QLatin1Char('&'), 0, 0);
        }
        return names;
    }

private:
    QThread thread_;
    QObject contexto_;
    std::unique_ptr<LiveApiStub> stub_;
    QByteArray api_;
};

// Watches the window's event loop while a button's request runs: the longest gap between ticks of a timer on the UI
// thread, and whether the progress box came up (then `alVerla` runs once with it).
struct Latido {
    explicit Latido(QWidget &ventana, std::function<void(QProgressDialog &)> alVerla = {})
    {
        reloj.start();
        QObject::connect(&timer, &QTimer::timeout, [this, &ventana, alVerla = std::move(alVerla)] {
            mayorHueco = std::max(mayorHueco, reloj.restart());
            auto *progreso = ventana.findChild<QProgressDialog *>(QStringLiteral("EsperaServicio"));
            if (progreso && progreso->isVisible() && !visto) {
                visto = true;
                if (alVerla)
                    alVerla(*progreso);
            }
        });
        timer.start(20);
    }
    // Up to now: a loop that never ticked counts from the start.
    qint64 MayorHueco() const { return std::max(mayorHueco, reloj.elapsed()); }
    QTimer timer;
    QElapsedTimer reloj;
    qint64 mayorHueco = 0;
    bool visto = false;
};

}  // namespace testsupport
