#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace manager {

// Fetches the whole content of an http or https URL. Blocking, with time-outs and a size cap; certificates are
// checked; a status of 400 or more is an error. Errors throw platform::Exception.
class THttpDownload {
public:
    static constexpr qint64 DefaultMaxBytes = 64 << 20;

    explicit THttpDownload(QString userAgent) : userAgent_(std::move(userAgent)) {}

    // Writes the content to `stream` from position 0 and leaves it at position 0.
    void Download(const QString &url, QIODevice &stream) const;
    QByteArray Download(const QString &url) const;

    void SetTimeouts(int connectMs, int totalMs)
    {
        connectTimeoutMs_ = connectMs;
        totalTimeoutMs_ = totalMs;
    }
    void SetMaxBytes(qint64 maxBytes) { maxBytes_ = maxBytes; }
    const QString &UserAgent() const { return userAgent_; }

private:
    QString userAgent_;
    int connectTimeoutMs_ = 10000;
    int totalTimeoutMs_ = 30000;  // the whole download, however slowly it comes
    qint64 maxBytes_ = DefaultMaxBytes;
};

// The URL up to and including its last "/"; empty when it has none.
QString UrlBase(const QString &url);

}  // namespace manager
