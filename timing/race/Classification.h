#pragma once

#include "StandingsOrder.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

namespace timing {

class TCarrera;
class TCoche;
class TVueltaCorredor;
class TFilaListaCarrera;
struct MemoDiferencia;

// The six group colours of cars running close together ($00BBGGRR), and white for none.
inline constexpr std::uint32_t ColoresGrupo[6] = {0x00DDEEFF, 0x00EEFFDD, 0x00FFDDEE, 0x00FFEEDD, 0x00EEDDFF,
                                                  0x00DDFFEE};
inline constexpr std::uint32_t ColorSinGrupo = 0x00FFFFFF;

// The standings after every counted passing, at the start and at the end of a session; the TopQ list.
class TClasificacion {
public:
    explicit TClasificacion(TCarrera &carrera) : c_(carrera) {}

    // With `paso` (the one car whose values a passing changed), only the rows whose shown values can have moved
    // are rewritten: that car's, and those whose position or gap texts changed. Without it, every row.
    void ActualizarClasificacion(const TCoche *paso = nullptr);
    void CalcularVueltasRapidas(TCoche &coche);
    bool EsVueltaClasificatoria(const TVueltaCorredor *vuelta) const;

    void ActualizarTopQCoche(TCoche &coche);
    void AsignarResultadoTopQ(bool propia, TCoche &entrada, const TCoche &coche);
    void RestaurarTopQ();
    void ActualizarTopQ();
    void OrdenarTopQ(bool porMejorTiempo);
    // End of a race by laps: the TopQ entries of the race's cars take their better result; any race: sorted, shown.
    void CerrarTopQ();

    void EnviarResultadosLive();
    void RefrescarMonitores();
    void VolcarClasificacionLog();
    void LeerClasificacion(int n);
    void LeerPilotos();

    // The shown text of a gap in laps (the spoken one: LecturaVueltasDiferencia).
    static QString TextoVueltas(int d);

private:
    TCoche *EntradaTQ(const TCoche &coche) const;
    // An entry whose values race control changed since the TopQ was last sorted.
    void EntradaCambiada(const TCoche &entrada);
    // The gap texts of the car at index i; its row (or null) keeps the last gap texts it got. Returns whether a
    // gap text was formatted again.
    bool Diferencias(int i, TFilaListaCarrera *fila, int generacion);
    void AsignarDiferencia(QString &texto, MemoDiferencia *memo, int tipo, int vueltas, double tiempo,
                           int generacion);
    // The shown text of a gap of `d` laps in the generation of the formats.
    QString TextoVueltasGuardado(int d, int generacion);

    TCarrera &c_;
    OrdenIncremental orden_;
    OrdenIncremental ordenTopQ_;
    // The TopQ entries written since its last sort (every write to an entry is race control's): one alone is moved
    // to its place without reading the others; more, or a list changed by anyone else, are sorted as a whole.
    const TCoche *tqCambiada_ = nullptr;
    bool tqVariasCambiadas_ = false;
    // The TopQ entries by driver, as the list held them: a passing finds its driver's entry without reading every
    // entry. It holds while the list holds the same entries (one block of pointers to compare; a sort only moves
    // them) and is made again after a refresh of everything, when the list may have been loaded again.
    struct IndiceTQ {
        std::vector<TCoche *> entradas;
        QHash<int, TCoche *> porPiloto;
        bool unico = true;  // no driver has two entries
        bool valido = false;
    };
    mutable IndiceTQ indiceTQ_;
    // Working lists of a refresh, kept so that a passing allocates nothing.
    MarcasRapido marcas_;
    OrdenIncremental::Lectura lectura_;
    // What the gaps were measured from at the last refresh, by position: the car and its laps, total and best.
    struct ValoresGap {
        const TCoche *coche = nullptr;
        int vueltas = 0;
        double total = 0, mejor = 0;
    };
    std::vector<ValoresGap> gaps_;
    bool gapsPorMejorTiempo_ = false;
    // The group colours' chain on entering a car: the group open and since when, its colour's number, and the car
    // before (its laps, total and colour).
    struct EntradaGrupo {
        bool abierto = false;
        int indice = 1;
        int vueltasPrevio = 0;
        platform::TColor colorPrevio = 0;
        double inicio = 0;
        double totalPrevio = 0;
    };
    // The state of the group colours on entering the car at each index, and past the last, as the last refresh
    // chained them; the faster-than-ahead flag it left each car by index; whether both hold for the list as it left
    // it.
    std::vector<EntradaGrupo> grupos_;
    std::vector<char> banderas_;
    bool rapidoValido_ = false;
    // Lap gaps repeat across the field (when the leader passes, every car on its lap reads "+1 V"): their texts
    // by number of laps, made in generacionVueltas_.
    std::vector<QString> textosVueltas_;
    int generacionVueltas_ = -1;
    // The generation, list, rows and row removals of the last refresh: a refresh of some rows only is sound while
    // they hold, or while the only rows added since are those of the cars added to the list.
    int generacionCompleta_ = -1;
    const void *listaCompleta_ = nullptr;
    qsizetype cochesCompleta_ = -1;
    int filasCompleta_ = -1;
    qint64 bajasCompleta_ = -1;
};

}  // namespace timing
