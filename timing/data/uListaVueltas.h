#pragma once

// The laps of a session: one TVueltaCorredor per counted lap, owned by the session's TListaVueltas; each car keeps
// references to its own laps. Times are doubles counted in days.

#include "RaceDataServices.h"
#include "uCoche.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

namespace platform { class SqlQuery; }

namespace timing {

class PracticeUploader;
class TConfiguracion;

// A lap's origin: "A" automatic detection, "M" manual count, or whatever text a lap file gave. Two bytes in the
// lap, since a day's race holds millions of laps: each distinct text is kept once for the program's life (past
// 65,535 of them, a new one reads back empty).
class OrigenVuelta {
public:
    OrigenVuelta() = default;
    OrigenVuelta(QStringView texto);
    OrigenVuelta(const QString &texto) : OrigenVuelta(QStringView(texto)) {}
    QString Texto() const;
    operator QString() const { return Texto(); }
    friend bool operator==(const OrigenVuelta &a, const OrigenVuelta &b) { return a.indice_ == b.indice_; }
    friend bool operator==(const OrigenVuelta &a, const QString &b) { return a.Texto() == b; }

private:
    std::uint16_t indice_ = 0;  // 0: no text
};

class TVueltaCorredor {
public:
    static constexpr std::uint8_t ClasificacionExcluida = 7;

    // Ordered so that no member leaves padding: a day's race holds millions of laps.
    TCoche *Coche = nullptr;
    TCoche *Miembro = nullptr;
    TVueltaCorredor *Siguiente = nullptr;
    TVueltaCorredor *Anterior = nullptr;
    double TiempoTotal = 0;
    double TiempoVuelta = 0;
    double MejorHastaAhora = 0;
    int NumeroVuelta = 0;  // 0 = no lap (left out of listings)
    int PosicionEnVuelta = 0;
    OrigenVuelta Origen;
    bool EsMejor = false;
    std::uint8_t Clasificacion = 0;

    // The lap line (LineaVuelta): TAB-separated, no line end.
    QString Texto() const;
    // Fills the lap from a lap line and counts it into its car; throws for an unknown race number or a field
    // that does not convert.
    void Leer(const QString &linea, const TListaCoches &coches, bool descartarPrimera);
    // The same from the current row of a VUELTA query (columns by name).
    void CargarBD(const QSqlQuery &fila, const TListaCoches &coches, bool descartarPrimera);
    QByteArray JSON() const;

    // The VUELTA insert of a lap, and its values bound to a query prepared with it.
    static QString SentenciaInsertar();
    QList<QPair<QString, QVariant>> ValoresInsertar(int idCarrera) const;
    void BindInsertar(platform::SqlQuery &consulta, int idCarrera) const;
    // Keeping the lap's VUELTA row in step with an edit. Each runs in one transaction.
    void InsertarBD(const QSqlDatabase &db, int idCarrera) const;
    void BorrarBD(const QSqlDatabase &db, int idCarrera, bool sumarASiguiente) const;
    void ActualizarBD(const QSqlDatabase &db, int idCarrera) const;

    void Dividir(TVueltaCorredor &vuelta);
    void UnirSiguiente();
    void Desvincular();
    bool Excluida() const { return Clasificacion == ClasificacionExcluida; }
    void SetExcluida(bool excluida);

private:
    void Contar(bool descartarPrimera, int idMiembro);
};

// The laps a car has added or taken by hand (its VueltasAjuste) are kept in VUELTA in a row of lap number 0, which
// no lap has: its position column holds their count, its times are 0 and it is marked excluded. A car without
// such laps has no such row.
constexpr int NumeroFilaAjuste = 0;
void GuardarVueltasAjusteBD(const QSqlDatabase &db, int idCarrera, const TCoche &coche);

// Order of a car's laps by time: excluded laps last, then by lap time, then by total. -1, 0 or 1.
int CompararVueltasTiempo(const TVueltaCorredor *a, const TVueltaCorredor *b);

// What the lap file's closing lines show of the session: its fastest lap and the race clock at its end.
struct VueltaRapidaSesion {
    int dorsal = 0;  // NumeroVueltaRapida: 0 = none
    double tiempo = 0;
    double reloj = 0;  // 0 = unknown
};

// The laps of the session in the order they were added; the list owns them.
class TListaVueltas {
public:
    TListaVueltas() = default;
    ~TListaVueltas();
    TListaVueltas(const TListaVueltas &) = delete;
    TListaVueltas &operator=(const TListaVueltas &) = delete;

