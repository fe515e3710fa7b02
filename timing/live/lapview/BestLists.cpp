#include "BestLists.h"

#include "SqlDate.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uGlobal.h"

#include <QLocale>
#include <QSqlRecord>

#include <algorithm>
#include <map>
#include <tuple>

namespace timing {

namespace {

// The shown name: the nick when it is not empty, else the name.
const char *const NombreMostrado =
    "CASE WHEN COALESCE(p.nick, '') <> '' THEN p.nick ELSE p.nombre END";
// The class of a race result: the registration's, else the race's.
const char *const ClaseEfectiva = "CASE WHEN COALESCE(i.clase, 0) = 0 THEN c.clase ELSE i.clase END";

QString Sql(const char *texto)
{
    QString s = QString::fromLatin1(texto);
    s.replace(QStringLiteral("{NOMBRE}"), QString::fromLatin1(NombreMostrado));
    s.replace(QStringLiteral("{CLASE}"), QString::fromLatin1(ClaseEfectiva));
    return s;
}

platform::SqlBindings Periodo(int circuito, const QDateTime &desde, const QDateTime &hasta)
{
    // The whole end day is inside the period.
    const QDateTime fin(hasta.date(), QTime(23, 59, 59));
    return {{QStringLiteral(":k"), circuito},
            {QStringLiteral(":f"), platform::ToDayCount(desde)},
            {QStringLiteral(":t"), platform::ToDayCount(fin)}};
}

void TablasTemporales(const QSqlDatabase &db)
{
    platform::SqlExec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_mt (piloto_id INTEGER, clase INTEGER, "
                                         "duracion REAL, vueltas INTEGER, t_total REAL)"));
    platform::SqlExec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_mv (piloto_id INTEGER, clase INTEGER, "
                                         "duracion REAL, max_vueltas INTEGER)"));
    // Without them each list row scans the other table.
    platform::SqlExec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS temp.tmp_mt_clave ON tmp_mt (piloto_id, clase, "
                                         "duracion, vueltas)"));
    platform::SqlExec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS temp.tmp_mv_clave ON tmp_mv (piloto_id, clase, "
                                         "duracion)"));
}

QSqlQuery Abrir(const QSqlDatabase &db, const QString &sql, const platform::SqlBindings &valores)
{
    platform::SqlQuery q(db, sql);
    q.Bind(valores).Exec();
    return q.Raw();
}

QString TextoFecha(const QVariant &dias)
{
    const QDateTime f = platform::SqlDateFromValue(dias);
    return f.isValid() ? f.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

}  // namespace

QDateTime InicioPeriodo(const PeriodoResultados &p, const QDateTime &ahora, int primerDia)
{
    const QDateTime hoy(ahora.date(), QTime(0, 0));
    QDateTime inicio;
    switch (p.indice) {
    case 1: inicio = hoy; break;
    case 2: inicio = ahora.addDays(-1); break;
    case 3: {
        const int d = ahora.date().dayOfWeek() - 1;  // days since Monday; Sunday counts 6
        inicio = primerDia <= d ? hoy.addDays(-(d - primerDia)) : hoy.addDays(-(7 - primerDia + d));
        break;
    }
    case 4: inicio = ahora.addDays(-7); break;
    case 5: inicio = QDateTime(QDate(ahora.date().year(), ahora.date().month(), 1), QTime(0, 0)); break;
    case 6: inicio = ahora.addDays(-30); break;
    case 7: inicio = ahora.addDays(-p.dias); break;
    case 8: inicio = QDateTime(p.desde, QTime(0, 0)); break;
    default: inicio = platform::FromDayCount(0); break;
    }
    if (p.borrado.isValid() && inicio < p.borrado)
        inicio = p.borrado;
    return inicio;
}

QDateTime FinPeriodo(const PeriodoResultados &p, const QDateTime &ahora)
{
    return p.indice == 8 ? QDateTime(p.hasta, QTime(0, 0)) : ahora;
}

