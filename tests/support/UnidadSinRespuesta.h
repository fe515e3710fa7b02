#pragma once

#include <QHostAddress>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

// A unit that takes no connection: the backlog of its listening socket is full, so a new attempt is never
// answered (as with a unit switched off behind a switch, or an address nobody holds).
class UnidadSinRespuesta {
public:
    UnidadSinRespuesta()
    {
        escucha_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(escucha_, reinterpret_cast<sockaddr *>(&a), n) != 0 || ::listen(escucha_, 0) != 0 ||
            ::getsockname(escucha_, reinterpret_cast<sockaddr *>(&a), &n) != 0)
            return;
        puerto_ = ntohs(a.sin_port);
        relleno_.connectToHost(QHostAddress::LocalHost, puerto_);
        relleno_.waitForConnected(3000);
    }
    ~UnidadSinRespuesta() { ::close(escucha_); }
    quint16 Puerto() const { return puerto_; }

private:
    int escucha_ = -1;
    quint16 puerto_ = 0;
    QTcpSocket relleno_;  // takes the one place of the backlog
};

}  // namespace testsupport
