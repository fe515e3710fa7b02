#pragma once

// What the network lap-counter code needs of the AMB P3 decoder: TP3Link gives it over TP3Decoder; tests put a
// device of their own in its place.

#include <QByteArray>
#include <QString>

#include <functional>

namespace timing {

class TP3Protocol {
public:
    virtual ~TP3Protocol() = default;

    // Bytes of the TCP connection to the decoder, and one discovery datagram; kept apart so that a datagram never
    // lands in the middle of a TCP record.
    virtual void ProcessText(const QByteArray &bytes) = 0;
    virtual void ProcessBytes(const QByteArray &datagram) = 0;

    // The three requests; StartRace also arms the decoder for the start reply.
    virtual QByteArray StartRace() = 0;
    virtual QByteArray GetVersionInfo() = 0;
    virtual QByteArray GetNetworkInfo() = 0;

    std::function<void(quint32 decoderId, bool automatico, int modo, const QString &ipEstatica,
                       const QString &ipActiva)>
        OnDecoderFound;
    std::function<void(quint32 decoderId, bool reenvio, const QString &transponder, qint32 ms, qint32 nivel,
                       qint32 impactos, bool bateriaBaja, double voltaje)>
        OnPassing;
    std::function<void(quint32 decoderId, int ruido, int temperatura, double voltaje)> OnStatus;
    std::function<void(quint32 decoderId, const QString &tipo, const QString &version, int build,
                       const QString &descripcion)>
        OnVersion;
    std::function<void(quint32 decoderId, qint32 codigo, const QString &texto)> OnError;
    std::function<void(quint32 decoderId)> OnReadyToStart;
    std::function<void(const QString &texto)> OnMessage;
    std::function<void(int nivel, const QString &texto)> OnLog;
};

}  // namespace timing
