/*
 * Links the race window to lap counters reached over the network: the AMB P3 decoder (UDP search,
 * then a TCP connection), the Kolvar unit (TCP client) and CronoNet (a TCP server that filters its
 * senders). Socket handlers pass the received bytes to the protocol decoders, and the P3 decoder's
 * callbacks go on to TEventosContador; link states and failures go to the view. Opening a counter
 * calls CerrarOtrosContadores, when set, before touching its own link. A lost P3 link is retried
 * by timer, whereas a lost Kolvar link ends a running race. Aborting a connected socket runs its
 * disconnect handler inside the call, which is why deliberate P3 aborts are bracketed by
 * `cerrandoP3_`.
 */
#include "NetworkLapCounters.h"

#include "Exception.h"
#include "P3Protocol.h"
#include "TextConversion.h"
#include "Translate.h"
#include "uCronoNetDecoder.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uKolvarLanDecoder.h"
#include "uP3Decoder.h"

#include <utility>

namespace timing {

namespace {

using manager::FormatW;
using F = TFamiliaContador;

// Port from a settings text; text that is no number, or a number outside 1 to 65535, gives
// `defecto`. With a default of 5001, " 2008 " gives 2008, while "0" and "70000" both give 5001.
quint16 PuertoDeTexto(const QString &texto, quint16 defecto)
{
    const qint32 n = IntOrDefault(texto.trimmed(), defecto);
    return n > 0 && n <= 65535 ? quint16(n) : defecto;
}

}  // namespace

QString TSocketPort::Name() const
{
    return QStringLiteral("%1:%2").arg(socket_.peerName()).arg(socket_.peerPort());
}

void TSocketPort::Write(const QByteArray &bytes)
{
    // QTcpSocket buffers what it is given, so a full count means queued, not delivered. A failed
    // write returns -1 and ends in the exception too.
    if (socket_.write(bytes) != bytes.size())
        throw platform::Exception(Name() + QStringLiteral(": ") + socket_.errorString());
}

// Wires timers, sockets and callbacks once; the open methods only start connections, so no signal
// is connected twice when a counter is reopened.
TContadoresRed::TContadoresRed(TContextoContador &contexto, TEventosContador &eventos, TKolvarLanDecoder &kolvarLan,
                               TCrononetDecoder &cronoNet, QObject *parent)
    : QObject(parent), c_(contexto), eventos_(eventos), kolvarLan_(kolvarLan), cronoNet_(cronoNet)
{
    TimerSearch.setInterval(3000);
    TimerSearch.setSingleShot(true);
    connect(&TimerSearch, &QTimer::timeout, this, &TContadoresRed::TimerSearchTimer);
    TimerVentanaBusqueda.setInterval(3000);
    TimerVentanaBusqueda.setSingleShot(true);
    connect(&TimerVentanaBusqueda, &QTimer::timeout, this, &TContadoresRed::TerminarBusqueda);
    TimerReconexionP3.setInterval(5000);
    TimerReconexionP3.setSingleShot(true);
    connect(&TimerReconexionP3, &QTimer::timeout, this, &TContadoresRed::ReconectarP3);

    DiscoverP3.Port = PuertoDescubrimientoP3;
    DiscoverP3.OnRead = [this](TUDPServer &, const QByteArray &data, const QHostAddress &address, quint16 port) {
        DiscoverP3Read(data, address, port);
    };
    connect(&SocketP3, &QTcpSocket::connected, this, &TContadoresRed::SocketP3Connect);
    connect(&SocketP3, &QTcpSocket::disconnected, this, &TContadoresRed::SocketP3Disconnect);
    connect(&SocketP3, &QTcpSocket::readyRead, this, &TContadoresRed::SocketP3Read);
    connect(&SocketP3, &QTcpSocket::errorOccurred, this, &TContadoresRed::SocketP3Error);

    connect(&KolvarTCP, &QTcpSocket::connected, this, &TContadoresRed::KolvarTCPConnect);
    connect(&KolvarTCP, &QTcpSocket::disconnected, this, &TContadoresRed::KolvarTCPDisconnect);
    connect(&KolvarTCP, &QTcpSocket::readyRead, this, &TContadoresRed::KolvarTCPRead);
    connect(&KolvarTCP, &QTcpSocket::errorOccurred, this, &TContadoresRed::KolvarTCPError);
    TimerConexionKolvar.setInterval(3000);
    TimerConexionKolvar.setSingleShot(true);
    connect(&TimerConexionKolvar, &QTimer::timeout, this, &TContadoresRed::KolvarTCPTimeout);
    // The decoder writes through this adapter and never sees the QTcpSocket itself.
    kolvarLan_.Socket = &kolvarPort_;

    connect(&CronoNetServer, &QTcpServer::newConnection, this, &TContadoresRed::CronoNetServerClientConnect);
    auto http = std::make_unique<TReaderHttp>();
    http->OnFallo = [this](const QString &url, const QString &error) {
        Log(platform::Translate("CronoNet reader request failed: %1. %2").arg(url, error), 4);
    };
    http->OnRespuesta = [this](const QString &url) {
        Log(platform::Translate("CronoNet reader request done: ") + url, 6);
    };
    Http = std::move(http);
    // The decoder gets a plain pointer while `Http` keeps the ownership, so the destructor has to
    // clear it again.
    cronoNet_.Http = Http.get();

    // Clients that connect while sender names are still being looked up wait in
    // `clientesEnEspera_`; this callback decides on them once the lookup ends.
    remitentes_.OnResolved = [this] { DecidirClientes(); };
    remitentes_.OnProblem = [this](const QString &entrada, CronoNetSenders::Problem problema) {
        using P = CronoNetSenders::Problem;
        const char *texto = problema == P::ReaderNotFound ? platform::N_("CronoNet reader address not found: ")
                            : problema == P::NotFound     ? platform::N_("CronoNet allowed sender not found: ")
                                                          : platform::N_("CronoNet allowed sender not valid: ");
        Log(platform::Translate(texto) + entrada, 4);
    };
}

TContadoresRed::~TContadoresRed()
{
    // No socket event may reach the handlers while the members go.
    SocketP3.disconnect(this);
    KolvarTCP.disconnect(this);
    CronoNetServer.disconnect(this);
    // Sockets handed out by QTcpServer are its children, so this reaches the accepted clients,
    // whose lambdas capture this object.
    for (QTcpSocket *client : CronoNetServer.findChildren<QTcpSocket *>())
        client->disconnect(this);
    // The decoder is only referenced here and may outlive this object, so it must not keep a
    // pointer to the reader client that goes with it.
    cronoNet_.Http = nullptr;
}

// Turns a socket error into words for the user; errors without a text of their own show their
// numeric code.
QString TextoErrorConexion(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return platform::Tr("conexión rechazada: nada escucha en esa dirección y puerto");
    case QAbstractSocket::RemoteHostClosedError:
        return platform::Tr("el decodificador cerró la conexión");
    case QAbstractSocket::HostNotFoundError:
        return platform::Tr("no se encuentra esa dirección");
    case QAbstractSocket::SocketTimeoutError:
        return platform::Tr("el decodificador no respondió a tiempo");
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        return platform::Tr("la red no está disponible");
    case QAbstractSocket::SocketAccessError:
        return platform::Tr("el sistema no permite la conexión");
    default:
        return platform::Tr("error de red %1").arg(int(error));
    }
}