QDate LeerFechaAjuste(const QString &texto)
{
    const QString t = texto.trimmed();
    QDate d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QLocale().toDate(t, QLocale::ShortFormat);
    return d;
}

QSqlQuery ConsultarMejoresVueltas(const QSqlDatabase &db, int prueba, int circuito, const QDateTime &desde,
                                  const QDateTime &hasta)
{
    if (prueba != 0)
        return Abrir(db,
                     Sql("SELECT p.piloto_id, {NOMBRE} AS nombre, i.clase AS clase, cl.nombre AS claseNombre, "
                         "cl.orden AS claseOrden, MIN(r.tiempo_mejor) AS mejor_tiempo, MIN(pr.fecha) AS "
                         "fecha_mejor_tiempo FROM PILOTO p JOIN INSCRIPCION_PRUEBA i ON p.piloto_id = i.piloto_id "
                         "JOIN RESULTADO_CARRERA r ON r.inscripcion_id = i.inscripcion_id JOIN PRUEBA pr ON "
                         "pr.prueba_id = i.prueba_id LEFT JOIN CLASE cl ON cl.clase_id = i.clase "
                         "WHERE i.prueba_id = :m AND r.tiempo_mejor > 0 "
                         "GROUP BY cl.orden, p.piloto_id, {NOMBRE}, i.clase, cl.nombre"),
                     {{QStringLiteral(":m"), prueba}});
    // A race's date, or its meeting's when the race has none.
    const QString fecha = QStringLiteral("CASE WHEN COALESCE(c2.fecha, 0) = 0 THEN pr2.fecha ELSE c2.fecha END");
    // The date of a best is the earliest among the driver's results with that time in any class; it is grouped
    // once for the (driver, time) pairs of the list instead of being looked up row by row.
    return Abrir(db,
                 Sql("WITH x AS (SELECT i.piloto_id AS piloto_id, {CLASE} AS clase, MIN(r.tiempo_mejor) AS "
                     "mejor_tiempo FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON r.inscripcion_id = "
                     "i.inscripcion_id JOIN CARRERA c ON r.carrera_id = c.carrera_id WHERE r.tiempo_mejor > 0 AND "
                     "c.circuito_id = :k AND c.fecha BETWEEN :f AND :t GROUP BY i.piloto_id, {CLASE}), "
                     "d AS (SELECT i2.piloto_id AS piloto_id, r2.tiempo_mejor AS tiempo_mejor, MIN(%F) AS fecha "
                     "FROM RESULTADO_CARRERA r2 JOIN INSCRIPCION_PRUEBA i2 ON r2.inscripcion_id = i2.inscripcion_id "
                     "JOIN CARRERA c2 ON r2.carrera_id = c2.carrera_id LEFT JOIN PRUEBA pr2 ON c2.prueba_id = "
                     "pr2.prueba_id WHERE c2.circuito_id = :k AND %F BETWEEN :f AND :t AND (i2.piloto_id, "
                     "r2.tiempo_mejor) IN (SELECT piloto_id, mejor_tiempo FROM x) GROUP BY i2.piloto_id, "
                     "r2.tiempo_mejor) "
                     "SELECT p.piloto_id, {NOMBRE} AS nombre, x.clase AS clase, cl.nombre AS claseNombre, "
                     "cl.orden AS claseOrden, x.mejor_tiempo AS mejor_tiempo, d.fecha AS fecha_mejor_tiempo "
                     "FROM x JOIN PILOTO p ON p.piloto_id = x.piloto_id LEFT JOIN CLASE cl ON cl.clase_id = x.clase "
                     "LEFT JOIN d ON d.piloto_id = x.piloto_id AND d.tiempo_mejor = x.mejor_tiempo "
                     "ORDER BY x.clase, x.mejor_tiempo")
                     .replace(QStringLiteral("%F"), fecha),
                 Periodo(circuito, desde, hasta));
}

