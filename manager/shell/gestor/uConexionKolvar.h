#pragma once

#include "uPipeClient.h"

#include <QObject>
#include <QTimer>

#include <optional>

namespace manager {

// What the pipe's messages ask of the main window.
class TConexionKolvarHost {
public:
    virtual ~TConexionKolvarHost() = default;
    // "Error:" messages, shown whole as a warning.
    virtual void MostrarAviso(const QString &texto) = 0;
    // Every open race window ends its registration-detection state.
    virtual void FinDeteccion() = 0;
    virtual void ActualizarCarrera(int pruebaId, int carreraId, bool actualizar) = 0;
    virtual void ActualizarInscripcion(const QString &argumento) = 0;
    virtual void FinInscripcion(const QString &argumento) = 0;
    virtual void SiguienteCarrera(int carreraId) = 0;
};

// The manager's side of the pipe to the timing program: connects when the timing program runs, tries again every
// 2000 ms while disconnected (unless told not to), and turns each received message into a call of the host.
class TConexionKolvar : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervaloReconexionMs = 2000;
    static constexpr int EsperaConexionMs = 1000;

    TConexionKolvar(TConexionKolvarHost &host, bool sinReintentoPipe, QObject *parent = nullptr,
                    const QString &nombrePipe = QStringLiteral("KOLVAR"),
                    const QString &nombreMutex = QStringLiteral("kolvar"));

    // Connects when the timing program runs; otherwise (or when the connection fails) the reconnect timer starts.
    bool CheckPipe();
    // A timing program holds its single-instance lock (read, never taken).
    bool KolvarEnMarcha() const;
    // Connects, trying for at most `esperaMs` while the event loop runs between tries.
    bool ConectarEsperando(int esperaMs);
    // Keeps trying to connect for `esperaMs` from the event loop, without waiting here.
    void ConectarDurante(int esperaMs);
    bool Conectado() const { return pipe_.Connected(); }
    // Sends an order to the timing program; false when not connected or too long. Its refusal, if any, comes back
    // on this connection as "Error:".
    bool EnviarOrden(const QString &orden);
    TPipeClient &PipeKolvar() { return pipe_; }
    QTimer &PipeReconnect() { return reconnect_; }
    bool SinReintentoPipe() const { return sinReintento_; }

    // Handlers of the pipe's events and of the timer.
    void PipeKolvarPipeMessage(const QString &mensaje);
    void PipeKolvarPipeDisconnect();
    void PipeKolvarPipeError(int codigo);
    void PipeReconnectTimer();

    // A decimal number of a message, trimmed; nothing when it is not one.
    static std::optional<int> LeerNumero(const QString &texto);

private:
    TConexionKolvarHost &host_;
    bool sinReintento_;
    QString nombreMutex_;
    TPipeClient pipe_;
    QTimer reconnect_;
    QTimer intentos_;
    qint64 finIntentos_ = 0;
    // Orders sent on the connection `conexionOrdenes_` that may still be refused: each gets one answer at most.
    quint64 conexionOrdenes_ = 0;
    int ordenesSinRespuesta_ = 0;
};

}  // namespace manager
