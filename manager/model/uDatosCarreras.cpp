// The data module's SQL of heats, finals, runs and results.

#include "uDatos.h"

#include "CocheGrafico.h"
#include "SqlDate.h"
#include "SqlModelo.h"
#include "uDatosUtil.h"
#include "uInscripcion.h"
#include "uManga.h"
#include "uPrueba.h"
#include "uResultadoCarrera.h"

#include <QDebug>

#include <cmath>
#include <optional>

namespace manager {

namespace {

// Placeholder of the race id, shared by the bindings below. The statements spell it as ":p" in
// their text, so the two must change together. AbrirCarrerasPruebas uses ":p" differently, as the
// prefix for a list of race ids.
const QString kPr = QStringLiteral(":p");

// The blank result row of the entry at `lugar` (1-based) in the run's heat.
void GrabarResultadoVacio(const QSqlDatabase &db, const TSerie &serie, const TInscripcion &inscripcion, int lugar)
{
    TResultadoCarrera r;
    r.inscripcion_id = inscripcion.inscripcion_id;
    r.tipo_carrera = serie.Manga.tipo_carrera;
    r.grupo = serie.Manga.numero;
    r.numero_carrera = serie.numero_carrera;
    // The place in the heat serves as runner number and as provisional position.
    // SQLResultadosSerie sorts by position, so a blank run is listed in the order of the heat's
    // entries.
    r.numero_corredor = lugar;
    r.posicion = lugar;
    r.Grabar(db);
}

}  // namespace

// One above the highest number in use, so gaps are not filled: with 1, 2 and 5 taken the answer is
// 6. A failed query is swallowed and gives 0, which callers must not take for a usable number.
int TDatos::SiguienteDorsal(int pruebaId)
{
    try {
        return int(SqlInteger(DB(), QStringLiteral("SELECT MAX(dorsal) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p"), {{kPr, pruebaId}})) + 1;
    } catch (const std::exception &) {
        return 0;
    }
}

// Only rows of stage 1 with a heat number above 0 count, so an entry whose row holds heat 0 is
// still unassigned. Unlike SiguienteDorsal, a failing query throws to the caller.
bool TDatos::HayMangasAsignadas(int pruebaId)
{
    return SqlInteger(DB(), QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA i INNER JOIN INSCRIPCION_MANGA m ON "
                                           "i.inscripcion_id=m.inscripcion_id WHERE m.clasificatoria=1 AND m.manga>0 AND "
                                           "i.prueba_id=:p"),
                      {{kPr, pruebaId}}) > 0;
}

// Looks at the entries placed in finals, not at runs or results: the answer is true as soon as one
// entry has a final row.
bool TDatos::HayFinales(int pruebaId)
{
    return SqlInteger(DB(), QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE prueba_id=:p"), {{kPr, pruebaId}}) > 0;
}

int TDatos::NumFinalesInscripcion(const TInscripcion &inscripcion, int grupo)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i");
    platform::SqlBindings b{{QStringLiteral(":i"), inscripcion.inscripcion_id}};
    // Group 0 is a group of its own and filters like the others; only a negative value counts over
    // all groups. The clause and its value are added together, so the statement never has a
    // placeholder without a binding.
    if (grupo >= 0) {
        sql += QStringLiteral(" AND serie=:g");
        b.append({QStringLiteral(":g"), grupo});
    }
    return int(SqlInteger(DB(), sql, b));
}

// Numbers the whole heat afresh, replacing the slots it had. With entry 7 at ranking 50 and
// entries 3 and 9 both at 80, the order is 3, 9, 7 and they take slots 1, 2 and 3. The id as
// second sort key makes a repeated call give the same result.
void TDatos::NumerarDorsalesManga(TListaInscripciones &lista, int pruebaId, int manga, int etapa)
{
    SqlTransaction t(DB());
    SqlQuery q(DB(), QStringLiteral("SELECT m.inscripcion_id FROM INSCRIPCION_PRUEBA i INNER JOIN INSCRIPCION_MANGA m ON "
                                    "i.inscripcion_id=m.inscripcion_id WHERE i.prueba_id=:p AND m.clasificatoria=:s AND "
                                    "m.manga=:m ORDER BY i.ranking DESC, m.inscripcion_id"));
    q.Bind({{kPr, pruebaId}, {QStringLiteral(":s"), etapa}, {QStringLiteral(":m"), manga}}).Exec();
    // The ids are read to the end before the first UPDATE, because the loop below writes to the
    // table this query reads.
    QList<int> ids;
    while (q.Next())
        ids << q.Value(0).toInt();
    SqlQuery u(DB(), QStringLiteral("UPDATE INSCRIPCION_MANGA SET dorsal=:d WHERE inscripcion_id=:i AND clasificatoria=:s"));
    for (int n = 0; n < ids.size(); ++n) {
        // An entry absent from the list still gets its slot in the database; only the copy in
        // memory is skipped.
        if (TInscripcion *e = lista.Buscar(ids[n]))
            e->SetSlot(etapa, n + 1);
        u.Bind({{QStringLiteral(":d"), n + 1}, {QStringLiteral(":i"), ids[n]}, {QStringLiteral(":s"), etapa}}).Exec();
    }
    t.Commit();
}

