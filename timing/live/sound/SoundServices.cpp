/*
 * Composes spoken phrases and decides where each announcement goes, and plays alarm, start and
 * preview sounds through one shared audio device. Text passes the mute check, then reaches the
 * local speaker while Ajustes.Voz.Activar is on, or otherwise the viewers' link. Applying the
 * voice settings selects voice, rate and volume first and then renders the position sounds again
 * if they are out of date. The links given at construction may be empty, and each is tested before
 * it is called.
 */
#include "SoundServices.h"

#include "Exception.h"
#include "RaceSettings.h"
#include "RoutineLine.h"
#include "SpeechText.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uCoche.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uIdiomas.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace timing {

// The name goes in before the time because both use "%s" and each replacement takes the first one
// left. With "%s: %d laps, %s", "Ana", 12 and "3.5" the result is "Ana: 12 laps, 3.5".
QString FraseEstimacion(const QString &plantilla, const QString &nombre, int vueltas, const QString &tiempo)
{
    const bool conVueltas = plantilla.contains(QLatin1String("%d"));
    const bool conTiempo = plantilla.count(QLatin1String("%s")) >= 2;
    // A template with a single "%s" and no "%d" would speak only the name, so it yields the empty
    // text, which Leer drops.
    if (!conVueltas && !conTiempo)
        return {};
    QString frase = ReemplazarPrimero(plantilla, QStringLiteral("%s"), nombre);
    if (conVueltas)
        frase = ReemplazarPrimero(frase, QStringLiteral("%d"), QString::number(vueltas));
    if (conTiempo)
        frase = ReemplazarPrimero(frase, QStringLiteral("%s"), tiempo);
    return frase;
}

QString FraseEstimacionCoche(const TCoche &coche)
{
    const TTextosLocucion &t = Ajustes.Voz.Textos;
    double estimado = coche.TiempoEstimado;
    if (t.OmitirMinutosEstimacion) {
        // Only the seconds and milliseconds are spoken.
        const double ms = std::round(estimado * 86400000.0);
        // Times are fractions of a day, 86400000 ms. An estimate of 83.456 s becomes 83456 ms, and
        // the remainder by 60000 leaves 23456 ms, spoken as 23.456 s. Rounding comes first so that
        // 59.9998 s counts as a full minute and leaves 0, not a remainder that would later round
        // up to 60 s.
        estimado = std::fmod(ms, 60000.0) / 86400000.0;
    }
    QString frase = FraseEstimacion(t.EstimacionVueltas.valor, coche.NombreLocucion(), coche.VueltasEstimadas,
                                    TiempoALectura(true, true, false, estimado, false, IdiomaLocucion));
    // The improvement text is only ever a suffix: when the template gives no phrase, it is not
    // spoken alone.
    if (!frase.isEmpty() && t.MejoraEstimacionOn && coche.MejoraEstimacion)
        frase += QStringLiteral(". ") + t.MejoraEstimacion.valor;
    return frase;
}

bool TextosPlantillaPorDefecto(QString &mejorVuelta, QString &recordPersonal, QString &recordPista)
{
    bool cambiado = false;
    // A text without the class place is replaced whole by the translated default, not extended, so
    // its earlier wording is lost; an empty text is filled the same way.
    const auto poner = [&cambiado](QString &texto, const char *defecto) {
        // A text that already speaks the class (either spelling) is the user's own and stays.
        if (texto.contains(QLatin1String("{{class}}"), Qt::CaseInsensitive) ||
            texto.contains(QLatin1String("%class%"), Qt::CaseInsensitive))
            return;
        texto = platform::Translate(defecto);
        cambiado = true;
    };
    poner(mejorVuelta, "VUELTA RÁPIDA: {{class}}");
    poner(recordPersonal, "Record personal: {{class}}");
    poner(recordPista, "RECORD DEL CIRCUITO: {{class}} %s %s");
    return cambiado;
}