// Reports a failure twice: the log gets the technical line plus the reason, the options window
// only the reason. Changing the socket state is left to the caller.
void TContadoresRed::FalloConexion(TFamiliaContador familia, const QString &linea, QAbstractSocket::SocketError error)
{
    const QString motivo = TextoErrorConexion(error);
    Log(linea + QStringLiteral(" - ") + motivo, 4);
    c_.vista.MostrarFalloConexion(familia, motivo);
}

QString TContadoresRed::Direccion(const QHostAddress &address)
{
    return TUDPServer::DecodeAddress(address);
}

// ---------------------------------------------------------------------------------------------------------------
// AMB P3

void TContadoresRed::ConectarEventosAMBP3()
{
    // Needs `P3` to be assigned already; without it no callback is set. Calling it again replaces
    // the callbacks instead of adding to them.
    if (!P3)
        return;
    P3->OnDecoderFound = [this](quint32 id, bool automatico, int modo, const QString &estatica,
                                const QString &activa) { P3Detectado(id, automatico, modo, estatica, activa); };
    P3->OnPassing = [this](quint32 id, bool reenvio, const QString &tx, qint32 ms, qint32 nivel, qint32 impactos,
                           bool bateriaBaja, double voltaje) {
        eventos_.P3Paso(id, reenvio, tx, ms, nivel, impactos, bateriaBaja, voltaje);
    };
    P3->OnStatus = [this](quint32, int ruido, int temperatura, double voltaje) {
        eventos_.P3Estado(ruido, temperatura, voltaje);
    };
    P3->OnVersion = [this](quint32, const QString &tipo, const QString &version, int build, const QString &descr) {
        eventos_.P3Version(tipo, version, build, descr);
    };
    P3->OnError = [this](quint32 id, qint32 codigo, const QString &texto) { eventos_.P3Error(id, codigo, texto); };
    P3->OnReadyToStart = [this](quint32 id) { eventos_.AMBLanListo(id); };
    P3->OnMessage = [this](const QString &texto) { eventos_.MensajeDecodificador(texto); };
}

