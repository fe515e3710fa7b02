/*
 * Fetches a track file over HTTP and then the picture it names, one request at a time. Iniciar
 * drops what was under way and Pedir sends each request. Terminada receives both answers and tells
 * them apart by lineas_, which stays empty until the file has been read. Failures go through
 * Fallar, which clears the state before reporting.
 */
#include "DescargaPista.h"

#include "Exception.h"
#include "TextFile.h"
#include "uHttpDownload.h"
#include "uTrackSimulator.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace viewer {

DescargaPista::DescargaPista(QObject *parent) : QObject(parent), red_(new QNetworkAccessManager(this))
{
    limite_.setSingleShot(true);
    connect(&limite_, &QTimer::timeout, this, [this] {
        Fallar(QStringLiteral("Cannot open URL %1: no answer within %2 s").arg(url_).arg(EsperaMs / 1000.0));
    });
}

DescargaPista::~DescargaPista() { Cancelar(); }

void DescargaPista::Cancelar()
{
    lineas_.clear();
    limite_.stop();
    // The pointer is cleared and the signals disconnected before abort(), which emits finished()
    // at once and would otherwise enter Terminada. The reply is deleted later because this can run
    // inside one of its own signals, as when downloadProgress finds too many bytes.
    if (QNetworkReply *r = std::exchange(respuesta_, nullptr)) {
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void DescargaPista::Iniciar(const QString &url)
{
    Cancelar();
    Pedir(url, QStringLiteral("Miradex"), TTrackSimulator::MaxFileBytes);
}

void DescargaPista::Pedir(const QString &url, const QString &agente, qint64 maximo)
{
    url_ = url;
    agente_ = agente;
    maximo_ = maximo;
    const QUrl direccion(url);
    // Only web addresses: an address from a file or a dialog must not read local files or reach other services.
    if (direccion.scheme() != QLatin1String("http") && direccion.scheme() != QLatin1String("https")) {
        // Told from the event loop, as every other outcome.
        QTimer::singleShot(0, this, [this, url] { Fallar(QStringLiteral("Cannot open URL %1: not an http or https address").arg(url)); });
        return;
    }
    QNetworkRequest peticion(direccion);
    peticion.setHeader(QNetworkRequest::UserAgentHeader, agente);
    peticion.setRawHeader("Cache-Control", "no-cache");
    peticion.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    peticion.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    peticion.setMaximumRedirectsAllowed(5);
    peticion.setTransferTimeout(EsperaMs);
    respuesta_ = red_->get(peticion);
    // The transfer time-out above only counts silence: a server that trickles is stopped here.
    limite_.start(EsperaMs);
    // The total is -1 while the size is unknown, and then the bytes received decide; a declared
    // size over the limit stops the request early.
    connect(respuesta_, &QNetworkReply::downloadProgress, this, [this](qint64 recibidos, qint64 total) {
        if (recibidos > maximo_ || total > maximo_)
            Fallar(QStringLiteral("Cannot open URL %1: the content exceeds %2 bytes").arg(url_).arg(maximo_));
    });
    connect(respuesta_, &QNetworkReply::finished, this, &DescargaPista::Terminada);
}

void DescargaPista::Terminada()
{
    QNetworkReply *r = std::exchange(respuesta_, nullptr);
    if (!r)
        return;
    limite_.stop();
    r->deleteLater();
    const int estado = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (r->error() == QNetworkReply::OperationCanceledError || r->error() == QNetworkReply::TimeoutError) {
        Fallar(QStringLiteral("Cannot open URL %1: no answer within %2 s").arg(url_).arg(EsperaMs / 1000.0));
        return;
    }
    // Qt also flags a 404 as an error, so the status is tested before the general error to put its
    // number in the message.
    if (estado >= 400) {
        Fallar(QStringLiteral("Cannot open URL %1: HTTP status %2").arg(url_).arg(estado));
        return;
    }
    if (r->error() != QNetworkReply::NoError) {
        Fallar(QStringLiteral("Cannot open URL %1: %2").arg(url_, r->errorString()));
        return;
    }
    const QByteArray datos = r->readAll();
    if (datos.size() > maximo_) {
        Fallar(QStringLiteral("Cannot open URL %1: the content exceeds %2 bytes").arg(url_).arg(maximo_));
        return;
    }
    if (lineas_.isEmpty()) {
        // The file: its picture lies beside it.
        const QString fichero = url_;
        try {
            lineas_ = platform::SplitTextLines(platform::FromWindows1252(datos));
            const QString imagen = TTrackSimulator::PictureName(lineas_);
            // Percent-encoding turns "my track.bmp" into "my%20track.bmp" and a slash into %2F.
            // With lineas_ now filled, the next Terminada takes its answer as the picture.
            Pedir(manager::UrlBase(fichero) + QString::fromLatin1(QUrl::toPercentEncoding(imagen)),
                  QStringLiteral("MiradexBMP"), TTrackSimulator::MaxPictureBytes);
        } catch (const std::exception &e) {
            lineas_.clear();
            Fallar(platform::ExceptionText(e));
        }
        return;
    }
    // Emptied before the callback, so that Lista may call Iniciar and the next answer is read as a
    // file again.
    const QStringList lineas = std::exchange(lineas_, {});
    if (Lista)
        Lista(lineas, datos);
}

void DescargaPista::Fallar(const QString &error)
{
    // Cancelling comes first, so a download that Fallo starts is not dropped on return.
    Cancelar();
    if (Fallo)
        Fallo(error);
}

}  // namespace viewer
