#pragma once

// The definition of the session that the timing program runs, read from and written to the race file (".rcf"),
// and the hand-back of a run's laps and results to the shared database.

#include "Exception.h"
#include "LimitesCarrera.h"
#include "RaceDataServices.h"
#include "uCoche.h"

#include <QString>
#include <QStringList>

#include <vector>

class QSqlDatabase;

namespace platform { struct SqlStatement; }

namespace timing {

class TListaVueltas;

// Globals that the race-file reader fills.
inline bool auto_start = false;
inline double StaggeredMaxTimeStart = 0;
inline int tqCount = 0;

// A run's laps or results could not be stored: nothing of the run was written. Names the car whose row failed,
// when one did.
class EResultadosNoGuardados : public platform::Exception {
public:
    EResultadosNoGuardados(const QString &mensaje, const TCoche *coche)
        : Exception(mensaje), dorsal_(coche ? coche->Dorsal : 0), idPiloto_(coche ? coche->IdPiloto : 0) {}
    int Dorsal() const { return dorsal_; }
    int IdPiloto() const { return idPiloto_; }

private:
    int dorsal_;
    int idPiloto_;
};

class TConfiguracion {
public:
    static inline const QString Kolgest = QStringLiteral("KOLGEST");
    static inline const QString Kolvar = QStringLiteral("KOLVAR");
    // Cars (and TopQ entries) a race file may hold; a file with more is refused before anything changes.
    static constexpr int MaxCoches = MaxCochesCarrera;
    // The largest race file read: twenty times one of 10,000 cars and 10,000 TopQ entries (3.3 MB).
    static constexpr qint64 MaxBytesFichero = 64 << 20;
    // The lines of a race file; one larger than MaxBytesFichero, or one that cannot be read, throws FileError.
    static QStringList LeerLineasFichero(const QString &fichero);

    explicit TConfiguracion(ServiciosCarrera servicios = {});
    ~TConfiguracion();
    TConfiguracion(const TConfiguracion &) = delete;
    TConfiguracion &operator=(const TConfiguracion &) = delete;

    ServiciosCarrera Servicios;

    int MinVueltaMs = 0;
    QString description;
    bool lemans = false;
    double duration = 0;
    int ModoDuracion = 0;  // 0 time race, 1 laps race
    int VueltasDuracion = 0;
    double min_lap_time = 0;
    int race = 0;
    int run = 0;
    int final = 0;
    int heat = 0;
    int leg = 0;
    int StartInterval = 0;
    int classification = 0;
    double TimeToFinish = 0;
    QString manager;
    int training_mode = 0;
    double training_duration = 0;
    int BestLapCount = 1;
    int BestLapMethod = 0;
    bool BestLapConsecutive = false;
    QString className;
    int classId = 0;
    QString championshipName;
    QString eventName;
    QString raceName;
    QString heatName;
    TListaCoches Coches;    // owned
    TListaCoches CochesTQ;  // owned
    QString championshipGuid, eventoGuid, raceGuid;
    QString raceNum;
    bool registration = false;
    // Names (as the race file gives them) of the cars whose driver or registration this database does not have:
    // a race handed over from another computer. Filled by the reader.
    QStringList PilotosAjenos;

    bool EsGestor() const;
    ReglasClasificacion Reglas() const;

    // Reads the race file into the definition; nothing for an empty name. With `mantenerParametros` the keys
    // classification, lemans, duration and training_duration are not applied. A file that cannot be read, or is
    // larger than MaxBytesFichero, throws FileError; a value that must be an integer and is not throws EConvertError
    // and ends the reading at its line.
    void LeerFicheroCarrera(const QString &fichero, bool mantenerParametros);
    // The race file lines of the timing program's own session; empty for a manager's session.
    QStringList LineasFicheroCarrera() const;
    // Writes the race file of the timing program's own session (UTF-16LE with BOM, CR LF).
    void GuardarFicheroCarrera(const QString &fichero) const;
    void SetTiempoMinimoVuelta(double segundos);

