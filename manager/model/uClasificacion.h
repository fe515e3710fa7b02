#pragma once

// Classification of a stage from the results of its runs: sum, mean or points of the best runs, and the simpler
// merges (best result, accumulated, ladder).

#include "ClasificacionPuntos.h"
#include "uResultadoCarrera.h"

namespace manager {

// How the runs of a stage combine.
enum TTipoSeries { SeriesSuma = 0, SeriesMedia = 1, SeriesPuntos = 2 };
// How two results compare.
enum TModoComparacion { ComparaVueltas = 0, ComparaMejorTiempo = 1 };

// What the points ordering reads besides the two results.
struct TAjustesPuntos {
    bool ascendente = false;  // a low-points table: fewer points first
    bool acumulado = false;   // ties broken by the accumulated results instead of count-back
};

// A disqualified result goes after every result that is not.
int CompararPuntos(const TResultadoCarrera &a, const TResultadoCarrera &b, const TAjustesPuntos &ajustes);
int CompararFinalPuntos(const TResultadoCarrera &a, const TResultadoCarrera &b, const TAjustesPuntos &ajustes);

// The general merge: one result per entry in classification order. `n` runs count (at most 10 take part in the
// points); `comoMangas` is true for heats, Qn stages, regrouped finals and finals classified by result.
void ClasificarSeries(TListaClasificacion &lista, int n, int tipoSeries, bool desempateAcumulado, int modo,
                      const TClasificacionPuntos &tabla, bool comoMangas);
// The same with the points table loaded from the database.
void ClasificarSeries(TListaClasificacion &lista, int n, int tipoSeries, bool desempateAcumulado, int modo,
                      const QSqlDatabase &db, int idPuntuacion, bool comoMangas);

// Every result of an entry merged into its first (slot mode).
void AcumularSeries(TListaClasificacion &lista, bool sumarMejores);
void ClasificarMejorResultadoVueltas(TListaClasificacion &lista);
void ClasificarMejorResultadoTiempo(TListaClasificacion &lista);
void ClasificarAcumuladoVueltas(TListaClasificacion &lista);
void ClasificarAcumuladoTiempo(TListaClasificacion &lista);
void ClasificarEscalera(TListaClasificacion &lista);
void ClasificarEscaleraTiempo(TListaClasificacion &lista);
// Sorted by run, final and position, and numbered 1.. within each run and final.
void RenumerarPosicionesFinales(TListaClasificacion &lista);

}  // namespace manager
