#pragma once

// The track of a race replay fetched from a web address without holding the window: the track simulator file, then
// the picture it names beside it. Each request gives up after a set time, however slowly its data trickle in, and
// beyond a size; the outcome comes later through Lista or Fallo, never from inside Iniciar.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace viewer {

class DescargaPista : public QObject {
    Q_OBJECT
public:
    static constexpr int EsperaDefectoMs = 15000;

    explicit DescargaPista(QObject *parent = nullptr);
    ~DescargaPista() override;

    // Starts over: a download under way is dropped.
    void Iniciar(const QString &url);
    // Drops the download under way; neither event follows.
    void Cancelar();
    bool EnCurso() const { return respuesta_ != nullptr; }

    // The file's lines and the picture's bytes.
    std::function<void(const QStringList &lineas, const QByteArray &imagen)> Lista;
    std::function<void(const QString &error)> Fallo;
    // Time after which a request is given up, answered in part or not at all.
    int EsperaMs = EsperaDefectoMs;

private:
    void Pedir(const QString &url, const QString &agente, qint64 maximo);
    void Terminada();
    void Fallar(const QString &error);

    QNetworkAccessManager *red_ = nullptr;
    QNetworkReply *respuesta_ = nullptr;
    QTimer limite_;  // the request's whole time
    QString url_;
    QString agente_;
    qint64 maximo_ = 0;
    QStringList lineas_;  // the file, once read; the picture follows
};

}  // namespace viewer
