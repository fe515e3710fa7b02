#include "FichaPiloto.h"

#include "SqlQuery.h"
#include "uFotos.h"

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
    Foto = CargarFoto(q.Value(QStringLiteral("foto")).toByteArray());
    Bandera = CargarFoto(q.Value(QStringLiteral("bandera")).toByteArray());
    NombreClase = texto("claseNombre");
    q.Finish();
    CargarMiembros(db, cadena);
    return true;
}

void TCoche::CargarMiembros(const QSqlDatabase &db, QSet<int> &cadena)
{
    Miembros.clear();
    if (EsEquipo && Id != 0)
        Miembros = CargarMiembrosEquipo(db, Id, cadena);
}

std::vector<std::shared_ptr<TCoche>> CargarMiembrosEquipo(const QSqlDatabase &db, int idEquipo, QSet<int> &cadena)
{
    std::vector<std::shared_ptr<TCoche>> miembros;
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
        miembro->Transponder = transponder;
        miembros.push_back(std::move(miembro));
    }
    cadena.remove(idEquipo);
    return miembros;
}

}  // namespace manager::uFrmCoche
