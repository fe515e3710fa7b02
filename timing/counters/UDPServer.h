#pragma once

#include "Exception.h"

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

#include <functional>

namespace timing {

// An error of the UDP socket component with the socket's error code.
class TUDPSocketException : public platform::Exception {
public:
    TUDPSocketException(int code, const QString &message) : platform::Exception(message), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

// The timing program's UDP socket: binds a port on every local IPv4 address, hands each datagram to OnRead on the
// UI thread and sends datagrams to a host and port.
class TUDPServer : public QObject {
    Q_OBJECT
public:
    // Code of a datagram sent only in part.
    static constexpr int CodigoEnvioIncompleto = 10040;

    explicit TUDPServer(QObject *parent = nullptr);
    ~TUDPServer() override;

    bool Active() const { return socket_ != nullptr; }
    // The port bound (Port 0 binds a free one); 0 while closed.
    quint16 LocalPort() const { return socket_ ? socket_->localPort() : 0; }
    void SetActive(bool active);

    quint16 Port = 0;
    QString Host;  // kept, not used by the component
    int BufferSize = 8192;

    std::function<void(TUDPServer &sender, int code)> OnError;
    std::function<void(TUDPServer &sender)> OnClose;
    std::function<void(TUDPServer &sender, const QByteArray &data, const QHostAddress &address, quint16 port)> OnRead;

    // Raise TUDPSocketException ("Error opening socket", "Error in bind", "Error closing socket").
    void OpenSocket();
    void CloseSocket();
    void EnableBroadcast();
    // A dotted address is used as it is, a name through the name service (its first IPv4 address).
    void SendTo(const QString &host, quint16 port, const QByteArray &data);

    // The sender's address as four decimal numbers.
    static QString DecodeAddress(const QHostAddress &address);

private:
    void ReadPending();

    QUdpSocket *socket_ = nullptr;
    bool broadcast_ = false;
};

}  // namespace timing