// Shifts the entries between the old and the new slot by one towards the slot left free. Moving
// from 5 to 2 turns slots 2, 3, 4 into 3, 4, 5; moving from 2 to 5 turns 3, 4, 5 into 2, 3, 4.
// When both slots are equal nothing changes.
void TDatos::MoverSlot(TListaInscripciones &lista, int etapa, int manga, int anterior, TInscripcion *movida)
{
    const int nuevo = movida->GetSlot(etapa);
    SqlTransaction t(DB());
    for (TInscripcion *e : lista) {
        // The moved entry already holds its new slot and would be pushed off it if it took part in
        // the shift. It is not written here either, so storing it is left to the caller.
        if (e == movida || e->GetManga(etapa) != manga)
            continue;
        const int slot = e->GetSlot(etapa);
        if (nuevo < anterior && slot >= nuevo && slot < anterior)
            e->SetSlot(etapa, slot + 1);
        else if (nuevo > anterior && slot > anterior && slot <= nuevo)
            e->SetSlot(etapa, slot - 1);
        else
            continue;
        // Reached only by entries whose slot has just changed; the others leave through the
        // continue above and cause no write.
        e->Grabar(DB());
    }
    t.Commit();
}

// The lowest qualifying place gets grid place 1, and equal places go by entry id. With a negative
// group the numbering runs on across the groups: entries of different groups in the same final
// number share one sequence 1..n.
void TDatos::NumerarDorsalesFinal(TListaInscripciones &lista, int pruebaId, int numFinal, int grupo)
{
    SqlTransaction t(DB());
    platform::SqlBindings filtro{{QStringLiteral(":f"), numFinal}};
    if (grupo >= 0)
        filtro.append({QStringLiteral(":g"), grupo});
    // The UPDATE needs the same group condition as the SELECT. Without it, an entry with a row in
    // the same final number of another group would have that row renumbered too.
    const QString delGrupo = grupo < 0 ? QString() : QStringLiteral(" AND serie=:g");
    SqlQuery q(DB(), QStringLiteral("SELECT i.inscripcion_id FROM INSCRIPCION_PRUEBA i, INSCRIPCION_FINAL f WHERE "
                                    "i.inscripcion_id=f.inscripcion_id AND i.prueba_id=:p AND f.final=:f") +
                         (grupo < 0 ? QString() : QStringLiteral(" AND f.serie=:g")) +
                         QStringLiteral(" ORDER BY i.posicion_para_final, i.inscripcion_id"));
    // The race id is bound apart from the filter because the UPDATE below reuses the filter and
    // has no race placeholder.
    q.Bind(filtro).Bind(kPr, pruebaId).Exec();
    QList<int> ids;
    while (q.Next())
        ids << q.Value(0).toInt();
    SqlQuery u(DB(), QStringLiteral("UPDATE INSCRIPCION_FINAL SET dorsal=:d WHERE inscripcion_id=:i AND final=:f") + delGrupo);
    for (int n = 0; n < ids.size(); ++n) {
        if (TInscripcion *e = lista.Buscar(ids[n]))
            e->dorsal_final = n + 1;
        u.Bind(filtro).Bind({{QStringLiteral(":d"), n + 1}, {QStringLiteral(":i"), ids[n]}}).Exec();
    }
    t.Commit();
}

// Result rows are tied to a race through their entry, hence the join. Here `manga` is matched with
// the row's group and `serie` with its run number. Disqualified results come after the others,
// each part by position, and the points column is a constant 0.
SqlQuery TDatos::SQLResultadosSerie(int tipoCarrera, int pruebaId, int serie, int manga)
{
    SqlQuery q(DB(), QStringLiteral("SELECT r.*, p.nombre, p.nick, 0 AS puntos FROM RESULTADO_CARRERA r, INSCRIPCION_PRUEBA i, "
                                    "PILOTO p WHERE r.tipo_carrera=:t AND i.prueba_id=:p AND r.inscripcion_id=i.inscripcion_id "
                                    "AND i.piloto_id=p.piloto_id AND r.grupo=:g AND r.numero_carrera=:n ORDER BY "
                                    "r.descalificado, r.posicion"));
    q.Bind({{QStringLiteral(":t"), tipoCarrera}, {kPr, pruebaId}, {QStringLiteral(":g"), manga}, {QStringLiteral(":n"), serie}})
        .Exec();
    return q;
}