// Opens the P3 link, by search or directly to `host`. True means that a search or connection is
// under way or already exists, not that the decoder answered; false means that the attempt failed
// here and the connect button is enabled again.
bool TContadoresRed::AbrirAMBLan(const QString &host, bool buscar)
{
    // `AMBLanOcupado` is set before connecting and a successful connection leaves it set; the
    // disconnect, error and close paths clear it. A repeated call in between therefore changes
    // nothing.
    if (TimerSearch.isActive() || AMBLanOcupado)
        return true;
    try {
        if (CerrarOtrosContadores)
            CerrarOtrosContadores();
        eventos_.MostrarEstado(false, QStringLiteral("AMB"));
        c_.vista.HabilitarConectar(F::AMBLan, false);
        // When a search answer leads here, the call runs inside DiscoverP3's own read callback.
        // The search is then left open and TimerVentanaBusqueda ends it.
        if (!respuestaBusqueda_)
            TerminarBusqueda();
        // P3Detectado calls back with `buscar` false, so an answer leads to a connection and not
        // to another search.
        if (buscar && c_.ajustes.AMBP3.DecoderDetection.valor) {
            BuscarAMBLan();
            return true;
        }
        // Caught below like the other failures of this method, so the text lands in the log and
        // the caller just gets false.
        if (host.trimmed().isEmpty())
            throw platform::Exception(platform::Translate(
                "Se debe configurar la dirección o activar la búsqueda automática del decodificador"));
        if (ConectadoP3() && hostP3_ == host.trimmed()) {
            eventos_.MostrarEstado(true, QStringLiteral("AMB"));
            return true;
        }
        // Set before the call because the error handler clears it; set afterwards, it would
        // overwrite a failure reported during the call and block later attempts.
        AMBLanOcupado = true;
        ConectarP3(host.trimmed());
        return true;
    } catch (const std::exception &e) {
        Log(platform::Translate("AMB Lan cannot be used. ") + platform::ExceptionText(e), 4);
        AMBLanOcupado = false;
        c_.vista.HabilitarConectar(F::AMBLan, true);
        return false;
    }
}

void TContadoresRed::ConectarP3(const QString &host)
{
    hostP3_ = host;
    Log(FormatW(platform::Translate("AMB Lan connecting to %s:%d"), {host, int(PuertoP3)}), 3);
    // The flag keeps the disconnect handler, run by abort() on a live link, from scheduling a
    // reconnection to a link that is being replaced right here.
    cerrandoP3_ = true;
    SocketP3.abort();
    cerrandoP3_ = false;
    SocketP3.connectToHost(host, PuertoP3);
}

// Broadcasts a network-info request and starts two 3-second timers. TimerSearch reports that
// nobody answered and stops at the first decoder found; TimerVentanaBusqueda is the period in
// which datagrams are accepted and keeps running after an answer.
void TContadoresRed::BuscarAMBLan()
{
    if (!P3)
        throw platform::Exception(platform::Translate("AMB P3 decoder not available"));
    DiscoverP3.Port = PuertoDescubrimientoP3;
    DiscoverP3.SetActive(true);
    DiscoverP3.EnableBroadcast();
    DiscoverP3.Host = DireccionDifusion;
    DiscoverP3.SendTo(DireccionDifusion, PuertoP3, P3->GetNetworkInfo());
    Log(platform::Translate("Searching for AMB LAN decoder"), 3);
    TimerSearch.start();
    TimerVentanaBusqueda.start();
}

