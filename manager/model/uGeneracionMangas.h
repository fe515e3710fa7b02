#pragma once

// Heats of a stage without a window: how many and how large, dealing the entries into them, race numbers, and the
// radio frequencies of a list of heats.

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace manager {

class TInscripcion;
class TListaInscripciones;
class TManga;
class TPrueba;

// The drivers-per-heat edit: 8 when the text is not a number or is 0.
int PilotosPorManga(const QString &texto);

// The seats of each heat when n entries go into heats of at most c: d = ceil(n / c) heats whose sizes differ by at
// most one, the smaller first (heats 1..f hold e - 1, the others e = ceil(n / d)). Empty for n <= 0.
std::vector<int> CapacidadesMangas(int entradas, int porManga);

// How one stage is dealt.
struct TRepartoMangas {
    int etapa = 1;         // stage index: 0 pre-qualifying, 1 qualifying or Q1, 2.. Qn
    int tipoCarrera = 0;   // stage type of the heats made
    bool formatoQ = false; // an entry keeps its heat in this stage only
    bool modoSlot = false; // the transponder field holds the lane: the seat
};

// Creates one heat per capacity in `mangas` and deals the entries in list order, heat 1 first, seats 1..capacity.
// Each entry gets the stage's heat and slot (in Qn formats only this stage's, its qualifying position cleared), a
// race number when it has none, in slot mode its lane as transponder, and is saved; after each heat its entries
// without transponder get one from the pools. Dealing stops at the end of the list even when seats remain.
void RepartirMangas(TPrueba &prueba, const TListaInscripciones &inscripciones, const std::vector<int> &capacidades,
                    const TRepartoMangas &reparto, std::vector<std::unique_ptr<TManga>> &mangas);

// Every entry gets its place in the list (1-based) as race number and is saved.
void NumerarDorsales(const TListaInscripciones &inscripciones, const QSqlDatabase &db);

// Radio frequencies for the heats, from the last to the first: each heat's choice is made, then every entry of the
// heat is shown again (`mostrar`, may be empty) and saved.
void AsignarFrecuenciasMangas(const std::vector<TManga *> &mangas, const QSqlDatabase &db,
                              const std::function<void(TInscripcion &)> &mostrar);

}  // namespace manager
