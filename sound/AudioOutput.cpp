/*
 * Plays sounds held in memory through Qt Multimedia on a separate audio thread. A channel has two
 * halves: EstadoCanal, used on the user-interface thread, and SalidaAudio, which owns the sink and
 * is worked by calls posted to the audio thread. Commands travel one way through Hilo::Ejecutar
 * and reports of a finished or failed play come back through EnInterfaz. Both halves carry a play
 * number, so that a report arriving after a newer command is ignored.
 */
#include "AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QThread>

#include <stdexcept>

namespace timing {

// Owns the audio thread and the two objects through which calls are posted to either side. The
// device and its channels share it, and the last of them to go stops the thread.
struct DispositivoAudioQt::Hilo {
    explicit Hilo(Registro r) : registro(std::move(r)) {}
    ~Hilo()
    {
        if (!contexto)
            return;
        // Quits after what was posted before: the sinks are let go on their thread.
        QMetaObject::invokeMethod(contexto, [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
        // Waiting here lets posted calls use a plain pointer to this object: they have run before
        // its members are destroyed.
        hilo.wait();
    }

    // Runs on the audio thread, started by the first call.
    void Ejecutar(std::function<void()> accion)
    {
        // `contexto` is read and set without a lock, so Ejecutar and Iniciado must be called from
        // the same thread. Calls posted before the event loop runs wait in its queue and keep
        // their order.
        if (!contexto) {
            contexto = new QObject;
            contexto->moveToThread(&hilo);
            QObject::connect(&hilo, &QThread::finished, contexto, &QObject::deleteLater);
            hilo.setObjectName(QStringLiteral("audio"));
            hilo.start();
        }
        QMetaObject::invokeMethod(contexto, std::move(accion), Qt::QueuedConnection);
    }
    bool Iniciado() const { return contexto != nullptr; }

    // From the audio thread to the user-interface thread.
    void EnInterfaz(std::function<void()> accion) { QMetaObject::invokeMethod(&interfaz, std::move(accion), Qt::QueuedConnection); }

    // Audio thread: the default output, reported once when there is none.
    QAudioDevice Dispositivo()
    {
        const QAudioDevice d = QMediaDevices::defaultAudioOutput();
        if (d.isNull() && !sinDispositivoAvisado) {
            sinDispositivoAvisado = true;
            // Capturing `this` holds because Qt drops calls still pending for `interfaz` when that
            // member is destroyed.
            EnInterfaz([this] {
                if (registro)
                    registro(QStringLiteral("Audio: no audio output device; sounds are silent"), 4);
            });
        }
        return d;
    }

    Registro registro;
    QThread hilo;
    QObject *contexto = nullptr;  // lives on the audio thread
    QObject interfaz;             // lives on the creating (user-interface) thread
    bool sinDispositivoAvisado = false;  // audio thread only
};

namespace {

// Tag 3 with 32 bits is floating point; otherwise the width decides. Unknown makes the format
// invalid, which Crear turns into an exception.
QAudioFormat::SampleFormat FormatoMuestra(const FormatoWav &f)
{
    if (f.etiqueta == 3 && f.bitsPorMuestra == 32)
        return QAudioFormat::Float;
    switch (f.bitsPorMuestra) {
    case 8: return QAudioFormat::UInt8;
    case 16: return QAudioFormat::Int16;
    case 32: return QAudioFormat::Int32;
    default: return QAudioFormat::Unknown;
    }
}

// What the user-interface side of a channel knows: whether it plays, and which play the audio thread reports on.
struct EstadoCanal {
    ICanalAudio *canal = nullptr;
    bool sonando = false;
    // Grows with each Reproducir and Detener; a report counts only if it carries the current
    // value.
    quint64 vez = 0;
};

// The audio thread's side of a channel: the sink, made at the first play, reading the samples from memory.
struct SalidaAudio {
    QByteArray datos;
    QAudioFormat formato;
    double ganancia = 1.0;
    std::unique_ptr<QBuffer> buffer;
    // Declared after `buffer` so that it is destroyed first, as it reads from it.
    std::unique_ptr<QAudioSink> sink;
    // Tells the natural end of a play from a stop that was asked for; cleared before the sink is
    // stopped.
    bool sonando = false;
    quint64 vez = 0;
    std::weak_ptr<EstadoCanal> estado;

    // The user-interface side learns that play `v` is over (`alFinal`: it reached its end).
    static void Avisar(DispositivoAudioQt::Hilo &h, std::weak_ptr<EstadoCanal> estado, quint64 v, bool alFinal)
    {
        h.EnInterfaz([estado = std::move(estado), v, alFinal] {
            const std::shared_ptr<EstadoCanal> e = estado.lock();
            // If play 1 ends but play 2 was asked for before the report arrives, `vez` is 2, the
            // report carries 1, and AlTerminar is not called for it.
            if (!e || e->vez != v || !e->sonando)
                return;
            // Cleared before the callback, so that AlTerminar sees the channel stopped and can
            // play it again.
            e->sonando = false;
            if (alFinal && e->canal->AlTerminar)
                e->canal->AlTerminar();
        });
    }

    void Reproducir(DispositivoAudioQt::Hilo &h, quint64 v)
    {
        vez = v;
        if (!sink) {
            const QAudioDevice d = h.Dispositivo();
            // No sink is kept, so the next play looks for a device again. The report clears the
            // playing flag without calling AlTerminar.
            if (d.isNull()) {
                Avisar(h, estado, v, false);
                return;
            }
            buffer = std::make_unique<QBuffer>();
            sink = std::make_unique<QAudioSink>(d, formato);
            sink->setVolume(ganancia);
            QObject::connect(sink.get(), &QAudioSink::stateChanged, sink.get(), [this, &h](QAudio::State s) {
                // Idle means the sink has run out of data, and as the whole sound is in memory,
                // that is its end.
                if (s == QAudio::IdleState && sonando) {
                    sonando = false;
                    sink->stop();
                    Avisar(h, estado, vez, true);
                }
            });
        }
        // QBuffer does not accept new data while open, so the previous play is closed first; this
        // also makes a repeated play start from the beginning.
        Detener();
        buffer->setData(datos);
        buffer->open(QIODevice::ReadOnly);
        sonando = true;
        sink->start(buffer.get());
        if (sink->error() != QAudio::NoError) {
            sonando = false;
            Avisar(h, estado, v, false);
        }
    }

    void Detener()
    {
        sonando = false;
        if (sink)
            sink->stop();
        if (buffer)
            buffer->close();
    }

    void AsignarGanancia(double g)
    {
        ganancia = g;
        if (sink)
            sink->setVolume(g);
    }
};

class CanalAudioQt : public ICanalAudio {
public:
    CanalAudioQt(std::shared_ptr<DispositivoAudioQt::Hilo> hilo, const QAudioFormat &formato, const QByteArray &datos)
        : hilo_(std::move(hilo)), estado_(std::make_shared<EstadoCanal>()), salida_(std::make_shared<SalidaAudio>())
    {
        estado_->canal = this;
        salida_->datos = datos;
        salida_->formato = formato;
        salida_->estado = estado_;
    }
    // Destroying `estado_` makes reports still on their way find nothing. If the thread never
    // started there is no sink, and the output is simply released here.
    ~CanalAudioQt() override
    {
        // The sink goes on the thread that made it.
        if (hilo_->Iniciado())
            hilo_->Ejecutar([s = std::move(salida_)]() mutable { s.reset(); });
    }

    void Reproducir() override
    {
        // Set at once, without waiting for the audio thread, so Sonando answers true right after
        // the call.
        estado_->sonando = true;
        const quint64 v = ++estado_->vez;
        // The thread object goes as a plain pointer: a shared one could be the last reference, and
        // its destructor would then wait on the audio thread for that same thread.
        hilo_->Ejecutar([s = salida_, h = hilo_.get(), v] { s->Reproducir(*h, v); });
    }

    void Detener() override
    {
        estado_->sonando = false;
        // Invalidates an end report already posted, so AlTerminar does not follow a stop.
        ++estado_->vez;
        if (hilo_->Iniciado())
            hilo_->Ejecutar([s = salida_] { s->Detener(); });
    }

    void AsignarGanancia(double ganancia) override
    {
        const double g = qBound(0.0, ganancia, 1.0);
        // Before the thread starts nobody else touches the output, so the gain is written directly
        // and applied when the sink is made. Afterwards the change must be posted.
        if (hilo_->Iniciado())
            hilo_->Ejecutar([s = salida_, g] { s->AsignarGanancia(g); });
        else
            salida_->ganancia = g;
    }
    bool Sonando() const override { return estado_->sonando; }

private:
    std::shared_ptr<DispositivoAudioQt::Hilo> hilo_;
    std::shared_ptr<EstadoCanal> estado_;
    std::shared_ptr<SalidaAudio> salida_;
};

}  // namespace

DispositivoAudioQt::DispositivoAudioQt(Registro registro) : hilo_(std::make_shared<Hilo>(std::move(registro))) {}

DispositivoAudioQt::~DispositivoAudioQt() = default;

std::unique_ptr<ICanalAudio> DispositivoAudioQt::Crear(const SonidoWav &sonido)
{
    QAudioFormat formato;
    formato.setSampleRate(int(sonido.formato.muestrasPorSegundo));
    formato.setChannelCount(sonido.formato.canales);
    formato.setSampleFormat(FormatoMuestra(sonido.formato));
    if (!formato.isValid())
        throw std::runtime_error("unsupported sample format");
    return std::make_unique<CanalAudioQt>(hilo_, formato, sonido.datos);
}

}  // namespace timing
