#pragma once

// The grid of a run: the start position (`posicion_salida`) of every entry of its heat, by one of the race's start
// orders. In slot mode the start position is also the entry's lane, kept in its transponder field.

#include <functional>
#include <random>
#include <vector>

namespace manager {

class TInscripcion;
class TManga;
class TPrueba;
class TSerie;

// Start orders of `orden_salida_mangas`.
enum TOrdenSalidaCodigo { SalidaResultado = 0, SalidaAleatoria = 1, SalidaRanking = 2, SalidaRotacion = 3, SalidaInvertir = 4 };

class TOrdenSalida {
public:
    // `mostrar` rewrites an entry's row where the entries are shown; it may be empty.
    TOrdenSalida(TPrueba &prueba, bool modoSlot, std::function<void(TInscripcion &)> mostrar = {});

    // The heat's stage index is the stage whose heats hold it (0 pre-qualifying, 1 qualifying or Q1, 2.. Qn).

    // What a run's race file is written with: for heats, Qn rounds and pre-qualifying heats the first leg's order,
    // then Ranking on legs above 2 of Qn formats, else the race's order; finals turn their lanes in slot mode only.
    void Aplicar(TSerie &serie, int etapa);

    // Each entry starts in its slot of the stage. Nothing is stored.
    void OrdenInicialManga(TManga &manga, int etapa);
    // Each entry starts in its own slot (heat slot, or grid place in a final); stored.
    void OrdenRanking(TManga &manga, int etapa);
    // A random permutation of 1..n, drawn once for the run: the same run always gets the same grid (the heat
    // sheet, its race file and a relaunch show one grid), another run another. The i-th entry by its own slot takes
    // the i-th value; stored.
    void OrdenAleatorio(TSerie &serie, int etapa);
    // The previous leg's finishing order, entries without a result after the others in their slots' order (on the
    // first leg, the slots); stored. Finals and races whose Qn rounds are reordered use Ranking.
    void OrdenResultado(TSerie &serie, int etapa);
    // From the slots, `pasos` turns of the lanes: odd places move up two, even places down two, over
    // R = max(runs, entries) lanes, so that no two entries share a place.
    void OrdenRotacion(int pasos, TManga &manga, int etapa);
    // Odd legs: Ranking. Even legs: the previous leg's grid turned round (n - place + 1); stored.
    void OrdenInvertido(TSerie &serie, int etapa);

    // One turn of a place s among r lanes.
    static int PasoRotacion(int s, int r);
    // p[1..n] (element 0 unused): a random permutation by the swaps p[j] <-> p[j + r], r uniform in 0..n - j.
    static std::vector<int> PermutacionAleatoria(int n, std::mt19937 &azar);

private:
    int SlotPropio(const TManga &manga, const TInscripcion &e, int etapa) const;
    void Guardar(TInscripcion &e);

    TPrueba &prueba_;
    bool modoSlot_;
    std::function<void(TInscripcion &)> mostrar_;
};

}  // namespace manager
