#pragma once

// The lap counters reached over the network: the AMB P3 decoder (TCP client, found by a UDP broadcast), the suite's
// own network lap counter (TCP client) and CronoNet (a TCP server the reader software connects to, and HTTP
// requests to the reader). All socket and timer events arrive on the UI thread.

#include "CronoNetSenders.h"
#include "DecoderPort.h"
#include "LapCounterEvents.h"
#include "ReaderHttp.h"
#include "UDPServer.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace timing {

// What a failed connection means to the operator, in words (the socket's code alone says nothing).
QString TextoErrorConexion(QAbstractSocket::SocketError error);

class TCrononetDecoder;
class TKolvarLanDecoder;
class TP3Protocol;

// A TCP connection as the port a decoder writes its commands to.
class TSocketPort : public TDecoderPort {
public:
    explicit TSocketPort(QTcpSocket &socket) : socket_(socket) {}
    void Configure(const QString &, const TLineSettings &) override {}
    QString Name() const override;
    void Open() override {}
    void Close() override { socket_.abort(); }
    bool IsOpen() const override { return socket_.state() == QAbstractSocket::ConnectedState; }
    void Write(const QByteArray &bytes) override;
    QByteArray ReadReply(int, qint64) override { return {}; }
    void WaitForData(int) override {}

private:
    QTcpSocket &socket_;
};

class TContadoresRed : public QObject {
    Q_OBJECT
public:
    TContadoresRed(TContextoContador &contexto, TEventosContador &eventos, TKolvarLanDecoder &kolvarLan,
                   TCrononetDecoder &cronoNet, QObject *parent = nullptr);
    ~TContadoresRed() override;

    // Closes every interface but the one switched on (the race window's CerrarOtrosContadores).
    std::function<void()> CerrarOtrosContadores;

    // ---- AMB P3 ----
    QTcpSocket SocketP3;
    TUDPServer DiscoverP3;
    QTimer TimerSearch;
    // Answers are taken for the whole search time, also after the first one.
    QTimer TimerVentanaBusqueda;
    // A new connection attempt after a lost one (AMB P3 leaves reconnection open: every 5 s while the interface
    // stays switched on, until the race that was running ends).
    QTimer TimerReconexionP3;
    bool AMBLanOcupado = false;
    // The binary decoder (see P3Protocol.h); nullptr when none is set.
    TP3Protocol *P3 = nullptr;
    // Wire constants, fields so that tests can run on loopback.
    quint16 PuertoP3 = 5403;
    quint16 PuertoDescubrimientoP3 = 5303;
    QString DireccionDifusion = QStringLiteral("255.255.255.255");

    void ConectarEventosAMBP3();
    bool AbrirAMBLan(const QString &host, bool buscar);
    void BuscarAMBLan();
    void ArrancarAMBLan();
    void CerrarAMBLan();
    void P3Detectado(quint32 decoderId, bool automatico, int modo, const QString &ipEstatica,
                     const QString &ipActiva);
    bool ConectadoP3() const { return SocketP3.state() == QAbstractSocket::ConnectedState; }

    // ---- Own network lap counter ----
    QTcpSocket KolvarTCP;
    // How long a connection attempt may take before it is given up (a unit switched off, an address that does
    // not answer). The attempt runs in the background: the window is never held.
    QTimer TimerConexionKolvar;

    // Starts connecting and returns at once; the status follows the socket's connect and disconnect events.
    bool AbrirKolvarLan();
    // Before a session: a link that is down (the program closed it when a start was given up, or the unit went
    // away) is opened again and waited for, at most as long as a connection attempt may take. True when connected.
    bool ReconectarKolvarLan();
    void ArrancarKolvarLan();
    void CerrarKolvarLan();
    bool ConectadoKolvarLan() const { return KolvarTCP.state() == QAbstractSocket::ConnectedState; }

    // ---- CronoNet ----
    QTcpServer CronoNetServer;
    std::unique_ptr<TCronoNetHttp> Http;

    void ConfigurarCronoNet();
    bool AbrirCronoNet();
    void ArrancarCronoNet();
    void CerrarCronoNet();
    bool EscuchandoCronoNet() const { return CronoNetServer.isListening(); }
    // True when a client of that address may deliver readings (the allowed senders of the settings in force;
    // false while a host name of them is being looked up).
    bool ClientePermitido(const QHostAddress &address);

private:
    // AMB P3 socket and discovery events.
    void TimerSearchTimer();
    void DiscoverP3Read(const QByteArray &data, const QHostAddress &address, quint16 port);
    void SocketP3Connect();
    void SocketP3Disconnect();
    void SocketP3Read();
    void SocketP3Error(QAbstractSocket::SocketError error);
    void ConectarP3(const QString &host);
    void ProgramarReconexionP3();
    void ReconectarP3();
    void TerminarBusqueda();

    // Own lap counter socket events.
    void KolvarTCPConnect();
    void KolvarTCPDisconnect();
    void KolvarTCPError(QAbstractSocket::SocketError error);
    void KolvarTCPRead();
    void KolvarTCPTimeout();

    // CronoNet server events.
    void CronoNetServerClientConnect();
    void CronoNetServerClientRead(QTcpSocket *client);
    void CronoNetServerClientDisconnect(QTcpSocket *client, const QString &address, const QString &port);
    // The allowed senders follow the settings: taken again when these changed since.
    void ActualizarRemitentes();
    // Accepts or refuses the connections that wait for a host-name lookup of the allowed senders.
    void DecidirClientes();
    void AceptarCliente(QTcpSocket *client);
    void RechazarCliente(QTcpSocket *client);

    void Log(const QString &texto, int nivel) const { c_.Log(texto, nivel); }
    static QString Direccion(const QHostAddress &address);
    // The log line of a failed link, with what failed in words, and the same words on the options page.
    void FalloConexion(TFamiliaContador familia, const QString &linea, QAbstractSocket::SocketError error);

    TContextoContador &c_;
    TEventosContador &eventos_;
    TKolvarLanDecoder &kolvarLan_;
    TCrononetDecoder &cronoNet_;
    TSocketPort kolvarPort_{KolvarTCP};
    QString hostP3_;
    bool cerrandoP3_ = false;
    bool respuestaBusqueda_ = false;
    bool reconectando_ = false;
    bool reconexionDuranteCarrera_ = false;
    QString hostKolvar_;
    quint16 puertoKolvar_ = 0;
    CronoNetSenders remitentes_;
    QList<QPointer<QTcpSocket>> clientesEnEspera_;
};

}  // namespace timing
