/*
 * Talks to the results service over HTTPS with libcurl: it logs on, asks whether events and
 * championships exist, and uploads files and settings as multipart forms. The calls build a
 * LiveApiRequest and hand it to LiveApiPerform, which blocks until there is a reply, a failure, a
 * cancel or too long a silence, while libcurl's callbacks fill the reply and watch the line. Logon
 * or AdoptSession must come first, since they set the user id that the other requests check and
 * the token sent as a header. Failures come back as exceptions, and MensajeFalloLiveApi turns the
 * typed ones into text for the user. Practice uploads can also be queued for a dispatcher.
 */
#include "uLiveApi.h"

#include "Exception.h"
#include "TextFile.h"
#include "Translate.h"
#include "uLiveApiRequest.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <mutex>

namespace manager {

namespace {

using platform::Exception;

const QByteArray NullGuidText(32, '0');
constexpr int LiveApiMaxRedirects = 15;
// 268435456 bytes, the limit passed to ReadFileBytes for each file to upload.
constexpr qint64 LiveApiMaxFileBytes = 256 << 20;

// Guards caBundle, which all clients share and which may be set while another thread starts a
// request. CaBundle() hands out a copy, so a request keeps the path it began with and a change
// counts from the next one.
std::mutex caMutex;
QByteArray caBundle;

QByteArray CaBundle()
{
    std::lock_guard lock(caMutex);
    return caBundle;
}

struct LiveApiReply {
    long status = 0;
    QByteArray statusLine;
    QByteArray body;
};

struct LiveApiSink {
    LiveApiReply *reply = nullptr;
    bool tooLarge = false;
};

// Answering with fewer bytes than were offered makes libcurl stop the transfer with a general
// write error; tooLarge tells LiveApiPerform the real cause. The bytes counted here are already
// unpacked, so a small gzip reply that expands past MaxReplyBytes is stopped as well.
size_t LiveApiBody(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<LiveApiSink *>(user);
    const size_t n = size * count;
    if (sink->reply->body.size() + static_cast<qint64>(n) > TLiveApi::MaxReplyBytes) {
        sink->tooLarge = true;
        return 0;
    }
    sink->reply->body.append(data, static_cast<qsizetype>(n));
    return n;
}

// One transfer can bring several status lines, for example an interim 100 before the final 200.
// Each one starts the reply again, so the last one stays. The full count must be returned, or
// libcurl ends the transfer.
size_t LiveApiHeader(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<LiveApiSink *>(user);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        sink->reply->statusLine = line;
        sink->reply->body.clear();
    }
    return size * count;
}

// What moved so far in one transfer, and since when nothing has.
struct LiveApiProgreso {
    const TLiveApi *api = nullptr;
    curl_socket_t socket = CURL_SOCKET_BAD;  // the connection's, once made
    // A total that no real transfer reaches, so the first progress call counts as movement and
    // starts the clock.
    quint64 bytes = ~quint64(0);
    QElapsedTimer quieto;
    bool silencio = false;
};

// The bytes the line carried on the request's connection: those the peer acknowledged and those it sent. What the
// client hands to the system's buffers says little: an upload fills them at once, then drains at the line's pace.
quint64 BytesEnLinea(curl_socket_t socket)
{
    if (socket == CURL_SOCKET_BAD)
        return 0;
    tcp_info info{};
    socklen_t largo = sizeof info;
    // The system may fill less of tcp_info than the headers declare, and it reports the filled
    // length in `largo`. If that does not reach the last counter used here, the answer is 0 and
    // only libcurl's own counts show movement.
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &largo) != 0 ||
        largo < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return 0;
    return info.tcpi_bytes_acked + info.tcpi_bytes_received;
}

// libcurl calls this when it has created a socket and before it connects. Keeping the descriptor
// lets LiveApiProgress ask the system for the counters of that connection.
int LiveApiSocket(void *user, curl_socket_t socket, curlsocktype)
{
    static_cast<LiveApiProgreso *>(user)->socket = socket;
    return CURL_SOCKOPT_OK;
}

