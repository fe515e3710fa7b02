#pragma once

// The drivers window's list without a window: the query of its search fields and modes, the sort of a title
// click, and the deletion of chosen drivers.

#include "SqlQuery.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace timing {

struct FiltroPilotos {
    QString nombre;        // part of the name or nick, without regard to case or accents
    QString transponder;   // the main transponder or one of the driver's own
    int idEquipo = 0;      // the team being edited: neither it nor its members are listed
    QList<int> excluidos;  // driver ids of the race's cars
    bool soloActivos = false;
};

struct ConsultaPilotos {
    QString sql;
    platform::SqlBindings valores;
};

// The columns the list may be sorted by, as the grid shows them.
bool CampoOrdenPilotos(const QString &campo);

// The grid's columns of PILOTO (the id first) with the filter's conditions, every value bound, ordered by `orden` (a column of the
// table, "ASC" or "DESC"); an order that is not a column of the list sorts by name.
ConsultaPilotos ConsultaListaPilotos(const FiltroPilotos &filtro, const QString &orden = QStringLiteral("nombre"));

// The sort after a click on a column's title: descending when the list is sorted by that column ascending,
// otherwise ascending.
QString SiguienteOrden(const QString &actual, const QString &campo);

// Deleting drivers: refused, with nothing changed, when one of them has registrations in a race meeting (its id is
// returned); otherwise their practices with their laps and results, their extra transponders, their team rows and
// the drivers go in one transaction (0 is returned).
int EliminarPilotos(const QSqlDatabase &db, const QList<int> &ids);

}  // namespace timing
