#pragma once

// The external scoreboard on a serial port: three templates of section ScoreBoard filled with race data by tag
// substitution (reset at the clock start, race time every clock tick, one position line per placed car) and
// written as text. Nothing is read back.

#include "uAjustesValor.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace platform { class IniFile; }

namespace timing {

class TCoche;
class TComPort;

struct TAjustesScoreboard {
    static inline const QString Seccion = QStringLiteral("ScoreBoard");
    AjusteBool CompartirPuertoSemaforo{Seccion, "CompartirPuertoSemaforo", false};
    AjusteTexto Setup{Seccion, "Setup", "COM1,9600,8,N,1"};
    AjusteEntero MaxPosiciones{Seccion, "MaxPosiciones", 10};
    AjusteTexto ResetCmd{Seccion, "ResetCmd", "$*****9999****#"};
    AjusteTexto TiempoCarreraCmd{Seccion, "TiempoCarreraCmd", "$*****<HH><MM><mm><ss>#"};
    AjusteTexto PasoCmd{Seccion, "PasoCmd", "$<P><NN><LL><HH><MM><mm><ss>#"};
    // The configured switch, kept in the file whether or not the port opened.
    AjusteBool Activar{Seccion, "Activar", false};
};

class TScoreboard {
public:
    TAjustesScoreboard Ajustes;
    // The local time of day and date (tests fix it).
    std::function<QDateTime()> Ahora = [] { return QDateTime::currentDateTime(); };

    // Reads section ScoreBoard, then applies Activar; an own port that does not open throws (the setting stays
    // on).
    void CargarConfiguracion(const platform::IniFile *ini);
    // Nothing while the race window starts up.
    void GuardarConfiguracion(platform::IniFile *ini) const;

    // Switches the scoreboard; unless the port is shared, on configures the port from Setup and opens it (throws
    // when it cannot; a later call tries again), off closes it. A shared port is the start light's to open.
    void Activar(bool on);
    bool Activado() const { return Ajustes.Activar; }
    // Switched on and its port open: only then is anything written.
    bool Activo() const;
    void AsignarPuerto(TComPort *puerto);
    TComPort *Puerto() const { return puerto_; }
    bool Compartido() const { return Ajustes.CompartirPuertoSemaforo; }

    void EnviarReset();
    // `t`: race time in days.
    void EnviarTiempoCarrera(double t);
    void EnviarPaso(const TCoche &coche, double t);
    // Active with a passing template: EnviarPaso writes something.
    bool TomaPasos() const;

    // The templates filled (before escapes are expanded).
    QString RellenarHoras(QString s, double t) const;
    QString LineaPaso(const TCoche &coche, double t) const;


private:
    void Escribir(const QString &texto);

    TComPort *puerto_ = nullptr;
};

}  // namespace timing
