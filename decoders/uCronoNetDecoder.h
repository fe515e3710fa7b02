#pragma once

#include "uDecoderProtocol.h"

#include <QHash>

#include <optional>

namespace timing {

// The HTTP requests the CronoNet decoder sends to the reader software. The network layer implements it (with a
// time-out); `authorization` is the value of the "Authorization" header and must never be logged.
class TCronoNetHttp {
public:
    virtual ~TCronoNetHttp() = default;
    // Raises platform::Exception when the request fails.
    virtual void Get(const QString &url, const QByteArray &authorization) = 0;
};

// CronoNet RFID reader: LF-terminated reading lines pushed by the reader's client connections; each reading's
// wall-clock stamp becomes race milliseconds against a marker reading.
class TCrononetDecoder : public TDecoder {
public:
    static inline const QString MarkerId = QStringLiteral("66666");

    std::function<void(TDecoder &sender, const QString &transponder, qint32 timeMs)> OnRegisterCar;

    void ClientConnected(quintptr client);
    void ClientDisconnected(quintptr client);
    // Clears the reader and asks it for the marker reading; HTTP errors reach the caller.
    bool Start();
    // Received text of one client connection. Each client keeps its own partial line.
    void ProcessData(quintptr client, const QByteArray &text);
    using TDecoder::ProcessData;

    QString RequestUrl(const QString &path) const;
    QByteArray Authorization() const;

    std::optional<qint64> TimeBase;  // ms since the epoch of race time 0, when known
    std::optional<quintptr> Client;
    TCronoNetHttp *Http = nullptr;
    QString Host;
    qint32 HttpPort = 8080;
    QString User;
    QString Password;

protected:
    void ParseChunk(const QByteArray &chunk) override;

private:
    void HandleLine(const QByteArray &line);

    QHash<quintptr, QByteArray> lines_;
    bool sourceGone_ = false;
};

}  // namespace timing
