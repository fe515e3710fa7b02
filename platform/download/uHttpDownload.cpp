/*
 * Fetches a URL with libcurl into memory, and from there into a stream if the caller gives one.
 * Each call makes its own curl handle and a Sink, which the Receive callback fills while
 * curl_easy_perform blocks. The size cap, the transfer result and the HTTP status are then checked
 * in that order.
 */
#include "uHttpDownload.h"

#include "Exception.h"

#include <QBuffer>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace manager {

namespace {

struct Sink {
    QByteArray bytes;
    qint64 maxBytes = 0;
    bool tooLarge = false;
};

// curl calls this for each chunk. Content of exactly maxBytes passes: with a cap of 100 and 90
// bytes held, 10 more are stored but 11 are refused. The flag tells this stop from other write
// errors.
size_t Receive(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t n = size * count;
    if (sink->bytes.size() + static_cast<qint64>(n) > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    sink->bytes.append(data, static_cast<qsizetype>(n));
    return n;
}

void InitCurlOnce()
{
    // Global initialisation must be finished before a handle is made; call_once makes concurrent
    // first callers wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

QByteArray THttpDownload::Download(const QString &url) const
{
    InitCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw platform::Exception(QStringLiteral("Cannot start the HTTP client"));
    // curl keeps only the pointer to this list, so the list must outlive the transfer.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, "Cache-Control: no-cache"), curl_slist_free_all);

    Sink sink;
    sink.maxBytes = maxBytes_;
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toUtf8();
    const QByteArray agent = userAgent_.toUtf8();
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // Only web addresses: a URL from a file must not read local files or reach other services.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs_));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeoutMs_));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Refuses early a body whose announced length is over the cap; Receive catches one that
    // announces no length.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes_));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode result = curl_easy_perform(c);
    if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        throw platform::Exception(
            QStringLiteral("Cannot open URL %1: the content exceeds %2 bytes").arg(url).arg(maxBytes_));
    if (result != CURLE_OK) {
        const QString reason = QString::fromUtf8(error[0] ? error : curl_easy_strerror(result));
        throw platform::Exception(QStringLiteral("Cannot open URL %1: %2").arg(url, reason));
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // curl counts an error page as a successful transfer, so the status needs its own test.
    if (status >= 400)
        throw platform::Exception(QStringLiteral("Cannot open URL %1: HTTP status %2").arg(url).arg(status));
    return sink.bytes;
}

void THttpDownload::Download(const QString &url, QIODevice &stream) const
{
    // Fetching everything first leaves the stream untouched when the download fails.
    const QByteArray bytes = Download(url);
    stream.seek(0);
    if (stream.write(bytes) != bytes.size())
        throw platform::Exception(QStringLiteral("Cannot store the content of %1").arg(url));
    stream.seek(0);
}

QString UrlBase(const QString &url)
{
    // The slash itself is kept: "a/b/c.xml" gives "a/b/".
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : url.left(slash + 1);
}

}  // namespace manager