// Adds rows only for entries without one, so results already recorded stay untouched. In a heat of
// four where the third has no row, the new row gets place 3, its place in the heat and not the
// next free number.
void TDatos::CompletarResultadosSerie(const TSerie &serie, int pruebaId)
{
    QSet<int> conFila;
    SqlQuery q = SQLResultadosSerie(serie.Manga.tipo_carrera, pruebaId, serie.numero_carrera, serie.Manga.numero);
    while (q.Next())
        conFila.insert(q.Value(QStringLiteral("inscripcion_id")).toInt());
    // The reading query is closed before the transaction starts writing to the same table.
    q.Finish();
    SqlTransaction t(DB());
    const auto &inscripciones = serie.Manga.Inscripciones;
    for (int i = 0; i < inscripciones.size(); ++i)
        if (!conFila.contains(inscripciones[i]->inscripcion_id))
            GrabarResultadoVacio(DB(), serie, *inscripciones[i], i + 1);
    t.Commit();
}

void TDatos::ReiniciarResultadosSerie(const TSerie &serie)
{
    // Deleting, writing the blank rows and clearing the end belong in one transaction: another
    // program on the shared database must not find the run without rows, or blank rows under a run
    // still marked as ended.
    SqlTransaction t(DB());
    BorrarResultadosSerie(serie);
    const auto &inscripciones = serie.Manga.Inscripciones;
    for (int i = 0; i < inscripciones.size(); ++i)
        GrabarResultadoVacio(DB(), serie, *inscripciones[i], i + 1);
    // An end kept from before (a final built again reuses its run's row) would mark the blank run as done.
    SqlExec(DB(), QStringLiteral("UPDATE CARRERA SET fecha_fin=NULL WHERE prueba_id=:p AND tipo_carrera=:t AND grupo=:g AND "
                                 "numero_carrera=:n"),
            {{kPr, serie.Manga.PruebaId()},
             {QStringLiteral(":t"), serie.Manga.tipo_carrera},
             {QStringLiteral(":g"), serie.Manga.numero},
             {QStringLiteral(":n"), serie.numero_carrera}});
    t.Commit();
}

// Tells whether anything was driven, not whether rows exist: rows whose times and laps add up to 0
// give false. Without rows the sums are NULL, which read as 0 and also give false.
bool TDatos::SerieTieneResultados(const TSerie &serie)
{
    SqlQuery q(DB(), QStringLiteral("SELECT SUM(r.tiempo_total), SUM(r.numero_vueltas) FROM RESULTADO_CARRERA r, "
                                    "INSCRIPCION_PRUEBA i WHERE r.tipo_carrera=:t AND r.numero_carrera=:n AND r.grupo=:g AND "
                                    "r.inscripcion_id=i.inscripcion_id AND i.prueba_id=:p"));
    q.Bind({{QStringLiteral(":t"), serie.Manga.tipo_carrera},
            {QStringLiteral(":n"), serie.numero_carrera},
            {QStringLiteral(":g"), serie.Manga.numero},
            {kPr, serie.Manga.PruebaId()}})
        .Exec();
    if (!q.Next())
        return false;
    return q.Value(0).toLongLong() > 0 || q.Value(1).toLongLong() > 0;
}

namespace {

// A run's row (start, end) ended: both are day counts; the timing program writes the start when the clock starts
// and the end when it stops.
bool Terminada(const QVariant &inicio, const QVariant &final)
{
    if (final.isNull())
        return false;
    // The end must lie at or after the start, because a run started again keeps its old end until
    // it stops. Start 45000.50 with end 45000.51 has ended; started again at 45000.60 with that
    // same end, it has not. An end without a start counts as ended, an end of 0 does not.
    const double fin = final.toDouble();
    return fin > 0 && (inicio.isNull() || fin >= inicio.toDouble());
}

}  // namespace