QSqlQuery ConsultarMejoresResultados(const QSqlDatabase &db, int circuito, const QDateTime &desde,
                                     const QDateTime &hasta)
{
    TablasTemporales(db);
    const platform::SqlBindings periodo = Periodo(circuito, desde, hasta);
    platform::SqlExec(db, QStringLiteral("DELETE FROM temp.tmp_mt"));
    platform::SqlExec(db,
                      QStringLiteral("INSERT INTO temp.tmp_mt (piloto_id, clase, t_total) SELECT e.piloto_id, "
                                     "c.clase, MIN(e.tiempo_mejor) FROM CARRERA c JOIN RESULTADO_ENTRENAMIENTO e ON "
                                     "c.carrera_id = e.carrera_id WHERE e.tiempo_mejor > 0 AND c.circuito_id = :k "
                                     "AND c.fecha BETWEEN :f AND :t AND e.fecha BETWEEN :f AND :t "
                                     "GROUP BY e.piloto_id, c.clase"),
                      periodo);
    return Abrir(db,
                 Sql("SELECT p.piloto_id, {NOMBRE} AS nombre, m.clase AS clase, cl.nombre AS claseNombre, "
                     "cl.orden AS claseOrden, m.t_total AS mejor_tiempo, d.fecha AS fecha_mejor_tiempo "
                     "FROM temp.tmp_mt m JOIN PILOTO p ON p.piloto_id = m.piloto_id "
                     "LEFT JOIN CLASE cl ON cl.clase_id = m.clase "
                     "JOIN (SELECT e.piloto_id AS piloto_id, c.clase AS clase, e.tiempo_mejor AS tiempo_mejor, "
                     "MIN(e.fecha) AS fecha FROM CARRERA c JOIN RESULTADO_ENTRENAMIENTO e ON c.carrera_id = "
                     "e.carrera_id WHERE c.circuito_id = :k AND c.fecha BETWEEN :f AND :t AND e.fecha BETWEEN :f "
                     "AND :t GROUP BY e.piloto_id, c.clase, e.tiempo_mejor) d ON d.piloto_id = m.piloto_id AND "
                     "d.clase = m.clase AND d.tiempo_mejor = m.t_total"),
                 periodo);
}