SoundServices::SoundServices(std::unique_ptr<IDispositivoAudio> dispositivo,
                             std::unique_ptr<ISintetizador> sintetizador, const QString &carpetaPrograma,
                             const QString &carpetaDatos, Enlaces enlaces)
    : dispositivo_(std::move(dispositivo)), sintetizador_(std::move(sintetizador)),
      carpetaPrograma_(carpetaPrograma), carpetaDatos_(carpetaDatos), enlaces_(std::move(enlaces))
{
    // The callback captures this object and is handed to both the alarms and the speaker, so it
    // must stay valid as long as they do. Both are declared after the device, the synthesizer and
    // the links, and so are destroyed before them.
    auto registro = [this](const QString &t, int n) { Registrar(t, n); };
    alarmas_ = std::make_unique<TSonidosAlarma>(*dispositivo_, registro);
    alarmas_->Carpetas(carpetaPrograma, carpetaDatos);
    speaker_ = std::make_unique<TSpeaker>(carpetaDatos, *sintetizador_, *dispositivo_, registro);
}

SoundServices::~SoundServices() = default;

bool SoundServices::VocesCargadas() const { return speaker_->VocesCargadas(); }

QStringList SoundServices::Voces() { return speaker_->Voces(); }

void SoundServices::Registrar(const QString &texto, int nivel) const
{
    if (enlaces_.registro)
        enlaces_.registro(texto, nivel);
}

// ---- Alarms ----

void SoundServices::ReproducirAlarma(int id, bool esperar)
{
    TDSPlay *reproductor = alarmas_->ReproducirAlarma(Ajustes.Alarmas, id, false, false);
    // No player comes back when there is nothing to wait for, and the call then returns at once.
    if (esperar && reproductor)
        EsperarFinSonido(*reproductor);
}

void EsperarFinSonido(const TDSPlay &reproductor)
{
    const FormatoWav &f = reproductor.Formato();
    // Multiplying before dividing keeps fractions of a second: 88200 bytes at 176400 bytes per
    // second give 500 ms, and a limit of 1500 ms. A format without a byte rate counts as length 0,
    // leaving a limit of one second.
    const qint64 duracion = f.bytesPorSegundo > 0 ? reproductor.TamanoDatos() * 1000 / f.bytesPorSegundo : 0;
    const qint64 limite = duracion + 1000;
    QElapsedTimer reloj;
    reloj.start();
    QEventLoop bucle;
    QTimer sondeo;
    sondeo.setInterval(10);
    QObject::connect(&sondeo, &QTimer::timeout, &bucle, [&] {
        if (!reproductor.Sonando() || reloj.elapsed() >= limite)
            bucle.quit();
    });
    sondeo.start();
    // A sound that has already ended never enters the loop; otherwise the 10 ms poll is what
    // leaves it.
    if (reproductor.Sonando())
        bucle.exec(QEventLoop::ExcludeUserInputEvents);
}

void SoundServices::ReproducirAlarma(int alarma, bool noRegistrado, bool forzar)
{
    alarmas_->ReproducirAlarma(Ajustes.Alarmas, alarma, noRegistrado, forzar);
}

void SoundServices::ReproducirAlarmaFinPiloto() { alarmas_->ReproducirAlarmaFinPiloto(Ajustes.Alarmas); }

void SoundServices::SonidoInicio()
{
    try {
        // The file is loaded on the first call and the same player is replayed afterwards. A
        // failure ends as a log line, so it cannot stop the caller.
        if (!inicio_) {
            inicio_ = std::make_unique<TDSPlay>(*dispositivo_);
            inicio_->CargarFichero(QDir(carpetaPrograma_).filePath(QStringLiteral("resources/SonidoInicio.wav")));
        }
        inicio_->Reproducir();
    } catch (const std::exception &e) {
        Registrar(platform::RoutineLine("SonidoInicio", platform::ExceptionText(e)), 6);
    }
}

void SoundServices::CargarSonidos() { alarmas_->CargarSonidos(Ajustes.Alarmas); }

void SoundServices::Previsualizar(const QString &fichero, int volumenBarra)
{
    const QString ruta = ResolverFicheroSonido(fichero, carpetaPrograma_, carpetaDatos_);
    if (ruta.isEmpty()) {
        Registrar(manager::FormatW(platform::Translate("Error cargando sonido desde el archivo \"%s\""), {fichero}),
                  4);
        return;
    }
    try {
        // One player serves all previews, and the file is loaded on each call because the page may
        // ask for a different one.
        if (!previa_)
            previa_ = std::make_unique<TDSPlay>(*dispositivo_);
        previa_->CargarFichero(ruta);
        previa_->AsignarVolumen(VolumenReproductorAlarma(volumenBarra));
        previa_->Reproducir();
    } catch (const std::exception &e) {
        Registrar(manager::FormatW(platform::Translate("Error cargando sonido desde el archivo \"%s\""), {fichero}) +
                      QStringLiteral(". ") + platform::ExceptionText(e),
                  4);
    }
}