void TContadoresRed::TerminarBusqueda()
{
    TimerVentanaBusqueda.stop();
    DiscoverP3.SetActive(false);
}

// Runs only when no decoder was found within 3 seconds, since P3Detectado stops this timer. The
// connect button was disabled by AbrirAMBLan and has to be enabled again here.
void TContadoresRed::TimerSearchTimer()
{
    TimerSearch.stop();
    TerminarBusqueda();
    Log(platform::Translate("AMB Decoder not found on network"), 4);
    c_.vista.HabilitarConectar(F::AMBLan, true);
}

void TContadoresRed::DiscoverP3Read(const QByteArray &data, const QHostAddress &address, quint16 port)
{
    // Datagrams are decoded only while a search runs: a stray one cannot inject records or redirect the
    // connection at any other time.
    if (!TimerVentanaBusqueda.isActive() || !P3)
        return;
    if (!OcultarDepuracion) {
        Log(FormatW(QStringLiteral("%s: (%s:%d)"), {QStringLiteral("Discovery P3"), Direccion(address), int(port)}),
            3);
        Log(VolcadoHex(data), 3);
    }
    Log(FormatW(platform::Translate("AMB P3 Message received from (%s): %d bytes"),
                {Direccion(address), int(data.size())}),
        3);
    // Marks the time in which decoding may call P3Detectado and, through it, AbrirAMBLan, which
    // then leaves the search socket open.
    respuestaBusqueda_ = true;
    P3->ProcessBytes(data);
    respuestaBusqueda_ = false;
}

void TContadoresRed::P3Detectado(quint32 decoderId, bool automatico, int modo, const QString &ipEstatica,
                                 const QString &ipActiva)
{
    Q_UNUSED(decoderId);
    // Has to stop before AbrirAMBLan is called, because that returns at once while this timer is
    // active.
    TimerSearch.stop();
    Log(FormatW(platform::Translate("AMB P3 Decoder detected. Auto=%d; Obtained=%s; StaticIP=%s; ActiveIp=%s"),
                {int(automatico), TP3Decoder::IpModeText(modo), ipEstatica, ipActiva}),
        5);
    if (!c_.ajustes.AMBP3.DecoderDetection.valor) {
        Log(platform::Translate("AMB P3 Decoder detected. Ignored. Discovery service disabled"), 5);
        return;
    }
    // The static address counts only in mode 1 and when it is set; mode 1 with an all-zero static
    // address falls back to `ipActiva`, as does any other mode.
    const QString host = modo == 1 && ipEstatica != u"0.0.0.0" ? ipEstatica : ipActiva;
    c_.ajustes.AMBP3.Host = host;
    c_.vista.MostrarHostAMB(host);
    // Several answers may arrive in one search. While the socket is connecting or connected, a
    // later one updates the stored and displayed host but leaves the link alone.
    if (SocketP3.state() == QAbstractSocket::UnconnectedState)
        AbrirAMBLan(host, false);
}

// Ends the reconnection cycle, so that the next loss records anew whether a race was running, and
// asks the decoder for its version.
void TContadoresRed::SocketP3Connect()
{
    TimerReconexionP3.stop();
    reconectando_ = false;
    reconexionDuranteCarrera_ = false;
    eventos_.MostrarEstado(true, QStringLiteral("AMB"));
    Log(FormatW(platform::Translate("AMBLanDecoder connected from %s:%d"),
                {Direccion(SocketP3.peerAddress()), int(SocketP3.peerPort())}),
        6);
    if (P3)
        SocketP3.write(P3->GetVersionInfo());
    c_.vista.MostrarConexion(F::AMBLan, true);
}

void TContadoresRed::SocketP3Disconnect()
{
    // Cleared (not set) so that the decoder can be connected again within the same run.
    AMBLanOcupado = false;
    c_.vista.MostrarConexion(F::AMBLan, false);
    eventos_.MostrarEstado(false, QStringLiteral("AMB"));
    Log(FormatW(platform::Translate("AMBLanDecoder disconnected from %s:%d"), {hostP3_, int(PuertoP3)}), 6);
    // Also reached from deliberate aborts; `cerrandoP3_` makes the call do nothing then.
    ProgramarReconexionP3();
}

