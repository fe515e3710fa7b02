// Event record and event.json.

#include "uEvento.h"

#include "Exception.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uDatos.h"

#include <QDir>

#include <nlohmann/json.hpp>

namespace manager {

namespace {
// Loads, stores and deletes an event with its ordered races, and exports it as JSON. The plain
// fields mirror one EVENTO row, and Pruebas mirrors the EVENTO_PRUEBA rows sorted by orden. A null
// evento_id makes Grabar insert instead of update, and the other queries use the id as their key,
// so the event must be loaded or stored before they are useful. Edits to Pruebas stay in memory
// until Grabar or GrabarOrdenPruebas, whereas QuitarPrueba changes both the database and the list.
const QString kEvento = QStringLiteral(":e");
}

// The JSON library adds the quotes and escapes what needs it, so Copa "A" becomes "Copa \"A\"".
// Callers must not put quotes of their own around the result.
QString TextoJSON(const QString &texto)
{
    return QString::fromStdString(nlohmann::json(texto.toStdString()).dump());
}

// The path is built from evento_id, so it is meaningful only once the event has its GUID.
QString TEvento::Carpeta() const
{
    return QDir(datos_.Carpeta()).filePath(QStringLiteral("events/") + GuidATexto(evento_id));
}

// Copies field by field because the datos_ reference rules out the default assignment. The target
// keeps its own TDatos, and it takes over the id, so both objects then stand for the same stored
// event. A new field has to be added here too.
void TEvento::CopiarEn(TEvento &destino) const
{
    destino.evento_id = evento_id;
    destino.nombre = nombre;
    destino.fecha = fecha;
    destino.mezclar_carreras = mezclar_carreras;
    destino.tipo_ordenacion = tipo_ordenacion;
    destino.pausa_carrera = pausa_carrera;
    destino.Pruebas = Pruebas;
}

bool TEvento::Cargar(const QString &id)
{
    platform::SqlQuery q(datos_.DB(), QStringLiteral("SELECT * FROM EVENTO WHERE evento_id=:e COLLATE NOCASE"));
    // Parsing the text and formatting it again brings the id to one spelling before the
    // comparison, so a GUID typed without braces works as well as one with them.
    q.Bind(kEvento, GuidATexto(QUuid(id.trimmed()))).Exec();
    if (!q.Next())
        return false;
    // Fields are assigned only after a row was found, so a false result leaves the object as it
    // was.
    evento_id = QUuid(q.Value(QStringLiteral("evento_id")).toString().trimmed());
    fecha = platform::SqlDateFromValue(q.Value(QStringLiteral("fecha")));
    nombre = q.Value(QStringLiteral("nombre")).toString().trimmed();
    mezclar_carreras = q.Value(QStringLiteral("mezclar_carreras")).toInt() != 0;
    tipo_ordenacion = q.Value(QStringLiteral("tipo_ordenacion")).toInt();
    pausa_carrera = q.Value(QStringLiteral("pausa_carrera")).toDouble();
    CargarPruebas();
    return true;
}

void TEvento::CargarPruebas()
{
    Pruebas.clear();
    platform::SqlQuery q(datos_.DB(), QStringLiteral("SELECT e.prueba_id, p.nombre FROM EVENTO_PRUEBA e INNER JOIN PRUEBA p "
                                                     "ON e.prueba_id=p.prueba_id WHERE e.evento_id=:e COLLATE NOCASE "
                                                     "ORDER BY e.orden"));
    q.Bind(kEvento, GuidATexto(evento_id)).Exec();
    while (q.Next())
        Pruebas.append({q.Value(1).toString().trimmed(), q.Value(0).toInt()});
}

// The event row is written before its races, and both go under the commit at the end.
// GrabarOrdenPruebas opens a transaction of its own inside this one.
void TEvento::Grabar()
{
    platform::SqlTransaction t(datos_.DB());
    const bool nuevo = evento_id.isNull();
    if (nuevo)
        evento_id = NuevoGuid();
    const platform::SqlBindings b{{kEvento, GuidATexto(evento_id)},
                                  {QStringLiteral(":f"), platform::SqlDateValue(fecha)},
                                  {QStringLiteral(":n"), nombre.trimmed()},
                                  {QStringLiteral(":m"), mezclar_carreras ? 1 : 0},
                                  {QStringLiteral(":o"), tipo_ordenacion},
                                  {QStringLiteral(":p"), pausa_carrera}};
    try {
        if (nuevo)
            platform::SqlExec(datos_.DB(),
                              QStringLiteral("INSERT INTO EVENTO (evento_id, fecha, nombre, mezclar_carreras, "
                                             "tipo_ordenacion, pausa_carrera) VALUES (:e, :f, :n, :m, :o, :p)"),
                              b);
        else
            platform::SqlExec(datos_.DB(),
                              QStringLiteral("UPDATE EVENTO SET fecha=:f, nombre=:n, mezclar_carreras=:m, "
                                             "tipo_ordenacion=:o, pausa_carrera=:p WHERE evento_id=:e COLLATE NOCASE"),
                              b);
        GrabarOrdenPruebas();
        t.Commit();
    } catch (...) {
        // Takes back the GUID given above, since a null id is what marks the event as not stored.
        // Otherwise a second attempt would run the UPDATE, which matches no row.
        if (nuevo)
            evento_id = QUuid();
        throw;
    }
}

// Replaces the event's rows in EVENTO_PRUEBA with the current list instead of comparing the two.
// It can be called without Grabar, but the event must then already have its id.
void TEvento::GrabarOrdenPruebas()
{
    platform::SqlTransaction t(datos_.DB());
    const QString id = GuidATexto(evento_id);
    platform::SqlExec(datos_.DB(), QStringLiteral("DELETE FROM EVENTO_PRUEBA WHERE evento_id=:e COLLATE NOCASE"),
                      {{kEvento, id}});
    platform::SqlQuery q(datos_.DB(),
                         QStringLiteral("INSERT INTO EVENTO_PRUEBA (evento_id, prueba_id, orden) VALUES (:e, :p, :o)"));
    for (int i = 0; i < Pruebas.size(); ++i) {
        // A race listed twice keeps its first place; the order stays 1..n over the rows stored.
        platform::SqlTransaction fila(datos_.DB());
        // A row the database refuses is skipped and the loop goes on. Any exception other than
        // SqlError leaves the method before the outer commit.
        try {
            q.Bind(kEvento, id).Bind(QStringLiteral(":p"), Pruebas[i].second).Bind(QStringLiteral(":o"), i + 1).Exec();
            fila.Commit();
        } catch (const platform::SqlError &) {
        }
    }
    t.Commit();
}

// An id that is not in the list returns without asking anything. Yes deletes the race itself,
// while No removes only its link to this event.
void TEvento::QuitarPrueba(int pruebaId)
{
    int indice = -1;
    for (int i = 0; i < Pruebas.size(); ++i)
        if (Pruebas[i].second == pruebaId)
            indice = i;
    if (indice < 0)
        return;
    const platform::Button respuesta = platform::Prompt(
        platform::PromptKind::Warning,
        platform::Translate("El evento incluye la prueba %1. ¿Desea eliminar también la configuración y resultados de "
                            "esta prueba?")
            .arg(Pruebas[indice].first),
        {platform::Button::Yes, platform::Button::No, platform::Button::Cancel});
    // Any answer other than Yes or No counts as a cancel, and it is raised before the database is
    // touched.
    if (respuesta != platform::Button::Yes && respuesta != platform::Button::No)
        throw EEliminacionCancelada(platform::Translate("Eliminación cancelada"));
    // Deleting the race takes it out of every event in the same transaction.
    if (respuesta == platform::Button::Yes)
        datos_.EliminarPrueba(nullptr, pruebaId);
    else
        platform::SqlExec(datos_.DB(),
                          QStringLiteral("DELETE FROM EVENTO_PRUEBA WHERE evento_id=:e COLLATE NOCASE AND prueba_id=:p"),
                          {{kEvento, GuidATexto(evento_id)}, {QStringLiteral(":p"), pruebaId}});
    // Comes last so that an exception from either branch leaves the list unchanged.
    Pruebas.removeAt(indice);
}

void TEvento::Eliminar()
{
    // Works on a copy because QuitarPrueba removes entries from Pruebas, which would upset a loop
    // over the list itself. A cancel at any race leaves the loop by exception, so the event row
    // stays, while the races already answered for remain removed.
    const QList<TPruebaEvento> pruebas = Pruebas;
    for (const auto &p : pruebas)
        QuitarPrueba(p.second);
    platform::SqlExec(datos_.DB(), QStringLiteral("DELETE FROM EVENTO WHERE evento_id=:e COLLATE NOCASE"),
                      {{kEvento, GuidATexto(evento_id)}});
}

// Goes by the race links stored in the database, not by Pruebas, so unsaved changes to the list do
// not count.
int TEvento::MaxNumeracion() const
{
    return int(platform::SqlInteger(datos_.DB(),
                                    QStringLiteral("SELECT MAX(numeracion) FROM CARRERA c INNER JOIN EVENTO_PRUEBA ep ON "
                                                   "ep.prueba_id=c.prueba_id WHERE ep.evento_id=:e COLLATE NOCASE"),
                                    {{kEvento, GuidATexto(evento_id)}}));
}

// Builds the array's contents without the brackets, which ExportarJSON adds; no races give an
// empty text. Each race costs one query for its GUID. The name has no quotes in the pattern
// because TextoJSON supplies them.
QString TEvento::PruebasJSON() const
{
    QStringList items;
    for (const auto &p : Pruebas)
        items << QStringLiteral("{\"raceid\":\"%1\",\"name\":%2}")
                     .arg(GuidAHex(datos_.LeerGuidPrueba(p.second)), TextoJSON(p.first));
    return items.join(QLatin1Char(','));
}

void TEvento::ExportarJSON(QStringList *lista) const
{
    QDir().mkpath(QDir(datos_.Carpeta()).filePath(QStringLiteral("events")));
    QStringList propia;
    // With a caller's list, lines from earlier calls are still in it, so the file written below
    // holds them all, ending with this event's line.
    QStringList &l = lista ? *lista : propia;
    l.append(QStringLiteral("{ \"id\": \"%1\", \"name\": %2, \"races\": [%3] }")
                 .arg(GuidATexto(evento_id), TextoJSON(nombre), PruebasJSON()));
    GrabarTextoFichero(QDir(Carpeta()).filePath(QStringLiteral("event.json")), l.join(QLatin1Char('\n')) + QLatin1Char('\n'),
                       true);
}

}  // namespace manager
