// The data module's SQL of scoring tables, championship groups and race lookups.

#include "uDatos.h"

#include "GuidText.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "SqlModelo.h"
#include "Translate.h"
#include "uDatosUtil.h"
#include "uFormatW.h"

#include <QDate>
#include <QDebug>

namespace manager {

namespace {

// Reads and writes scoring tables, championship groups and race lookups directly through SQL, with
// no cache of its own. A scoring table is a TIPO_PUNTUACION row plus one PUNTOS row per place;
// CrearPuntuacion makes both, and GrabarPuntosPosicion later just updates those places, so
// creation has to come first. Writes of several statements share one transaction, closed by
// Commit. Some lookups turn an exception into false, zero, a null GUID or a partial list, while
// the others let it reach the caller.
const QString kId = QStringLiteral(":id");

// Appends the rows (text, code) of a query, the text trimmed; a failure keeps the rows read before it.
void LeerCodigos(SqlQuery &q, TListaCodigos &lista)
{
    q.Exec();
    while (q.Next())
        lista.append({TrimW(q.Value(0).toString()), q.Value(1).toInt()});
}

}  // namespace

// Creates the table row and its places under one commit. With puestos = 3 it adds places 1, 2 and
// 3 at 0 points; with 0 it adds no places and still returns the new id.
int TDatos::CrearPuntuacion(const QString &descripcion, int puestos)
{
    SqlTransaction t(DB());
    const int id = static_cast<int>(
        platform::SqlInsert(DB(), QStringLiteral("INSERT INTO TIPO_PUNTUACION (descripcion, puestos) VALUES (:d, :n)"),
                            {{QStringLiteral(":d"), descripcion}, {QStringLiteral(":n"), puestos}}));
    SqlQuery puesto(DB(), QStringLiteral("INSERT INTO PUNTOS (id_puntuacion, posicion, puntos) VALUES (:id, :p, 0)"));
    // The rows have to exist from the start because GrabarPuntosPosicion is a plain UPDATE, which
    // changes nothing for a place without a row. One statement is bound again for each place.
    for (int p = 1; p <= puestos; ++p)
        puesto.Bind(kId, id).Bind(QStringLiteral(":p"), p).Exec();
    t.Commit();
    return id;
}

// Deletes the places before the table row they refer to, both under one commit. It does not check
// for use itself, so the caller has to ask PuntuacionEnUso beforehand.
void TDatos::BorrarPuntuacion(int idPuntuacion)
{
    SqlTransaction t(DB());
    SqlExec(DB(), QStringLiteral("DELETE FROM PUNTOS WHERE id_puntuacion=:id"), {{kId, idPuntuacion}});
    SqlExec(DB(), QStringLiteral("DELETE FROM TIPO_PUNTUACION WHERE id_puntuacion=:id"), {{kId, idPuntuacion}});
    t.Commit();
}

// A table counts as used when a championship names it in any of three columns, or a race in either
// of its two series columns. The queries run in order and the first non-zero count ends the
// search.
bool TDatos::PuntuacionEnUso(int idPuntuacion)
{
    const QString consultas[] = {
        QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO WHERE id_puntuacion=:id"),
        QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO WHERE puntuacion_series_mangas=:id OR "
                       "puntuacion_series_finales=:id"),
        QStringLiteral("SELECT COUNT(*) FROM PRUEBA WHERE puntuacion_series_mangas=:id OR "
                       "puntuacion_series_finales=:id"),
    };
    for (const QString &sql : consultas)
        if (SqlInteger(DB(), sql, {{kId, idPuntuacion}}) > 0)
            return true;
    return false;
}

// SQLite's NOCASE folds ASCII letters only, so "Copa" matches "COPA" but "Año" does not match
// "AÑO". A failed query is logged and gives false, so false does not prove that the name is free.
bool TDatos::ExistePuntuacion(const QString &descripcion)
{
    try {
        return SqlInteger(DB(), QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION WHERE descripcion=:d COLLATE NOCASE"),
                          {{QStringLiteral(":d"), descripcion}}) > 0;
    } catch (const std::exception &e) {
        // The two-text form of arg() fills both places in one pass, so a "%2" inside the
        // description is left as it is.
        qDebug().noquote() << QStringLiteral("Error consultando puntuacion de campeonato \"%1\". %2")
                                  .arg(descripcion, platform::ExceptionText(e));
        return false;
    }
}

