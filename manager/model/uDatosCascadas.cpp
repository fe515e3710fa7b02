// The data module's resets, deletion cascades and race duplication: one transaction each.

#include "uDatos.h"

#include "CursorEspera.h"
#include "SqlModelo.h"
#include "Translate.h"
#include "uDatosUtil.h"
#include "uManga.h"
#include "uPrueba.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlRecord>

namespace manager {

namespace {

// Clears, deletes and copies the rows that hang from a race event (PRUEBA) or a whole
// championship. Heat, final and result rows mostly carry an entry id rather than the event id, so
// most statements reach them through a subquery on INSCRIPCION_PRUEBA. That makes order matter:
// dependent rows go while the entries that identify them still exist. Resets keep the entries and
// zero their columns, while the Eliminar methods remove everything down to the parent row.
// DuplicarPrueba walks the same tables the other way, giving every copied entry a new id and
// hanging its copied rows from it. Folders on disk are touched after the commit, outside the
// transaction.
const QString kPc = QStringLiteral(":p");
const QString kEntradasPrueba = QStringLiteral("(SELECT inscripcion_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p)");

// Runs any statement whose one parameter is :p, UPDATEs as well as DELETEs. SQL that appends
// kEntradasPrueba already contains :p, so it needs no further binding; statements with a second
// parameter call SqlExec directly.
void BorrarDePrueba(const QSqlDatabase &db, const QString &sql, int pruebaId) { SqlExec(db, sql, {{kPc, pruebaId}}); }

// The table's columns but the given ones, as the database has them.
QStringList ColumnasMenos(const QSqlDatabase &db, const QString &tabla, const QStringList &fuera)
{
    // Asking the database instead of listing names here means that a column added to the table
    // later is copied without touching this code. Names are compared without regard to case, since
    // the database may report them in another case than the one written by the caller.
    QStringList columnas;
    const QSqlRecord registro = db.record(tabla);
    for (int i = 0; i < registro.count(); ++i)
        if (!fuera.contains(registro.fieldName(i), Qt::CaseInsensitive))
            columnas << registro.fieldName(i);
    return columnas;
}

}  // namespace

// Takes an event back to the state before its heats. Entries and finals survive: results of
// tipo_carrera 1, the type ReiniciarFinales deletes, are left alone, and so are the final position
// and the points on the entry.
void TDatos::ReiniciarMangas(int pruebaId)
{
    SqlTransaction t(DB());
    BorrarDePrueba(DB(), QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE tipo_carrera<>1 AND inscripcion_id IN ") + kEntradasPrueba,
                   pruebaId);
    // Clears the heat position and the q0 to q5 values with their car numbers, all kept on the
    // entry row itself.
    BorrarDePrueba(DB(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_manga=0, q0=0, dorsalq0=0, q1=0, dorsalq1=0, "
                                        "q2=0, dorsalq2=0, q3=0, dorsalq3=0, q4=0, dorsalq4=0, q5=0, dorsalq5=0 WHERE "
                                        "prueba_id=:p"),
                   pruebaId);
    // The rows of INSCRIPCION_MANGA stay and only lose their heat and car number, so each entry
    // keeps its row per stage for a later draw.
    BorrarDePrueba(DB(), QStringLiteral("UPDATE INSCRIPCION_MANGA SET manga=0, dorsal=0 WHERE inscripcion_id IN ") + kEntradasPrueba,
                   pruebaId);
    t.Commit();
}

// Does exactly the same as ReiniciarMangas, so any change there also applies here.
void TDatos::ReiniciarPremangas(int pruebaId) { ReiniciarMangas(pruebaId); }

// Undoes one round: deletes the tipo_carrera 2 results of the race numbers in series, then takes
// the entries out of their heats for the stage etapa. An empty list deletes no results but still
// clears the heats.
void TDatos::BorrarResultadosRonda(int pruebaId, int etapa, const QList<int> &series)
{
    SqlTransaction t(DB());
    for (int n : series)
        SqlExec(DB(), QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE numero_carrera=:n AND tipo_carrera=2 AND inscripcion_id IN ") +
                          kEntradasPrueba,
                {{QStringLiteral(":n"), n}, {kPc, pruebaId}});
    // Only manga is zeroed; the car number in dorsal stays, unlike in ReiniciarMangas. The filter
    // on clasificatoria keeps the heats of other stages.
    SqlExec(DB(), QStringLiteral("UPDATE INSCRIPCION_MANGA SET manga=0 WHERE clasificatoria=:s AND inscripcion_id IN ") + kEntradasPrueba,
            {{QStringLiteral(":s"), etapa}, {kPc, pruebaId}});
    t.Commit();
}

// Resets one finals series when serie is 0 or more, or all the finals of the event when it is
// negative.
void TDatos::ReiniciarFinales(int pruebaId, int serie)
{
    SqlTransaction t(DB());
    if (serie >= 0) {
        // Series count from 0 but race numbers from 1, hence the + 1: serie 0 deletes the results
        // with numero_carrera 1, while its INSCRIPCION_FINAL rows are matched below with serie 0
        // itself.
        SqlExec(DB(), QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE tipo_carrera=1 AND numero_carrera=:n AND inscripcion_id IN ") +
                          kEntradasPrueba,
                {{QStringLiteral(":n"), serie + 1}, {kPc, pruebaId}});
        SqlExec(DB(), QStringLiteral("DELETE FROM INSCRIPCION_FINAL WHERE prueba_id=:p AND serie=:s"),
                {{kPc, pruebaId}, {QStringLiteral(":s"), serie}});
    } else {
        BorrarDePrueba(DB(), QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE tipo_carrera=1 AND inscripcion_id IN ") + kEntradasPrueba,
                       pruebaId);
        BorrarDePrueba(DB(), QStringLiteral("DELETE FROM INSCRIPCION_FINAL WHERE prueba_id=:p"), pruebaId);
        // Final position, final and points are held once per entry, not per series, so they are
        // zeroed only when all the finals go.
        BorrarDePrueba(DB(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_final=0, final=0, puntos=0 WHERE prueba_id=:p"),
                       pruebaId);
    }
    t.Commit();
}

// A negative tipoCarrera means every type, so type 0 can still be asked for by its own number. A
// single statement runs in either case, which is why no transaction is opened.
void TDatos::BorrarResultadosTipo(int pruebaId, int tipoCarrera)
{
    if (tipoCarrera >= 0)
        SqlExec(DB(), QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE tipo_carrera=:t AND inscripcion_id IN ") + kEntradasPrueba,
                {{QStringLiteral(":t"), tipoCarrera}, {kPc, pruebaId}});
    else
        BorrarDePrueba(DB(), QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE inscripcion_id IN ") + kEntradasPrueba, pruebaId);
}

// Type, race number and group must all match, so other groups of the same race number keep their
// results. The event comes from the Manga of the series, not from a separate argument.
void TDatos::BorrarResultadosSerie(const TSerie &serie)
{
    SqlExec(DB(),
            QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE tipo_carrera=:t AND numero_carrera=:n AND grupo=:g AND "
                           "inscripcion_id IN ") +
                kEntradasPrueba,
            {{QStringLiteral(":t"), serie.Manga.tipo_carrera},
             {QStringLiteral(":n"), serie.numero_carrera},
             {QStringLiteral(":g"), serie.Manga.numero},
             {kPc, serie.Manga.PruebaId()}});
}

void TDatos::BorrarCarreras(int pruebaId)
{
    BorrarDePrueba(DB(), QStringLiteral("DELETE FROM CARRERA WHERE prueba_id=:p"), pruebaId);
}

// Deletes an event with all its rows and then its folder. The folder is worked out first, because
// the name it is checked against is read from the PRUEBA row that is about to go.
void TDatos::EliminarPrueba(const TCampeonato *campeonato, int pruebaId)
{
    CursorEspera cursor;
    QString carpeta;
    try {
        TPrueba p(*this, campeonato);
        p.prueba_id = pruebaId;
        // When the event cannot be loaded or has no name, carpeta stays empty and nothing is
        // removed from disk at the end.
        if (p.Cargar() && !p.nombre.isEmpty())
            carpeta = p.Carpeta();
    } catch (const std::exception &) {
        // The rows go all the same.
    }
    SqlTransaction t(DB());
    // The order is binding. Finals, heats and results are found through INSCRIPCION_PRUEBA, and
    // laps through CARRERA, so those two tables are emptied only after their dependents. Deleting
    // the entries first would make the subqueries return nothing and leave orphan rows.
    for (const QString &sql : QStringList{
             QStringLiteral("DELETE FROM INSCRIPCION_FINAL WHERE prueba_id=:p OR inscripcion_id IN ") + kEntradasPrueba,
             QStringLiteral("DELETE FROM INSCRIPCION_MANGA WHERE inscripcion_id IN ") + kEntradasPrueba,
             QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE inscripcion_id IN ") + kEntradasPrueba,
             QStringLiteral("DELETE FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p"),
             QStringLiteral("DELETE FROM VUELTA WHERE carrera_id IN (SELECT carrera_id FROM CARRERA WHERE prueba_id=:p)"),
             QStringLiteral("DELETE FROM CARRERA WHERE prueba_id=:p"),
             QStringLiteral("DELETE FROM EVENTO_PRUEBA WHERE prueba_id=:p"),
             QStringLiteral("DELETE FROM PRUEBA WHERE prueba_id=:p"),
         })
        BorrarDePrueba(DB(), sql, pruebaId);
    t.Commit();
    // Reached only once the commit has gone through: an exception in the SQL leaves the method
    // earlier, with the files still in place.
    if (!carpeta.isEmpty())
        EliminarCarpeta(carpeta, Carpeta());
}

// Applies the cascade of EliminarPrueba to every event of the championship at once, then removes
// the driver groups and the championship itself.
void TDatos::EliminarCampeonato(int campeonatoId)
{
    CursorEspera cursor;
    const QString pruebas = QStringLiteral("(SELECT prueba_id FROM PRUEBA WHERE campeonato_id=:c)");
    // Nested subqueries, entries within events within the championship, so :c is the only value
    // any statement needs.
    const QString entradas = QStringLiteral("(SELECT inscripcion_id FROM INSCRIPCION_PRUEBA WHERE prueba_id IN ") + pruebas +
                             QLatin1Char(')');
    SqlTransaction t(DB());
    // PRUEBA is emptied after everything found through it, and GRUPO_CAMPEONATO after the driver
    // links that are looked up by its ids. Moving either up would strand the rows that depend on
    // it.
    for (const QString &sql : QStringList{
             QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE inscripcion_id IN ") + entradas,
             QStringLiteral("DELETE FROM INSCRIPCION_MANGA WHERE inscripcion_id IN ") + entradas,
             QStringLiteral("DELETE FROM INSCRIPCION_FINAL WHERE prueba_id IN ") + pruebas + QStringLiteral(" OR inscripcion_id IN ") + entradas,
             QStringLiteral("DELETE FROM INSCRIPCION_PRUEBA WHERE prueba_id IN ") + pruebas,
             QStringLiteral("DELETE FROM VUELTA WHERE carrera_id IN (SELECT carrera_id FROM CARRERA WHERE prueba_id IN ") + pruebas +
                 QLatin1Char(')'),
             QStringLiteral("DELETE FROM CARRERA WHERE prueba_id IN ") + pruebas,
             QStringLiteral("DELETE FROM EVENTO_PRUEBA WHERE prueba_id IN ") + pruebas,
             QStringLiteral("DELETE FROM PRUEBA WHERE campeonato_id=:c"),
             QStringLiteral("DELETE FROM PILOTO_GRUPO_CAMPEONATO WHERE grupo_campeonato_id IN (SELECT grupo_campeonato_id FROM "
                            "GRUPO_CAMPEONATO WHERE campeonato_id=:c)"),
             QStringLiteral("DELETE FROM GRUPO_CAMPEONATO WHERE campeonato_id=:c"),
             QStringLiteral("DELETE FROM CAMPEONATO WHERE campeonato_id=:c"),
         })
        SqlExec(DB(), sql, {{QStringLiteral(":c"), campeonatoId}});
    t.Commit();
    // The folder stays: the caller asks the user about it.
}

// Copies an event under a new name with its entries, heats, finals and results, and returns the
// new id. CARRERA, VUELTA and EVENTO_PRUEBA rows are not copied. Throws before writing anything if
// the source event does not exist.
int TDatos::DuplicarPrueba(const TCampeonato *campeonato, int pruebaId, const QString &nombre)
{
    TPrueba p(*this, campeonato);
    p.prueba_id = pruebaId;
    if (!p.Cargar())
        throw platform::Exception(platform::Translate("No existe la prueba %1").arg(pruebaId));
    // Taken before the name and id change below, since the same object p later gives the folder of
    // the copy.
    const QString carpetaAntigua = p.nombre.isEmpty() ? QString() : p.Carpeta();

    SqlTransaction t(DB());
    // With id 0 and a null GUID the loaded object no longer stands for the source event, so Grabar
    // stores it as a new one. Its id is read back afterwards.
    p.prueba_id = 0;
    p.guid_code = QUuid();
    p.nombre = nombre;
    p.Grabar();
    const int nueva = p.prueba_id;

    // Entries one by one, so that heat, final and result rows follow their own entry.
    const QStringList copiadas = ColumnasMenos(DB(), QStringLiteral("INSCRIPCION_PRUEBA"),
                                                         {QStringLiteral("inscripcion_id"), QStringLiteral("prueba_id")});
    // With columns a and b the statement below becomes INSERT INTO INSCRIPCION_PRUEBA
    // (prueba_id,a,b) SELECT :n,a,b. The same list on both sides keeps each value in its own
    // column, and leaving out inscripcion_id lets the database assign it.
    const QString columnas = copiadas.join(QLatin1Char(','));
    // The ids are collected before any insert, in ascending order, so the copies are created in
    // the order of the originals.
    QList<int> antiguas;
    {
        SqlQuery q(DB(), QStringLiteral("SELECT inscripcion_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p ORDER BY inscripcion_id"));
        q.Bind(kPc, pruebaId).Exec();
        while (q.Next())
            antiguas << q.Value(0).toInt();
    }
    // The column names are the table's own, as the database gives them.
    SqlQuery entrada(DB(), QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id,") + columnas + QStringLiteral(") SELECT :n,") +
                               columnas + QStringLiteral(" FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:o"));
    // The columns of this and the next two statements are written out by hand, unlike those of the
    // entries: a column added to these tables has to be added here too, in both lists.
    SqlQuery mangas(DB(), QStringLiteral("INSERT INTO INSCRIPCION_MANGA (inscripcion_id, clasificatoria, manga, dorsal) SELECT "
                                         ":i, clasificatoria, manga, dorsal FROM INSCRIPCION_MANGA WHERE inscripcion_id=:o "
                                         "ORDER BY inscripcion_manga_id"));
    SqlQuery finales(DB(), QStringLiteral("INSERT INTO INSCRIPCION_FINAL (inscripcion_id, prueba_id, final, dorsal, posicion, "
                                          "serie) SELECT :i, :n, final, dorsal, posicion, serie FROM INSCRIPCION_FINAL WHERE "
                                          "inscripcion_id=:o"));
    SqlQuery resultados(DB(), QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, "
                                             "numero_corredor, posicion, numero_vueltas, tiempo_total, tiempo_medio, "
                                             "tiempo_mejor, vuelta_mejor, tramo, posicion_salida, descalificado, desviacionStd) "
                                             "SELECT :i, tipo_carrera, grupo, numero_carrera, numero_corredor, posicion, "
                                             "numero_vueltas, tiempo_total, tiempo_medio, tiempo_mejor, vuelta_mejor, tramo, "
                                             "posicion_salida, descalificado, desviacionStd FROM RESULTADO_CARRERA WHERE "
                                             "inscripcion_id=:o"));
    const QString kO = QStringLiteral(":o"), kI = QStringLiteral(":i"), kN = QStringLiteral(":n");
    for (int antigua : antiguas) {
        entrada.Bind(kN, nueva).Bind(kO, antigua).Exec();
        // The id of the copied entry links the three inserts that follow, so it must be read
        // before the next pass runs entrada again.
        const qint64 id = entrada.LastInsertId();
        mangas.Bind(kI, id).Bind(kO, antigua).Exec();
        finales.Bind(kI, id).Bind(kN, nueva).Bind(kO, antigua).Exec();
        resultados.Bind(kI, id).Bind(kO, antigua).Exec();
    }
    t.Commit();

    // p now carries the new name and id, so this is the folder of the copy. Files are copied only
    // if the source folder exists on disk; otherwise the duplicate has just its rows.
    const QString carpetaNueva = p.Carpeta();
    if (!carpetaAntigua.isEmpty() && !carpetaNueva.isEmpty() && QFileInfo(carpetaAntigua).isDir()) {
        QDir().mkpath(carpetaNueva);
        CopiarCarpetaPrueba(carpetaAntigua, carpetaNueva, Carpeta());
    }
    return nueva;
}

}  // namespace manager
