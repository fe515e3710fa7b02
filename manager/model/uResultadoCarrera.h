#pragma once

// Run results of a race meeting: the record of a RESULTADO_CARRERA row, the lists used while classifying, the shuffle
// of a start order and the orderings of results.

#include <QSqlDatabase>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace platform {
class SqlQuery;
}

namespace manager {

// Points and position of one run; a disqualified run keeps its place and scores nothing.
struct TPuntosSerie {
    int puntos = 0;
    int posicion = 0;
    bool descalificado = false;
};

inline constexpr int MaxSeriesPuntuan = 10;

// Days <-> whole milliseconds (t x 86400000 + 0.5, truncated; the noise of the division is dropped first).
std::int64_t DiasAMs(double dias);
inline double MsADias(std::int64_t ms) { return double(ms) / 86400000.0; }

class TResultadoCarrera {
public:
    TResultadoCarrera() = default;
    TResultadoCarrera(const TResultadoCarrera &) = delete;
    TResultadoCarrera &operator=(const TResultadoCarrera &) = delete;

    int inscripcion_id = 0;
    int tipo_carrera = 0;
    int posicion_salida = 0;
    QString Titulo;  // the driver caption: name with nick
    QString nombre;
    QString nick;
    QString NombreManga;  // the heat caption of `grupo`
    int piloto_id = 0;
    int grupo = 0;
    int numero_corredor = 0;
    int numero_carrera = 0;
    int posicion = 0;
    int numero_vueltas = 0;
    double tiempo_total = 0;  // days
    double tiempo_medio = 0;
    double tiempo_mejor = 0;
    int vuelta_mejor = 0;
    int puntos = 0;
    int tramo = 0;
    bool descalificado = false;
    double desviacionstd = 0;

    // Index 1..10 by run number; element 0 unused.
    std::array<TPuntosSerie, MaxSeriesPuntuan + 1> PuntosSeries{};
    std::array<TPuntosSerie, MaxSeriesPuntuan + 1> PuntosOrdenados{};
    // The counted run results, best first; only during the points merge.
    std::array<std::unique_ptr<TResultadoCarrera>, MaxSeriesPuntuan + 1> Series{};

    // Fills the result from the current row of a results query (times in ms).
    void LeerRegistro(const platform::SqlQuery &q);
    // Replaces the stored row of this entry, stage type, heat and run, in one transaction.
    void Grabar(const QSqlDatabase &db) const;
    // Every field but the pairs and the run results.
    void Assign(const TResultadoCarrera &origen);
    // puntos = the sum of the per-run points; the ranked pairs = the per-run pairs by position.
    void OrdenarSeries();
    // Sets grupo and its heat caption.
    void SetGrupo(int grupo);
};

using PResultado = std::unique_ptr<TResultadoCarrera>;

// The mark of a disqualified result, and a place with it: "4 DSQ" (the place alone when not disqualified).
QString MarcaDescalificado();
QString TextoPuesto(const QString &puesto, bool descalificado);

// (1 - deviation / mean) x 100; meaningful only when both are above 0.
double Consistencia(const TResultadoCarrera &r);
// The deviation of the pooled laps of both results into `fusion`.
void DesviacionCombinada(TResultadoCarrera &fusion, const TResultadoCarrera &otro);
// Pooled deviation, then laps, total and best lap added.
void AcumularResultado(TResultadoCarrera &fusion, const TResultadoCarrera &otro);

// A classification: results it owns, and the caption that names it in log lines.
class TListaClasificacion {
public:
    QString Titulo;
    std::vector<PResultado> Items;

    int Count() const { return static_cast<int>(Items.size()); }
    TResultadoCarrera *operator[](int i) const { return Items.at(static_cast<size_t>(i)).get(); }
    void Add(PResultado r) { Items.push_back(std::move(r)); }
    void Clear() { Items.clear(); }
    // Index of the first result of the entry; -1 when absent.
    int IndiceInscripcion(int inscripcionId) const;
    // Random start order: positions 1..n shuffled (Fisher-Yates) into posicion_salida and posicion, then sorted by
    // start position.
    void Barajar(std::mt19937 &aleatorio);
    void Barajar();
};

// The first result of the entry in a list; null when absent.
TResultadoCarrera *BuscarResultado(const TListaClasificacion &lista, int inscripcionId);
// Keeps each entry's first result in list order.
void QuitarRepetidos(TListaClasificacion &lista);
// The classification as debug lines of the manager's log.
void LogClasificacion(const TListaClasificacion &lista);

// Groups of results (per entry or per run); the results belong to someone else.
class TListaPilotos {
public:
    std::vector<std::vector<TResultadoCarrera *>> Items;
    std::vector<TResultadoCarrera *> *BuscarPorInscripcion(int inscripcionId);
    std::vector<TResultadoCarrera *> *BuscarPorClave(int numeroCarrera);
};

// A row of the finals list.
class TResultadoSerieFinal {
public:
    int prueba_id = 0;
    QString club;
    int piloto_id = 0;
    QString nombre;
    QString nick;
    int final = 0;
    int posicion = 0;
    int descalificado = 0;
    int posicion_grupo = 0;
    int puntos_grupo = 0;
    int posicion_para_final = 0;
    int inscripcion_id = 0;
    int tramo = 0;
    int Secuencia = 1;

    void LeerRegistro(const platform::SqlQuery &q);
};

// Orderings: negative when the first goes first.
using TComparacion = int (*)(const TResultadoCarrera &, const TResultadoCarrera &);
int CompararVueltas(const TResultadoCarrera &a, const TResultadoCarrera &b);
int CompararMejorTiempo(const TResultadoCarrera &a, const TResultadoCarrera &b);
int CompararFinalVueltas(const TResultadoCarrera &a, const TResultadoCarrera &b);
int CompararFinalMejorTiempo(const TResultadoCarrera &a, const TResultadoCarrera &b);
int CompararInscripcionPosicion(const TResultadoCarrera &a, const TResultadoCarrera &b);
int CompararInscripcionPosicionTiempo(const TResultadoCarrera &a, const TResultadoCarrera &b);
int CompararEscalera(const TResultadoCarrera &a, const TResultadoCarrera &b);
int CompararEscaleraTiempo(const TResultadoCarrera &a, const TResultadoCarrera &b);
int CompararSerieFinalPosicion(const TResultadoCarrera &a, const TResultadoCarrera &b);
int CompararPosicionSalidaResultado(const TResultadoCarrera &a, const TResultadoCarrera &b);

// A stable sort of owned results by an ordering.
void Ordenar(std::vector<PResultado> &items, TComparacion comparar);

}  // namespace manager