// Compares the exact stored text, case included, and returns any other description unchanged. The
// result is for display; a lookup such as ExistePuntuacion needs the stored name.
QString NombrePuntuacionMostrado(const QString &descripcion)
{
    // The shipped tables keep their stored names; lists show the words of those names in the user's language.
    static const char *const nombres[] = {platform::N_("ELECTRICOS-MANGAS"), platform::N_("ELECTRICOS-FINALES")};
    for (const char *n : nombres)
        if (descripcion == QLatin1String(n))
            return platform::Translate(n);
    return descripcion;
}

// The query sets no order, so callers must not rely on one. A failure here reaches the caller,
// unlike in GruposCampeonato.
TListaCodigos TDatos::ListaPuntuaciones()
{
    TListaCodigos lista;
    SqlQuery q(DB(), QStringLiteral("SELECT descripcion, id_puntuacion FROM TIPO_PUNTUACION"));
    LeerCodigos(q, lista);
    for (TItemCodigo &i : lista)
        i.texto = NombrePuntuacionMostrado(i.texto);
    return lista;
}

// Keys the names by id_puntuacion. They come from ListaPuntuaciones, so they are the displayed
// names, not the stored ones.
QHash<int, QString> TDatos::NombresPuntuaciones()
{
    QHash<int, QString> nombres;
    for (const TItemCodigo &i : ListaPuntuaciones())
        nombres.insert(i.codigo, i.texto);
    return nombres;
}

int TDatos::PuntosPosicion(int idPuntuacion, int posicion)
{
    return static_cast<int>(SqlInteger(DB(), QStringLiteral("SELECT puntos FROM PUNTOS WHERE id_puntuacion=:id AND posicion=:p"),
                                       {{kId, idPuntuacion}, {QStringLiteral(":p"), posicion}}));
}

void TDatos::GrabarPuntosPosicion(int idPuntuacion, int posicion, int puntos)
{
    SqlExec(DB(), QStringLiteral("UPDATE PUNTOS SET puntos=:pts WHERE id_puntuacion=:id AND posicion=:p"),
            {{QStringLiteral(":pts"), puntos}, {kId, idPuntuacion}, {QStringLiteral(":p"), posicion}});
}

// Gives the length of the highest score written as text: 25 gives 2, and 0 gives 1. MAX over no
// rows still yields one row holding NULL, which gives 0; the 3 applies when no valid value came
// back at all.
int TDatos::MaxPuntosDigitos(int idPuntuacion)
{
    const QVariant maximo =
        SqlScalar(DB(), QStringLiteral("SELECT MAX(puntos) FROM PUNTOS WHERE id_puntuacion=:id"), {{kId, idPuntuacion}});
    if (!maximo.isValid())
        return 3;
    return maximo.isNull() ? 0 : static_cast<int>(QString::number(maximo.toLongLong()).size());
}

int TDatos::PuntosPilotoPrueba(int pruebaId, int pilotoId)
{
    return static_cast<int>(SqlInteger(DB(), QStringLiteral("SELECT puntos FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r AND piloto_id=:p"),
                                       {{QStringLiteral(":r"), pruebaId}, {QStringLiteral(":p"), pilotoId}}));
}

// A failed read counts as not grouping, so the caller gets false instead of an exception.
bool TDatos::CampeonatoAgrupaPilotos(int campeonatoId)
{
    try {
        return SqlInteger(DB(), QStringLiteral("SELECT agrupar_pilotos FROM CAMPEONATO WHERE campeonato_id=:id"),
                          {{kId, campeonatoId}}) != 0;
    } catch (const std::exception &) {
        return false;
    }
}

TListaCodigos TDatos::GruposCampeonato(int campeonatoId)
{
    // Declared outside the try so that the rows read before a failure are still returned.
    TListaCodigos lista;
    try {
        SqlQuery q(DB(), QStringLiteral("SELECT descripcion, grupo_campeonato_id FROM GRUPO_CAMPEONATO "
                                        "WHERE campeonato_id=:id"));
        LeerCodigos(q.Bind(kId, campeonatoId), lista);
    } catch (const std::exception &) {
        // what was read stays
    }
    return lista;
}

// Membership rows are matched by driver, so the join to GRUPO_CAMPEONATO is what limits the answer
// to this championship's groups. A failed query gives 0.
int TDatos::GrupoDePiloto(int campeonatoId, int pilotoId)
{
    try {
        return static_cast<int>(SqlInteger(
            DB(),
            QStringLiteral("SELECT g.grupo_campeonato_id FROM PILOTO_GRUPO_CAMPEONATO p, GRUPO_CAMPEONATO g "
                           "WHERE g.campeonato_id=:c AND g.grupo_campeonato_id=p.grupo_campeonato_id AND p.piloto_id=:p"),
            {{QStringLiteral(":c"), campeonatoId}, {QStringLiteral(":p"), pilotoId}}));
    } catch (const std::exception &) {
        return 0;
    }
}

