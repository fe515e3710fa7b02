/*
 * Serves the race to remote viewers: it admits them, answers discovery datagrams and pushes
 * session, laps, clock and results as they change. A connection waits in sinLogon_ until its logon
 * is accepted, then moves to clientes_, and pushes go only to the logged-on ones that are not
 * closing. Once Instalar has put SalidasVisores in the session's Salidas, race control's calls
 * reach the earlier outputs first and then this service. Conmutar turns the TCP server and the
 * discovery socket on and off together. Logon blocks and discovery limits are kept per address and
 * timed with RelojMs.
 */
#include "ServicioVisores.h"

#include "RaceSession.h"
#include "Translate.h"
#include "uAjustesGeneral.h"
#include "uCoche.h"

#include <QElapsedTimer>

namespace timing {

namespace {

using platform::Tr;
using platform::TrPlural;

// The length of the word KOLVAR, which a discovery request has to begin with.
constexpr qsizetype MinDescubrimiento = 6;
constexpr qsizetype MaxDescubrimiento = 1024;
// A source gets one discovery answer per second at most, and one log line per minute for datagrams
// of a wrong size.
constexpr qint64 IntervaloRespuestaMs = 1000;
constexpr qint64 IntervaloInvalidoMs = 60000;
// Size from which stale entries are looked for; smaller tables skip the walk.
constexpr qsizetype MaxFuentesRecordadas = 4096;

// Drops what is older than the limit once the table has grown large.
void Podar(QHash<QString, qint64> &tabla, qint64 ahora, qint64 limite)
{
    if (tabla.size() < MaxFuentesRecordadas)
        return;
    // erase returns the following entry, so the iterator moves on only when the entry is kept.
    for (auto it = tabla.begin(); it != tabla.end();)
        it = ahora - it.value() >= limite ? tabla.erase(it) : std::next(it);
}

// True when the source may be heard now: nothing from it within the interval. Marks it.
bool Permitido(QHash<QString, qint64> &tabla, const QString &fuente, qint64 ahora, qint64 intervalo)
{
    // A refusal leaves the old mark in place, so a source that keeps sending is still heard once
    // per interval: with 1000 ms, datagrams at 0, 400 and 1000 are heard at 0 and 1000.
    const auto it = tabla.constFind(fuente);
    if (it != tabla.constEnd() && ahora - it.value() < intervalo)
        return false;
    // Pruning may erase entries and invalidate the iterator above, which is not used after this
    // point.
    Podar(tabla, ahora, intervalo);
    tabla.insert(fuente, ahora);
    return true;
}

}  // namespace

// Race control's outputs: the outputs it had first (the live-results stream hears a change before the viewers,
// as the race window does it), then the viewers.
class TServicioVisores::SalidasVisores : public RaceOutputs {
public:
    explicit SalidasVisores(TServicioVisores &v) : v_(v) {}