void TContadoresRed::SocketP3Read()
{
    Log(FormatW(platform::Translate("AMBDecoder read from %s:%d"),
                {Direccion(SocketP3.peerAddress()), int(SocketP3.peerPort())}),
        6);
    const QByteArray bytes = SocketP3.readAll();
    if (P3)
        P3->ProcessText(bytes);
}

void TContadoresRed::SocketP3Error(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;  // the disconnect handling follows
    FalloConexion(F::AMBLan, FormatW(platform::Translate("AMB Lan socket error %d"), {int(error)}), error);
    // The socket must be back in UnconnectedState, or ReconectarP3 would return without
    // connecting. The flag silences the abort's own disconnect handling, and the reconnection is
    // scheduled once, below.
    cerrandoP3_ = true;
    SocketP3.abort();
    cerrandoP3_ = false;
    AMBLanOcupado = false;
    c_.vista.HabilitarConectar(F::AMBLan, true);
    ProgramarReconexionP3();
}

// Arms one retry in 5 seconds, unless the close was deliberate, no host was ever tried, the
// counter is switched off or a retry is already waiting.
void TContadoresRed::ProgramarReconexionP3()
{
    if (cerrandoP3_ || hostP3_.isEmpty() || !c_.ajustes.AMBP3.Activar.valor || TimerReconexionP3.isActive())
        return;
    // The race state is taken at the first loss only. Later failures of the same cycle keep it, so
    // a race that ends meanwhile can still be noticed in ReconectarP3.
    if (!reconectando_) {
        reconectando_ = true;
        reconexionDuranteCarrera_ = c_.carrera.CarreraIniciada();
    }
    TimerReconexionP3.start();
}

// One retry; a failure comes back through SocketP3Error and arms the next. A link lost during a
// race is given up once the race clock no longer runs: lost at minute 3 of a 5-minute race, it is
// retried every few seconds until the race ends. A link lost outside a race is retried as long as
// the counter stays enabled.
void TContadoresRed::ReconectarP3()
{
    if (!c_.ajustes.AMBP3.Activar.valor || (reconexionDuranteCarrera_ && !c_.carrera.CarreraIniciada())) {
        reconectando_ = false;
        reconexionDuranteCarrera_ = false;
        return;
    }
    // Another path is already connecting or has connected; aborting it here would undo that.
    if (SocketP3.state() != QAbstractSocket::UnconnectedState)
        return;
    AMBLanOcupado = true;
    ConectarP3(hostP3_);
}

void TContadoresRed::ArrancarAMBLan()
{
    if (!P3) {
        Log(platform::Translate("AMB P3 decoder not available"), 4);
        return;
    }
    // Only sends the start request; readiness comes separately, through OnReadyToStart to
    // AMBLanListo.
    const QByteArray peticion = P3->StartRace();
    Log(platform::Translate("AMB Lan Start race"), 3);
    SocketP3.write(peticion);
}

