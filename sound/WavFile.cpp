/*
 * Decodes WAV files into a format and raw samples, encodes 16-bit mono samples back into WAV, and
 * changes their rate. LeerWav checks the file size and hands the bytes to DecodificarWav, which
 * walks the chunks and either returns a supported sound or throws. EscribirWavMono16 saves what
 * CodificarWavMono16 builds. Numbers are converted explicitly from and to little-endian, so the
 * results do not depend on the processor.
 */
#include "WavFile.h"

#include "Translate.h"
#include "uFormatW.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

namespace timing {

namespace {

// `p` needs no alignment, but the caller must have checked that the bytes are there.
std::uint32_t U32(const char *p) { return qFromLittleEndian<quint32>(p); }
std::uint16_t U16(const char *p) { return qFromLittleEndian<quint16>(p); }

[[noreturn]] void NoEsWav(const QString &nombre, const char *motivo)
{
    throw std::runtime_error(QStringLiteral("%1: %2").arg(nombre, QString::fromLatin1(motivo)).toStdString());
}

void Anadir32(QByteArray &b, std::uint32_t v)
{
    char x[4];
    qToLittleEndian<quint32>(v, x);
    b.append(x, 4);
}

void Anadir16(QByteArray &b, std::uint16_t v)
{
    char x[2];
    qToLittleEndian<quint16>(v, x);
    b.append(x, 2);
}

}  // namespace

// Accepts a sound only with a format chunk ahead of a non-empty data chunk; other chunks are
// skipped. `nombre` serves only for the error messages.
SonidoWav DecodificarWav(const QByteArray &bytes, const QString &nombre)
{
    if (bytes.size() < 12 || std::memcmp(bytes.constData(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.constData() + 8, "WAVE", 4) != 0)
        NoEsWav(nombre, "not a RIFF WAVE file");
    SonidoWav s;
    bool conFormato = false;
    qsizetype p = 12;
    while (p + 8 <= bytes.size()) {
        const char *cabecera = bytes.constData() + p;
        const std::uint32_t tamano = U32(cabecera + 4);
        const qsizetype inicio = p + 8;
        const qsizetype disponible = bytes.size() - inicio;
        if (std::memcmp(cabecera, "fmt ", 4) == 0) {
            // Both the declared size and the bytes really present must cover the 16 that are read
            // next. Longer format chunks are accepted and the rest is passed over.
            if (tamano < 16 || disponible < 16)
                NoEsWav(nombre, "format chunk too short");
            const char *f = bytes.constData() + inicio;
            s.formato = {U16(f), U16(f + 2), U32(f + 4), U32(f + 8), U16(f + 12), U16(f + 14)};
            conFormato = true;
        } else if (std::memcmp(cabecera, "data", 4) == 0) {
            if (!conFormato)
                NoEsWav(nombre, "data chunk before the format chunk");
            // A truncated file keeps the samples it has.
            s.datos = bytes.mid(inicio, qMin<qsizetype>(tamano, disponible));
            // Drops an incomplete last frame: 1003 bytes of 16-bit stereo, 4 per frame, become
            // 1000. An alignment of 0 is skipped to avoid dividing by it and is refused further
            // down.
            if (s.formato.alineacion > 0)
                s.datos.truncate(s.datos.size() - s.datos.size() % s.formato.alineacion);
            break;
        }
        // Chunks are padded to an even length and the padding is not counted in their size: one at
        // 12 with 5 bytes of content has them at 20, and the next starts at 26.
        p = inicio + tamano + (tamano & 1);
    }
    if (!conFormato)
        NoEsWav(nombre, "no format chunk");
    if (s.datos.isEmpty())
        NoEsWav(nombre, "no sample data");
    const FormatoWav &f = s.formato;
    // The alignment must agree with the other fields, for example 2 channels of 16 bits need 4.
    // Bytes per second are not checked, which is why DuracionWav allows for 0.
    if ((f.etiqueta != 1 && f.etiqueta != 3 && f.etiqueta != 0xFFFE) || f.canales == 0 || f.canales > 8 ||
        f.muestrasPorSegundo == 0 || (f.bitsPorMuestra != 8 && f.bitsPorMuestra != 16 && f.bitsPorMuestra != 32) ||
        f.alineacion != f.canales * f.bitsPorMuestra / 8)
        NoEsWav(nombre, "unsupported sample format");
    return s;
}

SonidoWav LeerWav(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("%1: %2").arg(fichero, f.errorString()).toStdString());
    // Alarm and position sounds are short; anything beyond 64 MB is no sound of ours.
    if (f.size() > 64 * 1024 * 1024)
        NoEsWav(fichero, "file too large");
    return DecodificarWav(f.readAll(), fichero);
}

QByteArray CodificarWavMono16(const QByteArray &muestras, std::uint32_t muestrasPorSegundo)
{
    QByteArray b;
    b.reserve(44 + muestras.size());
    b.append("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. With 1000 bytes of samples it is 1036 and the file takes 1044.
    Anadir32(b, std::uint32_t(36 + muestras.size()));
    b.append("WAVEfmt ", 8);
    Anadir32(b, 16);
    Anadir16(b, 1);
    Anadir16(b, 1);
    Anadir32(b, muestrasPorSegundo);
    Anadir32(b, muestrasPorSegundo * 2);
    Anadir16(b, 2);
    Anadir16(b, 16);
    b.append("data", 4);
    Anadir32(b, std::uint32_t(muestras.size()));
    b.append(muestras);
    return b;
}

void EscribirWavMono16(const QString &fichero, const QByteArray &muestras, std::uint32_t muestrasPorSegundo)
{
    // An existing file is replaced only by commit, so a failed write leaves it as it was.
    QSaveFile f(fichero);
    if (!f.open(QIODevice::WriteOnly) || f.write(CodificarWavMono16(muestras, muestrasPorSegundo)) < 0 ||
        !f.commit())
        throw std::runtime_error(
            manager::FormatW(platform::Translate("No se puede crear el fichero \"%s\""), {fichero}).toStdString());
}

// Linear interpolation between neighbouring samples. Equal rates, a rate of 0 or no samples return
// the input, less any odd last byte.
QByteArray RemuestrearMono16(const QByteArray &muestras, std::uint32_t desde, std::uint32_t hasta)
{
    const qsizetype n = muestras.size() / 2;
    if (desde == hasta || n == 0 || desde == 0 || hasta == 0)
        return muestras.left(n * 2);
    const auto *in = reinterpret_cast<const qint16 *>(muestras.constData());
    // Rounds up: 3 samples from 22050 to 44100 give 6, and from 22050 to 16000 give 3, not 2.
    const qsizetype m = qsizetype((std::int64_t(n) * hasta + desde - 1) / desde);
    QByteArray salida(m * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(salida.data());
    for (qsizetype i = 0; i < m; ++i) {
        // Position in the input as a fraction over `hasta`. From 22050 to 44100, i = 3 gives
        // 66150, so j = 1 and frac = 0.5, halfway between samples 1 and 2. At i = 5, j + 1 would
        // be 3, past the end, and the last sample is repeated.
        const std::int64_t num = std::int64_t(i) * desde;
        const qsizetype j = qsizetype(num / hasta);
        const double frac = double(num % hasta) / hasta;
        const double a = qFromLittleEndian(in[qMin(j, n - 1)]);
        const double b = qFromLittleEndian(in[qMin(j + 1, n - 1)]);
        out[i] = qToLittleEndian(qint16(qRound(a + (b - a) * frac)));
    }
    return salida;
}

// In seconds: 88200 bytes at 44100 bytes per second give 2.
double DuracionWav(const SonidoWav &s)
{
    return s.formato.bytesPorSegundo ? double(s.datos.size()) / s.formato.bytesPorSegundo : 0.0;
}

}  // namespace timing
