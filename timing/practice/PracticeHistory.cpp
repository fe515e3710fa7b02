/*
 * Reads a driver's practice results on one circuit and finds his records there. Each query builds
 * its SQL with an optional duration condition and takes its values from one shared helper, so the
 * condition and the bindings must be given the same duration. Lap and total times are stored in
 * milliseconds and leave here as days, while durations and dates pass through unchanged. A driver
 * without results yields an empty list or a record whose hay is false.
 */
#include "PracticeHistory.h"

#include "SqlQuery.h"

namespace timing {

namespace {

// Days per millisecond: a stored 60000 becomes 60000 / 86400000, about 0.000694 days, which is one
// minute.
constexpr double MsADiasEntreno = 1.0 / 86400000.0;

// The duration condition on a table alias, and its bindings.
// Each placeholder appears once: `sufijo` names the subquery's own.
QString CondicionDuracion(const QString &alias, const std::optional<double> &duracion, const char *sufijo = "")
{
    // For alias "r2" and suffix "2" this gives " AND r2.duracion=:d2"; without a duration it gives
    // nothing. The comparison is exact, so the value should be one that DuracionesEntreno
    // returned, not one worked out again.
    return duracion ? QStringLiteral(" AND ") + alias + QStringLiteral(".duracion=:d") + QLatin1String(sufijo) : QString();
}

// The names bound here must be just those in the SQL text: :d only when there is a duration, and
// the names ending in 2 only for the queries with a subquery.
platform::SqlBindings ValoresEntreno(int idCircuito, int idPiloto, const std::optional<double> &duracion,
                                     bool subconsulta = false)
{
    platform::SqlBindings v{{QStringLiteral(":c"), idCircuito}, {QStringLiteral(":p"), idPiloto}};
    if (duracion)
        v.append({QStringLiteral(":d"), *duracion});
    if (subconsulta) {
        v.append({QStringLiteral(":c2"), idCircuito});
        v.append({QStringLiteral(":p2"), idPiloto});
        if (duracion)
            v.append({QStringLiteral(":d2"), *duracion});
    }
    return v;
}

}  // namespace

QList<double> DuracionesEntreno(const QSqlDatabase &db, int idCircuito, int idPiloto)
{
    platform::SqlQuery q(db, QStringLiteral("SELECT DISTINCT r.duracion FROM RESULTADO_ENTRENAMIENTO r INNER JOIN "
                                            "CARRERA c ON r.carrera_id=c.carrera_id WHERE c.circuito_id=:c AND "
                                            "r.piloto_id=:p ORDER BY r.duracion"));
    // This statement has no :d placeholder, so no duration is passed to the helper.
    q.Bind(ValoresEntreno(idCircuito, idPiloto, std::nullopt)).Exec();
    QList<double> lista;
    while (q.Next())
        lista << q.Value(0).toDouble();
    return lista;
}

QList<FilaEntreno> ConsultarEntrenos(const QSqlDatabase &db, int idCircuito, int idPiloto,
                                     std::optional<double> duracion)
{
    // Consistency is 100 * (1 - deviation / mean): a mean of 20000 with a deviation of 500 gives
    // 97.5. The factor 1.0 prevents integer division, and a mean of zero gives 0 instead of a
    // division by zero. The outer join keeps results whose transponder is not registered to the
    // driver.
    platform::SqlQuery q(
        db, QStringLiteral("SELECT r.carrera_id, r.duracion, r.fecha, r.vueltas, r.tiempo_total, r.tiempo_mejor, "
                           "r.tiempo_medio, r.vuelta_mejor, "
                           "CASE WHEN r.tiempo_medio>0 THEN (1 - (r.desviacionStd * 1.0 / r.tiempo_medio)) * 100.0 "
                           "ELSE 0 END AS consistencia, tp.transponder, tp.descripcion, r.enviado "
                           "FROM RESULTADO_ENTRENAMIENTO r INNER JOIN CARRERA c ON (r.carrera_id=c.carrera_id AND "
                           "r.piloto_id=c.piloto_id AND c.circuito_id=:c) LEFT OUTER JOIN TRANSPONDER_PILOTO tp "
                           "ON (c.transponder=tp.transponder AND c.piloto_id=tp.piloto_id) WHERE r.piloto_id=:p") +
                CondicionDuracion(QStringLiteral("r"), duracion) +
                QStringLiteral(" ORDER BY r.duracion ASC, r.fecha DESC"));
    q.Bind(ValoresEntreno(idCircuito, idPiloto, duracion)).Exec();
    QList<FilaEntreno> filas;
    while (q.Next()) {
        FilaEntreno f;
        f.idCarrera = q.Value(0).toInt();
        f.duracion = q.Value(1).toDouble();
        f.fecha = q.Value(2).toDouble();
        f.vueltas = q.Value(3).toInt();
        // Only these three columns are in milliseconds; duracion and fecha above are already in
        // days.
        f.total = q.Value(4).toDouble() * MsADiasEntreno;
        f.mejor = q.Value(5).toDouble() * MsADiasEntreno;
        f.media = q.Value(6).toDouble() * MsADiasEntreno;
        f.vueltaMejor = q.Value(7).toInt();
        f.consistencia = q.Value(8).toDouble();
        // For a result without a registered transponder these columns are null and become empty
        // strings.
        f.transponder = q.Value(9).toString();
        f.descripcion = q.Value(10).toString();
        f.enviado = q.Value(11).toString();
        filas << f;
    }
    return filas;
}

RecordEntreno RecordVueltasEntreno(const QSqlDatabase &db, int idCircuito, int idPiloto,
                                   std::optional<double> duracion)
{
    // The subquery finds the highest lap count and the outer query the sessions that reached it.
    // Both need the same circuit, driver and duration: with 30 laps as the best here and 40
    // elsewhere, an unrestricted maximum of 40 would match no row on this circuit.
    platform::SqlQuery q(
        db, QStringLiteral("SELECT c.fecha, r.vueltas, r.tiempo_total FROM RESULTADO_ENTRENAMIENTO r INNER JOIN "
                           "CARRERA c ON r.carrera_id=c.carrera_id WHERE c.circuito_id=:c AND c.piloto_id=:p") +
                CondicionDuracion(QStringLiteral("r"), duracion) +
                QStringLiteral(" AND r.vueltas=(SELECT max(r2.vueltas) FROM RESULTADO_ENTRENAMIENTO r2 INNER JOIN "
                               "CARRERA c2 ON r2.carrera_id=c2.carrera_id WHERE c2.circuito_id=:c2 AND "
                               "c2.piloto_id=:p2") +
                CondicionDuracion(QStringLiteral("r2"), duracion, "2") +
                QStringLiteral(") ORDER BY c.fecha, r.tiempo_total LIMIT 1"));
    q.Bind(ValoresEntreno(idCircuito, idPiloto, duracion, true)).Exec();
    RecordEntreno r;
    // Without results the maximum is null, no row matches and hay stays false. The column numbers
    // run 1, 2, 0 because the date is selected first but comes last in the struct.
    if (q.Next())
        r = {true, q.Value(1).toInt(), q.Value(2).toDouble() * MsADiasEntreno, q.Value(0).toDouble()};
    return r;
}

RecordEntreno RecordTiempoEntreno(const QSqlDatabase &db, int idCircuito, int idPiloto,
                                  std::optional<double> duracion)
{
    // Works like the laps record, with the minimum of the best laps. If the same time was set more
    // than once, the earliest date wins.
    platform::SqlQuery q(
        db, QStringLiteral("SELECT c.fecha, r.tiempo_mejor FROM RESULTADO_ENTRENAMIENTO r INNER JOIN CARRERA c ON "
                           "r.carrera_id=c.carrera_id WHERE c.circuito_id=:c AND c.piloto_id=:p") +
                CondicionDuracion(QStringLiteral("r"), duracion) +
                QStringLiteral(" AND r.tiempo_mejor=(SELECT min(r2.tiempo_mejor) FROM RESULTADO_ENTRENAMIENTO r2 "
                               "INNER JOIN CARRERA c2 ON r2.carrera_id=c2.carrera_id WHERE c2.circuito_id=:c2 AND "
                               "c2.piloto_id=:p2") +
                CondicionDuracion(QStringLiteral("r2"), duracion, "2") + QStringLiteral(") ORDER BY c.fecha LIMIT 1"));
    q.Bind(ValoresEntreno(idCircuito, idPiloto, duracion, true)).Exec();
    RecordEntreno r;
    // The lap count is left at 0, since this record is about a time.
    if (q.Next())
        r = {true, 0, q.Value(1).toDouble() * MsADiasEntreno, q.Value(0).toDouble()};
    return r;
}

}  // namespace timing
