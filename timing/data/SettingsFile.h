#pragma once

#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace platform { class IniFile; }

namespace timing {

// Steps of loading kolvar.ini, in the order they run. Each settings topic hooks the steps it reads.
enum class PasoCarga {
    Idiomas,          // interface-language list (given the open file)
    VideoBanner,
    ConfigLive,       // results-service accounts
    IdiomasVoz,       // speech vocabulary from ttslanguages.ini
    Alarmas,          // ALARMAS/volumen and the 17 alarms
    ColumnasLista,    // LISTA_CLASIFICACION
    Semaforo,         // start lights: errors are caught and logged
    ScoreBoard,       // scoreboard: errors are caught and logged
    General,
    Monitor,
    TextosLocucion,
    Relevos,
    Carrera,
    Colores,
    Impresion,
    Vueltas,
    Contadores,       // the lap-counter sections
    Remoto,           // REMOTO and LiveResultsOnline
    AlarmaFin,        // SegundosAlarmaFin, FrecuenciaAlarmaFin
    Voz,              // SAPI51
    Slot,
    Sondrevo,
};

// Steps of saving kolvar.ini, in the order they run.
enum class PasoGuardado {
    CuentaLive,       // the selected results-service account (before the file is opened)
    VideoBanner,
    Alarmas,
    RecordCircuito,   // the current circuit's track record, to the database
    General,          // CONFIGURACION keys after DebugMode
    Relevos,
    Impresion,
    Monitor,
    VentanasAcopladas,
    Vueltas,
    Voz,              // CONFIGURACION speech keys, SAPI51, TEXTOS
    Carrera,
    ScoreBoard,
    Semaforo,
    ColumnasLista,
    Colores,
    Vetra,
    Remoto,
    Contadores,       // the other lap-counter sections and SLOT
    Sondrevo,
};

// The load and save sequences of kolvar.ini. Topics plug in by step; the sequence keeps the order, the log and
// progress texts, the start-up guard and the error handling.
class SettingsFile {
public:
    using Handler = std::function<void(platform::IniFile &)>;
    using Action = std::function<void()>;
    using LogFn = std::function<void(const QString &text, int level)>;
    using ProgressFn = std::function<void(const QString &text)>;

    void onLoad(PasoCarga step, Handler handler) { load_[step].push_back(std::move(handler)); }
    void onSave(PasoGuardado step, Handler handler) { save_[step].push_back(std::move(handler)); }
    // Runs after every section is read, in registration order.
    void onApply(Action action) { apply_.push_back(std::move(action)); }
    // Runs when a load makes another file the current settings file.
    void onFileChanged(std::function<void(const QString &)> fn) { fileChanged_ = std::move(fn); }

    void setLog(LogFn fn) { log_ = std::move(fn); }
    void setProgress(ProgressFn fn) { progress_ = std::move(fn); }

    // CONFIGURACION/DebugMode as read; debug output is on when it or the -debug switch asks for it.
    bool debugMode() const { return debugMode_; }
    void setDebugMode(bool on);

    // Loads every topic from `fichero`, which becomes the current settings file (FicheroIni). A value that does
    // not convert falls back to its default in its topic; an error in one step is logged and the others still
    // run. False when any step failed.
    bool CargarConfiguracion(const QString &fichero);

    // Writes every topic to `fichero` (FicheroIni stays as it is). Nothing at all while the race window starts
    // up. A failed write throws; what was written before it stays written.
    void GuardarConfiguracion(const QString &fichero);

private:
    bool runLoad(PasoCarga step, platform::IniFile &ini);
    void runSave(PasoGuardado step, platform::IniFile &ini);
    void log(const QString &text, int level) const;
    void progress(const QString &text) const;

    std::map<PasoCarga, std::vector<Handler>> load_;
    std::map<PasoGuardado, std::vector<Handler>> save_;
    std::vector<Action> apply_;
    std::function<void(const QString &)> fileChanged_;
    LogFn log_;
    ProgressFn progress_;
    bool debugMode_ = false;
};

}  // namespace timing