// If a run has several rows, the one with the lowest carrera_id decides. CarrerasTerminadas and
// EstadoCarreras follow the same rule, and the three must agree. A run without a row has not
// ended.
bool TDatos::CarreraTerminada(int pruebaId, int tipoCarrera, int grupo, int numeroCarrera)
{
    SqlQuery q(DB(), QStringLiteral("SELECT fecha, fecha_fin FROM CARRERA WHERE prueba_id=:p AND tipo_carrera=:t AND grupo=:g "
                                    "AND numero_carrera=:n ORDER BY carrera_id"));
    q.Bind({{kPr, pruebaId}, {QStringLiteral(":t"), tipoCarrera}, {QStringLiteral(":g"), grupo}, {QStringLiteral(":n"), numeroCarrera}})
        .Exec();
    return q.Next() && Terminada(q.Value(0), q.Value(1));
}

std::map<std::tuple<int, int, int>, bool> TDatos::CarrerasTerminadas(int pruebaId)
{
    SqlQuery q(DB(), QStringLiteral("SELECT tipo_carrera, grupo, numero_carrera, fecha, fecha_fin FROM CARRERA WHERE "
                                    "prueba_id=:p ORDER BY carrera_id"));
    q.Bind(kPr, pruebaId).Exec();
    // emplace leaves an existing key alone, which together with the sort by carrera_id keeps the
    // first row. A run without a row has no key, so a caller must read a missing key as not ended.
    std::map<std::tuple<int, int, int>, bool> terminadas;
    // The first row of a run decides, as for one run.
    while (q.Next())
        terminadas.emplace(std::make_tuple(q.Value(0).toInt(), q.Value(1).toInt(), q.Value(2).toInt()),
                           Terminada(q.Value(3), q.Value(4)));
    return terminadas;
}

// In a closed race the run's own row is not consulted; a time or laps among the results decide
// alone. Otherwise both an end and at least one result row are required. The overload taking a
// TEstadoCarreras applies the same rule and has to change with this one.
bool TDatos::SerieTerminada(const TSerie &serie)
{
    const TManga &m = serie.Manga;
    if (m.Prueba.cerrada)
        return SerieTieneResultados(serie);
    if (!CarreraTerminada(m.PruebaId(), m.tipo_carrera, m.numero, serie.numero_carrera))
        return false;
    // Only the existence of rows matters here, so blank ones count as well: a run that ended
    // without any laps is still done.
    return SqlInteger(DB(), QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA r, INSCRIPCION_PRUEBA i WHERE r.tipo_carrera=:t "
                                           "AND r.numero_carrera=:n AND r.grupo=:g AND r.inscripcion_id=i.inscripcion_id AND "
                                           "i.prueba_id=:p"),
                      {{QStringLiteral(":t"), m.tipo_carrera},
                       {QStringLiteral(":n"), serie.numero_carrera},
                       {QStringLiteral(":g"), m.numero},
                       {kPr, m.PruebaId()}}) > 0;
}

// Replaces the queries per run with two for the whole race. The result is a snapshot: runs or
// results written afterwards do not show in it, so it has to be read again after a change.
TEstadoCarreras TDatos::EstadoCarreras(int pruebaId)
{
    TEstadoCarreras estado;
    SqlQuery c(DB(), QStringLiteral("SELECT tipo_carrera, grupo, numero_carrera, carrera_id, fecha, fecha_fin FROM CARRERA "
                                    "WHERE prueba_id=:p ORDER BY carrera_id"));
    c.Bind(kPr, pruebaId).Exec();
    while (c.Next())
        estado.Carreras.emplace(std::make_tuple(c.Value(0).toInt(), c.Value(1).toInt(), c.Value(2).toInt()),
                                TEstadoCarreras::Carrera{c.Value(3).toInt(), Terminada(c.Value(4), c.Value(5))});
    // Grouping gives one line per run that has results. A run without result rows gets no key in
    // Resultados, which is why the lookup tests for a missing key before reading the count.
    SqlQuery r(DB(), QStringLiteral("SELECT r.tipo_carrera, r.grupo, r.numero_carrera, COUNT(*), SUM(r.tiempo_total), "
                                    "SUM(r.numero_vueltas) FROM RESULTADO_CARRERA r, INSCRIPCION_PRUEBA i WHERE "
                                    "r.inscripcion_id=i.inscripcion_id AND i.prueba_id=:p GROUP BY r.tipo_carrera, r.grupo, "
                                    "r.numero_carrera"));
    r.Bind(kPr, pruebaId).Exec();
    while (r.Next())
        estado.Resultados.emplace(std::make_tuple(r.Value(0).toInt(), r.Value(1).toInt(), r.Value(2).toInt()),
                                  std::make_pair(r.Value(3).toLongLong(), r.Value(4).toLongLong() > 0 || r.Value(5).toLongLong() > 0));
    return estado;
}

