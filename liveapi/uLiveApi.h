#pragma once

#include "uRequestQueue.h"

#include "Exception.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace manager {

// What a queued practice upload logs on with: the selected account as it was when queued, and its switch as it
// is when the upload runs.
struct TLiveAccount {
    QString user;
    QString password;
    QString privateKey;
    QByteArray server;
    int connectTimeout = 2000;
    std::shared_ptr<const std::atomic<bool>> sendPractice;
};

// One part of a multipart form, in wire order.
struct TMultipartPart {
    QByteArray name;
    QByteArray data;
    QString fileName;              // a file part: its name without folder
    QByteArray contentType;        // with its charset when it has one
    QByteArray transferEncoding;   // "binary", "8bit" or none
};
using TMultipartForm = std::vector<TMultipartPart>;

// Why a request to the results web service failed, so that the user is told what to mend.
enum class LiveApiFallo {
    Otro,
    SinServidor,       // the account names no address
    ServidorNoValido,  // the address is no https URL
    FaltaClave,
    FaltaUsuario,
    FaltaPassword,
    NombreServidor,
    Conexion,
    Certificado,
    Rechazo,
    Cancelado,         // the user stopped the request
    Silencio           // no byte went either way for the silence bound: the line went quiet
};
class LiveApiError : public platform::Exception {
public:
    LiveApiError(LiveApiFallo tipo, const QString &mensaje) : platform::Exception(mensaje), Tipo(tipo) {}
    LiveApiFallo Tipo;
};

// What the user is told of a failure of that kind, in the program's language; empty for Otro.
QString TextoFalloLiveApi(LiveApiFallo tipo);
// The message a window shows for a failed request: the plain text of its kind, else the error's own text.
QString MensajeFalloLiveApi(const std::exception &e);
// Why an address cannot be the service's (translated), empty when it is a complete https URL.
QString ErrorDireccionLiveApi(const QString &direccion);

// Client of the results web service: logon with a signed form, existence queries, signed multipart uploads and a
// request queue run by its own worker thread. Requests block the calling thread (a window runs them through
// EsperarServicio); each uses a fresh connection with certificate checks (TLS 1.2 or later) and a bounded reply.
// A request runs as long as bytes move, however slowly (a large file on a slow line), and ends once nothing has
// gone either way for the silence bound; Cancel ends the one under way. Secrets never reach a log line.
class TLiveApi {
public:
    // (Sender, practice id, failed, reply text); runs on the worker thread.
    using PracticeCompletion = std::function<void(int idEntreno, bool fallo, const QString &respuesta)>;

    static constexpr qint64 MaxReplyBytes = 4 << 20;
    static constexpr int DefaultSilenceTimeout = 30000;
    static inline const char *const UserAgent =
        "Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/49.0.2623.110 "
        "Safari/537.36";

    TLiveApi();
    ~TLiveApi();
    TLiveApi(const TLiveApi &) = delete;
    TLiveApi &operator=(const TLiveApi &) = delete;

    // Texts in the 8-bit code page (Windows-1252).
    QByteArray PrivateKey;
    QByteArray User;
    QByteArray Password;
    int UserId = 0;
    QByteArray Token;
    QStringList Features;
    bool PracticeUpload = false;
    int ConnectTimeout = 2000;    // ms
    int SilenceTimeout = DefaultSilenceTimeout;  // ms without a byte either way ends a request
    QByteArray BaseUrl;           // API root without trailing slash

    // Empty arguments keep the stored values. Throws on failure.
    void Logon(const QString &user = {}, const QString &password = {}, const QString &privateKey = {});
    bool IsLoggedOn() const;
    void CheckLoggedOn() const;
    bool HasFeature(const QString &feature) const;
    // The logon result of another client (a logon run elsewhere) becomes this client's.
    void AdoptSession(const TLiveApi &other);

    bool EventExists(const QString &guid);
    bool ChampionshipExists(const QString &guid);
    QString SendEvent(const QString &path, const QString &name, const QString &guid, const QDate &date);
    QString SendChampionship(const QString &path, const QString &name, const QString &className, const QString &guid,
                             const QDate &date);
    QString SendRace(const QString &path, const QString &name, const QString &className, const QString &championship,
                     const QString &event, const QString &race, const QDate &date);
    QString SendRun(const QString &path, const QString &name, int runId, const QString &race, const QDate &date);
    void UpdateUserSettings(const QString &displayName, const QString &logoPath, const QString &www,
                            const QString &slogan);
    // Only with the practice-upload feature: nothing is sent otherwise and the reply is empty.
    QString SendPractice(int idEntreno, const QByteArray &idText, const QByteArray &data);

    // Queues a practice upload on this client's worker when the feature is held; otherwise nothing happens.
    void QueuePractice(const TLiveAccount &settings, int idEntreno, const QByteArray &idText,
                       const QByteArray &data, PracticeCompletion completion);
    void Push(std::unique_ptr<TRequest> request);
    TRequestQueue &Queue() { return queue_; }

    // MD5 of User + text + PrivateKey, 32 upper-case hex digits.
    QByteArray Firma(const QByteArray &text) const;
    QString PostMultipart(const QString &request, const TMultipartForm &form);

    // Ends the request under way (from any thread) and every later one with LiveApiFallo::Cancelado, until
    // ResetCancel.
    void Cancel() { cancelado_ = true; }
    void ResetCancel() { cancelado_ = false; }
    bool Cancelled() const { return cancelado_ || (cancelarCon_ && *cancelarCon_); }
    // A request of this client also ends, as cancelled, once `flag` is set (the client that queued it goes).
    void CancelWith(std::shared_ptr<const std::atomic<bool>> flag) { cancelarCon_ = std::move(flag); }

    // Certificates that replace the system's store (tests); empty: the system's.
    static void SetCaBundle(const QString &path);

private:
    QByteArray RequestUrl(const QByteArray &request) const;
    bool Exists(const char *request, const QString &guid);
    TMultipartPart FilePart(const char *name, const QString &path) const;

    TRequestQueue queue_;
    std::unique_ptr<TRequestDispatcher> dispatcher_;
    std::atomic<bool> cancelado_{false};
    std::shared_ptr<const std::atomic<bool>> cancelarCon_;
    // Set when this client goes: the queued request under way ends then instead of holding the program's end.
    std::shared_ptr<std::atomic<bool>> fin_ = std::make_shared<std::atomic<bool>>(false);
};

QByteArray FormatDate(const QDate &date);

// What a logon reply gives.
struct RespuestaLogon {
    int userId = 0;
    QByteArray token;
    QStringList features;
};
// Reads a logon reply: a JSON object with an "id" (a number, or a text holding one, within 32 bits), a "token" and
// optional "features". Throws platform::Exception for any other reply, and for a token or feature that is not a
// plain value.
RespuestaLogon LeerRespuestaLogon(const QByteArray &body);

}  // namespace manager
