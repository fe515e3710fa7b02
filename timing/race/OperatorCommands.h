#pragma once

#include <QString>
#include <cstdint>

namespace timing {

class TCarrera;
class TCoche;

// Modifier sets of the race window's keys.
enum class Modificadores { Ninguno, Ctrl, CtrlAlt, Otros };

// What a key asks the race window to do besides what race control did itself.
enum class AccionTecla {
    Ninguna, RestablecerVista, EliminarCoches, ElegirPiloto, DepuracionTransponder, Buscar, Consumida,
};

// The operator's commands of the race window: keys, simulated detections, the race parameter buttons, speech
// buttons, stop-and-go and the close guard.
class TComandosOperador {
public:
    explicit TComandosOperador(TCarrera &carrera) : c_(carrera) {}

    // `tecla` is a Qt key code; `listaConFoco`: the car list has the focus.
    AccionTecla FormKeyDown(int tecla, Modificadores mods, bool listaConFoco);
    // A manual count: the car of the key passes now. True when a car was found.
    bool DeteccionManual(int tecla);
    void SimularDeteccion(const QString &transponder);

    // Race parameter buttons on the texts of their boxes.
    static QString Mas(const QString &texto, int tope = -1);
    static QString Menos(const QString &texto, int tope = -1);

    void BtnLeeTop3Click();
    void BtnLeeTiempoClick();
    void StopGo(TCoche &coche);
    void AnunciarStopGo(TCoche &coche, const QString &motivo);
    // Whether the race window may close; saves on the operator's Yes.
    bool FormCloseQuery();
    void Excepcion(const QString &mensaje);

private:
    std::int64_t MsAhora();
    TCarrera &c_;
};

// The key code of the car's counting key (F1..F12 for cars 1..12, as `TCoche::AsignarTecla` stores it).
int TeclaDeQt(int teclaQt);

}  // namespace timing