    TCoche *BuscarCoche(int idPiloto) const;
    TCoche *BuscarCochePorInscripcion(int idInscripcion) const;
    void OrdenarCoches(int modo);
    void ReiniciarCoches(bool mostrarEstado, double referenciaSalida);
    void QuitarCoche(TCoche *coche);
    void AgregarATQ(TCoche *coche);
    void LeerLineaTQ(const QString &valor);
    void MarcarCochesTQ();
    // A TopQ entry shows its driver's car row: whoever frees car rows tells the entries first, one row or all.
    void SoltarFilaTQ(const TFilaCoche *fila);
    void SoltarFilasTQ();

    // The database side. Each write is one transaction: a failure leaves the stored run as it was and throws
    // EResultadosNoGuardados naming the car whose row failed.
    void BorrarVueltas(int idCarrera);
    // Replaces the run's laps by those of the cars with a registered driver (-1: this run).
    void GuardarVueltas(int idCarrera);
    // A manager's run: its CARRERA parameters and one RESULTADO_CARRERA row per registered car, in place of the
    // run's former results; then, when the settings ask for it, tells the manager. Nothing for an own session.
    void GuardarResultadosGestor();
    // Both of the above in one transaction, as the race window saves a run; the manager is told only after it
    // was stored.
    void GuardarVueltasYResultados(int idCarrera);
    // Stores a car's laps under the run; in practice only when practice laps are stored, giving their JSON.
    void GuardarVueltasCoche(int idCarrera, TCoche &coche, QString &json, bool entrenamiento) const;

    QSqlDatabase BaseDatos() const;

private:
    void ReiniciarLectura();
    void LeerLinea(const QString &clave, const QString &valor, bool mantenerParametros);
    void LeerDuracion(const QString &valor);
    void LeerCoche(const QString &valor);
    // A text of the file cut to `ancho` characters (the width of the column it is stored in), with a log line that
    // names the file's line, the key and the field (0: the whole value) when it was longer.
    QString Ajustar(const QString &texto, int ancho, const QString &clave, int campo = 0) const;
    // "StopGo: <car line> <count>": the penalties of the car of that car line (1 for the file's first), given to
    // it once the whole file was read.
    void LeerStopGo(const QString &valor);
    void AsignarStopGo();
    void GuardarVueltasEn(const QSqlDatabase &db, int idCarrera);
    void GuardarResultadosEn(const QSqlDatabase &db);
    // The statements of GuardarResultadosEn; `coches` gets the car of each insert, in order (they come last).
    std::vector<platform::SqlStatement> SentenciasResultados(std::vector<const TCoche *> *coches) const;
    // Writes that replace the run's rows wholesale first store what the queue of writes holds of it, waiting for
    // the lock up to the busy time-out; they fail (and store nothing) while it still waits.
    void VaciarEscrituras() const;
    void AvisarGestor();

    int contadorCoches_ = 0;
    QString ficheroLeido_;  // the race file being read and its line (1-based), for the log
    int lineaLeida_ = 0;
    QList<TCoche *> cochesLeidos_;             // the cars of the file being read, by car line
    QList<std::pair<int, int>> stopGoLeidos_;  // its StopGo lines: car line and count
};

// Splits a race-file line at its first ":" into the trimmed key and value; false for a line without ":".
bool SepararClaveValor(const QString &linea, QString &clave, QString &valor);
// The next field of a car line from `posicion` on, up to the next blank (which is skipped): two blanks in a row
// hold an empty field.
QString SiguienteCampoEspacio(const QString &texto, qsizetype &posicion);
// The next TAB-separated field; the last one runs to the end.
QString SiguienteCampoTab(const QString &texto, qsizetype &posicion);
// An integer as the class library converts it; throws EConvertError for text that is not one.
int TextoAEntero(QStringView texto);
// An integer, or the default for text that is not one.
int TextoAEnteroDef(QStringView texto, int defecto);
// Seconds (or any number) with a point, in the file form: as few decimals as keep every millisecond, at least
// `minimoDecimales`.
QString NumeroFichero(double valor, int minimoDecimales);

}  // namespace timing
