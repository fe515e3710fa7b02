/*
 * Renders text to 16-bit samples with espeak-ng. The engine is global to the process, so its state
 * lives in file variables shared by all SintetizadorEspeak objects: a rate or volume set through
 * one applies to the others. Renderizar points `destinoEspeak` at the caller's array, and the
 * engine's callback fills it while the synthesis runs.
 */
#include "EspeakSynthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <QSet>
#include <cmath>
#include <stdexcept>

namespace timing {

// Rate 5 gives 303 words; 10 would give 525 and is cut to 450, and -10 would give 58 and is raised
// to 80.
int PalabrasMinuto(int velocidad)
{
    const double palabras = 175.0 * std::pow(3.0, qBound(-10, velocidad, 10) / 10.0);
    return qBound(80, int(std::lround(palabras)), 450);
}

namespace {

// Set only while Renderizar runs; the array belongs to its caller.
QByteArray *destinoEspeak = nullptr;
// Rate and volume asked before the engine started: applied when it starts.
int palabrasEspeak = 175;
int volumenEspeak = 100;
bool espeakIniciado = false;

// Called by the engine for each block, `numero` counting samples of two bytes. A null `wav` marks
// the end, and returning 0 lets the synthesis go on.
int RecogerMuestras(short *wav, int numero, espeak_EVENT *)
{
    if (wav && numero > 0 && destinoEspeak)
        destinoEspeak->append(reinterpret_cast<const char *>(wav), qsizetype(numero) * 2);
    return 0;
}

// Sample rate of the engine, 0 when it did not start.
int IniciarEspeak()
{
    // A static runs this once, so a failed start is remembered too and not tried again.
    static const int frecuencia = [] {
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (r <= 0)
            return 0;
        espeak_SetSynthCallback(RecogerMuestras);
        espeak_SetParameter(espeakRATE, palabrasEspeak, 0);
        espeak_SetParameter(espeakVOLUME, volumenEspeak, 0);
        espeakIniciado = true;
        return r;
    }();
    return frecuencia;
}

}  // namespace

bool SintetizadorEspeak::Disponible() { return IniciarEspeak() > 0; }

QStringList SintetizadorEspeak::Voces()
{
    QStringList voces;
    if (!IniciarEspeak())
        return voces;
    QSet<QString> vistas;
    for (const espeak_VOICE **v = espeak_ListVoices(nullptr); v && *v; ++v) {
        const QString nombre = QString::fromUtf8((*v)->name);
        // Several voices may share a name; the first keeps its place in the list.
        if (!nombre.isEmpty() && !vistas.contains(nombre)) {
            vistas.insert(nombre);
            voces << nombre;
        }
    }
    return voces;
}

bool SintetizadorEspeak::SeleccionarVoz(const QString &nombre)
{
    // The name must match a listed voice exactly before the engine is asked for it.
    return IniciarEspeak() && !nombre.isEmpty() && Voces().contains(nombre) &&
           espeak_SetVoiceByName(nombre.toUtf8().constData()) == EE_OK;
}

void SintetizadorEspeak::AsignarPalabrasMinuto(int palabras)
{
    // Kept even while the engine is stopped, for IniciarEspeak to apply.
    palabrasEspeak = palabras;
    if (espeakIniciado)
        espeak_SetParameter(espeakRATE, palabras, 0);
}

void SintetizadorEspeak::AsignarVolumen(int volumen)
{
    volumenEspeak = qBound(0, volumen, 100);
    if (espeakIniciado)
        espeak_SetParameter(espeakVOLUME, volumenEspeak, 0);
}

std::uint32_t SintetizadorEspeak::Renderizar(const QString &texto, QByteArray &muestras)
{
    const int frecuencia = IniciarEspeak();
    if (!frecuencia)
        throw std::runtime_error("espeak-ng could not start");
    const QByteArray utf8 = texto.toUtf8();
    destinoEspeak = &muestras;
    // The size counts the terminating zero. Samples are appended, so what `muestras` already held
    // stays in front.
    const espeak_ERROR r = espeak_Synth(utf8.constData(), std::size_t(utf8.size() + 1), 0, POS_CHARACTER, 0,
                                        espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    // Cleared before the throw, so no pointer to the caller's array outlives the call.
    destinoEspeak = nullptr;
    if (r != EE_OK)
        throw std::runtime_error("espeak-ng refused the text");
    return std::uint32_t(frecuencia);
}

}  // namespace timing
