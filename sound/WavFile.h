#pragma once

// RIFF WAVE files: the format chunk and the sample data, read and written; 16-bit mono resampling.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace timing {

struct FormatoWav {
    std::uint16_t etiqueta = 1;  // 1 PCM, 3 IEEE float
    std::uint16_t canales = 1;
    std::uint32_t muestrasPorSegundo = 44100;
    std::uint32_t bytesPorSegundo = 88200;
    std::uint16_t alineacion = 2;
    std::uint16_t bitsPorMuestra = 16;
};

struct SonidoWav {
    FormatoWav formato;
    QByteArray datos;  // the data chunk as stored
};

// Reads a RIFF WAVE file; throws a runtime error naming the file when it cannot be read or is not a WAVE file
// with a format chunk before a non-empty data chunk.
SonidoWav LeerWav(const QString &fichero);
SonidoWav DecodificarWav(const QByteArray &bytes, const QString &nombre);

// 16-bit PCM mono as a RIFF WAVE file (a 44-byte header, then the samples).
QByteArray CodificarWavMono16(const QByteArray &muestras, std::uint32_t muestrasPorSegundo);
// Writes it; throws "No se puede crear el fichero "<name>"" when the file cannot be written.
void EscribirWavMono16(const QString &fichero, const QByteArray &muestras, std::uint32_t muestrasPorSegundo);

// 16-bit mono samples from one rate to another (linear interpolation).
QByteArray RemuestrearMono16(const QByteArray &muestras, std::uint32_t desde, std::uint32_t hasta);

// Seconds of sound held by the data.
double DuracionWav(const SonidoWav &s);

}  // namespace timing
