#pragma once

// The race window's viewer service: which clients are admitted and logged on, what each is sent and when, and the
// discovery answer on the UDP socket. Race control reaches it through its outputs: the service stands in front of
// the outputs race control had and passes every call on to them as well.

#include "RaceServices.h"
#include "UDPServer.h"
#include "uServidor.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace timing {

class TSesionCarrera;
struct TAjustesRemoto;

// A client of the remote-clients list: "address:port" and when it was admitted.
struct ClienteRemoto {
    int id = 0;
    QString par;
    QDateTime inicio;
};

class TServicioVisores : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 PuertoDescubrimientoPorDefecto = 5000;
    // A connection holds no client slot until it has logged on: until then it is one of a few, closed after a
    // short time. Past the limits the oldest waiting connection (of that address first) makes room.
    static constexpr int EsperaLogonPorDefectoMs = 5000;
    static constexpr int MaxSinLogon = 64;
    static constexpr int MaxSinLogonPorDireccion = 16;
    // Wrong passwords from one address: after the first few, its logons are refused unchecked for a time that
    // doubles with each further one.
    static constexpr int FallosAntesDeBloqueo = 3;
    static constexpr qint64 BloqueoInicialMs = 1000;
    static constexpr qint64 BloqueoMaximoMs = 60000;

    explicit TServicioVisores(TSesionCarrera &sesion, QObject *parent = nullptr);
    ~TServicioVisores() override;

    // Race control's outputs go through this service while it lives; they were `Siguiente()` before.
    void Instalar();
    RaceOutputs &Salidas();
    RaceOutputs &Siguiente() const { return *siguiente_; }

    // What the service needs of the race window; each has a default over the session.
    std::function<QList<TCoche *>()> CochesEnPantalla;  // in the order of the car list view
    std::function<QStringList()> ListaPilotos;          // name, id, name, id ...
    std::function<void(const QString &texto, int nivel)> Log;
    std::function<qint64()> RelojMs;                    // a monotonic clock for the discovery limits

    // Logon: binary clients must send both, line clients the password only; an empty password admits every logon.
    QString Usuario = QStringLiteral("Dravu");
    QString Password = QStringLiteral("tamvilo");
    // The text of the "Max. conexiones" edit; 10 when it is not a number.
    QString MaxRemotos = QStringLiteral("10");
    int EsperaLogonMs = EsperaLogonPorDefectoMs;
    quint16 PuertoDescubrimiento = PuertoDescubrimientoPorDefecto;

    // The remote-service switch: the server listens on the port and the discovery socket opens (true), or both
    // close with every connection. False when the server could not listen (logged).
    bool Activar(bool activo, quint16 puerto);
    bool Activo() const { return Servidor.Escuchando(); }
    // The REMOTO settings: credentials, then the switch; a service that cannot start unticks it.
    void AplicarAjustes(TAjustesRemoto &remoto);

    int MaximoClientes() const;
    // The admitted clients: those logged on.
    QList<ClienteRemoto> Clientes() const;
    // Connections still waiting for their logon.
    int SinLogon() const { return int(sinLogon_.size()); }
    // The list's "Desconectar".
    void Desconectar(int id);
    void CerrarConexiones();

    // Handlers of the server and of the discovery socket.
    void ServidorConnect(const QString &ip, quint16 puerto, TConexion &conexion);
    void ServidorClose(TConexion &conexion);
    void ServidorLogon(TConexion &conexion, const QString &usr, const QString &pwd);
    void ServidorListaPilotos(TConexion &conexion);
    void ServidorSocketError(TConexion &conexion, int codigo, const QString &texto);
    void ServidorSocketException(const QString &mensaje);
    void DiscoveryServerRead(const QByteArray &datos, const QHostAddress &direccion, quint16 puerto);

    // Pushes; "none" for the connection means every logged-on client.
    void EnviarInfoSesion(TConexion *conexion = nullptr);
    void EnviarEstadoCompleto(TConexion *conexion = nullptr);
    void EnviarReloj(TConexion *conexion = nullptr);
    void EnviarDuracion(int tipo, double valor);
    void EnviarVuelta(const TCoche &coche);
    void EnviarLineaVuelta(const TVueltaCorredor &vuelta);
    void EnviarCocheFinalizado(const TCoche &coche);
    void EnviarLectura(int modo, const QString &texto);
    void EnviarPausa(bool enPausa);
    void EnviarFinCarrera();

    // The race description as viewers get it ("MODO ENTRENAMIENTO" first in practice).
    QString Descripcion() const;
    // Whether a line client follows the car: its registered driver, or without one the transponder of its logon.
    static bool Sigue(const TConexion &conexion, const TCoche &coche);

    TServidorKolvar Servidor;
    TUDPServer DiscoveryServer;

signals:
    void ClientesCambiados();

private:
    class SalidasVisores;
    void Escribir(const QString &texto, int nivel) const;
    // The switch; `registrar` writes its log lines. The error text, empty when done.
    QString Conmutar(bool activo, quint16 puerto, bool registrar);
    // Logged-on clients that are not closing.
    QList<TConexion *> Destinatarios() const;
    // Makes room among the connections waiting for their logon for one more from `direccion`.
    void HacerSitioSinLogon(const QString &direccion);
    // The address may try a password now (no lock-out runs); a wrong one counts towards the next lock-out.
    bool PuedeIntentar(const QString &direccion, qint64 ahora) const;
    void ContarFallo(const QString &direccion, qint64 ahora);
    void Difundir(const MensajeVisor &mensaje);
    void DifundirCoche(const MensajeVisor &mensaje, const TCoche &coche);

    TSesionCarrera &s_;
    std::unique_ptr<SalidasVisores> salidas_;
    RaceOutputs *siguiente_ = nullptr;
    QList<TConexion *> clientes_;  // admitted, in order of admission
    QList<TConexion *> sinLogon_;  // waiting for their logon, in order of arrival
    struct Fallos {
        int cuantos = 0;
        qint64 ultimo = 0;        // ms of RelojMs
        qint64 bloqueoHasta = 0;  // ms of RelojMs
    };
    QHash<QString, Fallos> fallos_;
    // Discovery limits per source address: last answer, last "invalid" log line (ms of RelojMs).
    QHash<QString, qint64> ultimaRespuesta_;
    QHash<QString, qint64> ultimoInvalido_;
};

}  // namespace timing