QSqlQuery ConsultarMaximoVueltas(const QSqlDatabase &db, int prueba, int circuito, const QDateTime &desde,
                                 const QDateTime &hasta)
{
    platform::SqlBindings valores = Periodo(circuito, desde, hasta);
    QString reunion;
    if (prueba > 0) {
        reunion = QStringLiteral(" AND i.prueba_id = :m");
        valores.append({QStringLiteral(":m"), prueba});
    }
    // The narrow join is read twice instead of kept whole: once for each group's most laps, once for the rows
    // with them; only those rows are grouped again for the least total time.
    return Abrir(db,
                 Sql("WITH j AS NOT MATERIALIZED (SELECT r.rowid AS rid, i.piloto_id AS pid, {CLASE} AS clase_ef, "
                     "c.duracion AS dur, r.numero_vueltas AS nv, r.tiempo_total AS tt FROM RESULTADO_CARRERA r JOIN "
                     "INSCRIPCION_PRUEBA i ON r.inscripcion_id = i.inscripcion_id JOIN CARRERA c ON c.carrera_id = "
                     "r.carrera_id WHERE c.circuito_id = :k AND c.fecha BETWEEN :f AND :t%M), "
                     "mv AS MATERIALIZED (SELECT pid, clase_ef, dur, MAX(nv) AS v FROM j GROUP BY pid, clase_ef, dur), "
                     "cand AS MATERIALIZED (SELECT j.rid, j.pid, j.clase_ef, j.dur, j.tt FROM j JOIN mv ON mv.pid = "
                     "j.pid AND mv.clase_ef = j.clase_ef AND mv.dur = j.dur AND mv.v = j.nv), "
                     "mt AS (SELECT pid, clase_ef, dur, MIN(tt) AS t FROM cand GROUP BY pid, clase_ef, dur), "
                     "mejor AS (SELECT b.rid, b.pid, b.clase_ef, b.dur FROM cand b JOIN mt ON mt.pid = b.pid AND "
                     "mt.clase_ef = b.clase_ef AND mt.dur = b.dur AND mt.t = b.tt) "
                     "SELECT {NOMBRE} AS nombre, b.pid AS piloto_id, b.clase_ef AS clase, cl.nombre AS claseNombre, "
                     "cl.orden AS claseOrden, COALESCE(b.dur, 0) / 3600.0 / 24 AS Duracion, c.fecha AS fecha, "
                     "r.numero_vueltas AS vueltas, r.tiempo_total, r.tiempo_mejor, r.vuelta_mejor, r.tiempo_medio, "
                     "r.carrera_id, r.inscripcion_id, r.posicion, "
                     "(SELECT TRIM(i.transponder) || CASE WHEN TRIM(COALESCE(tp.descripcion, '')) <> '' THEN ' - ' "
                     "|| TRIM(tp.descripcion) ELSE '' END FROM TRANSPONDER_PILOTO tp WHERE tp.piloto_id = b.pid AND "
                     "tp.transponder = i.transponder LIMIT 1) AS transponder "
                     "FROM mejor b JOIN RESULTADO_CARRERA r ON r.rowid = b.rid JOIN INSCRIPCION_PRUEBA i ON "
                     "i.inscripcion_id = r.inscripcion_id JOIN CARRERA c ON c.carrera_id = r.carrera_id "
                     "JOIN PILOTO p ON p.piloto_id = b.pid LEFT JOIN CLASE cl ON cl.clase_id = b.clase_ef")
                     .replace(QStringLiteral("%M"), reunion),
                 valores);
}

QSqlQuery CargaEntrenamientos(const QSqlDatabase &db, int circuito, const QDateTime &desde, const QDateTime &hasta)
{
    TablasTemporales(db);
    const platform::SqlBindings periodo = Periodo(circuito, desde, hasta);
    platform::SqlExec(db, QStringLiteral("DELETE FROM temp.tmp_mv"));
    platform::SqlExec(db,
                      QStringLiteral("INSERT INTO temp.tmp_mv (piloto_id, clase, duracion, max_vueltas) SELECT "
                                     "e.piloto_id, c.clase, e.duracion, MAX(e.vueltas) FROM RESULTADO_ENTRENAMIENTO e "
                                     "JOIN CARRERA c ON c.carrera_id = e.carrera_id WHERE c.circuito_id = :k AND "
                                     "e.fecha BETWEEN :f AND :t GROUP BY e.piloto_id, c.clase, e.duracion"),
                      periodo);
    platform::SqlExec(db, QStringLiteral("DELETE FROM temp.tmp_mt"));
    platform::SqlExec(db,
                      QStringLiteral("INSERT INTO temp.tmp_mt (piloto_id, clase, duracion, vueltas, t_total) SELECT "
                                     "e.piloto_id, c.clase, e.duracion, e.vueltas, MIN(e.tiempo_total) FROM "
                                     "RESULTADO_ENTRENAMIENTO e JOIN CARRERA c ON c.carrera_id = e.carrera_id WHERE "
                                     "c.circuito_id = :k AND e.fecha BETWEEN :f AND :t "
                                     "GROUP BY e.piloto_id, c.clase, e.duracion, e.vueltas"),
                      periodo);
    return Abrir(db,
                 Sql("SELECT {NOMBRE} AS nombre, c.clase AS clase, cl.nombre AS claseNombre, cl.orden AS "
                     "claseOrden, e.*, (SELECT TRIM(c.transponder) || CASE WHEN TRIM(COALESCE(tp.descripcion, '')) "
                     "<> '' THEN ' - ' || TRIM(tp.descripcion) ELSE '' END FROM TRANSPONDER_PILOTO tp WHERE "
                     "tp.piloto_id = e.piloto_id AND tp.transponder = c.transponder LIMIT 1) AS transponder "
                     "FROM RESULTADO_ENTRENAMIENTO e JOIN PILOTO p ON p.piloto_id = e.piloto_id "
                     "JOIN CARRERA c ON c.carrera_id = e.carrera_id "
                     "JOIN temp.tmp_mv mv ON mv.piloto_id = e.piloto_id AND mv.duracion = e.duracion AND "
                     "mv.clase = c.clase AND e.vueltas = mv.max_vueltas "
                     "JOIN temp.tmp_mt mt ON mt.piloto_id = e.piloto_id AND mt.duracion = e.duracion AND "
                     "mt.clase = c.clase AND mt.vueltas = e.vueltas AND mt.t_total = e.tiempo_total "
                     "LEFT JOIN CLASE cl ON cl.clase_id = c.clase "
                     "WHERE c.circuito_id = :k AND c.fecha BETWEEN :f AND :t"),
                 periodo);
}

