#pragma once

// The 17 alarm sounds: one player per alarm with its file loaded, and the rules that decide from the alarms'
// switches whether a sound plays, is replaced by another alarm or is dropped.

#include "uAjustesAlarmas.h"
#include "uDSPlay.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace timing {

// The alarm that sounds for a request, or none. `activas`: the alarms' switches.
std::optional<int> AlarmaResultante(int alarma, bool noRegistrado, bool forzar,
                                    const std::array<bool, NumeroAlarmas> &activas);

// A sound file's path as typed (backslashes read as "/"), else against the program folder, else against the data
// folder; empty when none exists.
QString ResolverFicheroSonido(const QString &texto, const QString &carpetaPrograma, const QString &carpetaDatos);

// Players get the volume bar's position - 10000 (hundredths of a dB of attenuation).
int VolumenReproductorAlarma(int posicionBarra);

class TSonidosAlarma {
public:
    using Registro = std::function<void(const QString &texto, int nivel)>;

    TSonidosAlarma(IDispositivoAudio &dispositivo, Registro registro);

    // The folders a relative file name is tried against.
    void Carpetas(const QString &programa, const QString &datos)
    {
        carpetaPrograma_ = programa;
        carpetaDatos_ = datos;
    }

    // (Re)loads every alarm, 0 to 16. A missing file is logged and its alarm stays silent; its switch and file
    // name stay as they are, so the next save keeps them.
    void CargarSonidos(const TAjustesAlarmas &ajustes);
    void CargarSonido(const TAjustesAlarmas &ajustes, int alarma);
    void LiberarSonido(int alarma, bool liberar);
    void AsignarVolumen(int posicionBarra);

    // Plays by the switches of `ajustes` (see AlarmaResultante).
    // The player that started, or nullptr when nothing plays.
    TDSPlay *ReproducirAlarma(const TAjustesAlarmas &ajustes, int alarma, bool noRegistrado, bool forzar);
    // Alarm 3 when its switch is on and it holds a sound.
    void ReproducirAlarmaFinPiloto(const TAjustesAlarmas &ajustes);

    bool Cargado(int alarma) const { return cargados_.at(std::size_t(alarma)); }
    TDSPlay *Reproductor(int alarma) const { return reproductores_.at(std::size_t(alarma)).get(); }
    // The alarm that last played (tests and the lap log read it); nullopt before any.
    std::optional<int> UltimaReproducida() const { return ultima_; }

private:
    IDispositivoAudio &dispositivo_;
    Registro registro_;
    QString carpetaPrograma_, carpetaDatos_;
    std::array<bool, NumeroAlarmas> cargados_{};
    std::array<std::unique_ptr<TDSPlay>, NumeroAlarmas> reproductores_;
    int volumen_ = 0;
    bool errorDispositivoRegistrado_ = false;
    std::optional<int> ultima_;
};

}  // namespace timing