    void EnviarInfoSesion() override
    {
        sig().EnviarInfoSesion();
        v_.EnviarInfoSesion();
    }
    void EnviarEstadoCompleto() override
    {
        sig().EnviarEstadoCompleto();
        v_.EnviarEstadoCompleto();
    }
    void EnviarVuelta(TCoche &coche) override
    {
        sig().EnviarVuelta(coche);
        v_.EnviarVuelta(coche);
    }
    void EnviarLineaVuelta(const TVueltaCorredor &vuelta) override
    {
        sig().EnviarLineaVuelta(vuelta);
        v_.EnviarLineaVuelta(vuelta);
    }
    void EnviarCocheFinalizado(const TCoche &coche) override
    {
        sig().EnviarCocheFinalizado(coche);
        v_.EnviarCocheFinalizado(coche);
    }
    void EnviarReloj() override
    {
        sig().EnviarReloj();
        v_.EnviarReloj();
    }
    void EnviarPausa(bool enPausa) override
    {
        sig().EnviarPausa(enPausa);
        v_.EnviarPausa(enPausa);
    }
    void EnviarFinCarrera() override
    {
        sig().EnviarFinCarrera();
        v_.EnviarFinCarrera();
    }
    // This call and the four below go to the earlier outputs only; viewers follow the race through
    // the laps and the full state instead.
    void EnviarResultadosLive(std::int64_t ms, bool enMarcha, const TListaCoches &coches) override
    {
        sig().EnviarResultadosLive(ms, enMarcha, coches);
    }
    void ExportarClasificacionWeb() override { sig().ExportarClasificacionWeb(); }
    void PrepararSalidaWeb() override { sig().PrepararSalidaWeb(); }
    void ExportarResultados(const QString &base) override { sig().ExportarResultados(base); }
    std::optional<bool> GuardarResultados() override { return sig().GuardarResultados(); }

private:
    // Looked up on each call because siguiente_ is set later, by Instalar. nada_ takes the calls
    // when the session had no outputs before, which spares every override a null test.
    RaceOutputs &sig() { return v_.siguiente_ ? *v_.siguiente_ : nada_; }
    TServicioVisores &v_;
    RaceOutputs nada_;
};

// Fills the replaceable functions with defaults and wires the two servers to the handlers. Nothing
// listens until Activar or Conmutar, and race control is not heard until Instalar.
TServicioVisores::TServicioVisores(TSesionCarrera &sesion, QObject *parent)
    : QObject(parent), s_(sesion), salidas_(std::make_unique<SalidasVisores>(*this))
{
    // By default every car in the order of the configuration; the full state takes both its car
    // list and its finished cars from here.
    CochesEnPantalla = [this] {
        QList<TCoche *> coches;
        for (TCoche *c : s_.Config.Coches)
            coches << c;
        return coches;
    };
    ListaPilotos = [] { return QStringList(); };
    Log = [this](const QString &texto, int nivel) { s_.Log(texto, nivel); };
    // Shared because a std::function must be copyable, and all its copies have to read the same
    // clock. Elapsed time is used so that changing the computer's date does not stretch or shorten
    // a logon block.
    auto reloj = std::make_shared<QElapsedTimer>();
    reloj->start();
    RelojMs = [reloj] { return reloj->elapsed(); };

    Servidor.OnClientConnect = [this](const QString &ip, quint16 puerto, TConexion &c) { ServidorConnect(ip, puerto, c); };
    Servidor.OnClientDisconnect = [this](TConexion &c) { ServidorClose(c); };
    Servidor.OnLogon = [this](TConexion &c, const QString &u, const QString &p) { ServidorLogon(c, u, p); };
    Servidor.OnListaPilotos = [this](TConexion &c) { ServidorListaPilotos(c); };
    Servidor.OnSocketError = [this](TConexion &c, int codigo, const QString &t) { ServidorSocketError(c, codigo, t); };
    Servidor.OnSocketException = [this](const QString &m) { ServidorSocketException(m); };
    Servidor.OnAviso = [this](const QString &t) { Escribir(t, 4); };
    DiscoveryServer.OnRead = [this](TUDPServer &, const QByteArray &d, const QHostAddress &a, quint16 p) {
        DiscoveryServerRead(d, a, p);
    };
}

TServicioVisores::~TServicioVisores()
{
    // The earlier outputs are put back only if this object is still the one installed; outputs
    // placed over it later are left alone.
    if (s_.Salidas == salidas_.get())
        s_.Salidas = siguiente_;
    // Servidor closes its connections when it is destroyed, and its disconnect event would reach
    // lists of an object already being taken apart.
    Servidor.OnClientDisconnect = nullptr;
    clientes_.clear();
}

void TServicioVisores::Instalar()
{
    // Installing twice would make siguiente_ point to salidas_ itself, and each call would then
    // recurse without end.
    if (s_.Salidas == salidas_.get())
        return;
    siguiente_ = s_.Salidas;
    s_.Salidas = salidas_.get();
}

RaceOutputs &TServicioVisores::Salidas() { return *salidas_; }

void TServicioVisores::Escribir(const QString &texto, int nivel) const
{
    if (Log)
        Log(texto, nivel);
}

// ---------------------------------------------------------------------------------------------------------------
// The switch

bool TServicioVisores::Activar(bool activo, quint16 puerto) { return Conmutar(activo, puerto, true).isEmpty(); }

// Returns the error text, empty on success, while Activar reduces it to a bool. With registrar
// false the switching and a failed listen stay out of the log, but a failed discovery socket is
// still written.
QString TServicioVisores::Conmutar(bool activo, quint16 puerto, bool registrar)
{
    if (!activo) {
        // Read before anything is closed, so that the message appears only when the service was
        // really on.
        const bool estaba = Activo();
        CerrarConexiones();
        DiscoveryServer.SetActive(false);
        Servidor.CloseAll();
        if (estaba && registrar)
            Escribir(Tr("Kolvar ha desactivado la monitorización remota"), 4);
        return {};
    }
    // Port 0 means any port, so a running service already satisfies it and its viewers are kept.
    if (Activo() && (puerto == 0 || Servidor.Puerto() == puerto))
        return {};
    // Moving to another port switches off first, which drops every viewer. If the new port then
    // cannot be opened, the service stays off.
    if (Activo())
        Conmutar(false, 0, registrar);
    const QString error = Servidor.Listen(puerto);
    if (!error.isEmpty()) {
        if (registrar)
            Escribir(Tr("Kolvar no puede inciar el socket de monitorización") + QStringLiteral(". ") + error, 4);
        return error;
    }
    try {
        DiscoveryServer.Port = PuertoDescubrimiento;
        DiscoveryServer.SetActive(true);
    } catch (const std::exception &e) {
        // The viewers that know the port can still connect.
        Escribir(Tr("Discovery socket not opened on UDP port %1: %2")
                     .arg(PuertoDescubrimiento)
                     .arg(QString::fromUtf8(e.what())),
                 4);
    }
    if (registrar)
        Escribir(Tr("Monitor remoto escuchando peticiones en puerto") + QLatin1Char(' ') + QString::number(Servidor.Puerto()),
                 5);
    return {};
}

// The account and the client limit are taken over even when the server keeps running, and count
// from the next logon or connection; viewers already logged on are not checked again.
void TServicioVisores::AplicarAjustes(TAjustesRemoto &remoto)
{
    Usuario = remoto.Usuario;
    Password = remoto.Password;
    MaxRemotos = remoto.MaxConexiones;
    const std::optional<int> numero = EnteroDeTexto(remoto.Puerto.valor);
    // A text that gives no number, or one outside 0 to 65535, falls back to 5000: 70000 becomes
    // 5000, while 0 is kept and asks for any free port.
    const quint16 puerto = numero && *numero >= 0 && *numero <= 0xFFFF ? quint16(*numero) : quint16(5000);
    if (!remoto.Activar.valor) {
        if (Activo())
            Activar(false, 0);
        return;
    }
    // The setting is switched back off when the port could not be opened, so it shows the real
    // state.
    if (!Activar(true, puerto))
        remoto.Activar = false;
}

// Read from the text each time, so a change counts at once. Spaces around the number are ignored,
// a text that is not a number gives 10, and zero or less admits nobody, since the callers compare
// with >=.
int TServicioVisores::MaximoClientes() const
{
    bool ok = false;
    const int n = MaxRemotos.trimmed().toInt(&ok);
    return ok ? n : 10;
}

// A snapshot of the logged-on viewers; connections still waiting for a logon are not listed.
QList<ClienteRemoto> TServicioVisores::Clientes() const
{
    QList<ClienteRemoto> lista;
    for (const TConexion *c : clientes_)
        lista << ClienteRemoto{c->Id, c->Par(), c->Inicio};
    return lista;
}

// An id that no longer exists gives null, which CloseConnection ignores. What is already queued
// for the viewer still goes out.
void TServicioVisores::Desconectar(int id) { Servidor.CloseConnection(Servidor.Buscar(id)); }

void TServicioVisores::CerrarConexiones()
{
    // Joined into a new list because each abort comes back through ServidorClose, which removes
    // the connection from the lists being walked.
    const QList<TConexion *> todos = clientes_ + sinLogon_;
    for (TConexion *c : todos)
        Servidor.AbortConnection(c);
}

// ---------------------------------------------------------------------------------------------------------------
// Handlers

void TServicioVisores::HacerSitioSinLogon(const QString &direccion)
{
    TConexion *mismaDireccion = nullptr;
    int deDireccion = 0;
    for (TConexion *c : sinLogon_) {
        if (c->RemoteAddress != direccion)
            continue;
        if (!mismaDireccion)
            mismaDireccion = c;
        ++deDireccion;
    }
    TConexion *sale = nullptr;
    // The limit per address comes first: an address that fills its share loses its own oldest
    // connection, and others are displaced only when the whole list is full.
    if (deDireccion >= MaxSinLogonPorDireccion)
        sale = mismaDireccion;
    else if (sinLogon_.size() >= MaxSinLogon)
        sale = sinLogon_.first();
    if (!sale)
        return;
    Escribir(Tr("Remote client [%1] closed: too many connections without logon").arg(sale->Par()), 6);
    // Taken out before the abort, so the list is already right when the disconnect event arrives.
    sinLogon_.removeOne(sale);
    Servidor.AbortConnection(sale);
}

void TServicioVisores::ServidorConnect(const QString &ip, quint16 puerto, TConexion &c)
{
    const QString par = QStringLiteral("%1:%2").arg(ip).arg(puerto);
    // A full service turns the newcomer away at once. CloseConnection is used rather than
    // AbortConnection so that the notice can still leave.
    if (clientes_.size() >= MaximoClientes()) {
        Escribir(Tr("Remote client [%1] rejected. There are too many active connections").arg(par), 5);
        Servidor.EnviarLimiteConexion(&c);
        Servidor.CloseConnection(&c);
        return;
    }
    // Only a logon takes a client slot; until then the connection waits among a few, for a short time.
    HacerSitioSinLogon(c.RemoteAddress);
    // Added after room has been made, so the newcomer is never the one that is closed.
    sinLogon_ << &c;
    Servidor.Temporizar(&c, EsperaLogonMs, [this](TConexion &sinLogon) {
        Escribir(Tr("Remote client [%1] closed: no logon within %2 s")
                     .arg(sinLogon.Par())
                     .arg(EsperaLogonMs / 1000.0),
                 5);
        sinLogon_.removeOne(&sinLogon);
        Servidor.AbortConnection(&sinLogon);
    });
}

// Runs for every connection that ends, including those refused or timed out. Only one that held a
// client slot is logged and signalled.
void TServicioVisores::ServidorClose(TConexion &c)
{
    sinLogon_.removeOne(&c);
    if (!clientes_.removeOne(&c))
        return;
    Escribir(Tr("Remote client disconnected"), 5);
    emit ClientesCambiados();
}

// An address without failures may always try; a blocked one may try again from the very
// millisecond its block ends.
bool TServicioVisores::PuedeIntentar(const QString &direccion, qint64 ahora) const
{
    const auto it = fallos_.constFind(direccion);
    return it == fallos_.constEnd() || ahora >= it->bloqueoHasta;
}

void TServicioVisores::ContarFallo(const QString &direccion, qint64 ahora)
{
    // Addresses quiet for a while are forgotten once the table has grown large.
    if (fallos_.size() >= MaxFuentesRecordadas)
        for (auto it = fallos_.begin(); it != fallos_.end();)
            it = ahora - it->ultimo >= 10 * BloqueoMaximoMs ? fallos_.erase(it) : std::next(it);
    Fallos &f = fallos_[direccion];
    // After a quiet time of ten times the longest block the count starts again, so old mistakes do
    // not add to new ones.
    if (ahora - f.ultimo >= 10 * BloqueoMaximoMs)
        f.cuantos = 0;
    ++f.cuantos;
    f.ultimo = ahora;
    if (f.cuantos < FallosAntesDeBloqueo)
        return;
    // The failure that reaches the limit blocks for BloqueoInicialMs, the next for twice that,
    // then four times, up to BloqueoMaximoMs. Stopping at 16 doublings keeps the shift within
    // range however high the count goes.
    const int dobles = std::min(f.cuantos - FallosAntesDeBloqueo, 16);
    const qint64 bloqueo = std::min(BloqueoInicialMs << dobles, BloqueoMaximoMs);
    f.bloqueoHasta = ahora + bloqueo;
    // Written only when the limit is first reached; later failures lengthen the block without
    // repeating this line.
    if (f.cuantos == FallosAntesDeBloqueo)
        Escribir(TrPlural("Remote logons from %1 refused for a while: %2 wrong password",
                          "Remote logons from %1 refused for a while: %2 wrong passwords", f.cuantos)
                     .arg(direccion)
                     .arg(f.cuantos),
                 4);
}

// Decides a logon and, when it succeeds, moves the connection from sinLogon_ to clientes_ and
// sends it the race. Each refusal is answered before a CloseConnection, so the viewer receives the
// reason.
void TServicioVisores::ServidorLogon(TConexion &c, const QString &usr, const QString &pwd)
{
    // A connection logs on once: a repeated logon would send the whole race again each time.
    if (c.Identificado)
        return;
    const qint64 ahora = RelojMs();
    // Line clients name the transponder they follow as their user.
    const bool puede = Password.isEmpty() || PuedeIntentar(c.RemoteAddress, ahora);
    // With no password set, neither the user nor a block is looked at. Otherwise the password must
    // match, and binary clients must give the user name as well.
    const bool valido = puede && (Password.isEmpty() || (pwd == Password && (c.ModoLinea() || usr == Usuario)));
    if (!valido) {
        // An attempt made during a block gets the same ERROR but is neither logged nor counted, so
        // it does not lengthen the block.
        if (puede) {
            Escribir(Tr("Remote client [%1] logon refused").arg(c.Par()), 4);
            ContarFallo(c.RemoteAddress, ahora);
        }
        sinLogon_.removeOne(&c);
        Servidor.EnviarRespuestaLogon(&c, 0, QStringLiteral("ERROR"));
        Servidor.CloseConnection(&c);
        return;
    }
    fallos_.remove(c.RemoteAddress);
    sinLogon_.removeOne(&c);
    // Without this the timer set in ServidorConnect would close the viewer after it had logged on.
    Servidor.CancelarTemporizador(&c);
    // Tested again because other viewers may have taken the last slots while this one was waiting.
    if (clientes_.size() >= MaximoClientes()) {
        Escribir(Tr("Remote client [%1] rejected. There are too many active connections").arg(c.Par()), 5);
        Servidor.EnviarLimiteConexion(&c);
        Servidor.CloseConnection(&c);
        return;
    }
    clientes_ << &c;
    Escribir(Tr("Remote client connected: %1").arg(c.Par()), 5);
    emit ClientesCambiados();
    // Has to be set, with the connection already in clientes_, before the sends below:
    // Destinatarios picks only identified clients, and EnviarInfoSesion sends nothing when it
    // finds none.
    c.Identificado = true;
    Servidor.EnviarRespuestaLogon(&c, 1, QStringLiteral("OK"));
    // The start message is sent only while a race runs, but the full state always follows, so a
    // viewer that joins earlier still gets the car list.
    if (s_.CarreraIniciada())
        EnviarInfoSesion(&c);
    EnviarEstadoCompleto(&c);
}

// A request before the logon is ignored without an answer. If no ListaPilotos function is set, an
// empty list is sent.
void TServicioVisores::ServidorListaPilotos(TConexion &c)
{
    if (!c.Identificado)
        return;
    Servidor.EnviarListaPilotos(&c, ListaPilotos ? ListaPilotos() : QStringList());
}

// Only logs; the connection is neither closed nor taken off the lists here.
void TServicioVisores::ServidorSocketError(TConexion &, int, const QString &texto)
{
    Escribir(Tr("Error on remote service: %1").arg(texto), 4);
}

void TServicioVisores::ServidorSocketException(const QString &mensaje)
{
    Escribir(Tr("Exception on remote service: %1").arg(mensaje), 4);
}

// Answers a device that looks for the service with the TCP port to connect to. The size is tested
// first, then the rate, then the text.
void TServicioVisores::DiscoveryServerRead(const QByteArray &datos, const QHostAddress &direccion, quint16 puerto)
{
    const QString fuente = TUDPServer::DecodeAddress(direccion);
    const qint64 ahora = RelojMs();
    if (datos.size() < MinDescubrimiento || datos.size() > MaxDescubrimiento) {
        if (Permitido(ultimoInvalido_, fuente, ahora, IntervaloInvalidoMs))
            Escribir(Tr("Device sent invalid discovery message from %1:%2").arg(fuente).arg(puerto), 4);
        return;
    }
    // The mark is set before the text is read, so a datagram of valid size that is not a request
    // also uses up its source's second.
    if (!Permitido(ultimaRespuesta_, fuente, ahora, IntervaloRespuestaMs))
        return;
    Escribir(Tr("Device asking for service from %1:%2").arg(fuente).arg(puerto), 5);
    // Only the text before the first zero byte counts: KOLVAR followed by a zero and other bytes
    // is accepted, but a zero inside the word is not.
    const qsizetype cero = datos.indexOf('\0');
    if (!datos.left(cero < 0 ? datos.size() : cero).startsWith("KOLVAR"))
        return;
    // The port is padded to ten digits, so the answer has a fixed length of 20 bytes: port 5000
    // gives KOLVAR:OK:0000005000.
    const QByteArray respuesta =
        QStringLiteral("KOLVAR:OK:%1").arg(Servidor.Puerto(), 10, 10, QLatin1Char('0')).toLatin1();
    try {
        DiscoveryServer.SendTo(fuente, puerto, respuesta);
    } catch (const std::exception &e) {
        Escribir(Tr("Discovery answer to %1:%2 failed: %3").arg(fuente).arg(puerto).arg(QString::fromUtf8(e.what())),
                 4);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Pushes

QString TServicioVisores::Descripcion() const
{
    if (s_.Entrenamiento)
        return Tr("MODO ENTRENAMIENTO") + QLatin1Char(' ') + s_.Config.description;
    return s_.Config.description;
}

// A registered driver decides alone: a positive IdPiloto must equal the car's, and a negative one
// follows no car. With 0 the user name is compared with the transponder, and an empty name follows
// nothing, or it would match cars that have no transponder.
bool TServicioVisores::Sigue(const TConexion &c, const TCoche &coche)
{
    if (c.IdPiloto != 0)
        return c.IdPiloto > 0 && c.IdPiloto == coche.IdPiloto;
    return !c.Usuario.isEmpty() && c.Usuario == coche.Transponder;
}

// Returns a new list on purpose: a send may close a slow viewer, which changes clientes_ in the
// middle of a broadcast.
QList<TConexion *> TServicioVisores::Destinatarios() const
{
    QList<TConexion *> lista;
    for (TConexion *c : clientes_)
        if (c->Identificado && !c->Cerrando())
            lista << c;
    return lista;
}

void TServicioVisores::Difundir(const MensajeVisor &m)
{
    for (TConexion *c : Destinatarios())
        Servidor.Enviar(c, m);
}

void TServicioVisores::DifundirCoche(const MensajeVisor &m, const TCoche &coche)
{
    // Binary viewers hear about every car, line clients only about the one they follow.
    for (TConexion *c : Destinatarios())
        if (!c->ModoLinea() || Sigue(*c, coche))
            Servidor.Enviar(c, m);
}

// With a connection given, as after a logon, only the start message goes to it, because the full
// state that follows carries the first-lap flag. Without one, every viewer gets the flag and then
// the start.
void TServicioVisores::EnviarInfoSesion(TConexion *conexion)
{
    const QList<TConexion *> todos = Destinatarios();
    if (todos.isEmpty())
        return;
    const MensajeVisor inicio =
        ProtocoloRemoto::Inicio(Descripcion(), s_.ClasificacionPorMejorTiempo() ? 1 : 0, Servidor.Avisos());
    if (conexion) {
        Servidor.Enviar(conexion, inicio);
    } else {
        const MensajeVisor descartar = ProtocoloRemoto::DescartarPrimeraVuelta(s_.LeMans && !s_.Param.PrimeraVuelta);
        for (TConexion *c : todos) {
            Servidor.Enviar(c, descartar);
            Servidor.Enviar(c, inicio);
        }
    }
    // Type 1 carries the number of laps; any other kind of race is sent as type 0 with its
    // duration.
    if (s_.TipoDuracion == 1)
        EnviarDuracion(1, s_.VueltasCarrera);
    else
        EnviarDuracion(0, s_.Duracion);
}

// Builds the whole race once and sends the same message to each target: all laps as text, then the
// cars. A viewer can therefore join at any moment without having seen earlier pushes.
void TServicioVisores::EnviarEstadoCompleto(TConexion *conexion)
{
    const QList<TConexion *> destinos = conexion ? QList<TConexion *>{conexion} : Destinatarios();
    if (destinos.isEmpty())
        return;
    const bool enMarcha = s_.CarreraIniciada();
    QStringList vueltas;
    // One more than the laps, for the parameter line that may come first.
    vueltas.reserve(s_.Vueltas.Count() + 1);
    // As the lap file says it: a viewer that joins later learns that each car's lap 1 was its start pass.
    if (s_.LeMans && s_.Param.PrimeraVuelta)
        vueltas << QStringLiteral("RACE PARAMETERS:DISCARD FIRST TIME = 1");
    for (const TVueltaCorredor *v : s_.Vueltas)
        vueltas << v->Texto();
    const QList<TCoche *> enPantalla = CochesEnPantalla();
    QStringList coches;
    coches.reserve(enPantalla.size());
    // Tabs separate the three fields. The name is filled in last, so a percent sign in it is not
    // taken for a place marker.
    for (const TCoche *c : enPantalla)
        coches << QStringLiteral("%1\t%2\t%3").arg(c->Dorsal).arg(c->PosicionSalida).arg(c->Nombre);
    // The opposite case of the parameter line above: with LeMans on, either that line is present
    // or this flag is true, never both.
    const MensajeVisor descartar = ProtocoloRemoto::DescartarPrimeraVuelta(s_.LeMans && !s_.Param.PrimeraVuelta);
    const MensajeVisor estado = ProtocoloRemoto::Estado(Descripcion(), vueltas, coches, Servidor.Avisos());
    for (TConexion *c : destinos) {
        Servidor.Enviar(c, descartar);
        Servidor.Enviar(c, estado);
        // The clock follows the state and is sent only while a race runs.
        if (enMarcha)
            EnviarReloj(c);
    }
    for (const TCoche *c : enPantalla)
        if (c->Finalizado)
            EnviarCocheFinalizado(*c);
}

void TServicioVisores::EnviarReloj(TConexion *conexion)
{
    const QList<TConexion *> destinos = conexion ? QList<TConexion *>{conexion} : Destinatarios();
    if (destinos.isEmpty())
        return;
    // The race time comes as a fraction of a day, and a day has 86,400,000 ms: 0.25 gives
    // 21600000. The cast drops any part of a millisecond.
    const std::int64_t ms = std::int64_t(s_.LeerTiempoCarrera() * 86400000.0);
    const MensajeVisor m = ProtocoloRemoto::Crono(QString::number(ms));
    for (TConexion *c : destinos)
        Servidor.Enviar(c, m);
}

void TServicioVisores::EnviarDuracion(int tipo, double valor)
{
    if (!Destinatarios().isEmpty())
        Difundir(ProtocoloRemoto::Duracion(tipo, valor));
}

// Like the pushes below, it returns before building the message when nobody is listening, so a
// race without viewers does no work here.
void TServicioVisores::EnviarVuelta(const TCoche &coche)
{
    if (Destinatarios().isEmpty())
        return;
    DifundirCoche(ProtocoloRemoto::RegistroVuelta(coche.Dorsal, coche.Transponder, coche.Nombre, coche.TotalTiempo,
                                                  s_.ReferenciaDuracion(coche), Servidor.Avisos()),
                  coche);
}

void TServicioVisores::EnviarLineaVuelta(const TVueltaCorredor &vuelta)
{
    // A lap without a car is left out, since DifundirCoche needs the car to find the line clients
    // that follow it.
    if (!vuelta.Coche || Destinatarios().isEmpty())
        return;
    DifundirCoche(ProtocoloRemoto::Vuelta(vuelta.Texto(), Servidor.Avisos()), *vuelta.Coche);
}

void TServicioVisores::EnviarCocheFinalizado(const TCoche &coche)
{
    if (!Destinatarios().isEmpty())
        DifundirCoche(ProtocoloRemoto::FinCoche(coche.Dorsal, Servidor.Avisos()), coche);
}

// Goes to all viewers, line clients included, because the text is not tied to a car.
void TServicioVisores::EnviarLectura(int modo, const QString &texto)
{
    if (!Destinatarios().isEmpty())
        Difundir(ProtocoloRemoto::TTS(texto, modo, Servidor.Avisos()));
}

void TServicioVisores::EnviarPausa(bool enPausa)
{
    if (!Destinatarios().isEmpty())
        Difundir(ProtocoloRemoto::Pausa(enPausa));
}

// Tells the viewers that the race is over and leaves them connected, ready for the next one.
void TServicioVisores::EnviarFinCarrera()
{
    if (!Destinatarios().isEmpty())
        Difundir(ProtocoloRemoto::Fin());
}

}  // namespace timing
