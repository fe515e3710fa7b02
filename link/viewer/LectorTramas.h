#pragma once

// Cuts a viewer link's byte stream into messages: length-prefixed binary frames (8 hex digits, then the payload)
// or, after an "FFFFFFFF" header, UTF-8 text lines ended by CR LF. Incoming data is bounded: a frame above the
// reader's limit or a header that is not hexadecimal stops the reading before anything of that size is held, and
// so does a line longer than MaxLinea.

#include <QByteArray>
#include <QString>

#include <functional>

namespace timing {

inline constexpr qint64 MaxTramaEntrante = 1 << 20;  // bytes of one payload a client sends to the server
inline constexpr qsizetype MaxLinea = 64 * 1024;     // bytes of one incoming line

class LectorTramas {
public:
    // A whole message: a binary payload, or a line without its CR LF. False stops the reading (the connection
    // is closing).
    using Entrega = std::function<bool(const QByteArray &mensaje, bool linea)>;

    // `maxTrama`: the largest payload taken. Without `admiteLineas` an "FFFFFFFF" header is refused like any
    // other length above the limit.
    explicit LectorTramas(qint64 maxTrama = MaxTramaEntrante, bool admiteLineas = true)
        : maxTrama_(maxTrama), admiteLineas_(admiteLineas)
    {
    }

    // Takes the bytes and delivers every message they complete, a zero-length frame included. An empty result:
    // go on; otherwise the reason the connection must close (the bytes after the fault are not read).
    QString Alimentar(const char *datos, qsizetype n, const Entrega &entrega);
    QString Alimentar(const QByteArray &datos, const Entrega &entrega)
    {
        return Alimentar(datos.constData(), datos.size(), entrega);
    }

    bool ModoLinea() const { return linea_; }
    // Bytes held for the message being read (header, payload or line so far).
    qsizetype Pendiente() const { return cabecera_.size() + carga_.size() + textoLinea_.size(); }

private:
    qint64 maxTrama_;
    bool admiteLineas_;
    bool linea_ = false;
    QByteArray cabecera_;
    bool leyendoCarga_ = false;
    qint64 longitud_ = 0;
    QByteArray carga_;
    QByteArray textoLinea_;
    bool cr_ = false;
};

}  // namespace timing