// Called by libcurl at least once a second while a request runs: a nonzero answer ends it. A byte either way
// starts the silence again, so a slow line that keeps moving is never cut.
int LiveApiProgress(void *user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto *p = static_cast<LiveApiProgreso *>(user);
    if (p->api->Cancelled())
        return 1;
    const quint64 bytes = quint64(dlnow) + quint64(ulnow) + BytesEnLinea(p->socket);
    // Any difference counts as movement, not only growth: the sum can fall when a new connection
    // starts its counters from zero.
    if (bytes != p->bytes) {
        p->bytes = bytes;
        p->quieto.restart();
        return 0;
    }
    // A timeout of zero or less becomes 1 ms; it does not turn the check off. The flag is kept
    // because a cancel also answers 1, and libcurl reports both with the same code.
    p->silencio = p->quieto.elapsed() >= std::max(1, p->api->SilenceTimeout);
    return p->silencio ? 1 : 0;
}

// The global set-up must be done before any handle is made. With call_once, requests that start
// together on several threads wait for a single initialization.
void LiveApiInitCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

enum class LiveApiMethod { Get, Form, Multipart };

struct LiveApiRequest {
    QByteArray url;
    LiveApiMethod method = LiveApiMethod::Get;
    QByteArray formBody;
    // Borrowed, not owned: the form must outlive LiveApiPerform. It is read only when the method
    // is Multipart.
    const TMultipartForm *form = nullptr;
    // Asks the server for an uncompressed reply; Logon sets it.
    bool identity = false;
};

QString LiveApiHost(const QByteArray &url) { return QUrl(QString::fromLatin1(url)).host().toLower(); }

// Sorts libcurl's codes into the kinds of failure the user can be told about. An abort means a
// cancel here, because LiveApiPerform throws Silencio for a silent line before it calls this.
// Codes not listed become Otro, which has no user text, so libcurl's own message is shown.
LiveApiFallo FalloCurl(CURLcode codigo)
{
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return LiveApiFallo::NombreServidor;
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: return LiveApiFallo::Conexion;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return LiveApiFallo::Certificado;
    case CURLE_ABORTED_BY_CALLBACK: return LiveApiFallo::Cancelado;
    default: return LiveApiFallo::Otro;
    }
}

