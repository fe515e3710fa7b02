/*
 * Sets up a local HTTPS server that stands in for the results service, so client code can run its
 * real requests and certificate checks against canned replies.
 */
#pragma once

#include "HttpStub.h"
#include "uLiveApi.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace testsupport {

inline QByteArray LiveTlsFile(const char *name)
{
    QFile file(QStringLiteral(KOLVAR_SOURCE_DIR "/tests/manager/web/tls/") + QLatin1String(name));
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
        manager::TLiveApi::SetCaBundle(QStringLiteral(KOLVAR_SOURCE_DIR "/tests/manager/web/tls/test-ca.crt"));
    }
    // The CA bundle is shared by the whole process, so it goes back to empty here and two of these
    // objects should not overlap.
    ~LiveApiStub() { manager::TLiveApi::SetCaBundle({}); }

    QByteArray Api() const { return stub.Url(QStringLiteral("/api")).toLatin1(); }
    void Serve(const QString &request, int status, const QByteArray &body, const QByteArray &headers = {})
    {
        stub.Serve(QStringLiteral("/api/api.php?rquest=") + request, {status, body, false, headers});
    }

private:
    // Declared before stub, which is built with its address and must not outlive it.
    QSslConfiguration tls_;

public:
    HttpStub stub;
};

}  // namespace testsupport
