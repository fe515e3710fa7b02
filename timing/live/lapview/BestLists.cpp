/*
 * Finds the best laps and best results of a circuit over a period and turns them into rows of
 * text. InicioPeriodo and FinPeriodo give the limits, a query function reduces the stored results
 * to the winners, a reader merges them into a list, and a formatting function adds places,
 * intervals and gaps. The readers may run several times on one list, for races and for practice,
 * and keep the better entry of each driver and category. The query functions share temporary
 * tables on the connection, so a returned query should be read to its end before another call
 * refills its table.
 */
#include "BestLists.h"

#include "SqlDate.h"
#include "SqlQuery.h"
#include "SqlRowReader.h"
#include "Translate.h"
#include "uGlobal.h"

#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace timing {

namespace {

// The shown name: the nick when it is not empty, else the name.
const char *const NombreMostrado =
    "CASE WHEN COALESCE(p.nick, '') <> '' THEN p.nick ELSE p.nombre END";
// The class of a race result: the registration's, else the race's.
const char *const ClaseEfectiva = "CASE WHEN COALESCE(i.clase, 0) = 0 THEN c.clase ELSE i.clase END";

// Fills the two placeholders of a statement. The inserted text uses fixed aliases, so a statement
// with {NOMBRE} must call the driver table p, and one with {CLASE} must call the registration i
// and the race c.
QString Sql(const char *texto)
{
    QString s = QString::fromLatin1(texto);
    s.replace(QStringLiteral("{NOMBRE}"), QString::fromLatin1(NombreMostrado));
    s.replace(QStringLiteral("{CLASE}"), QString::fromLatin1(ClaseEfectiva));
    return s;
}

// The order of the three values matters as well as their names: ConsultarMejoresVueltas takes the
// limits back out by position, 1 for the start and 2 for the end. The start keeps its time of day,
// while an end of 08:00 becomes 23:59:59 of the same day.
platform::SqlBindings Periodo(int circuito, const QDateTime &desde, const QDateTime &hasta)
{
    // The whole end day is inside the period.
    const QDateTime fin(hasta.date(), QTime(23, 59, 59));
    return {{QStringLiteral(":k"), circuito},
            {QStringLiteral(":f"), platform::ToDayCount(desde)},
            {QStringLiteral(":t"), platform::ToDayCount(fin)}};
}

// The tables belong to the connection and outlive the call, so this may run before each query at
// little cost. Rows of an earlier call are still inside, which is why the callers delete them
// before filling a table.
void TablasTemporales(const QSqlDatabase &db)
{
    platform::SqlExec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_mt (piloto_id INTEGER, clase INTEGER, "
                                         "duracion REAL, vueltas INTEGER, t_total REAL)"));
    platform::SqlExec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_vr (piloto_id INTEGER, clase INTEGER, "
                                         "mejor_tiempo INTEGER, fecha REAL)"));
    platform::SqlExec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_rc (rid INTEGER, piloto_id INTEGER, "
                                         "clase INTEGER, duracion INTEGER)"));
    platform::SqlExec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tmp_mv (piloto_id INTEGER, clase INTEGER, "
                                         "duracion REAL, max_vueltas INTEGER)"));
    // Without them each list row scans the other table.
    platform::SqlExec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS temp.tmp_mt_clave ON tmp_mt (piloto_id, clase, "
                                         "duracion, vueltas)"));
    platform::SqlExec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS temp.tmp_mv_clave ON tmp_mv (piloto_id, clase, "
                                         "duracion)"));
}

// A null class or duration is a group of its own when grouping here.
constexpr qint64 NuloListas = std::numeric_limits<qint64>::min();
// Turns the marker back into an SQL null, so that the final LEFT JOIN finds no class for it
// instead of looking for a huge negative number.
QVariant ValorDeListas(qint64 v) { return v == NuloListas ? QVariant() : QVariant(v); }

// A best result's group: driver, class, duration.
struct GrupoMejorResultado {
    qint64 piloto, clase, duracion;
    bool operator==(const GrupoMejorResultado &) const = default;
};
// QHash needs this next to operator==: both use the same three fields, so equal groups get equal
// hashes.
size_t qHash(const GrupoMejorResultado &g, size_t semilla = 0) { return qHashMulti(semilla, g.piloto, g.clase, g.duracion); }

