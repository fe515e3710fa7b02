#pragma once

#include "TextEscape.h"
#include "uLiveApi.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

namespace timing {

// What the live-results stream asks of the race window.
class LiveResultsHost {
public:
    virtual ~LiveResultsHost() = default;
    virtual void EscribirLog(const QString &texto, int nivel) = 0;
    virtual void IndicadorLive(bool /*transmitiendo*/) {}
    virtual void LiveDesconectado() {}
    virtual void MostrarClientesLive(int /*cuantos*/) {}
    // The race time in whole milliseconds.
    virtual std::int64_t TiempoCarreraMs() const { return 0; }
    // After a logon while a race runs: the session to the viewers and the stream, the standings, the start again.
    virtual void EnviarInfoSesion() {}
    virtual void EnviarResultadosLive() {}
    virtual void ActualizarInfoLive() {}
    // Settings are not written while the program starts.
    virtual bool EnArranque() const { return false; }
};

// The race streamed to the live-results service: a TCP connection carrying messages of a 2-byte big-endian length
// and UTF-8 JSON. The program logs on with the token of its results web account, then pushes start, clock,
// pauses, standings and the end; the server answers the logon and reports the number of followers. A failure runs
// one retry, after the retry timer, while retries remain.
class TLiveResults : public QObject {
    Q_OBJECT
public:
    static inline const QString ServidorPorDefecto;  // no public service: an account names its server
    static constexpr int PuertoPorDefecto = 7081;
    static constexpr int MaxMensaje = 65535;
    // Bytes that may wait for a server that does not read; beyond them the connection is closed (and retried).
    static constexpr qint64 MaxPendiente = 1 << 20;

    explicit TLiveResults(LiveResultsHost &host, QObject *parent = nullptr);
    ~TLiveResults() override;

    // The program's results web client (also the practice uploads').
    manager::TLiveApi &Api() { return *api_; }

    QString Servidor() const { return servidor_; }
    int Puerto() const { return puerto_; }
    void AsignarServidor(const QString &host);
    void AsignarPuerto(int puerto);
    QString Usuario, Password, ClavePrivada;
    int MaxReintentos = 0;
    int Reintentos = 0;
    bool Activo() const { return activo_; }
    bool SeguirIntentando() const { return seguir_; }
    QTimer &TimerReintento() { return timerReintento_; }
    // A connection not made by then fails (and is retried).
    int EsperaConexionMs = 30000;

    void CargarConfiguracion(const QString &fichero, const QString &seccion);
    void GuardarConfiguracion(const QString &fichero, const QString &seccion);

    void Activar(bool activar);
    // The web logon (off the UI thread), then the connection.
    void Conectar();
    void Desconectar();
    // Stops and cancels the retries.
    void Detener();

    void EnviarLogon();
    void EnviarInicio(const QString &descripcion, int tipoSalida, std::int64_t duracion, int unidades, bool practica);
    void EnviarReloj(std::int64_t reloj);
    void EnviarPausa(std::int64_t reloj, bool pausa);
    void EnviarResultados(std::int64_t reloj, bool enMarcha, const QString &resultados);
    void EnviarFin();

    // The web logon of a connection: by default the results web client's, with the account; tests replace it.
    // Runs on a worker thread.
    std::function<void(manager::TLiveApi &sesion)> LogonWeb;

    // The bytes of one message as sent: length and UTF-8 text; empty when it does not fit the length field.
    static QByteArray Trama(const QString &texto);

signals:
    // Every web logon has ended (tests wait for it).
    void LogonTerminado();

private:
    bool PuedeEnviar();
    void EnviarMensaje(const QString &texto);
    void AlConectar();
    void AlLeer();
    void AlError(QAbstractSocket::SocketError error);
    void AlDesconectar();
    void Reintentar();
    void Procesar(const QByteArray &mensaje);
    void FinLogonWeb(std::shared_ptr<manager::TLiveApi> sesion, const QString &error);
    QString Usr() const { return EscaparJSON(Usuario); }

    LiveResultsHost &host_;
    std::unique_ptr<manager::TLiveApi> api_;
    QString servidor_ = ServidorPorDefecto;
    int puerto_ = PuertoPorDefecto;
    bool activo_ = false;
    bool seguir_ = true;
    bool logonEnCurso_ = false;
    bool cerrando_ = false;
    QTcpSocket socket_;
    QTimer timerReintento_;
    QTimer timerConexion_;
    bool esperandoLongitud_ = true;
    int longitud_ = 0;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace timing
