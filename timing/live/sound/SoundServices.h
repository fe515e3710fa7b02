#pragma once

// The program's sound and speech: the alarm players and the speaker, with the entry points that race control,
// the settings and the options pages use. Announcements are spoken locally while local speech is on, otherwise
// sent to the viewers; nothing is spoken or sent while the race window's voice is muted.

#include "AlarmSounds.h"
#include "RaceServices.h"
#include "uAjustesServicios.h"
#include "uSpeaker.h"

#include <functional>
#include <memory>

namespace timing {

class TCoche;
class TTTSLanguageList;

// The estimate phrase of a template: a laps place when "%d" occurs, a time place when "%s" occurs at least twice
// (the first "%s" is the name). Places are filled by plain substitution; without either place, the empty text.
QString FraseEstimacion(const QString &plantilla, const QString &nombre, int vueltas, const QString &tiempo);
// The car's estimate phrase as the settings compose it (with the improvement text when it applies).
QString FraseEstimacionCoche(const TCoche &coche);

// Fills "{{class}}" in the three templates that speak it when a text lacks it: the defaults after an installation.
// True when a text changed.
bool TextosPlantillaPorDefecto(QString &mejorVuelta, QString &recordPersonal, QString &recordPista);

// Returns when the player's sound has ended, at the latest its length and a second after the call. The event loop
// runs meanwhile (timers, ports, sockets and the sound's own end) but user input waits, so the operator cannot act
// twice on what asked for the sound.
void EsperarFinSonido(const TDSPlay &reproductor);

class SoundServices : public RaceSound, public RaceSpeech, public IVozAjustes, public ISonidosOpciones {
public:
    using Registro = std::function<void(const QString &texto, int nivel)>;
    struct Enlaces {
        Registro registro;
        // The race window's voice button: true while muted.
        std::function<bool()> silenciado;
        // Message 7 to the viewers: the integer and the text.
        std::function<void(int, const QString &)> enviarVisores;
        // The speech-language word lists.
        std::function<const TTTSLanguageList *()> idiomas;
    };

    SoundServices(std::unique_ptr<IDispositivoAudio> dispositivo, std::unique_ptr<ISintetizador> sintetizador,
                  const QString &carpetaPrograma, const QString &carpetaDatos, Enlaces enlaces);
    ~SoundServices() override;

    // ---- Alarms ----
    // Race control's alarms: the switches decide (no unregistered flag, not forced). With `esperar` (pause and
    // resume) the call returns when the sound has ended (EsperarFinSonido).
    void ReproducirAlarma(int id, bool esperar) override;
    void ReproducirAlarmaFinPiloto() override;
    void SonidoInicio() override;
    void ReproducirAlarma(int alarma, bool noRegistrado, bool forzar);
    // Every alarm from the settings in force.
    void CargarSonidos();
    // A sound file as the options page has it, played once at the bar's volume (the page's play buttons).
    void Previsualizar(const QString &fichero, int volumenBarra) override;
    void AsignarVolumenAlarmas(int posicionBarra);

    // ---- Speech ----
    void Leer(const QString &texto, int prioridad, bool cortar) override;
    void RetenerLectura(bool retener) override;
    void DetenerLectura() override;
    void LeerPosicion(int posicion) override;
    void LeerEstimacion(const TCoche &coche) override;
    void SilenciarLectura(bool silenciar);

    // The speech settings applied: the local-speech switch, then voice, rate and volume from the bars' positions
    // (rate = -velocidad, volume = 100 - volumen).
    void AplicarVoz(const QString &locutor, int volumen, int velocidad) override;
    void AplicarIdiomaVoz(const QString &idioma) override;
    // The voice with its rate (-10..10) and volume (0..100); the position sounds are rebuilt when the voice
    // changed or position 20 has none.
    void CambiarVoz(const QString &voz, int velocidad, int volumen) override;
    // Renders the position sounds while local speech is on and a voice is named.
    void CrearCachePosiciones();
    bool LocalActiva() const;

    TSpeaker &Speaker() { return *speaker_; }
    bool VocesCargadas() const override;
    QStringList Voces() override;
    TSonidosAlarma &Alarmas() { return *alarmas_; }
    IDispositivoAudio &Dispositivo() { return *dispositivo_; }

private:
    void Registrar(const QString &texto, int nivel) const;

    std::unique_ptr<IDispositivoAudio> dispositivo_;
    std::unique_ptr<ISintetizador> sintetizador_;
    QString carpetaPrograma_, carpetaDatos_;
    Enlaces enlaces_;
    std::unique_ptr<TSonidosAlarma> alarmas_;
    std::unique_ptr<TSpeaker> speaker_;
    std::unique_ptr<TDSPlay> inicio_, previa_;
    QString vozRecordada_;
    bool localAplicada_ = false;
};

}  // namespace timing