    // The classification rules that a new lap follows in its car's lists.
    ReglasClasificacion Reglas;
    // Cars whose laps a reload could not bring back (never stored where it read them from): the session cannot go
    // on from these laps. Emptied with the laps.
    QStringList SinRecuperar;

    qsizetype Count() const { return items_.size(); }
    TVueltaCorredor *operator[](qsizetype i) const { return items_[i]; }
    qsizetype IndexOf(const TVueltaCorredor *vuelta) const { return items_.indexOf(const_cast<TVueltaCorredor *>(vuelta)); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    void AgregarVuelta(TVueltaCorredor *vuelta);
    void InsertarVueltaEn(qsizetype indice, TVueltaCorredor *vuelta);
    void InsertarVuelta(TVueltaCorredor *vuelta);
    void QuitarVuelta(TVueltaCorredor *vuelta);
    // Unlinks every lap from its car and frees it.
    void Clear();
    // Grows whenever laps leave the list: views that keep lap pointers rebuild when it changed.
    std::uint64_t Generacion() const { return generacion_; }

    // The lines of the race lap file, in order.
    void LineasListado(const TConfiguracion &config, const VueltaRapidaSesion &rapida,
                       const std::function<void(const QString &linea)> &linea) const;
    // Writes the race lap file; nothing (no file) when the session has no laps.
    void GuardarListado(const QString &fichero, const TConfiguracion &config,
                        const VueltaRapidaSesion &rapida = {}) const;
    // Reads the race lap file in place of the session's laps. A file that cannot be read, or is larger than
    // manager::MaxBytesFicheroVueltas, throws and changes nothing; a line that does not read is logged and skipped.
    void CargarListado(const QString &fichero, TConfiguracion &config);
    // The lines of a race lap file, with the same limit.
    static QStringList LeerLineasListado(const QString &fichero);
    // Reads the run's laps from VUELTA in place of the session's laps.
    void CargarBD(TConfiguracion &config);

    // Stores one car's practice session once: its database rows (registered drivers only) and its practice file.
    void GuardarEntrenamiento(const TConfiguracion &config, const QString &carpeta, TCoche &coche,
                              PracticeUploader::Completion completado, const QDateTime &inicioSesion,
                              double duracion);
    // The practice run, its result row and its laps, in one transaction; gives the practice id.
    int GuardarResultadoEntrenamiento(const TConfiguracion &config, TCoche &coche,
                                      PracticeUploader::Completion completado, const QDateTime &inicioSesion,
                                      double duracion);
    // Appends the session to the driver's practice file in the folder; gives the file's path.
    QString GuardarFicheroEntrenamiento(const QString &carpeta, const TCoche &coche,
                                        const QDateTime &inicioSesion) const;
    // Lines of one car's practice session, as the practice file gets them.
    QStringList LineasEntrenamiento(const TCoche &coche, const QDateTime &inicioSesion) const;

private:
    void Sustituir(TConfiguracion &config);
    // The laps added or taken by hand that the lap file's car summaries carry.
    static void LeerAjustesListado(const QStringList &lineas, TListaCoches &coches);

public:
    // The race clock at the session's end that a lap file records; 0 when it records none.
    static double RelojFinalListado(const QString &fichero);
    static double RelojFinalListado(const QStringList &lineas);
    // The figures the cars ended the session with that their laps cannot give back (estimate, mean, deviation,
    // consistency), as a lap file records them: each car named in it gets its own; the others keep theirs.
    static void CifrasFinalesListado(const QStringList &lineas, TListaCoches &coches);

private:
    // Appends a reloaded lap; its car's consistency waits for TerminarCarga.
    void AgregarCargada(TVueltaCorredor *vuelta);
    void TerminarCarga(TConfiguracion &config);

    QList<TVueltaCorredor *> items_;
    std::uint64_t generacion_ = 0;
};

// A CARRERA row for a practice (or a run of the timing program's own); gives its carrera_id.
int NuevaCarrera(const QSqlDatabase &db, int duracionSegundos, int idCircuito, const TCoche *coche,
                 const QString &descripcion, const QDateTime &fecha, int tipoClasificacion);

// The file-name part of a practice file made safe: separators, reserved characters, "..", double quotes and
// control characters cannot leave the folder or break the name.
QString NombreFicheroValido(const QString &nombre);
// The practice file of a driver in a folder: "<id>.<name>.<transponder>.dat".
QString FicheroEntreno(const QString &carpeta, const TCoche &coche);

}  // namespace timing
