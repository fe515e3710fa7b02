/*
 * Speaks texts through a synthesizer and an audio device, one after the other. Leer renders a text
 * into samples, wraps them in a channel and queues it; SiguienteFrase takes the front of the queue
 * and plays it, called by Leer when nothing sounds and by each channel's AlTerminar when it ends.
 * Position numbers have a second path: PrepararWavPosiciones renders them to files and loads each
 * into its own player, and LeerPosicion uses those players up to preparadas_ and the voice beyond
 * it.
 */
#include "uSpeaker.h"

#include "Exception.h"
#include "Translate.h"

#include <QDir>
#include <QFileInfo>

namespace timing {

TSpeaker::TSpeaker(const QString &carpetaDatos, ISintetizador &sintetizador, IDispositivoAudio &dispositivo,
                   Registro registro)
    : sintetizador_(sintetizador), dispositivo_(dispositivo), registro_(std::move(registro))
{
    QString base = carpetaDatos;
    // A trailing separator of either kind is removed, so "datos/" and "datos" both give
    // "datos/TTS".
    while (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\')))
        base.chop(1);
    carpetaTTS_ = base + QStringLiteral("/TTS");
    QDir().mkpath(carpetaTTS_);
}

TSpeaker::~TSpeaker()
{
    // Queued and playing channels hold callbacks that capture this object, so speech is stopped
    // before the members go.
    Silenciar(true);
    for (int n = 1; n <= NumeroPosiciones; ++n)
        LiberarSonido(n, true);
}

const QStringList &TSpeaker::Voces()
{
    if (!vocesCargadas_)
        CargarVoces();
    return voces_;
}

void TSpeaker::CargarVoces()
{
    // Set before the engine is asked, so an engine that fails is not started again by every later
    // call to Voces.
    vocesCargadas_ = true;
    voces_.clear();
    try {
        voces_ = sintetizador_.Voces();
    } catch (const std::exception &) {
        // The list stays as far as it got.
    }
}

void TSpeaker::SeleccionarVoz(const QString &nombre)
{
    // No voice has an empty name: the engine is not started for one.
    if (nombre.isEmpty() || !Voces().contains(nombre))
        return;
    try {
        if (!sintetizador_.SeleccionarVoz(nombre))
            return;
    } catch (const std::exception &) {
        return;
    }
    // Reached only once the engine has accepted the voice; until then the previous voice, rate and
    // volume stay as they were.
    voz_ = nombre;
    velocidad_ = 0;
    volumen_ = 100;
    AplicarParametros();
}

void TSpeaker::AsignarVelocidad(int velocidad)
{
    velocidad_ = qBound(-10, velocidad, 10);
    AplicarParametros();
}

void TSpeaker::AsignarVolumen(int volumen)
{
    volumen_ = qBound(0, volumen, 100);
    AplicarParametros();
}

void TSpeaker::AplicarParametros()
{
    // The members keep the requested values even when the engine throws; a failure on the rate
    // also skips the volume.
    try {
        sintetizador_.AsignarPalabrasMinuto(PalabrasMinuto(velocidad_));
        sintetizador_.AsignarVolumen(volumen_);
    } catch (const std::exception &) {
    }
}

void TSpeaker::Leer(const QString &texto, bool cortar, int prioridad)
{
    ultimaPrioridad_ = qMax(0, prioridad);
    if (cortar)
        Callar();
    try {
        QByteArray muestras;
        const std::uint32_t frecuencia = sintetizador_.Renderizar(texto, muestras);
        // A text that renders to no samples queues nothing and leaves the current phrase alone.
        if (muestras.isEmpty())
            return;
        SonidoWav sonido;
        // PCM, one channel, two bytes per sample: a rate of 22050 gives 44100 bytes per second.
        sonido.formato = {1, 1, frecuencia, frecuencia * 2, 2, 16};
        sonido.datos = muestras;
        std::unique_ptr<ICanalAudio> canal = dispositivo_.Crear(sonido);
        // Set before the channel can be played, so the end of even a very short phrase moves the
        // queue on.
        canal->AlTerminar = [this] { SiguienteFrase(); };
        cola_.push_back(std::move(canal));
        // While a phrase sounds, its own AlTerminar starts this one later.
        if (!actual_ || !actual_->Sonando())
            SiguienteFrase();
    } catch (const std::exception &e) {
        // Speech goes on without sound; the first failure says why.
        if (!sinSalidaRegistrado_ && registro_)
            registro_(QStringLiteral("TTS: ") + platform::ExceptionText(e), 4);
        sinSalidaRegistrado_ = true;
    }
}

void TSpeaker::SiguienteFrase()
{
    if (cola_.empty())
        return;
    // The finished channel may be the caller: it is kept until the next phrase starts.
    anterior_ = std::move(actual_);
    actual_ = std::move(cola_.front());
    cola_.pop_front();
    actual_->Reproducir();
}

void TSpeaker::Callar()
{
    // The queue is emptied before the stop: if stopping makes the channel report its end,
    // SiguienteFrase finds nothing to start.
    cola_.clear();
    if (actual_)
        actual_->Detener();
}

void TSpeaker::Silenciar(bool silenciar)
{
    silenciado_ = silenciar;
    if (silenciar)
        Callar();
}

void TSpeaker::LeerPosicion(int posicion)
{
    // With 20 prepared, 21 goes to the voice; with none prepared, 1 does too. Zero and negative
    // numbers never pass this test and are dropped below.
    if (posicion > preparadas_) {
        Leer(QString::number(posicion), false, 5);
        return;
    }
    if (posicion <= 0 || posicion > NumeroPosiciones)
        return;
    // Element 0 of the array is unused, so the position number is the index.
    Posicion &p = posiciones_[std::size_t(posicion)];
    if (p.reproductor && p.reproductor->TamanoDatos() > 0)
        p.reproductor->Reproducir();
}

QString TSpeaker::FicheroPosicion(int posicion) const
{
    return carpetaTTS_ + QStringLiteral("/%1.wav").arg(posicion);
}

bool TSpeaker::ExisteWavPosicion(int posicion) const { return QFileInfo::exists(FicheroPosicion(posicion)); }

void TSpeaker::PrepararWavPosiciones()
{
    // While the files are being written, and after any failure, 0 sends all positions to the
    // voice.
    preparadas_ = 0;
    try {
        for (int n = 1; n <= NumeroPosiciones; ++n) {
            RenderizarWav(QString::number(n), FicheroPosicion(n), 100);
            // Must be counted before CargarSonidos, which loads only up to this number.
            preparadas_ = n;
        }
        CargarSonidos();
    } catch (const std::exception &e) {
        if (registro_)
            registro_(platform::Translate("Error preparando wav para posiciones: ") + platform::ExceptionText(e), 4);
        preparadas_ = 0;
    }
}

void TSpeaker::RenderizarWav(const QString &texto, const QString &fichero, int volumen)
{
    // Only the engine's volume changes here, and it is put back on both the normal and the
    // throwing path, so later speech keeps the volume in volumen_.
    const int anterior = volumen_;
    QByteArray muestras;
    std::uint32_t frecuencia = 0;
    sintetizador_.AsignarVolumen(qMin(volumen, 100));
    try {
        frecuencia = sintetizador_.Renderizar(texto, muestras);
    } catch (...) {
        sintetizador_.AsignarVolumen(anterior);
        throw;
    }
    sintetizador_.AsignarVolumen(anterior);
    EscribirWavMono16(fichero, RemuestrearMono16(muestras, frecuencia, 44100), 44100);
}

void TSpeaker::CargarSonidos()
{
    // Copied because CargarSonidoPosicion sets preparadas_ to 0 when a file is missing; the
    // remaining positions are still loaded.
    const int hasta = preparadas_;
    for (int n = 1; n <= hasta; ++n)
        CargarSonidoPosicion(n);
}

void TSpeaker::CargarSonidoPosicion(int n)
{
    // Passing false keeps the player object, which the load below reuses.
    LiberarSonido(n, false);
    Posicion &p = posiciones_[std::size_t(n)];
    if (!p.reproductor)
        p.reproductor = std::make_unique<TDSPlay>(dispositivo_);
    const QString fichero = FicheroPosicion(n);
    if (!QFileInfo::exists(fichero)) {
        if (registro_)
            registro_(platform::Translate("Error cargando sonido de posicion: %1. Fichero no existe, se utilizará "
                                          "sintetizador")
                          .arg(n),
                      4);
        // One missing file returns every position to the voice, since LeerPosicion compares with
        // this count.
        preparadas_ = 0;
        return;
    }
    p.cargado = true;
    try {
        p.reproductor->CargarFichero(fichero);
        p.reproductor->AsignarVolumen(0);
    } catch (const std::exception &e) {
        p.cargado = false;
        if (registro_)
            registro_(platform::Translate("Error cargando sonido de posicion: %1. Se utilizará sintetizador. ").arg(n) +
                          platform::ExceptionText(e),
                      4);
    }
}

void TSpeaker::LiberarSonido(int n, bool liberar)
{
    Posicion &p = posiciones_[std::size_t(n)];
    p.cargado = false;
    if (liberar)
        p.reproductor.reset();
}

}  // namespace timing
