#pragma once

// The timing program's speech output: one voice, its rate and volume, texts spoken in turn (or cutting what is
// being said), muting, and the position numbers 1 to 20 rendered into WAV files that play without synthesis
// delay.

#include "Synthesizer.h"
#include "uDSPlay.h"

#include <QStringList>
#include <array>
#include <deque>
#include <functional>
#include <memory>

namespace timing {

class TSpeaker {
public:
    using Registro = std::function<void(const QString &texto, int nivel)>;
    static constexpr int NumeroPosiciones = 20;

    // The TTS folder is `carpetaDatos`/TTS, created when missing.
    TSpeaker(const QString &carpetaDatos, ISintetizador &sintetizador, IDispositivoAudio &dispositivo,
             Registro registro);
    ~TSpeaker();

    // The installed voices, asked of the engine at the first need (starting the engine takes a while).
    void CargarVoces();
    const QStringList &Voces();
    bool VocesCargadas() const { return vocesCargadas_; }
    void ListarVoces(QStringList &destino) { destino << Voces(); }
    // An installed voice of that exact name becomes current with rate 0 and volume 100; another name changes nothing.
    void SeleccionarVoz(const QString &nombre);
    QString VozActual() const { return voz_; }
    int Velocidad() const { return velocidad_; }
    int Volumen() const { return volumen_; }
    void AsignarVelocidad(int velocidad);
    void AsignarVolumen(int volumen);

    // Speaks after what is pending, or with `cortar` at once, discarding it. Failures of the voice are ignored.
    void Leer(const QString &texto, bool cortar, int prioridad);
    // Stops the current speech and drops what is pending.
    void Callar();
    void Silenciar(bool silenciar);
    bool Silenciado() const { return silenciado_; }
    // Texts go to the voice at once: holding has no effect.
    void Retener(bool) {}
    int UltimaPrioridad() const { return ultimaPrioridad_; }

    void LeerPosicion(int posicion);
    bool ExisteWavPosicion(int posicion) const;
    QString FicheroPosicion(int posicion) const;
    void PrepararWavPosiciones();
    void CargarSonidos();
    int PosicionesPreparadas() const { return preparadas_; }
    // Renders the text into a 44.1 kHz 16-bit mono WAV file at the given volume (at most 100).
    void RenderizarWav(const QString &texto, const QString &fichero, int volumen);

    QString CarpetaTTS() const { return carpetaTTS_; }
    // What is queued to be spoken after the current text.
    std::size_t Pendientes() const { return cola_.size(); }

private:
    void CargarSonidoPosicion(int n);
    void LiberarSonido(int n, bool liberar);
    void AplicarParametros();
    void SiguienteFrase();

    ISintetizador &sintetizador_;
    IDispositivoAudio &dispositivo_;
    Registro registro_;
    QString carpetaTTS_;
    QStringList voces_;
    bool vocesCargadas_ = false;
    QString voz_;
    int velocidad_ = 0;
    int volumen_ = 100;
    bool silenciado_ = false;
    int ultimaPrioridad_ = 0;
    int preparadas_ = 0;
    struct Posicion {
        bool cargado = false;
        std::unique_ptr<TDSPlay> reproductor;
    };
    std::array<Posicion, NumeroPosiciones + 1> posiciones_;
    std::unique_ptr<ICanalAudio> actual_, anterior_;
    std::deque<std::unique_ptr<ICanalAudio>> cola_;
    bool sinSalidaRegistrado_ = false;
};

}  // namespace timing