// Adds to the list without clearing it, so names already there stay in front. NOMBRES is not a
// collation built into SQLite, so the connection must have it registered or the query fails.
void TDatos::PilotosDeGrupo(int grupoId, QStringList &lista)
{
    SqlQuery q(DB(), QStringLiteral("SELECT nombre FROM PILOTO p, PILOTO_GRUPO_CAMPEONATO g "
                                    "WHERE p.piloto_id=g.piloto_id AND g.grupo_campeonato_id=:id ORDER BY nombre COLLATE NOMBRES"));
    q.Bind(kId, grupoId).Exec();
    while (q.Next())
        lista.append(TrimW(q.Value(0).toString()));
}

void TDatos::BorrarGrupoCampeonato(int grupoId)
{
    SqlTransaction t(DB());
    // This has to run before the DELETE: the subquery finds the drivers through their membership
    // rows, and once those are gone it would match nobody and the old group positions and points
    // would stay.
    SqlExec(DB(),
            QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_grupo=0, puntos_grupo=0 WHERE piloto_id IN "
                           "(SELECT piloto_id FROM PILOTO_GRUPO_CAMPEONATO WHERE grupo_campeonato_id=:id)"),
            {{kId, grupoId}});
    SqlExec(DB(), QStringLiteral("DELETE FROM PILOTO_GRUPO_CAMPEONATO WHERE grupo_campeonato_id=:id"), {{kId, grupoId}});
    t.Commit();
}

int TDatos::NumPruebasCampeonato(int campeonatoId)
{
    return static_cast<int>(
        SqlInteger(DB(), QStringLiteral("SELECT COUNT(prueba_id) FROM PRUEBA WHERE campeonato_id=:id"), {{kId, campeonatoId}}));
}

// Passing an id that no race has as pruebaExcluida leaves nothing out.
QList<TPruebaLista> TDatos::ListaPruebasCampeonato(int campeonatoId, int pruebaExcluida)
{
    QList<TPruebaLista> lista;
    SqlQuery q(DB(), QStringLiteral("SELECT fecha, nombre, prueba_id FROM PRUEBA WHERE campeonato_id=:c AND "
                                    "prueba_id<>:x ORDER BY fecha, nombre"));
    q.Bind(QStringLiteral(":c"), campeonatoId).Bind(QStringLiteral(":x"), pruebaExcluida).Exec();
    while (q.Next())
    {
        // The time of day is dropped only here, after the SQL has sorted by the full stored value.
        // An invalid date gives an empty text.
        const QDate dia = platform::SqlDateFromValue(q.Value(0)).date();
        lista.append({dia.toString(QStringLiteral("yyyy-MM-dd")), dia, q.Value(1).toString(), q.Value(2).toInt()});
    }
    return lista;
}

// With a campeonatoId of 0 or less the search covers the event's races, and eventoId matters only
// in that case. Names match without regard to ASCII case. A failed query gives 0.
int TDatos::BuscarPruebaPorNombre(int campeonatoId, const QUuid &eventoId, const QString &nombre)
{
    try {
        if (campeonatoId <= 0)
            return static_cast<int>(SqlInteger(
                DB(),
                QStringLiteral("SELECT e.prueba_id FROM EVENTO_PRUEBA e INNER JOIN PRUEBA p ON e.prueba_id=p.prueba_id "
                               "WHERE e.evento_id=:e COLLATE NOCASE AND p.nombre=:n COLLATE NOCASE"),
                {{QStringLiteral(":e"), platform::GuidBraced(eventoId)}, {QStringLiteral(":n"), nombre}}));
        return static_cast<int>(
            SqlInteger(DB(), QStringLiteral("SELECT prueba_id FROM PRUEBA WHERE campeonato_id=:c AND nombre=:n COLLATE NOCASE"),
                       {{QStringLiteral(":c"), campeonatoId}, {QStringLiteral(":n"), nombre}}));
    } catch (const std::exception &) {
        return 0;
    }
}

// Gives a null GUID when the race is not found, its guid_code is NULL, the text does not parse or
// the query fails, and the caller cannot tell these apart. TEvento::PruebasJSON writes the result
// out as the race's id.
QUuid TDatos::LeerGuidPrueba(int pruebaId)
{
    try {
        const QVariant guid =
            SqlScalar(DB(), QStringLiteral("SELECT guid_code FROM PRUEBA WHERE prueba_id=:id"), {{kId, pruebaId}});
        if (guid.isValid() && !guid.isNull())
            return QUuid::fromString(guid.toString().trimmed());
    } catch (const std::exception &) {
    }
    return {};
}

}  // namespace manager
