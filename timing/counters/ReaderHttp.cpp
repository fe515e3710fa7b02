/*
 * Runs HTTP GET requests on a worker thread and posts each outcome to the thread that created the
 * object. Get queues a request and wakes Run, which executes it and hands the result to context_.
 * That thread needs a running event loop, or the handlers are not called.
 */
#include "ReaderHttp.h"

#include <curl/curl.h>

#include <mutex>

namespace timing {

namespace {

void InitCurl()
{
    static std::once_flag once;
    // Done once for the process; Ejecutar asks for it too, since as a static method it can run
    // without an object.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Discard(char *, size_t size, size_t count, void *)
{
    // A smaller count than was offered would make libcurl abort the transfer as a write error.
    return size * count;  // the answer is not read
}

}  // namespace

TReaderHttp::TReaderHttp(int timeoutMs) : timeoutMs_(timeoutMs)
{
    InitCurl();
    // Started in the body, when every member that Run uses is already built.
    thread_ = std::thread([this] { Run(); });
}

TReaderHttp::~TReaderHttp()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // Waits for a running request, so for about timeoutMs_ at worst. Results still queued for
    // context_ are discarded with it and never reach a destroyed object.
    thread_.join();
}

void TReaderHttp::Get(const QString &url, const QByteArray &authorization)
{
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({url, authorization});
    }
    wake_.notify_all();
}

QString TReaderHttp::Ejecutar(const QString &url, const QByteArray &authorization, int timeoutMs)
{
    InitCurl();
    CURL *curl = curl_easy_init();
    if (!curl)
        return QStringLiteral("HTTP client not available");
    const QByteArray address = url.toUtf8();
    const QByteArray header = "Authorization: " + authorization;
    curl_slist *headers = curl_slist_append(nullptr, header.constData());
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for time-outs, which is unsuitable off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK)
        return QString::fromUtf8(curl_easy_strerror(rc));
    // libcurl counts a 404 as a completed transfer, so error statuses are sorted out here.
    if (status >= 400)
        return QStringLiteral("HTTP %1").arg(status);
    return {};
}

void TReaderHttp::Run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the mutex, so a slow reader does not block Get.
        const QString error = Ejecutar(request.url, request.authorization, timeoutMs_);
        QMetaObject::invokeMethod(
            &context_,
            [this, url = request.url, error] {
                if (!error.isEmpty() && OnFallo)
                    OnFallo(url, error);
                else if (error.isEmpty() && OnRespuesta)
                    OnRespuesta(url);
            },
            Qt::QueuedConnection);
    }
}

}  // namespace timing