bool TDatos::SerieTerminada(const TSerie &serie, const TEstadoCarreras &estado) const
{
    const TManga &m = serie.Manga;
    // The parts must stand in the order in which EstadoCarreras builds its keys: type, group, run
    // number. All three are integers, so a swap would compile and simply find the wrong run.
    const auto clave = std::make_tuple(m.tipo_carrera, m.numero, serie.numero_carrera);
    const auto resultados = estado.Resultados.find(clave);
    if (m.Prueba.cerrada)
        return resultados != estado.Resultados.end() && resultados->second.second;
    const auto carrera = estado.Carreras.find(clave);
    return carrera != estado.Carreras.end() && carrera->second.terminada && resultados != estado.Resultados.end() &&
           resultados->second.first > 0;
}

// Joins two disjoint sets: the heat's entries with a result in the previous run, and the rest at
// position 1000. If entry 8 was first, entry 5 second and entry 9 has no row, the order is 8, 5,
// 9. Results are matched by entry and not by heat number.
SqlQuery TDatos::OrdenResultadoAnterior(int etapa, const TSerie &serie)
{
    platform::SqlBindings valores{{QStringLiteral(":t"), serie.Manga.tipo_carrera},
                                  {QStringLiteral(":s"), etapa},
                                  {QStringLiteral(":n"), serie.numero_carrera - 1}};
    QList<int> entradas;
    for (const TInscripcion *i : serie.Manga.Inscripciones)
        entradas << i->inscripcion_id;
    // The list is built once and its text used three times in the statement. Its values go into
    // `valores`, so this call must come before the binding.
    const QString ids = platform::SqlInList(QStringLiteral(":i"), entradas, valores);
    // The final ORDER BY sorts the whole union, so both halves must keep the same columns in the
    // same order. The entry id as last key settles equal positions and slots.
    SqlQuery q(DB(), QStringLiteral("SELECT r.posicion, i.inscripcion_id AS inscripcion_id, i.transponder, i.dorsal, "
                                    "m.dorsal AS dorsal_manga, i.frecuencia, p.nombre, p.nick FROM RESULTADO_CARRERA r, "
                                    "INSCRIPCION_PRUEBA i, PILOTO p, "
                                    "INSCRIPCION_MANGA m WHERE r.tipo_carrera=:t AND i.piloto_id=p.piloto_id AND "
                                    "i.inscripcion_id=m.inscripcion_id AND m.clasificatoria=:s AND "
                                    "r.inscripcion_id=i.inscripcion_id AND r.numero_carrera=:n AND i.inscripcion_id IN ") +
                         ids +
                         QStringLiteral(" UNION SELECT 1000 AS posicion, i.inscripcion_id, i.transponder, i.dorsal, m.dorsal AS "
                                        "dorsal_manga, i.frecuencia, p.nombre, p.nick FROM INSCRIPCION_PRUEBA i, PILOTO p, "
                                        "INSCRIPCION_MANGA m WHERE i.piloto_id=p.piloto_id AND i.inscripcion_id=m.inscripcion_id "
                                        "AND m.clasificatoria=:s AND i.inscripcion_id IN ") +
                         ids +
                         QStringLiteral(" AND NOT i.inscripcion_id IN (SELECT inscripcion_id FROM RESULTADO_CARRERA WHERE "
                                        "tipo_carrera=:t AND numero_carrera=:n AND inscripcion_id IN ") +
                         ids + QStringLiteral(") ORDER BY posicion, dorsal_manga, inscripcion_id"));
    q.Bind(valores).Exec();
    return q;
}

