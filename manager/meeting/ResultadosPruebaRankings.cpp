// Ranking tools of the entries page on the entries the list shows.

#include "ResultadosPrueba.h"

#include "CursorEspera.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uDatos.h"
#include "uFormatW.h"
#include "uOrdenSalida.h"

namespace manager {

namespace {

// Saves the whole selection in one transaction, so the rankings reach the database together at the
// commit. The callers set the ranking of the entries in memory first.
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

// The sum is stored even when it is 0, while an average of 0 leaves the entry's ranking as it was.
// An entry ranked 7 with no average stays at 7 with media set, but takes the sum, even 0, without
// it.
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
    // The copy is made by the data layer from the entry ids, not through Grabar; with no entries
    // the call is skipped.
    if (!ids.isEmpty())
        datos_.CopiarRankingPilotos(prueba_->prueba_id, ids);
}

void ResultadosPrueba::RankingAleatorio(const QList<TInscripcion *> &entradas)
{
    CursorEspera espera;
    const std::vector<int> orden = TOrdenSalida::PermutacionAleatoria(int(entradas.size()), Azar);
    // The permutation is read from index 1, so three entries take orden[1], orden[2] and orden[3],
    // and element 0 is not used.
    for (qsizetype i = 0; i < entradas.size(); ++i)
        entradas[i]->ranking = orden[size_t(i) + 1];
    Grabar(entradas, datos_.DB());
}

// Swaps the rankings of entries at mirrored places in the given list, so the result depends on the
// order of that list. With five entries the pairs 0-4 and 1-3 swap and the middle one keeps its
// ranking.
void ResultadosPrueba::InvertirRanking(const QList<TInscripcion *> &entradas)
{
    CursorEspera espera;
    const qsizetype n = entradas.size();
    for (qsizetype i = 0; i < n / 2; ++i)
        std::swap(entradas[i]->ranking, entradas[n - 1 - i]->ranking);
    Grabar(entradas, datos_.DB());
}

void ResultadosPrueba::RankingDePrueba(const QList<TInscripcion *> &entradas, int pruebaId)
{
    CursorEspera espera;
    for (TInscripcion *e : entradas)
        e->ranking = datos_.PuntosPilotoPrueba(pruebaId, e->piloto_id);
    Grabar(entradas, datos_.DB());
}

// Returns the report lines; a race without a championship gives an empty list. No transaction
// spans the loop and each driver has his own try, so one failure adds a line and the next driver
// is still entered.
QStringList ResultadosPrueba::InscribirCampeonato()
{
    CursorEspera espera;
    QStringList informe;
    const int campeonato = prueba_->campeonato_id;
    if (campeonato <= 0)
        return informe;
    const QSqlDatabase db = datos_.DB();
    // Each driver of the championship's other races without an entry here, from his latest entry there.
    platform::SqlQuery q(db, QStringLiteral(
        "SELECT i.piloto_id, i.transponder, i.frecuencia, i.f1, i.f2, i.f3, i.ranking, i.clase FROM INSCRIPCION_PRUEBA i "
        "WHERE i.inscripcion_id IN (SELECT MAX(x.inscripcion_id) FROM INSCRIPCION_PRUEBA x JOIN PRUEBA p ON "
        "p.prueba_id=x.prueba_id WHERE p.campeonato_id=:c AND x.prueba_id<>:r AND x.piloto_id>0 GROUP BY x.piloto_id) "
        "AND i.piloto_id NOT IN (SELECT piloto_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r AND piloto_id IS NOT NULL) "
        "ORDER BY i.inscripcion_id"));
    // The subquery leaves out null drivers because NOT IN against a set holding a null is never
    // true in SQL, and no driver would be found.
    q.Bind(QStringLiteral(":c"), campeonato).Bind(QStringLiteral(":r"), prueba_->prueba_id).Exec();
    // The transponder is the last field here but the second column of the query, which is why
    // Value(1) closes the initializer below.
    struct Fila {
        int piloto, frecuencia, f1, f2, f3, ranking, clase;
        QString transponder;
    };
    // The rows are read out completely before the loop adds entries to the same table the query
    // reads.
    std::vector<Fila> filas;
    while (q.Next())
        filas.push_back({q.Value(0).toInt(), q.Value(2).toInt(), q.Value(3).toInt(), q.Value(4).toInt(), q.Value(5).toInt(),
                         q.Value(6).toInt(), q.Value(7).toInt(), q.Value(1).toString().trimmed()});
    int inscritas = 0;
    for (const Fila &f : filas) {
        try {
            TInscripcion e;
            e.prueba_id = prueba_->prueba_id;
            e.campeonato_id = campeonato;
            e.piloto_id = f.piloto;
            e.transponder = f.transponder;
            e.frecuencia = f.frecuencia;
            e.f1 = f.f1;
            e.f2 = f.f2;
            e.f3 = f.f3;
            e.ranking = f.ranking;
            e.clase = f.clase;
            // The group is looked up for this championship, not copied from the earlier entry like
            // the fields above.
            e.grupo_campeonato_id = datos_.GrupoDePiloto(campeonato, f.piloto);
            e.Actualizar(db);
            ++inscritas;
        } catch (const std::exception &x) {
            informe << FormatW(platform::Translate("Excepcion en inscripción de campeonato del piloto %d: %s"),
                               {f.piloto, QString::fromUtf8(x.what())});
        }
    }
    // If five drivers are found and one fails, the closing line shows 5 and 4, below the line for
    // the failure.
    informe << QString()
            << FormatW(platform::Translate("Total pilotos en campeonatos: %d; Inscripciones realizadas: %d"),
                       {int(filas.size()), inscritas});
    return informe;
}

}  // namespace manager
