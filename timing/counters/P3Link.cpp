/*
 * Carries the decoder's events over to the TP3Protocol handlers and turns its start request into a
 * byte array. The constructor installs one lambda for each decoder event used here; it drops the
 * decoder reference and passes the values on. A handler is looked up when the event fires, so it
 * may be set after construction, and an unset one lets the event go unreported.
 */
#include "P3Link.h"

namespace timing {

TP3Link::TP3Link()
{
    Decoder.OnDecoderFound = [this](TDecoder &, quint32 id, bool automatico, quint8 modo, const QString &estatica,
                                    const QString &activa) {
        if (OnDecoderFound)
            OnDecoderFound(id, automatico, modo, estatica, activa);
    };
    Decoder.OnPassing = [this](TDecoder &, quint32 id, bool reenvio, const QString &tx, qint32 ms, qint32 nivel,
                               qint32 impactos, bool bateriaBaja, double voltaje) {
        if (OnPassing)
            OnPassing(id, reenvio, tx, ms, nivel, impactos, bateriaBaja, voltaje);
    };
    // The event brings only the id, so the readings are taken from the decoder's fields as they
    // stand at this moment.
    Decoder.OnStatus = [this](TDecoder &, quint32 id) {
        if (OnStatus)
            OnStatus(id, Decoder.Noise, Decoder.Temperature, Decoder.Voltage);
    };
    Decoder.OnVersion = [this](TDecoder &, quint32 id) {
        if (OnVersion)
            OnVersion(id, Decoder.DeviceType, Decoder.Version, Decoder.Build, Decoder.Description);
    };
    Decoder.OnError = [this](TDecoder &, quint32 id, qint32 codigo, const QString &texto) {
        if (OnError)
            OnError(id, codigo, texto);
    };
    Decoder.OnReadyToStart = [this](TDecoder &, quint32 id) {
        if (OnReadyToStart)
            OnReadyToStart(id);
    };
    Decoder.OnMessage = [this](TDecoder &, const QString &texto, MessageKind) {
        if (OnMessage)
            OnMessage(texto);
    };
    Decoder.OnLog = [this](int nivel, const QString &texto) {
        if (OnLog)
            OnLog(nivel, texto);
    };
}

QByteArray TP3Link::StartRace()
{
    quint8 buffer[TP3Decoder::RequestBufferSize] = {};
    int size = TP3Decoder::RequestBufferSize;
    Decoder.StartRace(buffer, size);
    // The explicit length keeps zero bytes inside the request, and the copy outlives the local
    // buffer.
    return QByteArray(reinterpret_cast<const char *>(buffer), size);
}

}  // namespace timing
