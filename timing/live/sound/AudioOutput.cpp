/*
 * Plays WAV samples held in memory through Qt Multimedia. Crear looks up the default output,
 * translates the WAV format and returns a channel with its own buffer and sink. The channel's
 * playing flag separates a sound that ran to its end, which calls AlTerminar, from one that was
 * stopped.
 */
#include "AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

#include <stdexcept>

namespace timing {

namespace {

QAudioFormat::SampleFormat FormatoMuestra(const FormatoWav &f)
{
    if (f.etiqueta == 3 && f.bitsPorMuestra == 32)
        return QAudioFormat::Float;
    switch (f.bitsPorMuestra) {
    case 8: return QAudioFormat::UInt8;
    case 16: return QAudioFormat::Int16;
    case 32: return QAudioFormat::Int32;
    // Other depths, such as 24 bits, make the format invalid, and Crear then throws.
    default: return QAudioFormat::Unknown;
    }
}

// A sound on a QAudioSink reading the samples from memory.
class CanalAudioQt : public ICanalAudio {
public:
    CanalAudioQt(const QAudioDevice &dispositivo, const QAudioFormat &formato, const QByteArray &datos)
        : datos_(datos), sink_(dispositivo, formato)
    {
        buffer_.setData(datos_);
        QObject::connect(&sink_, &QAudioSink::stateChanged, &sink_, [this](QAudio::State estado) {
            // The sink goes idle when the buffer runs out. The flag is cleared first, so one
            // playback reports its end once, and Detener suppresses the report.
            if (estado == QAudio::IdleState && sonando_) {
                sonando_ = false;
                sink_.stop();
                if (AlTerminar)
                    AlTerminar();
            }
        });
    }

    void Reproducir() override
    {
        // Closing the buffer here lets the open below start again at the first sample.
        Detener();
        buffer_.open(QIODevice::ReadOnly);
        sonando_ = true;
        sink_.start(&buffer_);
        // A sink that fails to start must not leave Sonando answering true.
        if (sink_.error() != QAudio::NoError)
            sonando_ = false;
    }

    void Detener() override
    {
        sonando_ = false;
        sink_.stop();
        buffer_.close();
    }

    void AsignarGanancia(double ganancia) override { sink_.setVolume(qBound(0.0, ganancia, 1.0)); }
    bool Sonando() const override { return sonando_; }

private:
    QByteArray datos_;
    QBuffer buffer_;
    // Declared after the buffer so that it is destroyed first, while the data it reads still
    // exists.
    QAudioSink sink_;
    bool sonando_ = false;
};

}  // namespace

std::unique_ptr<ICanalAudio> DispositivoAudioQt::Crear(const SonidoWav &sonido)
{
    const QAudioDevice dispositivo = QMediaDevices::defaultAudioOutput();
    if (dispositivo.isNull())
        throw std::runtime_error("no audio output device");
    QAudioFormat formato;
    formato.setSampleRate(int(sonido.formato.muestrasPorSegundo));
    formato.setChannelCount(sonido.formato.canales);
    formato.setSampleFormat(FormatoMuestra(sonido.formato));
    if (!formato.isValid())
        throw std::runtime_error("unsupported sample format");
    return std::make_unique<CanalAudioQt>(dispositivo, formato, sonido.datos);
}

}  // namespace timing
