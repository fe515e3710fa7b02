#pragma once

// The client end of the link to the timing program's viewer server: one TCP connection at a time, outgoing
// payloads framed with 8 lower-case hex digits of their byte length, incoming frames reassembled whole.
//
// Events reach the owner from the event loop, one at a time and in the order things happened, never inside a
// socket's signal: a handler may open a modal box (further events wait) or destroy the client. After every read
// every whole frame held is delivered, a zero-length one included, in turns of the event loop of at most 20 ms of
// the owner's work, so that a flood of frames leaves the user's clicks and the timers their turn. A header that is not hexadecimal, announces more
// than MaxTrama bytes or asks for line mode closes the connection before anything of that size is held; so does a
// peer that does not take what is sent once MaxEnvioPendiente bytes wait. A peer that closes or resets the
// connection gives OnDisconnect only.

#include "LectorTramas.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QTcpSocket;

namespace manager {

// The client's one connection, from the socket's connect to its disconnect.
class TConexion {
public:
    int Id = 1;
    // Set once the connection is being torn down: nothing more is sent on it.
    bool Cerrando = false;
    // Bytes queued that the peer has not taken yet.
    qint64 PendienteEnvio() const;

private:
    friend class TKolvarComClient;
    QTcpSocket *socket_ = nullptr;
    timing::LectorTramas lector_;
};

class TKolvarComClient : public QObject {
    Q_OBJECT
public:
    // A full state of 60 cars x 1000 laps is about 7 MB.
    static constexpr qint64 MaxTrama = qint64(64) << 20;
    static constexpr qint64 MaxEnvioPendiente = qint64(16) << 20;

    explicit TKolvarComClient(QObject *parent = nullptr);
    ~TKolvarComClient() override;

    std::function<void(TConexion &conexion)> OnConnect;
    std::function<void()> OnDisconnect;
    // A failed attempt (refused, host not found, timed out: `conexion` is null) or an error of the connection other
    // than its end. `codigo` is the QAbstractSocket::SocketError.
    std::function<void(TConexion *conexion, int codigo, const QString &texto)> OnSocketError;
    // A frame that could not be queued, a message that could not be handled, data that closed the link.
    std::function<void(const QString &mensaje)> OnSocketException;
    // Every whole payload, when DoData is not overridden.
    std::function<void(TConexion &conexion, const QByteArray &datos)> OnData;

    // Starts connecting; the outcome comes as OnConnect, OnSocketError or OnDisconnect. Nothing while an attempt
    // or a connection is active.
    void Connect(const QString &host, quint16 port);
    // Ends the current connection: OnDisconnect fires before this returns; events not yet delivered are dropped.
    // Without a connection nothing happens (an attempt under way goes on).
    void Disconnect();
    // From Connect on: while the host is looked up, connecting and connected.
    bool Conectado() const;
    TConexion *Conexion() const { return actual_.get(); }

    // Queues one frame: the payload's length, or 0 without a connection, while it closes, or when the frame
    // cannot be queued (reported through OnSocketException).
    qint64 TCPSend(const QByteArray &payload);
    // The text's UTF-16LE code units.
    qint64 SendText(const QString &texto);

    // The frame of a payload: "%08x" of its byte count, then the bytes.
    static QByteArray Trama(const QByteArray &payload);

protected:
    // One whole incoming payload, in order. An exception ends this message only: it is reported through
    // OnSocketException and the next frame is read normally.
    virtual void DoData(TConexion &conexion, const QByteArray &datos);

private:
    enum class Tipo { Conectado, Datos, Error, Excepcion, Desconectado };
    struct Evento {
        Tipo tipo;
        std::shared_ptr<TConexion> conexion;
        QByteArray datos;
        int codigo = 0;
        QString texto;
    };

    QTcpSocket *NuevoSocket();
    void SocketConectado();
    void SocketRead();
    // Hands what the socket holds to the connection's reader; the reason to close, or empty.
    QString Leer();
    void SocketError(int codigo);
    void CaminoDesconexion();
    void SoltarSocket();
    void Encolar(Evento evento);
    void Entregar();
    void Excepcion(const QString &mensaje);

    QTcpSocket *socket_ = nullptr;
    std::shared_ptr<TConexion> actual_;
    std::deque<Evento> pendientes_;
    bool entregando_ = false;
    bool entregaPedida_ = false;
    qint64 enCola_ = 0;  // payload bytes waiting in pendientes_
    // False once the client is destroyed: a handler that destroyed it ends the delivery.
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace manager
