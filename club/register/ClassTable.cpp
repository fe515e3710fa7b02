/*
 * Keeps the racing classes in table CLASE through bound SQL, and clears the references that
 * drivers and transponders hold to a class before its row goes. Names pass one shared check before
 * they are written, so a blank name throws with nothing stored. Adding and deleting run several
 * statements inside one transaction each, completed by Commit. A class id of 0 in the driver
 * tables stands for no class.
 */
#include "ClassTable.h"

#include "Exception.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uDataModel.h"

namespace timing {

namespace {

QString NombreClaseValido(const QString &nombre)
{
    const QString limpio = nombre.trimmed();
    if (limpio.isEmpty())
        throw platform::Exception(platform::Translate("Debe dar un nombre a la clase"));
    return limpio;
}

}  // namespace

std::vector<FilaClase> TTablaClases::Leer() const
{
    std::vector<FilaClase> filas;
    // The first sort key is 0 for rows with an order and 1 for null ones, so null orders come
    // last.
    platform::SqlQuery q(db_, QStringLiteral("SELECT clase_id, orden, nombre, voz FROM CLASE "
                                             "ORDER BY orden IS NULL, orden, clase_id"));
    q.Exec();
    while (q.Next())
        filas.push_back({q.Value(0).toInt(), q.Value(1).toInt(), q.Value(2).toString(), q.Value(3).toString()});
    return filas;
}

int TTablaClases::Agregar(const QString &nombre, const QString &voz)
{
    const QString limpio = NombreClaseValido(nombre);
    platform::SqlTransaction t(db_);
    // COALESCE makes an empty table give 0, so the first class gets 1; with orders 1, 2 and 5 the
    // next is 6, since gaps are not filled.
    const int orden = int(platform::SqlInteger(db_, QStringLiteral("SELECT COALESCE(MAX(orden), 0) FROM CLASE"))) + 1;
    const int id = int(platform::SqlInsert(db_, QStringLiteral("INSERT INTO CLASE (nombre, orden, voz) "
                                                               "VALUES (:nombre, :orden, :voz)"),
                                           {{QStringLiteral(":nombre"), limpio},
                                            {QStringLiteral(":orden"), orden},
                                            {QStringLiteral(":voz"), voz.trimmed()}}));
    t.Commit();
    return id;
}

void TTablaClases::Guardar(const FilaClase &fila)
{
    platform::SqlExec(db_, QStringLiteral("UPDATE CLASE SET nombre=:nombre, orden=:orden, voz=:voz WHERE clase_id=:id"),
                      {{QStringLiteral(":nombre"), NombreClaseValido(fila.nombre)},
                       {QStringLiteral(":orden"), fila.orden},
                       {QStringLiteral(":voz"), fila.voz.trimmed()},
                       {QStringLiteral(":id"), fila.id}});
}

int TTablaClases::UsosEnPilotos(int id) const
{
    // A driver and a transponder of his in the class count separately: 2 drivers and 3
    // transponders give 5.
    const platform::SqlBindings b{{QStringLiteral(":id"), id}};
    return int(platform::SqlInteger(db_, QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE clase=:id"), b) +
               platform::SqlInteger(db_, QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE clase=:id"), b));
}

QString TTablaClases::Eliminar(int id, const QString &nombre)
{
    platform::SqlTransaction t(db_);
    manager::TDataModel modelo(db_);
    // The guard runs before the first write, so a refused deletion leaves here with the rows
    // untouched.
    if (QString mensaje = modelo.ComprobarBorrarClase(id, nombre); !mensaje.isEmpty())
        return mensaje;
    const platform::SqlBindings b{{QStringLiteral(":id"), id}};
    platform::SqlExec(db_, QStringLiteral("UPDATE PILOTO SET clase=0 WHERE clase=:id"), b);
    platform::SqlExec(db_, QStringLiteral("UPDATE TRANSPONDER_PILOTO SET clase=0 WHERE clase=:id"), b);
    platform::SqlExec(db_, QStringLiteral("DELETE FROM CLASE WHERE clase_id=:id"), b);
    t.Commit();
    return {};
}

}  // namespace timing