void LeerVueltasRapidas(QSqlQuery &q, bool practica, QList<RecordVueltaRapida> &lista)
{
    // Position of each (driver, class) already in the list.
    std::map<std::pair<int, int>, qsizetype> indice;
    for (qsizetype i = 0; i < lista.size(); ++i)
        indice.emplace(std::pair(lista[i].idPiloto, lista[i].clase), i);
    while (q.next()) {
        RecordVueltaRapida r;
        r.idPiloto = q.value(QStringLiteral("piloto_id")).toInt();
        r.nombre = q.value(QStringLiteral("nombre")).toString().trimmed();
        r.clase = q.value(QStringLiteral("clase")).toInt();
        const int orden = q.value(QStringLiteral("claseOrden")).toInt();
        r.ordenClase = orden < 1 ? 0x7FFFFFFF : orden;
        const QVariant nombreClase = q.value(QStringLiteral("claseNombre"));
        r.nombreClase = nombreClase.isNull() ? platform::Translate("No registrada") : nombreClase.toString().trimmed();
        r.tiempo = MsATiempo(q.value(QStringLiteral("mejor_tiempo")).toLongLong());
        r.fecha = TextoFecha(q.value(QStringLiteral("fecha_mejor_tiempo")));
        r.practica = practica;
        const auto [pos, nuevo] = indice.emplace(std::pair(r.idPiloto, r.clase), lista.size());
        if (nuevo) {
            lista << r;
        } else if (auto it = lista.begin() + pos->second; r.tiempo < it->tiempo) {
            it->tiempo = r.tiempo;
            it->fecha = r.fecha;
            it->practica = practica;
        }
    }
}

QList<FilaTexto> OrdenarVueltasRapidas(QList<RecordVueltaRapida> &lista, QList<RecordVueltaRapida> *primeros)
{
    std::stable_sort(lista.begin(), lista.end(), [](const RecordVueltaRapida &a, const RecordVueltaRapida &b) {
        if (a.ordenClase != b.ordenClase)
            return a.ordenClase < b.ordenClase;
        if (a.clase != b.clase)
            return a.clase < b.clase;
        return a.tiempo < b.tiempo;
    });
    if (primeros)
        primeros->clear();
    QList<FilaTexto> filas;
    int clase = -1;
    qsizetype inicioClase = 0;
    double lider = 0, previo = 0;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        RecordVueltaRapida &r = lista[i];
        if (r.clase != clase) {
            clase = r.clase;
            inicioClase = i;
        }
        r.posicion = int(i - inicioClase + 1);
        double intervalo = 0, gap = 0;
        if (r.posicion == 1)
            lider = 0;
        if (primeros && primeros->size() < 20)
            primeros->append(r);
        if (lider != 0) {
            intervalo = r.tiempo - previo;
            gap = r.tiempo - lider;
        } else {
            lider = r.tiempo;
        }
        const auto dif = [](double d) -> QString {
            return TiempoAMs(d) != 0 ? QStringLiteral("+") + TiempoATexto(3, d) : QString();
        };
        filas << FilaTexto{r.posicion == 1 ? r.nombreClase : QString(), QString::number(r.posicion), r.nombre,
                           TiempoATexto(3, r.tiempo), dif(intervalo), dif(gap), r.fecha};
        previo = r.tiempo;
    }
    return filas;
}