// The rows of a working table go in one batch. A deferred transaction (not the shared transaction helper's
// immediate one) so that only the connection's TEMP store is written and the shared file is never locked; inside
// a caller's transaction the rows simply join it.
class LoteTemporalListas {
public:
    // transaction() fails when the caller already has one open; propio_ is then false and neither
    // Commit nor the destructor touches the caller's transaction.
    explicit LoteTemporalListas(const QSqlDatabase &db) : db_(db), propio_(db_.transaction()) {}
    ~LoteTemporalListas()
    {
        // Reached with propio_ still set when an exception leaves the block before Commit, or when
        // the commit itself failed; the half-filled batch is then undone.
        if (propio_)
            db_.rollback();
    }
    // A copy would end the same transaction a second time.
    LoteTemporalListas(const LoteTemporalListas &) = delete;
    LoteTemporalListas &operator=(const LoteTemporalListas &) = delete;
    void Commit()
    {
        if (propio_ && !db_.commit())
            throw platform::SqlError(db_.lastError().text(), QStringLiteral("COMMIT"));
        propio_ = false;
    }

private:
    QSqlDatabase db_;
    bool propio_;
};

// Returns the query already executed and standing before its first row, so the reader starts with
// next().
QSqlQuery Abrir(const QSqlDatabase &db, const QString &sql, const platform::SqlBindings &valores)
{
    platform::SqlQuery q(db, sql);
    q.Bind(valores).Exec();
    return std::move(q.Raw());
}

QString TextoFecha(const QVariant &dias)
{
    // A null never sets ok, so a missing date gives an empty text rather than the text of day 0.
    bool ok = false;
    const double d = dias.isNull() ? 0 : dias.toDouble(&ok);
    return ok ? platform::DayCountText(d) : QString();
}

}  // namespace