// One request with its redirects followed by hand: only to https, and the token only to the first host.
LiveApiReply LiveApiPerform(const TLiveApi &api, const LiveApiRequest &r)
{
    // Without a usable address nothing is sent: the user is told to name the service, not a transport error.
    const QString base = QString::fromLatin1(api.BaseUrl).trimmed();
    if (base.isEmpty())
        throw LiveApiError(LiveApiFallo::SinServidor, QStringLiteral("No results service address"));
    if (!ErrorDireccionLiveApi(base).isEmpty())
        throw LiveApiError(LiveApiFallo::ServidorNoValido,
                           QStringLiteral("The results service address is not an https URL: %1").arg(base));
    // A cancel that came before the start ends the request without opening a connection.
    if (api.Cancelled())
        throw LiveApiError(LiveApiFallo::Cancelado, QStringLiteral("Request cancelled"));
    LiveApiInitCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        throw Exception(QStringLiteral("Cannot start the HTTP client"));
    CURL *c = curl.get();
    LiveApiReply reply;
    LiveApiSink sink{&reply};
    char error[CURL_ERROR_SIZE] = {};
    const QByteArray ca = CaBundle();

    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // This sets the lowest version accepted: TLS 1.2 or later.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate's name match the host; a valid certificate for
    // another name is refused.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // With no bundle set, libcurl keeps its default certificate store.
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // Zero would mean libcurl's own default of 300 seconds, so it is raised to 1 ms.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1, api.ConnectTimeout)));
    // Keeps libcurl from using signals for its timeouts, which would not suit requests that run on
    // worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    LiveApiProgreso progreso;
    progreso.api = &api;
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, LiveApiSocket);
    curl_easy_setopt(c, CURLOPT_SOCKOPTDATA, &progreso);
    // libcurl calls the progress function only with this at 0. Both cancelling and the silence
    // timeout depend on it.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, LiveApiProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progreso);
    // Redirects are left to the loop below, which checks each new address and decides again
    // whether the token goes along.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, TLiveApi::UserAgent);
    // This option also makes libcurl unpack the reply before LiveApiBody receives it.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, r.identity ? "identity" : "gzip, deflate");
    // Refuses at once a reply whose declared length is too large. LiveApiBody covers those that
    // declare none or that grow when unpacked.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(TLiveApi::MaxReplyBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, LiveApiBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, LiveApiHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    // Declared after `curl`, so it is freed first, and outside the loop, because a form may have
    // to be posted again after a redirect.
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(nullptr, curl_mime_free);
    LiveApiMethod method = r.method;
    if (method == LiveApiMethod::Form) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.formBody.size()));
        // libcurl does not copy these bytes: formBody must stay unchanged until the transfers end.
        // Setting them also makes the request a POST.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, r.formBody.constData());
    } else if (method == LiveApiMethod::Multipart) {
        mime.reset(curl_mime_init(c));
        for (const TMultipartPart &p : *r.form) {
            curl_mimepart *part = curl_mime_addpart(mime.get());
            curl_mime_name(part, p.name.constData());
            curl_mime_data(part, p.data.constData(), static_cast<size_t>(p.data.size()));
            // The curl_mime functions copy what they are given, so the temporary from toUtf8() may
            // go at the end of the line.
            if (!p.fileName.isEmpty())
                curl_mime_filename(part, p.fileName.toUtf8().constData());
            if (!p.contentType.isEmpty())
                curl_mime_type(part, p.contentType.constData());
            if (!p.transferEncoding.isEmpty())
                curl_mime_encoder(part, p.transferEncoding.constData());
        }
        curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
    }

    const QString firstHost = LiveApiHost(r.url);
    QByteArray url = r.url;
    // The first request is hop 0, so 15 redirects allow up to 16 requests before the loop gives
    // up.
    for (int hop = 0; hop <= LiveApiMaxRedirects; ++hop) {
        // Each hop gets a full silence period of its own; time spent on the previous address does
        // not count.
        progreso.bytes = ~quint64(0);
        progreso.silencio = false;
        progreso.quieto.start();
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
        // curl_slist_append returns the head of the list, so the holder gives up its pointer for
        // the call and then takes the result.
        auto add = [&headers](const QByteArray &h) { headers.reset(curl_slist_append(headers.release(), h.constData())); };
        add("Accept: */*");
        add("Accept-Language: es-ES,es;q=0.8,en;q=0.6,fr;q=0.4");
        add("Cache-Control: no-cache");
        add("Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7");
        // An empty value removes the header libcurl would add to larger posts, so the body goes
        // out without waiting for a 100 Continue.
        add("Expect:");
        // Decided at every hop: a chain that leaves the first host drops the token, and one that
        // comes back carries it again.
        if (!api.Token.isEmpty() && LiveApiHost(url) == firstHost)
            add("Kolvar-Token: " + api.Token);
        if (method == LiveApiMethod::Form)
            add("Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        // Assigned in place because the sink holds a pointer to this object. What a redirect
        // answered does not mix with the next reply.
        reply = {};
        sink.tooLarge = false;
        error[0] = 0;
        const CURLcode result = curl_easy_perform(c);
        // Looked at before the general codes: a body cut short by LiveApiBody would otherwise be
        // reported as a plain write error.
        if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            throw Exception(QStringLiteral("The reply exceeds %1 bytes").arg(TLiveApi::MaxReplyBytes));
        // Must come before the general check, where FalloCurl would turn the same code into a
        // cancel.
        if (result == CURLE_ABORTED_BY_CALLBACK && progreso.silencio)
            throw LiveApiError(LiveApiFallo::Silencio,
                               QStringLiteral("Nothing went either way for %1 ms").arg(std::max(1, api.SilenceTimeout)));
        if (result != CURLE_OK)
            throw LiveApiError(FalloCurl(result), QString::fromUtf8(error[0] ? error : curl_easy_strerror(result)));
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
        char *location = nullptr;
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
        // libcurl gives the redirect address already made absolute, or null without a Location
        // header. A 3xx answer without one, such as 304, is therefore returned to the caller as it
        // is.
        if (reply.status < 300 || reply.status > 399 || !location)
            return reply;
        // Copied because the text belongs to the handle, which is about to be used for another
        // transfer.
        const QByteArray next(location);
        if (QUrl(QString::fromLatin1(next)).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            throw Exception(QStringLiteral("Redirect refused: the new address is not HTTPS"));
        // As browsers do: a 301, 302 or 303 answer to a post is followed with a GET.
        if (method != LiveApiMethod::Get && reply.status >= 301 && reply.status <= 303) {
            // Only these three change the method. After a 307 or 308 the form is posted again,
            // with its body, to the new address.
            method = LiveApiMethod::Get;
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        }
        url = next;
    }
    throw Exception(QStringLiteral("Too many redirects"));
}

QString StatusText(const LiveApiReply &r) { return QString::fromLatin1(r.statusLine); }

[[noreturn]] void LiveApiFailed(const QString &request, const LiveApiReply &r)
{
    // A 4xx answer refuses what was sent (user, password, key); anything else is the server's own trouble.
    throw LiveApiError(r.status >= 400 && r.status < 500 ? LiveApiFallo::Rechazo : LiveApiFallo::Otro,
                       QStringLiteral("%1 failed. Code=%2; Msg=%3; Response: %4")
                        .arg(request)
                        .arg(r.status)
                        .arg(StatusText(r), QString::fromUtf8(r.body)));
}

// The stored bytes are read as Latin-1 and escaped as UTF-8: an ñ held as byte F1 goes out as
// %C3%B1.
QByteArray Encoded(const QByteArray &value) { return QUrl::toPercentEncoding(QString::fromLatin1(value)); }

QByteArray Ansi(const QString &text) { return platform::ToWindows1252(text); }

TMultipartPart TextPart(const char *name, const QByteArray &value) { return {name, value, {}, {}, {}}; }

// Sent as UTF-8, so a name keeps letters that Windows-1252 lacks. Whoever signs the name must sign
// these same bytes.
TMultipartPart NamePart(const char *name, const QString &value)
{
    return {name, value.toUtf8(), {}, "text/plain; charset=utf-8", "8bit"};
}

// A string as it is, any other plain value as JSON writes it. An object or an array is refused before it is written
// out: written, a reply nested deep enough would exhaust the stack.
QString JsonText(const nlohmann::json &value, const char *what)
{
    if (value.is_structured())
        throw Exception(QStringLiteral("The %1 of the reply is not a plain value").arg(QLatin1String(what)));
    // Strings lose their quotes; the number 12 gives "12", true gives "true" and null gives
    // "null".
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

}  // namespace

QString TextoFalloLiveApi(LiveApiFallo tipo)
{
    using platform::Translate;
    switch (tipo) {
    case LiveApiFallo::SinServidor:
        return Translate("No se ha indicado la dirección del servicio de resultados. Escríbala en la cuenta");
    case LiveApiFallo::ServidorNoValido:
        return Translate("La dirección del servicio de resultados debe empezar por https:// seguido del nombre del "
                         "servidor");
    case LiveApiFallo::FaltaClave: return Translate("Falta la clave privada (Auth Key) de la cuenta");
    case LiveApiFallo::FaltaUsuario: return Translate("Falta el nombre de usuario de la cuenta");
    case LiveApiFallo::FaltaPassword: return Translate("Falta la contraseña de la cuenta");
    case LiveApiFallo::NombreServidor:
        return Translate("No se encuentra el servidor del servicio de resultados. Revise la dirección y la conexión a "
                         "internet");
    case LiveApiFallo::Conexion:
        return Translate("El servicio de resultados no responde. Revise la conexión a internet");
    case LiveApiFallo::Certificado:
        return Translate("El certificado del servidor del servicio de resultados no es de confianza");
    case LiveApiFallo::Rechazo:
        return Translate("El servicio de resultados ha rechazado el usuario, la contraseña o la clave");
    case LiveApiFallo::Cancelado: return Translate("Operación cancelada");
    case LiveApiFallo::Silencio:
        return Translate("La línea con el servicio de resultados se ha quedado en silencio: ningún dato ha ido ni "
                         "venido en un rato. Revise la conexión a internet y vuelva a intentarlo");
    // The empty result makes MensajeFalloLiveApi fall back to the exception's own text.
    case LiveApiFallo::Otro: break;
    }
    return {};
}

QString MensajeFalloLiveApi(const std::exception &e)
{
    if (const auto *fallo = dynamic_cast<const LiveApiError *>(&e)) {
        const QString texto = TextoFalloLiveApi(fallo->Tipo);
        if (!texto.isEmpty())
            return texto;
    }
    return platform::ExceptionText(e);
}

// Gives an empty text when the address can be used, otherwise the message for the user. A path is
// allowed. A query or a fragment is not, because RequestUrl appends "/api.php?rquest=" and that
// would land inside it.
QString ErrorDireccionLiveApi(const QString &direccion)
{
    const QString texto = direccion.trimmed();
    if (texto.isEmpty())
        return TextoFalloLiveApi(LiveApiFallo::SinServidor);
    const QUrl url(texto, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return TextoFalloLiveApi(LiveApiFallo::ServidorNoValido);
    return {};
}

QByteArray FormatDate(const QDate &date) { return date.toString(QStringLiteral("yyyyMMdd")).toLatin1(); }

TLiveApi::TLiveApi() = default;

TLiveApi::~TLiveApi()
{
    // The worker ends after the request it runs, which ends at once; queued requests are freed unrun.
    *fin_ = true;
    dispatcher_.reset();
}

void TLiveApi::SetCaBundle(const QString &path)
{
    std::lock_guard lock(caMutex);
    caBundle = path.toLocal8Bit();
}

// The request name goes in unescaped, so it has to be a plain word such as "userLogon".
QByteArray TLiveApi::RequestUrl(const QByteArray &request) const { return BaseUrl + "/api.php?rquest=" + request; }

// The MD5 of user, text and private key joined in that order, as 32 upper-case hex digits. Callers
// pass the same bytes they send in the signed field, so a change to that field's encoding must be
// made in both places. Logon passes no text and signs just the user and the key.
QByteArray TLiveApi::Firma(const QByteArray &text) const
{
    return QCryptographicHash::hash(QByteArray(User + text + PrivateKey), QCryptographicHash::Md5).toHex().toUpper();
}

// An empty argument keeps the value already stored, so a client can log on again with the account
// it has. The user id is cleared first, and CheckLoggedOn refuses further requests if this attempt
// fails.
void TLiveApi::Logon(const QString &user, const QString &password, const QString &privateKey)
{
    UserId = 0;
    if (!user.isEmpty())
        User = Ansi(user);
    if (!password.isEmpty())
        Password = Ansi(password);
    if (!privateKey.isEmpty())
        PrivateKey = Ansi(privateKey);
    // The stored values are checked, not the arguments. When several are missing, the key is
    // reported first, then the user, then the password.
    if (PrivateKey.isEmpty())
        throw LiveApiError(LiveApiFallo::FaltaClave, QStringLiteral("Cannot logon. Private key missing"));
    if (User.isEmpty())
        throw LiveApiError(LiveApiFallo::FaltaUsuario, QStringLiteral("Cannot logon. Username missing"));
    if (Password.isEmpty())
        throw LiveApiError(LiveApiFallo::FaltaPassword, QStringLiteral("Cannot logon. Password missing"));
    try {
        LiveApiRequest r;
        r.url = RequestUrl("userLogon");
        r.method = LiveApiMethod::Form;
        r.identity = true;
        r.formBody = "user=" + Encoded(User) + "&signature=" + Firma({}) + "&pwd=" + Encoded(Password);
        const LiveApiReply reply = LiveApiPerform(*this, r);
        if (reply.status != 200)
            LiveApiFailed(QStringLiteral("Logon"), reply);
        // Taken once the whole reply reads: a logon that fails leaves no user id behind.
        const RespuestaLogon respuesta = LeerRespuestaLogon(reply.body);
        UserId = respuesta.userId;
        Token = respuesta.token;
        Features = respuesta.features;
        PracticeUpload = HasFeature(QStringLiteral("practice-upload"));
    } catch (const LiveApiError &e) {
        // Thrown again with the same Tipo, so the user still gets the specific text. This handler
        // must stay ahead of the general one, which would lose the kind.
        throw LiveApiError(e.Tipo, QStringLiteral("LiveApi.logon(). Error: %1").arg(e.message()));
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("LiveApi.logon(). Error: %1").arg(platform::ExceptionText(e)));
    }
}

// Throws on malformed JSON, on a missing "id" or "token" and on values of the wrong shape; Logon
// adds its own prefix to the error. The id may come as a number or as text, so 42 and "42" give
// the same result.
RespuestaLogon LeerRespuestaLogon(const QByteArray &body)
{
    const nlohmann::json json = nlohmann::json::parse(body.toStdString());
    if (!json.is_object())
        throw Exception(QStringLiteral("The reply is not a JSON object"));
    const nlohmann::json &id = json.at("id");
    double value = 0;
    if (id.is_number()) {
        value = id.get<double>();
    } else {
        bool ok = false;
        value = JsonText(id, "user id").trimmed().toDouble(&ok);
        if (!ok)
            throw Exception(QStringLiteral("The user id is not a number"));
    }
    // Checked while still a double, because converting a value outside int's range would not give
    // a usable id. Text such as "nan" or "inf" converts without error above and is stopped here.
    if (!std::isfinite(value) || std::abs(value) > 2147483647.0)
        throw Exception(QStringLiteral("The user id is out of range"));
    RespuestaLogon respuesta;
    // Rounds to the nearest integer instead of cutting: 41.6 gives 42.
    respuesta.userId = static_cast<int>(std::lround(value));
    respuesta.token = JsonText(json.at("token"), "token").toLatin1();
    // Unlike the token, the list may be missing or be something other than an array; the user then
    // has no features.
    if (json.contains("features") && json["features"].is_array())
        for (const nlohmann::json &f : json["features"])
            respuesta.features << JsonText(f, "feature");
    return respuesta;
}

bool TLiveApi::IsLoggedOn() const
{
    return !User.isEmpty() && !Password.isEmpty() && !PrivateKey.isEmpty() && UserId > 0;
}

void TLiveApi::CheckLoggedOn() const
{
    // Zero is the mark Logon leaves when it has not succeeded.
    if (UserId == 0)
        throw Exception(QStringLiteral("User not logged on"));
}

bool TLiveApi::HasFeature(const QString &feature) const { return Features.contains(feature, Qt::CaseInsensitive); }

// Takes over another client's account and session without a request. The service address and the
// timeouts are not copied, so this client keeps its own.
void TLiveApi::AdoptSession(const TLiveApi &other)
{
    User = other.User;
    Password = other.Password;
    PrivateKey = other.PrivateKey;
    UserId = other.UserId;
    Token = other.Token;
    Features = other.Features;
    PracticeUpload = other.PracticeUpload;
}

// Only 200 and 404 answer the question. Other codes throw, so trouble at the server is not
// mistaken for a missing record.
bool TLiveApi::Exists(const char *request, const QString &guid)
{
    CheckLoggedOn();
    const QByteArray id = Ansi(guid);
    LiveApiRequest r;
    r.url = BaseUrl + "/api.php?rquest=" + request + "&user=" + Encoded(User) + "&id=" + Encoded(id) +
            "&signature=" + Firma(id);
    const LiveApiReply reply = LiveApiPerform(*this, r);
    if (reply.status == 200)
        return true;
    if (reply.status == 404)
        return false;
    // From 400 up the error carries just the status line. What remains, such as 204, goes to
    // LiveApiFailed, which never returns; that is why no return follows it.
    if (reply.status >= 400)
        throw Exception(StatusText(reply));
    LiveApiFailed(QLatin1String(request), reply);
}

bool TLiveApi::EventExists(const QString &guid) { return Exists("eventKolvar", guid); }

bool TLiveApi::ChampionshipExists(const QString &guid) { return Exists("championshipKolvar", guid); }

// Reads the whole file into memory before anything is sent. The part carries the file's name
// without its folder.
TMultipartPart TLiveApi::FilePart(const char *name, const QString &path) const
{
    return {name, platform::ReadFileBytes(path, LiveApiMaxFileBytes), QFileInfo(path).fileName(),
            "application/octet-stream", "binary"};
}

QString TLiveApi::PostMultipart(const QString &request, const TMultipartForm &form)
{
    CheckLoggedOn();
    LiveApiRequest r;
    r.url = RequestUrl(request.toLatin1());
    r.method = LiveApiMethod::Multipart;
    r.form = &form;
    const LiveApiReply reply = LiveApiPerform(*this, r);
    // Only 200 counts as success; another 2xx code, such as 201, throws as well.
    if (reply.status != 200)
        LiveApiFailed(request, reply);
    return QString::fromUtf8(reply.body);
}

QString TLiveApi::SendEvent(const QString &path, const QString &name, const QString &guid, const QDate &date)
{
    // PostMultipart checks this too, but checking here fails before the file is read into memory.
    CheckLoggedOn();
    const TMultipartForm form{FilePart("data", path),        NamePart("name", name),
                              TextPart("signature", Firma(name.toUtf8())), TextPart("user", User),
                              TextPart("id", Ansi(guid)),    TextPart("date", FormatDate(date))};
    return PostMultipart(QStringLiteral("event"), form);
}

QString TLiveApi::SendChampionship(const QString &path, const QString &name, const QString &className,
                                   const QString &guid, const QDate &date)
{
    CheckLoggedOn();
    const TMultipartForm form{FilePart("data", path),
                              NamePart("name", name),
                              TextPart("signature", Firma(name.toUtf8())),
                              TextPart("user", User),
                              NamePart("class", className),
                              TextPart("id", Ansi(guid)),
                              TextPart("date", FormatDate(date))};
    return PostMultipart(QStringLiteral("championship"), form);
}

QString TLiveApi::SendRace(const QString &path, const QString &name, const QString &className,
                           const QString &championship, const QString &event, const QString &race, const QDate &date)
{
    CheckLoggedOn();
    TMultipartForm form{FilePart("data", path), NamePart("name", name), TextPart("signature", Firma(name.toUtf8())),
                        TextPart("user", User), NamePart("class", className)};
    // A race may belong to no championship or no event. The field is then left out of the form;
    // the null value is not sent.
    if (Ansi(championship).toLower() != NullGuidText)
        form.push_back(TextPart("ch_guid", Ansi(championship)));
    if (Ansi(event).toLower() != NullGuidText)
        form.push_back(TextPart("ev_guid", Ansi(event)));
    form.push_back(TextPart("race_id", Ansi(race)));
    form.push_back(TextPart("date", FormatDate(date)));
    return PostMultipart(QStringLiteral("race"), form);
}

QString TLiveApi::SendRun(const QString &path, const QString &name, int runId, const QString &race, const QDate &date)
{
    CheckLoggedOn();
    const TMultipartForm form{FilePart("data", path),
                              NamePart("run_name", name),
                              TextPart("user", User),
                              TextPart("signature", Firma(name.toUtf8())),
                              TextPart("run_kolvar_id", QByteArray::number(runId)),
                              TextPart("race_guid", Ansi(race)),
                              TextPart("date", FormatDate(date))};
    return PostMultipart(QStringLiteral("run"), form);
}

void TLiveApi::UpdateUserSettings(const QString &displayName, const QString &logoPath, const QString &www,
                                  const QString &slogan)
{
    CheckLoggedOn();
    TMultipartForm form;
    // No logo chosen: the other settings still go.
    if (!logoPath.isEmpty())
        form.push_back(FilePart("logo", logoPath));
    // This name goes as Windows-1252, not as UTF-8 like those of the upload calls. The same bytes
    // are signed and sent, so the two lines below must keep using this one value.
    const QByteArray name = Ansi(displayName);
    form.push_back(TextPart("displayName", name));
    form.push_back(TextPart("signature", Firma(name)));
    form.push_back(TextPart("user", User));
    form.push_back(TextPart("www", Ansi(www)));
    form.push_back(TextPart("slogan", Ansi(slogan)));
    PostMultipart(QStringLiteral("userSettings"), form);
}

QString TLiveApi::SendPractice(int idEntreno, const QByteArray &idText, const QByteArray &data)
{
    (void)idEntreno;  // not part of the form
    // Comes before the logon check, so a client without the feature gets an empty text and no
    // exception, even when it is not logged on.
    if (!PracticeUpload)
        return {};
    CheckLoggedOn();
    const TMultipartForm form{{"data", data, {}, "application/octet-stream; charset=utf-8", {}},
                              TextPart("signature", Firma(idText)),
                              TextPart("user", User),
                              TextPart("id", idText)};
    return PostMultipart(QStringLiteral("practice"), form);
}

void TLiveApi::Push(std::unique_ptr<TRequest> request)
{
    // The worker starts with the first request: a client that queues nothing runs no thread.
    if (!dispatcher_)
        dispatcher_ = std::make_unique<TRequestDispatcher>(queue_);
    queue_.Push(std::move(request));
}

void TLiveApi::QueuePractice(const TLiveAccount &settings, int idEntreno, const QByteArray &idText,
                             const QByteArray &data, PracticeCompletion completion)
{
    // Without the feature nothing is queued, and `completion` is dropped without being called.
    if (!PracticeUpload)
        return;
    // The request receives the account settings and shares fin_, the flag the destructor raises,
    // so closing the client can reach work already queued.
    Push(std::make_unique<TEntrenamientoRequest>(settings, idEntreno, idText, data, std::move(completion), fin_));
}

}  // namespace manager
