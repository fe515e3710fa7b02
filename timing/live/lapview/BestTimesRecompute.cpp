/*
 * Rewrites every driver's stored best lap and its date from the results of one circuit. Two passes
 * share the working table mx: each fills it with the rows that match a driver's minimum lap, then
 * an update copies the earliest of them into PILOTO. The race pass touches every driver, and the
 * practice pass then compares against what it has just written, so their order matters.
 */
#include "BestTimesRecompute.h"

#include "SqlQuery.h"
#include "SqlTransaction.h"

namespace timing {

namespace {

// A stored date (a REAL count of days since 1899-12-30) as "yyyy-mm-dd hh:nn:ss".
const char *const FechaTexto = "strftime('%Y-%m-%d %H:%M:%S', %1 + 2415018.5)";

// Fills the column into the date expression first and then puts the result in place of {FECHA}, so
// the statement itself never goes through arg(). A stored 1.5 comes out as "1899-12-31 12:00:00".
QString ConFecha(const char *sql, const char *columna)
{
    return QString::fromLatin1(sql).replace(QStringLiteral("{FECHA}"),
                                            QString::fromLatin1(FechaTexto).arg(QString::fromLatin1(columna)));
}

// A driver with the same best in several sessions takes the earliest date.
const char *const AplicarMx =
    "UPDATE PILOTO SET mejorTiempo = COALESCE((SELECT mx.tiempo_mejor FROM temp.mx mx WHERE mx.piloto_id = "
    "PILOTO.piloto_id ORDER BY mx.orden LIMIT 1), 0), fechaMejorTiempo = COALESCE((SELECT mx.fecha FROM temp.mx mx "
    "WHERE mx.piloto_id = PILOTO.piloto_id ORDER BY mx.orden LIMIT 1), '-')";

}  // namespace

// Clears all drivers, whatever the circuit. A recompute does not need it first, since its race
// pass overwrites each PILOTO row anyway.
void BorrarMejoresTiempos(const QSqlDatabase &db)
{
    platform::SqlExec(db, QStringLiteral("UPDATE PILOTO SET mejorTiempo=0, fechaMejorTiempo=''"));
}

// With a race best of 31200 and a practice lap of 30900 the driver ends at 30900. With no race
// best the first pass leaves 0, which is not above 30900, so the practice lap is ignored.
void RecalcularMejoresTiempos(const QSqlDatabase &db, int circuito)
{
    const platform::SqlBindings k{{QStringLiteral(":k"), circuito}};
    platform::SqlTransaction t(db);
    // A table left on this connection would make the CREATE below fail.
    platform::SqlExec(db, QStringLiteral("DROP TABLE IF EXISTS temp.mx"));
    // Race bests: every driver gets his best race lap on the circuit, or 0 and "-".
    platform::SqlExec(db,
                      ConFecha("CREATE TEMP TABLE mx AS WITH m AS (SELECT i.piloto_id AS piloto_id, "
                               "MIN(r.tiempo_mejor) AS t FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON "
                               "r.inscripcion_id = i.inscripcion_id JOIN CARRERA c ON c.carrera_id = r.carrera_id "
                               "WHERE c.circuito_id = :k AND r.tiempo_mejor > 0 GROUP BY i.piloto_id) "
                               "SELECT i.piloto_id AS piloto_id, {FECHA} AS fecha, c.fecha AS orden, "
                               "r.tiempo_mejor AS tiempo_mejor FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON "
                               "r.inscripcion_id = i.inscripcion_id JOIN CARRERA c ON c.carrera_id = r.carrera_id "
                               "JOIN m ON m.piloto_id = i.piloto_id AND m.t = r.tiempo_mejor WHERE c.circuito_id = :k",
                               "c.fecha"),
                      k);
    platform::SqlExec(db, QString::fromLatin1(AplicarMx));
    // The practice pass creates its own table under the same name.
    platform::SqlExec(db, QStringLiteral("DROP TABLE temp.mx"));
    // Practice bests lower an existing best only.
    platform::SqlExec(db,
                      ConFecha("CREATE TEMP TABLE mx AS WITH m AS (SELECT c.piloto_id AS piloto_id, "
                               "MIN(e.tiempo_mejor) AS t FROM CARRERA c JOIN RESULTADO_ENTRENAMIENTO e ON "
                               "e.carrera_id = c.carrera_id WHERE c.circuito_id = :k AND e.tiempo_mejor > 0 "
                               "GROUP BY c.piloto_id) "
                               "SELECT c.piloto_id AS piloto_id, {FECHA} AS fecha, c.fecha AS orden, "
                               "e.tiempo_mejor AS tiempo_mejor FROM CARRERA c JOIN RESULTADO_ENTRENAMIENTO e ON "
                               "e.carrera_id = c.carrera_id JOIN m ON m.piloto_id = c.piloto_id AND m.t = "
                               "e.tiempo_mejor JOIN PILOTO p ON p.piloto_id = c.piloto_id WHERE c.circuito_id = :k "
                               "AND p.mejorTiempo > e.tiempo_mejor",
                               "c.fecha"),
                      k);
    // The WHERE keeps this update to drivers with a faster practice lap. Without it the COALESCE
    // defaults would reset all the others to 0 and "-", wiping the race bests just stored.
    platform::SqlExec(db, QString::fromLatin1(AplicarMx) +
                              QStringLiteral(" WHERE piloto_id IN (SELECT piloto_id FROM temp.mx) AND mejorTiempo > "
                                             "(SELECT MIN(tiempo_mejor) FROM temp.mx WHERE mx.piloto_id = "
                                             "PILOTO.piloto_id)"));
    platform::SqlExec(db, QStringLiteral("DROP TABLE temp.mx"));
    t.Commit();
}

}  // namespace timing
