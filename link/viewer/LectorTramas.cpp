/*
 * Cuts a byte stream into messages with a small state machine whose state outlives the call, so a
 * chunk may end in the middle of a header, payload or line. Each pass of the loop takes bytes for
 * the current state. Once a header has switched the reader to lines, it does not go back to
 * frames. A callback that answers false ends the call with an empty result, just as running out of
 * bytes does.
 */
#include "LectorTramas.h"

#include <algorithm>

namespace timing {

namespace {

constexpr int LongitudCabecera = 8;

bool EsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

QString LectorTramas::Alimentar(const char *datos, qsizetype n, const Entrega &entrega)
{
    qsizetype i = 0;
    while (i < n) {
        if (linea_) {
            const char c = datos[i++];
            // The CR is already stored when its LF arrives, hence the chop. An LF without a CR
            // before it stays in the line as text.
            if (c == '\n' && cr_) {
                textoLinea_.chop(1);
                const QByteArray texto = std::exchange(textoLinea_, {});
                cr_ = false;
                if (!entrega(texto, true))
                    return {};
                continue;
            }
            if (textoLinea_.size() >= MaxLinea)
                return QStringLiteral("line longer than %1 bytes").arg(MaxLinea);
            textoLinea_.append(c);
            cr_ = c == '\r';
            continue;
        }
        if (!leyendoCarga_) {
            const qsizetype toma = std::min<qsizetype>(LongitudCabecera - cabecera_.size(), n - i);
            cabecera_.append(datos + i, toma);
            i += toma;
            if (cabecera_.size() < LongitudCabecera)
                return {};
            const QByteArray cabecera = std::exchange(cabecera_, {});
            if (admiteLineas_ && cabecera.compare("FFFFFFFF", Qt::CaseInsensitive) == 0) {
                linea_ = true;
                textoLinea_.clear();
                cr_ = false;
                continue;
            }
            if (!std::all_of(cabecera.begin(), cabecera.end(), EsHex))
                return QStringLiteral("frame header is not hexadecimal");
            // Eight hex digits reach at most 4294967295, so the 64-bit length is never negative:
            // "0000001A" gives 26.
            longitud_ = cabecera.toLongLong(nullptr, 16);
            if (longitud_ > maxTrama_)
                return QStringLiteral("frame of %1 bytes is above the limit of %2").arg(longitud_).arg(maxTrama_);
            // Delivered here because the payload branch runs only while bytes remain.
            if (longitud_ == 0) {
                if (!entrega(QByteArray(), false))
                    return {};
                continue;
            }
            leyendoCarga_ = true;
            carga_.clear();
            continue;
        }
        const qsizetype toma = std::min<qsizetype>(longitud_ - carga_.size(), n - i);
        carga_.append(datos + i, toma);
        i += toma;
        if (carga_.size() == longitud_) {
            leyendoCarga_ = false;
            // Emptied before the callback, so Pendiente() no longer counts the delivered payload.
            const QByteArray carga = std::exchange(carga_, {});
            if (!entrega(carga, false))
                return {};
        }
    }
    return {};
}

}  // namespace timing
