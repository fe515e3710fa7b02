/*
 * Loads driver records with their pictures, extra transponders and team members, and works out
 * what a save writes back for pictures and transponders. Loading is recursive: TCoche::Cargar
 * reads the row and calls CargarMiembros, which for a team goes through CargarMiembrosEquipo and
 * back into Cargar for each member. One set of team ids travels along this path and stops teams
 * that contain each other from looping.
 */
#include "FichaPiloto.h"

#include "SqlQuery.h"
#include "uFotos.h"

#include <QStringList>

#include <stdexcept>

namespace manager::uFrmCoche {

bool TCoche::Cargar(const QSqlDatabase &db, int idPiloto)
{
    QSet<int> cadena;
    return Cargar(db, idPiloto, cadena);
}

void TCoche::CargarMiembros(const QSqlDatabase &db)
{
    QSet<int> cadena;
    CargarMiembros(db, cadena);
}

bool TCoche::Cargar(const QSqlDatabase &db, int idPiloto, QSet<int> &cadena)
{
    // The class name comes from a subquery, so a driver whose class has no row still yields his
    // record, with an empty class name.
    platform::SqlQuery q(db, QStringLiteral("SELECT *, (SELECT nombre FROM CLASE WHERE clase_id=p.clase) AS claseNombre "
                                            "FROM PILOTO p WHERE piloto_id=:id"));
    q.Bind(QStringLiteral(":id"), idPiloto).Exec();
    if (!q.Next())
        return false;
    const auto texto = [&q](const char *c) { return q.Value(QString::fromLatin1(c)).toString().trimmed(); };
    const auto entero = [&q](const char *c) { return q.Value(QString::fromLatin1(c)).toInt(); };
    Id = idPiloto;
    Nombre = texto("nombre");
    Nick = texto("nick");
    NombreTTS = texto("nombre_tts");
    Club = texto("club");
    Transponder = texto("transponder");
    IsoPais = texto("iso_pais");
    Abreviado = texto("shortname");
    Color = platform::StringToColor(texto("color"), 0);
    Frecuencia = entero("frecuencia");
    F1 = entero("f1");
    F2 = entero("f2");
    F3 = entero("f3");
    Ranking = entero("ranking");
    Clase = entero("clase");
    Licencia = q.Value(QStringLiteral("licencia")).toString();
    Activo = q.Value(QStringLiteral("activo")).toString() == QLatin1String("S");
    EsEquipo = entero("es_equipo") != 0;
    // The shown picture starts as the very one read from the stored bytes, so a freshly loaded
    // record counts as unchanged even when its bytes could not be read.
    const auto imagen = [&q](const char *columna, QImage &mostrada, ImagenGuardada &guardada) {
        guardada.bytes = q.Value(QString::fromLatin1(columna)).toByteArray();
        guardada.imagen = CargarFoto(guardada.bytes);
        mostrada = guardada.imagen;
    };
    imagen("foto", Foto, FotoGuardada);
    imagen("bandera", Bandera, BanderaGuardada);
    NombreClase = texto("claseNombre");
    // Every column has been read by here; the calls below open queries of their own on the same
    // connection.
    q.Finish();
    Transponders = CargarTransponders(db, idPiloto);
    CargarMiembros(db, cadena);
    return true;
}

void TCoche::CargarMiembros(const QSqlDatabase &db, QSet<int> &cadena)
{
    // Emptied first, so a record that is no team, or has no id yet, ends up without members.
    Miembros.clear();
    if (EsEquipo && Id != 0)
        Miembros = CargarMiembrosEquipo(db, Id, cadena);
}

bool ImagenCambiada(const QImage &imagen, const ImagenGuardada &guardada)
{
    // Two empty pictures are equal; pictures of one format and size compare their pixels.
    return !(imagen == guardada.imagen);
}

QByteArray BytesImagen(const QImage &imagen, const ImagenGuardada &guardada)
{
    if (!ImagenCambiada(imagen, guardada))
        return guardada.bytes;
    if (imagen.isNull())
        return {};
    QByteArray bytes = GuardarFoto(imagen);
    // Returning the empty array would look like a cleared picture and lose the new one, so the
    // save fails instead.
    if (bytes.isEmpty())
        throw std::runtime_error("the picture could not be stored as a JPEG");
    return bytes;
}

std::vector<std::shared_ptr<TCoche>> CargarMiembrosEquipo(const QSqlDatabase &db, int idEquipo, QSet<int> &cadena)
{
    std::vector<std::shared_ptr<TCoche>> miembros;
    // With team 5 holding 7 and 7 holding 5, loading 5 gives 7 as a member and 5 again beneath it;
    // the set is then {5, 7}, so that inner 5 gets no members.
    if (cadena.contains(idEquipo))
        return miembros;
    cadena.insert(idEquipo);
    // Read whole before the members load: each opens queries of its own.
    QList<QPair<int, QString>> filas;
    {
        platform::SqlQuery q(db, QStringLiteral("SELECT id_miembro, transponder FROM PILOTO_EQUIPO WHERE id_equipo=:e"));
        q.Bind(QStringLiteral(":e"), idEquipo).Exec();
        while (q.Next())
            filas.append({q.Value(0).toInt(), q.Value(1).toString().trimmed()});
    }
    for (const auto &[id, transponder] : filas) {
        if (id == 0)
            continue;
        auto miembro = std::make_shared<TCoche>();
        miembro->Cargar(db, id, cadena);
        // Set after Cargar, which fills in the driver's own transponder: within a team the code of
        // the team's row wins.
        miembro->Transponder = transponder;
        miembros.push_back(std::move(miembro));
    }
    // The set holds only the path down to the current team, not each team met, so one team can
    // still be loaded in full in two separate branches.
    cadena.remove(idEquipo);
    return miembros;
}

QList<timing::TTransponderExtra> CargarTransponders(const QSqlDatabase &db, int idPiloto)
{
    QList<timing::TTransponderExtra> lista;
    platform::SqlQuery q(db, QStringLiteral("SELECT transponder, descripcion, clase FROM TRANSPONDER_PILOTO WHERE "
                                            "piloto_id=:id"));
    q.Bind(QStringLiteral(":id"), idPiloto).Exec();
    while (q.Next())
        lista.append({q.Value(0).toString().trimmed(), q.Value(1).toString().trimmed(), q.Value(2).toInt()});
    return lista;
}

void GuardarTransponders(const QSqlDatabase &db, int idPiloto, const QList<timing::TTransponderExtra> &lista)
{
    platform::SqlBindings borrar{{QStringLiteral(":id"), idPiloto}};
    QStringList marcas;
    for (qsizetype i = 0; i < lista.size(); ++i) {
        marcas << QStringLiteral(":t%1").arg(i);
        borrar.append({marcas.last(), lista[i].codigo});
    }
    QString sql = QStringLiteral("DELETE FROM TRANSPONDER_PILOTO WHERE piloto_id=:id");
    // Two listed codes add the markers :t0 and :t1. An empty list adds no condition, since
    // standard SQL has no empty IN (), and so all the driver's rows go.
    if (!marcas.isEmpty())
        sql += QStringLiteral(" AND NOT transponder IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    platform::SqlExec(db, sql, borrar);
    QSet<QString> escritos;
    for (const timing::TTransponderExtra &t : lista) {
        if (escritos.contains(t.codigo))
            continue;
        escritos.insert(t.codigo);
        const platform::SqlBindings b{{QStringLiteral(":id"), idPiloto},
                                      {QStringLiteral(":tx"), t.codigo},
                                      {QStringLiteral(":d"), t.descripcion},
                                      {QStringLiteral(":c"), t.clase}};
        platform::SqlQuery u(db, QStringLiteral("UPDATE TRANSPONDER_PILOTO SET descripcion=:d, clase=:c WHERE "
                                                "piloto_id=:id AND transponder=:tx"));
        // The insert follows only when the update touched no row, so a code already stored keeps
        // its row. Both statements take the same four bindings.
        if (u.Bind(b).Exec().RowsAffected() == 0)
            platform::SqlExec(db, QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) "
                                                 "VALUES (:id, :tx, :d, :c)"),
                              b);
    }
}

}  // namespace manager::uFrmCoche
