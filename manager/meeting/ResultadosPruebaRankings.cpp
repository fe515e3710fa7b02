// Ranking tools of the entries page on the entries the list shows.

#include "ResultadosPrueba.h"

#include "CursorEspera.h"
#include "SqlTransaction.h"
#include "uDatos.h"

namespace manager {

namespace {

void Grabar(const QList<TInscripcion *> &entradas, const QSqlDatabase &db)
{
    platform::SqlTransaction t(db);
    for (TInscripcion *e : entradas)
        e->Actualizar(db);
    t.Commit();
}

}  // namespace

void ResultadosPrueba::BorrarRankings(const QList<TInscripcion *> &entradas)
{
    CursorEspera espera;
    for (TInscripcion *e : entradas)
        e->ranking = 0;
    Grabar(entradas, datos_.DB());
}

void ResultadosPrueba::RankingCampeonato(const QList<TInscripcion *> &entradas, bool media)
{
    CursorEspera espera;
    for (TInscripcion *e : entradas) {
        int promedio = 0, suma = 0;
        datos_.RankingMedioCampeonato(prueba_->campeonato_id, prueba_->prueba_id, e->piloto_id, promedio, suma);
        if (!media)
            e->ranking = suma;
        else if (promedio > 0)
            e->ranking = promedio;
    }
    Grabar(entradas, datos_.DB());
}

void ResultadosPrueba::RankingPilotos(const QList<TInscripcion *> &entradas)
{
    CursorEspera espera;
    QList<int> ids;
    for (const TInscripcion *e : entradas)
        ids << e->inscripcion_id;
    if (!ids.isEmpty())
        datos_.CopiarRankingPilotos(prueba_->prueba_id, ids);
}

}  // namespace manager