// Works in two steps: first the best time and its entry, then the run where that time was set.
// Equal times go to the one set on the earlier lap. Results without a best lap are left out by the
// test for more than 0, and when none remains the struct returns with zeros, so an entry id of 0
// means no fastest lap.
TVueltaRapida TDatos::VueltaRapidaDetalle(int pruebaId, bool soloFinales)
{
    TVueltaRapida v;
    const QString finales = soloFinales ? QStringLiteral("r.tipo_carrera=1 AND ") : QString();
    SqlQuery q(DB(), QStringLiteral("SELECT r.inscripcion_id, r.tiempo_mejor FROM RESULTADO_CARRERA r, INSCRIPCION_PRUEBA i "
                                    "WHERE ") +
                         finales +
                         QStringLiteral("i.prueba_id=:p AND i.inscripcion_id=r.inscripcion_id AND r.tiempo_mejor>0 ORDER BY "
                                        "r.tiempo_mejor, r.vuelta_mejor"));
    q.Bind(kPr, pruebaId).Exec();
    if (!q.Next())
        return v;
    v.inscripcion_id = q.Value(0).toInt();
    // The whole milliseconds are kept for the search below, which compares for equality; the
    // seconds are only for the caller. 12345 ms becomes 12.345.
    const qint64 ms = q.Value(1).toLongLong();
    v.tiempo = double(ms) * 0.001;
    q.Finish();
    // The entry already belongs to the race, so no race condition is needed. The finals condition
    // is, since the same entry may have driven an equal time in a heat, which would then be
    // reported as the place of the lap.
    SqlQuery d(DB(), QStringLiteral("SELECT r.tipo_carrera, r.grupo, r.numero_carrera FROM RESULTADO_CARRERA r WHERE ") + finales +
                         QStringLiteral("r.inscripcion_id=:i AND r.tiempo_mejor=:m"));
    d.Bind({{QStringLiteral(":i"), v.inscripcion_id}, {QStringLiteral(":m"), ms}}).Exec();
    if (d.Next()) {
        v.tipo_carrera = d.Value(0).toInt();
        v.manga = d.Value(1).toInt();
        v.serie = d.Value(2).toInt();
    }
    return v;
}

void TDatos::VueltaRapidaPrueba(int pruebaId, bool soloFinales, int &inscripcionId, double &tiempo)
{
    const TVueltaRapida v = VueltaRapidaDetalle(pruebaId, soloFinales);
    inscripcionId = v.inscripcion_id;
    tiempo = v.tiempo;
}

void TDatos::GrabarPosicion(TResultadoCarrera &r, const TClasificacionPuntos *tabla, int g, int tipo, int bonus,
                            TInscripcion &e, int n, int k, TEscrituraInscripciones *escritura)
{
    // The stage decides which columns are written: 0, 2 and 3 store only places, and any other
    // value is handled as the finals, with points.
    const int s = tipo == -1 ? r.tipo_carrera : tipo;
    const QVariant id = e.inscripcion_id;
    const QString kId = QStringLiteral(":i");
    // A transaction is opened only when the caller brings no writer; with one, the caller must
    // commit or these writes are not kept.
    std::optional<SqlTransaction> t;
    if (!escritura)
        t.emplace(DB());
    const auto exec = [this, escritura](const QString &sql, const platform::SqlBindings &valores) {
        if (escritura)
            escritura->Consulta(sql).Bind(valores).Exec();
        else
            SqlExec(DB(), sql, valores);
    };
    // A stage 0 place is also the qualifying place that NumerarDorsalesFinal sorts by. Stage 3
    // writes only that second column, so of the two stages the one stored last sets the grid.
    if (s == 0) {
        exec(QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_manga=:n, posicion_para_final=:n WHERE inscripcion_id=:i"),
             {{QStringLiteral(":n"), n}, {kId, id}});
        e.posicion_manga = n;
        e.posicion_para_final = n;
    } else if (s == 2) {
        exec(QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_manga_previa=:n WHERE inscripcion_id=:i"),
             {{QStringLiteral(":n"), n}, {kId, id}});
        e.posicion_manga_previa = n;
    } else if (s == 3) {
        exec(QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_para_final=:n WHERE inscripcion_id=:i"),
             {{QStringLiteral(":n"), n}, {kId, id}});
        e.posicion_para_final = n;
    } else if (n <= 0) {
        // No result in the finals: no place and no points, nor any left from before.
        exec(QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_final=0, puntos=0, posicion_grupo=0, puntos_grupo=0 "
                            "WHERE inscripcion_id=:i"),
             {{kId, id}});
        e.posicion_final = 0;
        e.puntos = 0;
        r.puntos = 0;
    } else {
        e.posicion_final = n;
        // Points of a position: the given table's, or the stored table's row (none: nothing to store).
        auto puntosDe = [&](int posicion) -> QVariant {
            // A table passed in takes precedence and `idPuntuacion` is then not looked at, so
            // points can be computed from a table without a query per position.
            if (tabla)
                return tabla->PuntosDe(posicion);
            return SqlScalar(DB(), QStringLiteral("SELECT puntos FROM PUNTOS WHERE id_puntuacion=:k AND posicion=:n"),
                             {{QStringLiteral(":k"), k}, {QStringLiteral(":n"), posicion}});
        };
        const QVariant pf = puntosDe(n);
        // The bonus is added to the position's points: 10 points and a bonus of 2 store 12. A
        // disqualified result stores 0, without the bonus, but keeps its position.
        if (pf.isValid())
            exec(QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_final=:n, puntos=:pt WHERE inscripcion_id=:i"),
                 {{QStringLiteral(":n"), n}, {QStringLiteral(":pt"), r.descalificado ? 0 : bonus + pf.toInt()}, {kId, id}});
        r.puntos = r.descalificado ? 0 : bonus + (pf.isValid() ? pf.toInt() : 0);
        // The place within the group is scored with the same table and bonus but goes into columns
        // of its own; the points left in the result and the entry are those of the overall place.
        const QVariant pg = puntosDe(g);
        if (pg.isValid())
            exec(QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_grupo=:g, puntos_grupo=:pt WHERE inscripcion_id=:i"),
                 {{QStringLiteral(":g"), g}, {QStringLiteral(":pt"), r.descalificado ? 0 : bonus + pg.toInt()}, {kId, id}});
        e.puntos = r.puntos;
    }
    if (t)
        t->Commit();
}