// The start of the chosen period. Choices 1, 3, 5 and 8 begin at midnight, while 2, 4, 6 and 7
// count whole days back from the present moment and keep its time of day. An index outside 1 to 8
// starts at day 0.
QDateTime InicioPeriodo(const PeriodoResultados &p, const QDateTime &ahora, int primerDia)
{
    const QDateTime hoy(ahora.date(), QTime(0, 0));
    QDateTime inicio;
    switch (p.indice) {
    case 1: inicio = hoy; break;
    case 2: inicio = ahora.addDays(-1); break;
    case 3: {
        const int d = ahora.date().dayOfWeek() - 1;  // days since Monday; Sunday counts 6
        // primerDia counts from Monday as 0. On a Wednesday d is 2: a week starting on Monday (0)
        // began 2 days ago, and one starting on Sunday (6) began 7 - 6 + 2 = 3 days ago. On the
        // first day of the week itself the result is today.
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
    // A valid borrado is a lower limit for every choice, so results from before it stay out even
    // when the period reaches further back.
    if (p.borrado.isValid() && inicio < p.borrado)
        inicio = p.borrado;
    return inicio;
}

QDateTime FinPeriodo(const PeriodoResultados &p, const QDateTime &ahora)
{
    // The end of a chosen range is the midnight that opens its last day; the query functions
    // stretch it to the end of that day through Periodo.
    return p.indice == 8 ? QDateTime(p.hasta, QTime(0, 0)) : ahora;
}

// Tries the ISO form, then day/month/year, then the short form of the user's locale. The order
// decides ambiguous texts: 03/04 with a four-digit year is 3 April even where the locale puts the
// month first. A text that fits none gives an invalid date, which the caller has to check.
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
    // A meeting replaces the other limits: circuit and period are not used here, the class is the
    // registration's own, and the date shown is the meeting's.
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
    // One narrow read of the circuit's race results, grouped here: SQLite would sort every result twice (once for
    // the bests, once for their dates), which was most of the list's load time on a large file.
    const platform::SqlBindings periodo = Periodo(circuito, desde, hasta);
    // The period is a column here and not a condition, because each row is judged twice: column 3
    // tests the race's own date, and column 4 gives the date to show, which is the meeting's when
    // the race has none. Filtering on the race date would lose rows that count for the second test
    // alone.
    platform::SqlRowReader lectura(
        db,
        Sql("SELECT i.piloto_id, {CLASE}, r.tiempo_mejor, c.fecha BETWEEN :f AND :t, CASE WHEN COALESCE(c.fecha, 0) "
            "= 0 THEN pr.fecha ELSE c.fecha END FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON "
            "r.inscripcion_id = i.inscripcion_id JOIN CARRERA c ON r.carrera_id = c.carrera_id LEFT JOIN PRUEBA pr ON "
            "c.prueba_id = pr.prueba_id WHERE r.tiempo_mejor > 0 AND c.circuito_id = :k"),
        periodo);
    const double f = periodo[1].second.toDouble(), t = periodo[2].second.toDouble();
    // Best per driver and class among races dated in the period; then the earliest date (the race's, or its
    // meeting's) of each driver's results with that time in any class.
    QHash<std::pair<qint64, qint64>, qint64> mejores;
    struct Fila {
        qint64 piloto, tiempo;
        double fecha;
    };
    std::vector<Fila> fechas;
    while (lectura.Next()) {
        if (lectura.IsNull(0))
            continue;  // never joins a driver
        const qint64 piloto = lectura.Integer(0), tiempo = lectura.Integer(2);
        // A race without a date makes the BETWEEN null, so its time cannot become a best, though
        // it may still supply a date below.
        if (!lectura.IsNull(3) && lectura.Integer(3) != 0) {
            const auto clave = std::pair(piloto, lectura.IsNull(1) ? NuloListas : lectura.Integer(1));
            auto it = mejores.find(clave);
            if (it == mejores.end())
                mejores.insert(clave, tiempo);
            else if (tiempo < *it)
                *it = tiempo;
        }
        if (!lectura.IsNull(4)) {
            const double efectiva = lectura.Real(4);
            if (efectiva >= f && efectiva <= t)
                fechas.push_back({piloto, tiempo, efectiva});
        }
    }
    QHash<std::pair<qint64, qint64>, double> primeraFecha;
    // Only the times that won a class are entered, so the pass over fechas ignores all others.
    // Infinity loses to any real date: a driver whose best was reached on days 100.5 and 98.2 ends
    // with 98.2. Two classes with the same best time share one entry.
    for (auto it = mejores.cbegin(); it != mejores.cend(); ++it)
        primeraFecha.insert(std::pair(it.key().first, *it), std::numeric_limits<double>::infinity());
    for (const Fila &r : fechas)
        if (auto it = primeraFecha.find(std::pair(r.piloto, r.tiempo)); it != primeraFecha.end() && r.fecha < *it)
            *it = r.fecha;
    TablasTemporales(db);
    // Cleared before the batch, so the table holds the winners of this call only.
    platform::SqlExec(db, QStringLiteral("DELETE FROM temp.tmp_vr"));
    {
        LoteTemporalListas lote(db);
        platform::SqlQuery ins(db, QStringLiteral("INSERT INTO temp.tmp_vr (piloto_id, clase, mejor_tiempo, fecha) "
                                                  "VALUES (:p, :c, :m, :f)"));
        for (auto it = mejores.cbegin(); it != mejores.cend(); ++it) {
            // Infinity remains when no effective date fell inside the period, and is stored as
            // null. This can happen when a period starts at day 0: a race dated 0 is inside it,
            // but its date is taken from a meeting that may have none.
            const double fecha = primeraFecha.value(std::pair(it.key().first, *it));
            ins.Bind({{QStringLiteral(":p"), it.key().first},
                      {QStringLiteral(":c"), ValorDeListas(it.key().second)},
                      {QStringLiteral(":m"), *it},
                      {QStringLiteral(":f"), std::isinf(fecha) ? QVariant() : QVariant(fecha)}})
                .Exec();
        }
        lote.Commit();
    }
    return Abrir(db,
                 Sql("SELECT p.piloto_id, {NOMBRE} AS nombre, x.clase AS clase, cl.nombre AS claseNombre, "
                     "cl.orden AS claseOrden, x.mejor_tiempo AS mejor_tiempo, x.fecha AS fecha_mejor_tiempo "
                     "FROM temp.tmp_vr x JOIN PILOTO p ON p.piloto_id = x.piloto_id LEFT JOIN CLASE cl ON "
                     "cl.clase_id = x.clase ORDER BY x.clase, x.mejor_tiempo"),
                 {});
}

// Best practice laps, with the same column names as ConsultarMejoresVueltas, so that
// LeerVueltasRapidas can read either. It works in two steps: the least lap time per driver and
// class goes into tmp_mt, then a join back to the results finds the earliest date on which that
// time was set.
QSqlQuery ConsultarMejoresResultados(const QSqlDatabase &db, int circuito, const QDateTime &desde,
                                     const QDateTime &hasta)
{
    TablasTemporales(db);
    const platform::SqlBindings periodo = Periodo(circuito, desde, hasta);
    platform::SqlExec(db, QStringLiteral("DELETE FROM temp.tmp_mt"));
    // The lap time is kept in t_total; duracion and vueltas stay null, as this list does not group
    // by them.
    platform::SqlExec(db,
                      QStringLiteral("INSERT INTO temp.tmp_mt (piloto_id, clase, t_total) SELECT e.piloto_id, "
                                     "c.clase, MIN(e.tiempo_mejor) FROM CARRERA c JOIN RESULTADO_ENTRENAMIENTO e ON "
                                     "c.carrera_id = e.carrera_id WHERE e.tiempo_mejor > 0 AND c.circuito_id = :k "
                                     "AND c.fecha BETWEEN :f AND :t AND e.fecha BETWEEN :f AND :t "
                                     "GROUP BY e.piloto_id, c.clase"),
                      periodo);
    // The join compares classes with =, which a null never satisfies, so practice in a race
    // without a class does not appear.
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

// The winning race result of each driver, class and duration: most laps first, then the least
// total time. The winners are picked in memory and stored as row ids, so the final statement only
// has to fetch their remaining columns.
QSqlQuery ConsultarMaximoVueltas(const QSqlDatabase &db, int prueba, int circuito, const QDateTime &desde,
                                 const QDateTime &hasta)
{
    platform::SqlBindings valores = Periodo(circuito, desde, hasta);
    QString reunion;
    // Here a meeting narrows the circuit and period instead of replacing them. The value is bound
    // only when the condition that names :m is part of the statement.
    if (prueba > 0) {
        reunion = QStringLiteral(" AND i.prueba_id = :m");
        valores.append({QStringLiteral(":m"), prueba});
    }
    // One narrow read, grouped here (see ConsultarMejoresVueltas). A result with no driver, class or duration
    // matches no group, as an SQL join on those keys would not.
    platform::SqlRowReader lectura(
        db,
        Sql("SELECT r.rowid, i.piloto_id, {CLASE}, c.duracion, r.numero_vueltas, r.tiempo_total FROM "
            "RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON r.inscripcion_id = i.inscripcion_id JOIN CARRERA c "
            "ON c.carrera_id = r.carrera_id WHERE c.circuito_id = :k AND c.fecha BETWEEN :f AND :t%M")
            .replace(QStringLiteral("%M"), reunion),
        valores);
    struct Mejor {
        qint64 vueltas;
        std::optional<qint64> total;  // none while only results without a total have the most laps
        std::vector<qint64> filas;    // every result with the most laps and the least total (ties)
    };
    QHash<GrupoMejorResultado, Mejor> mejores;
    while (lectura.Next()) {
        if (lectura.IsNull(1) || lectura.IsNull(2) || lectura.IsNull(3) || lectura.IsNull(4))
            continue;
        const qint64 v = lectura.Integer(4), fila = lectura.Integer(0);
        const std::optional<qint64> tt = lectura.IsNull(5) ? std::nullopt : std::optional(lectura.Integer(5));
        const GrupoMejorResultado grupo{lectura.Integer(1), lectura.Integer(2), lectura.Integer(3)};
        auto it = mejores.find(grupo);
        // More laps always win, whatever the time. With 20 laps in 300000, 21 in 310000 and 21 in
        // 305000, each result replaces the one before; another 21 in 305000 is then added beside
        // it as a tie.
        if (it == mejores.end() || v > it->vueltas) {
            // A result without a total still sets the lap count to beat but adds no row. Unless
            // one with the same laps and a total follows, the group ends without a winner.
            mejores.insert(grupo, Mejor{v, tt, tt ? std::vector<qint64>{fila} : std::vector<qint64>{}});
        } else if (v == it->vueltas && tt) {
            if (!it->total || *tt < *it->total)
                *it = Mejor{v, tt, {fila}};
            else if (*tt == *it->total)
                it->filas.push_back(fila);
        }
    }
    struct Ganador {
        qint64 fila;
        GrupoMejorResultado grupo;
    };
    std::vector<Ganador> ganadores;
    for (auto it = mejores.cbegin(); it != mejores.cend(); ++it)
        for (const qint64 fila : it->filas)
            ganadores.push_back({fila, it.key()});
    // A QHash is walked in no fixed order; sorting by row id makes the table's contents the same
    // for the same data.
    std::sort(ganadores.begin(), ganadores.end(), [](const Ganador &a, const Ganador &b) { return a.fila < b.fila; });
    TablasTemporales(db);
    platform::SqlExec(db, QStringLiteral("DELETE FROM temp.tmp_rc"));
    {
        LoteTemporalListas lote(db);
        platform::SqlQuery ins(db, QStringLiteral("INSERT INTO temp.tmp_rc (rid, piloto_id, clase, duracion) VALUES "
                                                  "(:r, :p, :c, :d)"));
        for (const Ganador &g : ganadores)
            ins.Bind({{QStringLiteral(":r"), g.fila},
                      {QStringLiteral(":p"), g.grupo.piloto},
                      {QStringLiteral(":c"), g.grupo.clase},
                      {QStringLiteral(":d"), g.grupo.duracion}})
                .Exec();
        lote.Commit();
    }
    // Row ids lead straight back to the winning results. The duration changes from seconds to a
    // fraction of a day, so 600 becomes about 0.00694; the 3600.0 keeps SQLite from dividing
    // integers.
    return Abrir(db,
                 Sql("SELECT {NOMBRE} AS nombre, b.piloto_id AS piloto_id, b.clase AS clase, cl.nombre AS "
                     "claseNombre, cl.orden AS claseOrden, COALESCE(b.duracion, 0) / 3600.0 / 24 AS Duracion, "
                     "c.fecha AS fecha, r.numero_vueltas AS vueltas, r.tiempo_total, r.tiempo_mejor, r.vuelta_mejor, "
                     "r.tiempo_medio, r.carrera_id, r.inscripcion_id, r.posicion, "
                     "(SELECT TRIM(i.transponder) || CASE WHEN TRIM(COALESCE(tp.descripcion, '')) <> '' THEN ' - ' "
                     "|| TRIM(tp.descripcion) ELSE '' END FROM TRANSPONDER_PILOTO tp WHERE tp.piloto_id = "
                     "b.piloto_id AND tp.transponder = i.transponder LIMIT 1) AS transponder "
                     "FROM temp.tmp_rc b JOIN RESULTADO_CARRERA r ON r.rowid = b.rid JOIN INSCRIPCION_PRUEBA i ON "
                     "i.inscripcion_id = r.inscripcion_id JOIN CARRERA c ON c.carrera_id = r.carrera_id "
                     "JOIN PILOTO p ON p.piloto_id = b.piloto_id LEFT JOIN CLASE cl ON cl.clase_id = b.clase"),
                 {});
}

// The practice counterpart of ConsultarMaximoVueltas, done in SQL: tmp_mv holds the most laps of
// each driver, class and duration, tmp_mt the least total for each lap count, and the last
// statement keeps the results that match both. Of 12 laps in 300100, 12 in 299800 and 11 in
// 270000, the second remains.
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
    // Grouped by lap count too, so the least total is not taken from a shorter run.
    platform::SqlExec(db,
                      QStringLiteral("INSERT INTO temp.tmp_mt (piloto_id, clase, duracion, vueltas, t_total) SELECT "
                                     "e.piloto_id, c.clase, e.duracion, e.vueltas, MIN(e.tiempo_total) FROM "
                                     "RESULTADO_ENTRENAMIENTO e JOIN CARRERA c ON c.carrera_id = e.carrera_id WHERE "
                                     "c.circuito_id = :k AND e.fecha BETWEEN :f AND :t "
                                     "GROUP BY e.piloto_id, c.clase, e.duracion, e.vueltas"),
                      periodo);
    // Equal results all match and come out as several rows; LeerMejoresResultados reduces them to
    // one per category. A null class or duration matches nothing in these joins.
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

// Adds the rows of a query to the list, or improves the entries already there, so race and
// practice queries can be read one after the other. The list is left unsorted, with places still
// to be set by OrdenarVueltasRapidas.
void LeerVueltasRapidas(QSqlQuery &q, bool practica, QList<RecordVueltaRapida> &lista)
{
    // Position of each (driver, class) already in the list.
    std::map<std::pair<int, int>, qsizetype> indice;
    for (qsizetype i = 0; i < lista.size(); ++i)
        indice.emplace(std::pair(lista[i].idPiloto, lista[i].clase), i);
    // Columns are looked up by name once, before the loop, since the queries do not return them in
    // a promised order.
    const QSqlRecord columnas = q.record();
    const int cPiloto = columnas.indexOf(QStringLiteral("piloto_id")), cNombre = columnas.indexOf(QStringLiteral("nombre")),
              cClase = columnas.indexOf(QStringLiteral("clase")), cOrden = columnas.indexOf(QStringLiteral("claseOrden")),
              cNombreClase = columnas.indexOf(QStringLiteral("claseNombre")),
              cTiempo = columnas.indexOf(QStringLiteral("mejor_tiempo")),
              cFecha = columnas.indexOf(QStringLiteral("fecha_mejor_tiempo"));
    while (q.next()) {
        RecordVueltaRapida r;
        r.idPiloto = q.value(cPiloto).toInt();
        r.nombre = q.value(cNombre).toString().trimmed();
        r.clase = q.value(cClase).toInt();
        const int orden = q.value(cOrden).toInt();
        // A class without an order, read as 0 when null, gets the largest int and so sorts after
        // all numbered classes.
        r.ordenClase = orden < 1 ? 0x7FFFFFFF : orden;
        const QVariant nombreClase = q.value(cNombreClase);
        r.nombreClase = nombreClase.isNull() ? platform::Translate("No registrada") : nombreClase.toString().trimmed();
        r.tiempo = MsATiempo(q.value(cTiempo).toLongLong());
        r.fecha = TextoFecha(q.value(cFecha));
        r.practica = practica;
        // emplace changes nothing when the key exists, and then returns the stored position. For a
        // new key the current size is exactly the index that the append below will give the
        // record.
        const auto [pos, nuevo] = indice.emplace(std::pair(r.idPiloto, r.clase), lista.size());
        if (nuevo) {
            lista << r;
        } else if (auto it = lista.begin() + pos->second; r.tiempo < it->tiempo) {
            // Only a strictly faster time gets here; on equal times the entry read first stays,
            // with its date and its practice mark.
            it->tiempo = r.tiempo;
            it->fecha = r.fecha;
            it->practica = practica;
        }
    }
}

QList<FilaTexto> OrdenarVueltasRapidas(QList<RecordVueltaRapida> &lista, QList<RecordVueltaRapida> *primeros)
{
    // A stable sort keeps records with equal times in their previous order, so they do not swap
    // places between refreshes.
    std::stable_sort(lista.begin(), lista.end(), [](const RecordVueltaRapida &a, const RecordVueltaRapida &b) {
        if (a.ordenClase != b.ordenClase)
            return a.ordenClase < b.ordenClase;
        // Classes can share an order number, as all those without one do. Without this comparison
        // their records would mix by time, and the loop below would start a new class at each
        // change.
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
        // Places count from the first row of the class: with inicioClase at 4, row 6 is in place
        // 3.
        r.posicion = int(i - inicioClase + 1);
        double intervalo = 0, gap = 0;
        if (r.posicion == 1)
            lider = 0;
        // Taken after the place is set, as copies. These are the first 20 rows of the whole list,
        // so they come from the leading classes and not from each class.
        if (primeros && primeros->size() < 20)
            primeros->append(r);
        // lider is 0 only on the first row of a class, which sets it and shows no differences. For
        // times of 20.0, 20.3 and 20.7 seconds the intervals are 0.3 and 0.4, and the gaps 0.3 and
        // 0.7.
        if (lider != 0) {
            intervalo = r.tiempo - previo;
            gap = r.tiempo - lider;
        } else {
            lider = r.tiempo;
        }
        const auto dif = [](double d) -> QString {
            // Judged in milliseconds, so a tie or a tiny rounding remainder shows as empty and not
            // as a plus sign with zeros.
            return TiempoAMs(d) != 0 ? QStringLiteral("+") + TiempoATexto(3, d) : QString();
        };
        filas << FilaTexto{r.posicion == 1 ? r.nombreClase : QString(), QString::number(r.posicion), r.nombre,
                           TiempoATexto(3, r.tiempo), dif(intervalo), dif(gap), r.fecha};
        previo = r.tiempo;
    }
    return filas;
}

// Merges a query into the list with one entry per driver, duration and class; EsMejor decides
// whether a later result takes the place of the stored one. The duration is part of the key as a
// double, so two results share a category only when their durations are exactly equal.
void LeerMejoresResultados(QSqlQuery &q, bool practica, QList<TMejorResultado> &lista)
{
    // Position of each category (driver, duration, class) already in the list.
    using Categoria = std::tuple<int, double, int>;
    std::map<Categoria, qsizetype> indice;
    for (qsizetype i = 0; i < lista.size(); ++i)
        indice.emplace(Categoria(lista[i].piloto_id, lista[i].Duracion, lista[i].clase), i);
    const TMejorResultado::Columnas columnas(q.record());
    while (q.next()) {
        const TMejorResultado r = TMejorResultado::CreateDesdeConsulta(q, practica, columnas);
        const auto [pos, nuevo] = indice.emplace(Categoria(r.piloto_id, r.Duracion, r.clase), lista.size());
        if (nuevo)
            lista << r;
        else if (lista[pos->second].EsMejor(r))
            lista[pos->second] = r;
    }
}

// Builds the rows in the order of the list, which must already be grouped by class and duration
// with the best result first: nothing is sorted here, and each change of either value starts a new
// block at place 1.
QList<FilaTexto> FilasMejoresResultados(const QList<TMejorResultado> &lista)
{
    QList<FilaTexto> filas;
    int clasePrevia = -1;
    double duracionPrevia = -1;
    int posicion = 1;
    int vueltasLider = 0, totalLider = 0, vueltasPrevias = 0, totalPrevio = 0;
    const auto diferencia = [](int vueltas, int total, int vueltasRef, int totalRef) -> QString {
        // Different lap counts are compared in laps, equal ones in time. Against 21 laps, a driver
        // with 19 gets +2 and the translated V; with equal laps, totals of 305000 and 303500 give
        // 1500 ms. A time difference of zero or less stays empty.
        if (vueltas != vueltasRef)
            return QStringLiteral("+%1 ").arg(vueltasRef - vueltas) + platform::Translate("V");
        const int d = total - totalRef;
        return d > 0 ? QStringLiteral("+") + TiempoATexto(3, MsATiempo(d)) : QString();
    };
    for (const TMejorResultado &r : lista) {
        QString clase;
        if (r.clase != clasePrevia) {
            clase = r.claseNombre;
            // Forces the duration branch below to run even when the new class begins with the same
            // duration as the last one; otherwise its places and gaps would continue from the
            // other class.
            duracionPrevia = -1;
        }
        QString duracion;
        if (r.Duracion != duracionPrevia) {
            // A result without a duration shows dashes.
            duracion = r.Duracion == 0 ? QStringLiteral("--:--:--")
                                       : QTime(0, 0).addMSecs(int(TiempoAMs(r.Duracion))).toString(QStringLiteral("hh:mm:ss"));
            clase = r.claseNombre;
            // The first row of a block is its own reference, so both its difference texts come out
            // empty.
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
        // Stored after the row is built, because the interval compares with the row before while
        // the gap compares with the leader of the block.
        clasePrevia = r.clase;
        duracionPrevia = r.Duracion;
        vueltasPrevias = r.vueltas;
        totalPrevio = r.tiempo_total;
        ++posicion;
    }
    return filas;
}

}  // namespace timing