void LeerMejoresResultados(QSqlQuery &q, bool practica, QList<TMejorResultado> &lista)
{
    // Position of each category (driver, duration, class) already in the list.
    using Categoria = std::tuple<int, double, int>;
    std::map<Categoria, qsizetype> indice;
    for (qsizetype i = 0; i < lista.size(); ++i)
        indice.emplace(Categoria(lista[i].piloto_id, lista[i].Duracion, lista[i].clase), i);
    while (q.next()) {
        const TMejorResultado r = TMejorResultado::CreateDesdeConsulta(q, practica);
        const auto [pos, nuevo] = indice.emplace(Categoria(r.piloto_id, r.Duracion, r.clase), lista.size());
        if (nuevo)
            lista << r;
        else if (lista[pos->second].EsMejor(r))
            lista[pos->second] = r;
    }
}

QList<FilaTexto> FilasMejoresResultados(const QList<TMejorResultado> &lista)
{
    QList<FilaTexto> filas;
    int clasePrevia = -1;
    double duracionPrevia = -1;
    int posicion = 1;
    int vueltasLider = 0, totalLider = 0, vueltasPrevias = 0, totalPrevio = 0;
    const auto diferencia = [](int vueltas, int total, int vueltasRef, int totalRef) -> QString {
        if (vueltas != vueltasRef)
            return QStringLiteral("+%1 ").arg(vueltasRef - vueltas) + platform::Translate("V");
        const int d = total - totalRef;
        return d > 0 ? QStringLiteral("+") + TiempoATexto(3, MsATiempo(d)) : QString();
    };
    for (const TMejorResultado &r : lista) {
        QString clase;
        if (r.clase != clasePrevia) {
            clase = r.claseNombre;
            duracionPrevia = -1;
        }
        QString duracion;
        if (r.Duracion != duracionPrevia) {
            duracion = r.Duracion == 0 ? QStringLiteral("--:--:--")
                                       : QTime(0, 0).addMSecs(int(TiempoAMs(r.Duracion))).toString(QStringLiteral("hh:mm:ss"));
            clase = r.claseNombre;
            vueltasLider = vueltasPrevias = r.vueltas;
            totalLider = totalPrevio = r.tiempo_total;
            posicion = 1;
        }
        filas << FilaTexto{clase,
                           duracion,
                           QString::number(posicion),
                           r.Nombre,
                           QString::number(r.vueltas),
                           TiempoATexto(3, MsATiempo(r.tiempo_total)),
                           diferencia(r.vueltas, r.tiempo_total, vueltasPrevias, totalPrevio),
                           diferencia(r.vueltas, r.tiempo_total, vueltasLider, totalLider),
                           QStringLiteral("%1 (%2)").arg(TiempoATexto(3, MsATiempo(r.tiempo_mejor))).arg(r.vuelta_mejor),
                           TiempoATexto(3, MsATiempo(r.tiempo_medio)),
                           r.fecha.isValid() && r.fecha > platform::FromDayCount(0)
                               ? r.fecha.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                               : QString(),
                           r.transponder,
                           QString::number(r.piloto_id)};
        clasePrevia = r.clase;
        duracionPrevia = r.Duracion;
        vueltasPrevias = r.vueltas;
        totalPrevio = r.tiempo_total;
        ++posicion;
    }
    return filas;
}

}  // namespace timing
