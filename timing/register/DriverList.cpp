/*
 * Builds the SQL of the drivers list and deletes drivers. Each filter field that is set adds one
 * condition and its bound values, the conditions are joined with AND, and the sort comes last; the
 * caller runs the query. The sort text passes from SiguienteOrden to ConsultaListaPilotos, which
 * checks it against the list of columns before it enters the SQL. EliminarPilotos checks the whole
 * request before its first write.
 */
#include "DriverList.h"

#include "SqlTransaction.h"
#include "uDatosUtil.h"

#include <QStringList>

using platform::SqlExec;

namespace timing {

namespace {

// Serves both as the SELECT list and as the names a sort may use, so a column added here is
// fetched and becomes sortable at once.
const QStringList kCamposOrdenPilotos{
    QStringLiteral("piloto_id"), QStringLiteral("shortname"),   QStringLiteral("nombre"),
    QStringLiteral("nick"),      QStringLiteral("club"),        QStringLiteral("transponder"),
    QStringLiteral("mejortiempo"), QStringLiteral("fechamejortiempo"), QStringLiteral("licencia"),
    QStringLiteral("activo"),
};

}  // namespace

bool CampoOrdenPilotos(const QString &campo) { return kCamposOrdenPilotos.contains(campo, Qt::CaseInsensitive); }

ConsultaPilotos ConsultaListaPilotos(const FiltroPilotos &filtro, const QString &orden)
{
    ConsultaPilotos c;
    QStringList condiciones;
    if (!filtro.nombre.isEmpty()) {
        // Both GLOB tests use the one mark, so the pattern is bound once. The stars around it make
        // it match anywhere in the name.
        condiciones << QStringLiteral("((SIN_ACENTOS(nombre) GLOB :patron) OR (SIN_ACENTOS(nick) GLOB :patron))");
        c.valores.append({QStringLiteral(":patron"),
                          QString(QLatin1Char('*') + manager::PatronSinAcentos(filtro.nombre) + QLatin1Char('*'))});
    }
    if (!filtro.transponder.isEmpty()) {
        condiciones << QStringLiteral("((transponder=:tx) OR EXISTS (SELECT 1 FROM transponder_piloto tp "
                                      "WHERE tp.piloto_id=piloto.piloto_id AND tp.transponder=:tx))");
        c.valores.append({QStringLiteral(":tx"), filtro.transponder});
    }
    if (filtro.idEquipo != 0) {
        condiciones << QStringLiteral("(piloto.piloto_id<>:equipo AND NOT EXISTS (SELECT 1 FROM piloto_equipo pe "
                                      "WHERE piloto.piloto_id=pe.id_miembro AND pe.id_equipo=:equipo))");
        c.valores.append({QStringLiteral(":equipo"), filtro.idEquipo});
    }
    if (!filtro.excluidos.isEmpty()) {
        QStringList marcas;
        // Ids 7 and 9 give "NOT piloto_id IN (:e0,:e1)", with 7 and 9 bound to those marks in the
        // same order.
        for (int i = 0; i < filtro.excluidos.size(); ++i) {
            marcas << QStringLiteral(":e%1").arg(i);
            c.valores.append({marcas.last(), filtro.excluidos[i]});
        }
        condiciones << QStringLiteral("NOT piloto_id IN (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Inactive means marked "N", as a loaded driver reads it: a row written without the column (another program,
    // a script) is active.
    if (filtro.soloActivos)
        condiciones << QStringLiteral("(activo IS NULL OR activo<>'N')");
    // The grid's columns only: the photos stay in the table.
    c.sql = QStringLiteral("SELECT ") + kCamposOrdenPilotos.join(QStringLiteral(", ")) + QStringLiteral(" FROM PILOTO");
    if (!condiciones.isEmpty())
        c.sql += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    const QStringList partes = orden.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A column name cannot be bound as a value, so the sort goes into the SQL as text and only
    // after this check: one listed column, then at most ASC or DESC. "nick DESC" ends as "ORDER BY
    // nick COLLATE NOMBRES DESC"; "nick up" falls back to nombre.
    const bool valido = !partes.isEmpty() && partes.size() <= 2 && CampoOrdenPilotos(partes[0]) &&
                        (partes.size() == 1 || partes[1].compare(QStringLiteral("ASC"), Qt::CaseInsensitive) == 0 ||
                         partes[1].compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0);
    // Names sort as people read them (case- and accent-blind); numbers compare as numbers whatever the collation.
    c.sql += QStringLiteral(" ORDER BY ") + (valido ? partes[0] : QStringLiteral("nombre")) + QStringLiteral(" COLLATE NOMBRES") +
             (valido && partes.size() == 2 ? QLatin1Char(' ') + partes[1] : QString());
    return c;
}

QString SiguienteOrden(const QString &actual, const QString &campo)
{
    // A bare "nombre" counts as ascending, so a click on that column gives "nombre DESC" and the
    // next one "nombre ASC". Testing the start of the text is enough because no listed column's
    // name begins with another's; a new column must keep that so.
    if (actual.startsWith(campo, Qt::CaseInsensitive) && !actual.contains(QStringLiteral(" DESC"), Qt::CaseInsensitive))
        return campo + QStringLiteral(" DESC");
    return campo + QStringLiteral(" ASC");
}

int EliminarPilotos(const QSqlDatabase &db, const QList<int> &ids)
{
    // Every id is checked before the transaction opens, so a refusal of the last driver leaves the
    // first ones in place too. The id returned is the first in the list that has registrations.
    for (int id : ids)
        if (platform::SqlInteger(db, QStringLiteral("SELECT Count(piloto_id) FROM INSCRIPCION_PRUEBA WHERE piloto_id=:id"),
                                 {{QStringLiteral(":id"), id}}) > 0)
            return id;
    platform::SqlTransaction t(db);
    for (int id : ids) {
        const platform::SqlBindings v{{QStringLiteral(":id"), id}};
        // The laps go before their practices: they are found through the CARRERA rows, and with
        // those gone the subquery would find none. Rows with a prueba_id belong to a meeting and
        // are not touched.
        SqlExec(db, QStringLiteral("DELETE FROM VUELTA WHERE carrera_id IN (SELECT carrera_id FROM CARRERA "
                                   "WHERE prueba_id IS NULL AND piloto_id=:id)"), v);
        SqlExec(db, QStringLiteral("DELETE FROM CARRERA WHERE prueba_id IS NULL AND piloto_id=:id"), v);
        SqlExec(db, QStringLiteral("DELETE FROM RESULTADO_ENTRENAMIENTO WHERE piloto_id=:id"), v);
        SqlExec(db, QStringLiteral("DELETE FROM TRANSPONDER_PILOTO WHERE piloto_id=:id"), v);
        // The id may stand on either side: a member leaves his teams, and a team loses its list of
        // members.
        SqlExec(db, QStringLiteral("DELETE FROM PILOTO_EQUIPO WHERE id_miembro=:id OR id_equipo=:id"), v);
        SqlExec(db, QStringLiteral("DELETE FROM PILOTO WHERE piloto_id=:id"), v);
    }
    t.Commit();
    return 0;
}

}  // namespace timing
