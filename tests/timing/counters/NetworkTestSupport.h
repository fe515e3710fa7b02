/*
 * Runs small TCP servers on loopback so that network code can be tested without outside hosts.
 * Both classes work through Qt signals: a connection is accepted and its bytes are stored only
 * while the thread's event loop runs, so a test has to pump events before it reads the public
 * fields.
 */
#pragma once

// Loopback peers for the network lap counters: a TCP unit, a minimal HTTP server and a free port.

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <QList>
#include <QStringList>

namespace lapcountertest {

inline quint16 PuertoLibre()
{
    // Port 0 lets the system choose. The server closes on return, which frees the port for the
    // caller but does not reserve it.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A TCP peer that accepts connections on loopback and keeps what each sends.
class UnidadTcp : public QObject {
public:
    explicit UnidadTcp(quint16 puerto = 0)
    {
        servidor.listen(QHostAddress::LocalHost, puerto);
        QObject::connect(&servidor, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several queued connections, so the queue is drained.
            while (QTcpSocket *s = servidor.nextPendingConnection()) {
                clientes << s;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    recibido += s->readAll();
                    if (alRecibir)
                        alRecibir(s);
                });
            }
        });
    }
    quint16 Puerto() const { return servidor.serverPort(); }
    QTcpSocket *Ultimo() const { return clientes.isEmpty() ? nullptr : clientes.last(); }
    // Needs a client that is already accepted, since Ultimo() is null before that.
    void Enviar(const QByteArray &bytes)
    {
        Ultimo()->write(bytes);
        Ultimo()->flush();
    }

    QTcpServer servidor;
    QList<QTcpSocket *> clientes;
    QByteArray recibido;
    std::function<void(QTcpSocket *)> alRecibir;
};

// Answers every HTTP request with 200 and keeps its request line and Authorization header.
class ServidorHttp : public QObject {
public:
    ServidorHttp()
    {
        servidor.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = servidor.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    buffers[s] += s->readAll();
                    // Headers may arrive in pieces, so nothing is recorded until the blank line
                    // that ends them.
                    if (!buffers[s].contains("\r\n\r\n"))
                        return;
                    const QList<QByteArray> lineas = buffers[s].split('\n');
                    peticiones << QString::fromLatin1(lineas.value(0).trimmed());
                    // "authorization:" is 14 characters long, so mid(14) leaves the value;
                    // trimmed() drops the space and the trailing CR.
                    for (const QByteArray &l : lineas)
                        if (l.toLower().startsWith("authorization:"))
                            autorizaciones << QString::fromLatin1(l.mid(14).trimmed());
                    // When silent, the request is still recorded but the socket stays open, which
                    // leaves the client waiting.
                    if (!mudo) {
                        s->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    quint16 Puerto() const { return servidor.serverPort(); }

    QTcpServer servidor;
    QHash<QTcpSocket *, QByteArray> buffers;
    QStringList peticiones, autorizaciones;
    bool mudo = false;  // never answers
};

}  // namespace lapcountertest
