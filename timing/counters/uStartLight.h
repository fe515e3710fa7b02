#pragma once

// The start-light and weather box on a serial port: text commands out (start, stop, the five lamps), records in
// (race start, pause, resume, humidity, temperature). Every command and marker is a setting of section
// StartLights, so boxes of other makers fit.

#include "uAjustesValor.h"

#include <QString>

#include <functional>

namespace platform { class IniFile; }

namespace timing {

class TComPort;

struct TAjustesSemaforo {
    static inline const QString Seccion = QStringLiteral("StartLights");
    AjusteTexto Setup{Seccion, "Setup", "COM1,9600,8,N,1"};
    AjusteEntero Modo{Seccion, "Modo", 0};  // 1 master, 0 slave
    AjusteTexto StartCmd{Seccion, "StartCmd", "$START\\n"};
    AjusteTexto StopCmd{Seccion, "StopCmd", "$STOP\\n"};
    AjusteTexto PauseCmd{Seccion, "PauseCmd", "PAUSE"};
    AjusteTexto ResumeCmd{Seccion, "ResumeCmd", "RESUME"};
    AjusteTexto LightCmd{Seccion, "LightCmd", "$LIGHT,<n>,<state>\\n"};
    AjusteTexto InitStr{Seccion, "InitStr", "$"};
    AjusteTexto EndRecordStr{Seccion, "EndRecordStr", "\\n"};
    AjusteTexto RaceStartEvt{Seccion, "RaceStartEvt", "GO"};
    AjusteTexto SeparadorCampo{Seccion, "SeparadorCampo", ","};
    AjusteTexto HumedadEvt{Seccion, "HumedadEvt", "HS"};
    AjusteTexto TemperaturaEvt{Seccion, "TemperaturaEvt", "TS"};
    AjusteBool SoloFinales{Seccion, "SoloFinales", false};
    // The configured switch, kept in the file whether or not the port opened.
    AjusteBool Activar{Seccion, "Activar", false};
};

class TStartLight {
public:
    // A record longer than this is dropped (the end marker never came).
    static constexpr int MaxBuffer = 4096;

    TAjustesSemaforo Ajustes;

    std::function<void()> OnRaceStart;
    std::function<void()> OnPause;
    std::function<void()> OnResume;
    std::function<void(const QString &valor)> OnHumedad;
    std::function<void(const QString &valor)> OnTemperatura;
    std::function<void(const QString &texto, int nivel)> OnLog;

    // Reads section StartLights, then applies Activar; a port that does not open throws (the setting stays on).
    void CargarConfiguracion(const platform::IniFile *ini);
    // Nothing while the race window starts up.
    void GuardarConfiguracion(platform::IniFile *ini) const;
    // Every key back to its default; the device goes off.
    void ValoresPorDefecto();

    // Switches the device: on configures the port from Setup and opens it (throws when it cannot; a later call
    // tries again), off closes it.
    void Activar(bool on);
    bool Activado() const { return Ajustes.Activar; }
    // Commands are written only while the port is open.
    bool Activo() const;
    bool Maestro() const { return Ajustes.Modo.valor == 1; }
    void AsignarPuerto(TComPort *puerto);
    TComPort *Puerto() const { return puerto_; }
    // The race clock waits for the box's start record: active, slave, and not limited to finals for another race.
    bool ControlaSalida(bool esFinal) const;

    void EnviarStart(bool esFinal);
    void EnviarStop();
    void EnviarLuz(int n, int estado);
    // The five lamps for countdown value n, 1 to 5, when master: lamp k lit while n <= 6 - k, all dark at 0.
    void EnviarLuces(int n);

    // Received characters: records framed by InitStr and EndRecordStr, possibly over several chunks.
    void ProcesarRecepcion(const QString &chunk);
    const QString &Buffer() const { return buffer_; }
    bool EnRegistro() const { return enRegistro_; }

private:
    void Escribir(const QString &texto);
    QString SiguienteCampo();
    void DespacharRegistro();
    void Log(const QString &texto, int nivel) const;

    TComPort *puerto_ = nullptr;
    QString buffer_;
    bool enRegistro_ = false;
    bool sinMarcasAvisado_ = false;
};

// Opens the port with the serial description "port,baud,data,parity,stop" unless it is open (throws when it
// cannot), or closes it.
void ConmutarPuerto(TComPort &puerto, const QString &setup, bool abrir);

}  // namespace timing