void SoundServices::AsignarVolumenAlarmas(int posicionBarra) { alarmas_->AsignarVolumen(posicionBarra); }

// ---- Speech ----

bool SoundServices::LocalActiva() const { return Ajustes.Voz.Activar; }

void SoundServices::Leer(const QString &texto, int prioridad, bool cortar)
{
    // Muting applies to both routes, local and viewers; without a mute link, speech counts as not
    // muted.
    if ((enlaces_.silenciado && enlaces_.silenciado()) || texto.isEmpty())
        return;
    try {
        if (LocalActiva())
            speaker_->Leer(texto, cortar, prioridad);
        else if (enlaces_.enviarVisores)
            enlaces_.enviarVisores(prioridad, texto);
    } catch (const std::exception &e) {
        Registrar(platform::Translate("Excepcion en sistema SAPI. Si no está correctamente instalado debería "
                                      "desactivarlo.") +
                      QLatin1Char(' ') + platform::ExceptionText(e),
                  4);
    }
}

void SoundServices::RetenerLectura(bool retener) { speaker_->Retener(retener); }

void SoundServices::DetenerLectura()
{
    // Only local speech is cut short; nothing is sent to the viewers here.
    if (LocalActiva())
        speaker_->Callar();
}

void SoundServices::LeerPosicion(int posicion)
{
    if (enlaces_.silenciado && enlaces_.silenciado())
        return;
    if (LocalActiva())
        speaker_->LeerPosicion(posicion);
    else if (enlaces_.enviarVisores)
        enlaces_.enviarVisores(0, QString::number(posicion));
}

void SoundServices::LeerEstimacion(const TCoche &coche) { Leer(FraseEstimacionCoche(coche), 0, true); }

void SoundServices::SilenciarLectura(bool silenciar) { speaker_->Silenciar(silenciar); }

void SoundServices::AplicarVoz(const QString &locutor, int volumen, int velocidad)
{
    const bool local = LocalActiva();
    // True only on the change from off to on. As localAplicada_ starts false, the first
    // application with local speech on counts as a change too.
    const bool encendida = local && !localAplicada_;
    localAplicada_ = local;
    if (encendida)
        Registrar(platform::Translate("Starting SAPI 5.1 interface."), 1);
    if (encendida)
        vozRecordada_.clear();  // switching on renders the position sounds again
    // Bar positions 3 for rate and 20 for volume become rate -3 and volume 80.
    CambiarVoz(locutor, -velocidad, 100 - volumen);
}

void SoundServices::AplicarIdiomaVoz(const QString &idioma)
{
    const TTTSLanguageList *lista = enlaces_.idiomas ? enlaces_.idiomas() : nullptr;
    // This global is what FraseEstimacionCoche passes on to word the time; it is null when there
    // is no list.
    IdiomaLocucion = lista ? lista->Buscar(idioma) : nullptr;
}

void SoundServices::CambiarVoz(const QString &voz, int velocidad, int volumen)
{
    Registrar(manager::FormatW(QStringLiteral("Opciones: Cambio de locutor (%s) - velocidad (%d) - volumen (%d)"),
                               {voz, velocidad, volumen}),
              6);
    // Without local speech the voice waits: the engine starts when local speech is switched on.
    if (LocalActiva())
        speaker_->SeleccionarVoz(voz);
    speaker_->AsignarVelocidad(velocidad);
    speaker_->AsignarVolumen(volumen);
    // A change of rate or volume alone keeps the position sounds already rendered.
    if (voz != vozRecordada_ || !speaker_->ExisteWavPosicion(TSpeaker::NumeroPosiciones))
        CrearCachePosiciones();
    // Remembered even while local speech is off and nothing was rendered, which is why AplicarVoz
    // clears it when speech is switched on.
    vozRecordada_ = voz;
    Registrar(platform::Translate("Opciones: Opciones de locutor OK"), 6);
}

void SoundServices::CrearCachePosiciones()
{
    if (!LocalActiva() || speaker_->VozActual().isEmpty())
        return;
    Registrar(platform::Translate("TTS: Creando caché de posiciones"), 6);
    speaker_->PrepararWavPosiciones();
    Registrar(platform::Translate("TTS: Fin proceso de caché de posiciones"), 6);
}

}  // namespace timing