// Finished runs come first, then those with a number above 0; a NULL in either column falls into
// the ELSE and sorts behind. The flags only decide the order within these blocks, never which runs
// are returned.
SqlQuery TDatos::AbrirCarrerasPruebas(const QList<int> &pruebas, bool porNumero, bool plano, bool mangaDescendente,
                                      const QList<int> &ordenPruebas)
{
    platform::SqlBindings valores;
    QString sql = QStringLiteral("SELECT p.nombre, p.duracion_entreno, p.clase_id, c.* FROM CARRERA c INNER JOIN PRUEBA p ON "
                                 "c.prueba_id=p.prueba_id WHERE p.prueba_id IN ") +
                  platform::SqlInList(QStringLiteral(":p"), pruebas, valores) +
                  QStringLiteral(" ORDER BY CASE WHEN c.fecha_fin>0 THEN 0 ELSE 1 END, CASE WHEN c.numeracion>0 THEN 0 ELSE 1 END");
    // The races in the order of the list: each one's position in it.
    QString extra;
    if (!ordenPruebas.isEmpty()) {
        extra = QStringLiteral(", CASE c.prueba_id");
        // Builds one WHEN per race: for the list 12, 7 race 12 sorts as 0 and race 7 as 1. A race
        // that is not in the list matches no WHEN and yields NULL, which SQLite sorts before the
        // numbers.
        for (qsizetype i = 0; i < ordenPruebas.size(); ++i) {
            const QString n = QString::number(i);
            extra += QStringLiteral(" WHEN :o") + n + QStringLiteral(" THEN :n") + n;
            valores.append({QStringLiteral(":o") + n, ordenPruebas[i]});
            valores.append({QStringLiteral(":n") + n, int(i)});
        }
        extra += QStringLiteral(" END");
    }
    // Sorting by number ignores the race order, `plano` and `mangaDescendente` altogether.
    if (porNumero) {
        sql += QStringLiteral(", c.numeracion");
    } else {
        // Unless `plano` is set, the runs of one race stay together. With it the races are mixed,
        // and their order only breaks ties further down.
        if (!plano)
            sql += extra;
        // Type 4 runs come first and type 1 runs, the finals, last. Within a type,
        // `mangaDescendente` takes the heats from the highest number down, each with its runs in
        // order; otherwise run 1 of every heat precedes run 2, again from the highest heat down.
        sql += QStringLiteral(", CASE WHEN c.tipo_carrera=4 THEN 0 WHEN c.tipo_carrera=1 THEN 2 ELSE 1 END");
        sql += mangaDescendente ? QStringLiteral(", c.grupo DESC") + extra + QStringLiteral(", c.numero_carrera")
                                : QStringLiteral(", c.numero_carrera") + extra + QStringLiteral(", c.grupo DESC");
    }
    SqlQuery q(DB(), sql);
    q.Bind(valores).Exec();
    return q;
}