// Closes for good: the timers stop first so that no retry or search result reopens the link, and
// the abort is marked as deliberate. `hostP3_` keeps the last host.
void TContadoresRed::CerrarAMBLan()
{
    TimerReconexionP3.stop();
    reconectando_ = false;
    reconexionDuranteCarrera_ = false;
    TimerSearch.stop();
    TerminarBusqueda();
    cerrandoP3_ = true;
    SocketP3.abort();
    cerrandoP3_ = false;
    AMBLanOcupado = false;
    c_.vista.HabilitarConectar(F::AMBLan, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Own network lap counter

bool TContadoresRed::AbrirKolvarLan()
{
    // Starts a connection attempt and returns true without waiting; the outcome arrives in
    // KolvarTCPConnect, KolvarTCPError or KolvarTCPTimeout.
    if (CerrarOtrosContadores)
        CerrarOtrosContadores();
    eventos_.MostrarEstado(false, QStringLiteral("Kolvar"));
    c_.vista.MostrarConexion(F::KolvarLCLan, false);
    c_.vista.HabilitarConectar(F::KolvarLCLan, false);
    TimerConexionKolvar.stop();
    // On a socket that is still connected this runs KolvarTCPDisconnect, which ends a running
    // race.
    KolvarTCP.abort();
    const QString host = c_.ajustes.KolvarLCLan.Servidor.valor.trimmed();
    const quint16 port = PuertoDeTexto(c_.ajustes.KolvarLCLan.Puerto.valor, 5001);
    kolvarLan_.Socket = &kolvarPort_;
    // Kept for the later log lines, which then name the address really tried even if the settings
    // change meanwhile.
    hostKolvar_ = host;
    puertoKolvar_ = port;
    KolvarTCP.connectToHost(host, port);
    // An attempt that has already failed leaves the socket unconnected, and a timer would report
    // it a second time.
    if (KolvarTCP.state() != QAbstractSocket::UnconnectedState)
        TimerConexionKolvar.start();
    return true;
}

bool TContadoresRed::ReconectarKolvarLan()
{
    // Blocks the UI thread for up to 3 seconds while waiting. The socket emits its connected
    // signal from inside the wait, so KolvarTCPConnect has already run when this returns true.
    if (ConectadoKolvarLan())
        return true;
    Log(FormatW(platform::Translate("Kolvar Lan decoder: connecting again to %s:%d before the start"),
                {c_.ajustes.KolvarLCLan.Servidor.valor.trimmed(), int(PuertoDeTexto(c_.ajustes.KolvarLCLan.Puerto.valor, 5001))}),
        3);
    AbrirKolvarLan();
    // The start waits for its lap counter: no other event may run meanwhile (a pipe order would start another run).
    if (KolvarTCP.state() != QAbstractSocket::UnconnectedState && !ConectadoKolvarLan())
        KolvarTCP.waitForConnected(TimerConexionKolvar.interval());
    return ConectadoKolvarLan();
}

// Gives up an attempt still unconnected after 3 seconds. Nothing retries it by itself; the connect
// button is enabled again instead.
void TContadoresRed::KolvarTCPTimeout()
{
    if (KolvarTCP.state() == QAbstractSocket::ConnectedState)
        return;
    FalloConexion(F::KolvarLCLan,
                  FormatW(platform::Translate("Kolvar Lan decoder error from %s:%d. ErrorCode: %d"),
                          {hostKolvar_, int(puertoKolvar_), int(QAbstractSocket::SocketTimeoutError)}),
                  QAbstractSocket::SocketTimeoutError);
    KolvarTCP.abort();
    c_.vista.HabilitarConectar(F::KolvarLCLan, true);
}

void TContadoresRed::KolvarTCPConnect()
{
    // Stopped first, so that the attempt is no longer timed once it has succeeded.
    TimerConexionKolvar.stop();
    eventos_.MostrarEstado(true, QStringLiteral("Kolvar"));
    Log(FormatW(platform::Translate("Kolvar lan decoder connected from %s:%d"),
                {Direccion(KolvarTCP.peerAddress()), int(KolvarTCP.peerPort())}),
        3);
    kolvarLan_.CheckConnection();
    c_.vista.HabilitarConectar(F::KolvarLCLan, true);
    c_.vista.MostrarConexion(F::KolvarLCLan, true);
}

void TContadoresRed::KolvarTCPDisconnect()
{
    eventos_.MostrarEstado(false, QStringLiteral("Kolvar"));
    Log(FormatW(platform::Translate("Kolvar Lan decoder disconnected from %s:%d"), {hostKolvar_, int(puertoKolvar_)}), 3);
    c_.vista.MostrarConexion(F::KolvarLCLan, false);
    // There is no reconnection during a race as with P3: the race is finished, and false leaves
    // the automatic preparation of the next session in place.
    if (c_.carrera.CarreraIniciada())
        c_.carrera.FinalizarCarrera(false);
}

void TContadoresRed::KolvarTCPError(QAbstractSocket::SocketError error)
{
    // Logged and handled here: no exception leaves a socket event.
    TimerConexionKolvar.stop();
    // A close by the unit is reported here as well, unlike in SocketP3Error; the disconnect
    // handler then does the rest.
    FalloConexion(F::KolvarLCLan,
                  FormatW(platform::Translate("Kolvar Lan decoder error from %s:%d. ErrorCode: %d"),
                          {hostKolvar_, int(puertoKolvar_), int(error)}),
                  error);
    c_.vista.HabilitarConectar(F::KolvarLCLan, true);
}

void TContadoresRed::KolvarTCPRead()
{
    Log(FormatW(platform::Translate("Kolvar Lan decoder ready from %s:%d"),
                {Direccion(KolvarTCP.peerAddress()), int(KolvarTCP.peerPort())}),
        6);
    const QByteArray texto = KolvarTCP.readAll();
    Log(QStringLiteral("INPUT :") + VolcadoHex(texto), 6);
    kolvarLan_.ProcessData(texto);
}

void TContadoresRed::ArrancarKolvarLan()
{
    Log(platform::Translate("Kolvar Lan decoder Start race"), 3);
    // Without a connection the start order is skipped and only the log line remains.
    if (ConectadoKolvarLan())
        kolvarLan_.Start();
}

void TContadoresRed::CerrarKolvarLan()
{
    TimerConexionKolvar.stop();
    // The order matters: Stop() writes its order to the socket, flush() pushes it out, and abort()
    // would discard whatever is still buffered.
    if (ConectadoKolvarLan())
        kolvarLan_.Stop();
    KolvarTCP.flush();
    KolvarTCP.abort();
    c_.vista.HabilitarConectar(F::KolvarLCLan, true);
    // Repeated for a socket that was not connected, where abort() runs no disconnect handler to
    // update the displays.
    eventos_.MostrarEstado(false, QStringLiteral("Kolvar"));
    c_.vista.MostrarConexion(F::KolvarLCLan, false);
}

// ---------------------------------------------------------------------------------------------------------------
// CronoNet

void TContadoresRed::ConfigurarCronoNet()
{
    // Closes the server and its clients before the settings change, so no connection carries over
    // from the old ones. AbrirCronoNet therefore has to call this before listen().
    CerrarCronoNet();
    const TAjustesCronoNet &a = c_.ajustes.CronoNet;
    cronoNet_.Host = a.ImpinjServer.valor.trimmed();
    cronoNet_.HttpPort = PuertoDeTexto(a.ImpinjPort.valor, 8080);
    cronoNet_.User = a.ImpinjUsr.valor;
    cronoNet_.Password = a.ImpinjPwd.valor;
    cronoNet_.Http = Http.get();
    // Host names are looked up again at every open.
    remitentes_.Configure(a.ImpinjServer.valor, a.ClientesPermitidos.valor);
}

void TContadoresRed::ActualizarRemitentes()
{
    const TAjustesCronoNet &a = c_.ajustes.CronoNet;
    // Configures again only when the texts differ, so an unchanged sender list is not looked up at
    // every new connection.
    if (!remitentes_.ConfiguredFrom(a.ImpinjServer.valor, a.ClientesPermitidos.valor))
        remitentes_.Configure(a.ImpinjServer.valor, a.ClientesPermitidos.valor);
}

bool TContadoresRed::ClientePermitido(const QHostAddress &address)
{
    ActualizarRemitentes();
    return remitentes_.Allows(address);
}

// Starts listening and shows the counter connected even before a client has arrived. A port that
// cannot be opened throws out of this method, so the caller has to catch it.
bool TContadoresRed::AbrirCronoNet()
{
    if (CerrarOtrosContadores)
        CerrarOtrosContadores();
    eventos_.MostrarEstado(false, QStringLiteral("CronoNet"));
    ConfigurarCronoNet();
    const quint16 port = PuertoDeTexto(c_.ajustes.CronoNet.Puerto.valor, 2008);
    if (!CronoNetServer.listen(QHostAddress::Any, port))
        throw platform::Exception(
            FormatW(platform::Translate("CronoNet port %d: %s"), {int(port), CronoNetServer.errorString()}));
    eventos_.MostrarEstado(true, QStringLiteral("CronoNet"));
    c_.vista.MostrarConexion(F::CronoNet, true);
    return true;
}

void TContadoresRed::CronoNetServerClientConnect()
{
    // What the options window accepted since the server opened counts for the next connection.
    ActualizarRemitentes();
    // One signal may stand for several connections, hence the loop. The sockets belong to the
    // server; the list holds QPointers, which turn null if a socket is deleted while it waits.
    while (QTcpSocket *client = CronoNetServer.nextPendingConnection())
        clientesEnEspera_ << client;
    DecidirClientes();
}

void TContadoresRed::DecidirClientes()
{
    // No client is judged against a half-resolved list; OnResolved calls again when the lookup is
    // done.
    if (remitentes_.Pending())
        return;
    // The list is emptied before the loop, so a nested call cannot decide on the same client
    // twice.
    const QList<QPointer<QTcpSocket>> clientes = std::exchange(clientesEnEspera_, {});
    for (const QPointer<QTcpSocket> &client : clientes) {
        if (!client)
            continue;
        if (remitentes_.Allows(client->peerAddress()))
            AceptarCliente(client);
        else
            RechazarCliente(client);
    }
}

void TContadoresRed::RechazarCliente(QTcpSocket *client)
{
    const QString address = Direccion(client->peerAddress());
    Log(FormatW(platform::Translate("CronoNet client refused from %s:%d (not an allowed sender)"),
                {address, int(client->peerPort())}),
        4);
    c_.vista.MostrarTextoContador(
        FormatW(platform::Translate("%s. Remitente rechazado: %s"), {eventos_.TextoContador(), address}));
    // No handler is connected yet and the decoder was never told of this client, so nothing needs
    // undoing there.
    client->abort();
    client->deleteLater();
}

void TContadoresRed::AceptarCliente(QTcpSocket *client)
{
    // Taken now and captured by the disconnect handler, because a closed socket no longer reports
    // its peer.
    const QString address = Direccion(client->peerAddress());
    const QString port = QString::number(client->peerPort());
    Log(platform::Translate("CronoNet decoder client connected from %1:%2").arg(address, port), 6);
    c_.vista.MostrarClienteCronoNet(address, port);
    c_.vista.MostrarTextoContador(
        FormatW(QStringLiteral("%s %s"), {eventos_.TextoContador(), QString(address + u':' + port)}));
    connect(client, &QTcpSocket::readyRead, this, [this, client] { CronoNetServerClientRead(client); });
    connect(client, &QTcpSocket::disconnected, this,
            [this, client, address, port] { CronoNetServerClientDisconnect(client, address, port); });
    // The pointer value serves as the client's id. The decoder must know it before any data
    // arrives under that id.
    cronoNet_.ClientConnected(quintptr(client));
    // What it sent while the allowed senders were being looked up.
    if (client->bytesAvailable() > 0)
        CronoNetServerClientRead(client);
    // A client that left while waiting sent its disconnected signal before the handler existed, so
    // the cleanup is called by hand, after its last data was read.
    if (client->state() == QAbstractSocket::UnconnectedState)
        CronoNetServerClientDisconnect(client, address, port);
}

void TContadoresRed::CronoNetServerClientRead(QTcpSocket *client)
{
    Log(FormatW(platform::Translate("CronoNet decoder ready from %s:%d"),
                {Direccion(client->peerAddress()), int(client->peerPort())}),
        6);
    const QByteArray texto = client->readAll();
    Log(QStringLiteral("INPUT :") + VolcadoHex(texto), 6);
    cronoNet_.ProcessData(quintptr(client), texto);
}

void TContadoresRed::CronoNetServerClientDisconnect(QTcpSocket *client, const QString &address,
                                                    const QString &port)
{
    Log(platform::Translate("CronoNet decoder client disconnected from %1:%2").arg(address, port), 6);
    c_.vista.MostrarClienteCronoNet(QStringLiteral("N/A"), QStringLiteral("N/A"));
    cronoNet_.ClientDisconnected(quintptr(client));
    // Cuts the handlers so that this cleanup cannot run again. Deletion is deferred because the
    // call usually comes from one of the socket's own signals.
    client->disconnect(this);
    client->deleteLater();
}

// Readiness is reported straight after Start(), without waiting for an answer from the reader.
void TContadoresRed::ArrancarCronoNet()
{
    cronoNet_.Start();
    eventos_.CronoNetListoParaEmpezar(0);
}

void TContadoresRed::CerrarCronoNet()
{
    // close() only ends listening; connections already handed out live on and are closed below.
    // Waiting clients have no handlers and are released directly, while aborting an accepted one
    // runs its disconnect handler, which informs the decoder and releases the socket.
    CronoNetServer.close();
    for (const QPointer<QTcpSocket> &client : std::exchange(clientesEnEspera_, {}))
        if (client)
            client->deleteLater();
    for (QTcpSocket *client : CronoNetServer.findChildren<QTcpSocket *>())
        if (client->state() != QAbstractSocket::UnconnectedState)
            client->abort();
}

}  // namespace timing

#include "moc_NetworkLapCounters.cpp"
