#pragma once

// The viewer link: a TCP server whose connections speak length-prefixed binary frames (8 hex digits, then the
// payload) or, after an "FFFFFFFF" header, UTF-8 text lines ended by CR LF. Incoming data is bounded: a frame
// above MaxTramaEntrante or a header that is not hexadecimal closes the connection before anything is allocated,
// and so does a line longer than MaxLinea.

#include "LectorTramas.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace timing {

// Bytes that may wait for a client that does not read: beyond them it is closed, as a slow reader of any server
// is. A larger message (a long race's full state) goes whole, and the cap counts beyond it until it has gone.
inline constexpr qint64 MaxPendienteCliente = 4 << 20;

// One accepted connection.
class TConexion {
public:
    int Id = 0;
    QString RemoteAddress;
    quint16 RemotePort = 0;
    QDateTime Inicio;
    bool Cerrada = false;
    // Line clients: the user of their logon (the transponder they follow) and the driver they registered.
    QString Usuario;
    int IdPiloto = 0;
    bool Identificado = false;  // logged on
    LectorTramas Lector;

    bool ModoLinea() const { return Lector.ModoLinea(); }
    // Closed, or closing once its queued bytes have gone.
    bool Cerrando() const { return Cerrada || cerrando_; }
    // The mode as the connection list names it: "U" for lines, empty for binary.
    QString Modo() const { return ModoLinea() ? QStringLiteral("U") : QString(); }
    QTcpSocket *Socket() const { return socket_; }
    QString Par() const { return QStringLiteral("%1:%2").arg(RemoteAddress).arg(RemotePort); }

private:
    friend class TKolvarComServer;
    QTcpSocket *socket_ = nullptr;
    QTimer *temporizador_ = nullptr;
    bool cerrando_ = false;
    // The largest message above the cap among those still waiting: the cap is counted beyond it.
    qint64 holgura_ = 0;
};

class TKolvarComServer : public QObject {
    Q_OBJECT
public:
    explicit TKolvarComServer(QObject *parent = nullptr);
    ~TKolvarComServer() override;

    // Events, on the UI thread.
    std::function<void(const QString &remoteIp, quint16 remotePort, TConexion &conexion)> OnClientConnect;
    std::function<void(TConexion &conexion)> OnClientDisconnect;
    std::function<void(TConexion &conexion, int errorCode, const QString &texto)> OnSocketError;
    std::function<void(const QString &mensaje)> OnSocketException;
    // Notices for the log: values cut to fit their fields, a client closed for not reading.
    std::function<void(const QString &texto)> OnAviso;

    // Listens on every local IPv4 address; port 0 takes a free one. The error text, empty when listening.
    QString Listen(quint16 port, const QHostAddress &direccion = QHostAddress::AnyIPv4);
    bool Escuchando() const;
    quint16 Puerto() const;

    // Queues one message for the connection: binary mode frames the payload, line mode sends it as it is. The
    // bytes queued; 0 when the connection is closed (reported through OnSocketException) or missing.
    qint64 TCPSend(TConexion *conexion, const QByteArray &payload);
    // Bytes already in the connection's framing. A client with more than MaxPendienteCliente bytes still waiting
    // is closed instead (0).
    qint64 EscribirBytes(TConexion *conexion, const QByteArray &bytes);
    // The text in the connection's framing: UTF-16LE code units in binary mode, UTF-8 and two zero bytes in
    // line mode.
    qint64 SendText(TConexion *conexion, const QString &texto);
    // Closes after what is queued has gone; the disconnect event then removes the connection.
    void CloseConnection(TConexion *conexion);
    // Closes at once, dropping what is queued.
    void AbortConnection(TConexion *conexion);
    // Closes every connection and the server socket.
    void CloseAll();

    int NextConnectionId() const;
    const std::vector<std::unique_ptr<TConexion>> &Conexiones() const { return conexiones_; }
    TConexion *Buscar(int id) const;

    // Runs `vencido` for a connection when `ms` pass (once; nothing when it has closed meanwhile).
    void Temporizar(TConexion *conexion, int ms, std::function<void(TConexion &)> vencido);
    void CancelarTemporizador(TConexion *conexion);

    // Frame and line encodings of outgoing messages.
    static QByteArray TramaBinaria(const QByteArray &payload);
    static QByteArray MensajeLinea(const QString &texto);

protected:
    // A whole incoming message of a connection.
    virtual void DoBinaryMessage(TConexion &conexion, const QByteArray &payload) = 0;
    virtual void DoUtf8Message(TConexion &conexion, const QByteArray &linea) = 0;

private:
    void ClientConnect();
    void SocketRead(TConexion *conexion);
    void Desconectado(TConexion *conexion);
    void Excepcion(const QString &texto);

    QTcpServer *servidor_ = nullptr;
    std::vector<std::unique_ptr<TConexion>> conexiones_;
};

}  // namespace timing