// The first three statements touch only runs without an end and the last only runs with one, so no
// run is changed twice. Each type falls under exactly one of them: 1 takes the finals' duration, 4
// the pre-qualifying one, and the rest the heats'.
void TDatos::ActualizarDuracionCarreras(const TPrueba &prueba)
{
    SqlTransaction t(DB());
    const QString base = QStringLiteral("UPDATE CARRERA SET duracion=:d WHERE fecha_fin IS NULL AND prueba_id=:p AND ");
    SqlExec(DB(), base + QStringLiteral("tipo_carrera=1"),
            {{QStringLiteral(":d"), SegundosEnteros(DuracionSegundos(prueba.tipo_duracion_finales != 0, prueba.duracion_finales))},
             {kPr, prueba.prueba_id}});
    SqlExec(DB(), base + QStringLiteral("NOT tipo_carrera IN (1,4)"),
            {{QStringLiteral(":d"), SegundosEnteros(DuracionSegundos(prueba.tipo_duracion_mangas != 0, prueba.duracion_mangas))},
             {kPr, prueba.prueba_id}});
    SqlExec(DB(), base + QStringLiteral("tipo_carrera=4"),
            {{QStringLiteral(":d"), SegundosEnteros(prueba.duracion_premangas * 60)}, {kPr, prueba.prueba_id}});
    // A finished pre-qualifying run whose end is not after its start keeps what it holds.
    SqlExec(DB(), QStringLiteral("UPDATE CARRERA SET duracion=CAST(round((fecha_fin-fecha)*86400) AS INTEGER) WHERE fecha_fin "
                                 "IS NOT NULL AND prueba_id=:p AND tipo_carrera=4 AND fecha<fecha_fin"),
            {{kPr, prueba.prueba_id}});
    t.Commit();
}

// The date is replaced only while the run has no end. A finished run keeps its real start, which
// its end is compared with to tell that it finished.
void TDatos::NumerarCarrera(int carreraId, int numero, const QDateTime &fecha)
{
    const QString sql = QStringLiteral("UPDATE CARRERA SET numeracion=:n, fecha=CASE WHEN fecha_fin IS NULL THEN :f ELSE "
                                       "fecha END WHERE carrera_id=:c");
    try {
        // A failure is only written to the debug log and the caller is not told, so the number may
        // not have been stored.
        SqlExec(DB(), sql, {{QStringLiteral(":n"), numero}, {QStringLiteral(":f"), FechaSQL(true, fecha)}, {QStringLiteral(":c"), carreraId}});
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Set Numeracion : [%1]. Exception: %2\n").arg(sql, platform::ExceptionText(e));
    }
}

// When there is no such run it returns false and leaves both output arguments as they were.
bool TDatos::DescripcionCarrera(int carreraId, QString &descripcion, QDateTime &fecha)
{
    SqlQuery q(DB(), QStringLiteral("SELECT descripcion, fecha FROM CARRERA WHERE carrera_id=:c"));
    q.Bind(QStringLiteral(":c"), carreraId).Exec();
    if (!q.Next())
        return false;
    descripcion = q.Value(0).toString().trimmed();
    fecha = platform::SqlDateFromValue(q.Value(1));
    return true;
}

// Results and cars share no id here and are paired by name, with surrounding spaces removed on
// both sides. A result without a matching car is skipped, and a car without a result keeps the
// values it had.
void TDatos::CargarResultadosCoches(int carreraId, TListaCoches &coches)
{
    SqlQuery q(DB(), QStringLiteral("SELECT p.nombre, p.nick, r.inscripcion_id, r.posicion, r.numero_vueltas, r.tiempo_total, "
                                    "r.tiempo_medio, r.tiempo_mejor, r.vuelta_mejor FROM RESULTADO_CARRERA r INNER JOIN "
                                    "INSCRIPCION_PRUEBA i ON i.inscripcion_id=r.inscripcion_id INNER JOIN PILOTO p ON "
                                    "i.piloto_id=p.piloto_id WHERE r.carrera_id=:c"));
    q.Bind(QStringLiteral(":c"), carreraId).Exec();
    while (q.Next()) {
        const QString nick = q.Value(1).toString().trimmed();
        const QString clave = nick.isEmpty() ? q.Value(0).toString().trimmed() : nick;
        for (int i = 0; i < coches.Count(); ++i) {
            TCoche *c = coches.Items(i);
            if (c->NombreVisible.trimmed() != clave)
                continue;
            c->Posicion = q.Value(3).toInt();
            c->Vueltas = q.Value(4).toInt();
            // Stored times are milliseconds and the chart counts in days: 43200 ms is 0.0005.
            c->TiempoTotal = MsADias(q.Value(5).toLongLong());
            c->VueltaMedia = MsADias(q.Value(6).toLongLong());
            c->MejorVuelta = MsADias(q.Value(7).toLongLong());
            c->NumMejorVuelta = q.Value(8).toInt();
            // Only the first car with the name is filled. Two results under one display name would
            // both land on that car, and the row read last would stay.
            break;
        }
    }
}

}  // namespace manager
