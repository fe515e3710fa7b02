#pragma once

// The manager's driver record: one row of the drivers table with its team members, as the driver dialog and the
// team entries use it. Its unit name qualifies it, since the manager's chart car is also a TCoche.

#include "VclColor.h"

#include <QImage>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

namespace manager::uFrmCoche {

class TCoche {
public:
    int Id = 0;  // 0: not stored yet
    QString Nombre, Nick, NombreTTS, Club;
    QString Transponder;
    QString AliasTransponder;
    int Frecuencia = 0, F1 = 0, F2 = 0, F3 = 0;
    int Ranking = 0;
    QImage Bandera, Foto;
    QString Licencia;
    QString IsoPais;
    QString Abreviado;
    platform::TColor Color = 0;
    bool Activo = true;
    bool EsEquipo = false;
    int Clase = 0;
    QString NombreClase;
    // The team members, in the order of their rows.
    std::vector<std::shared_ptr<TCoche>> Miembros;

    // Fills the record from the driver's row; no row leaves it unchanged (false). A team's members are loaded too.
    bool Cargar(const QSqlDatabase &db, int idPiloto);
    // A team record's members: a record per `PILOTO_EQUIPO` row with a member id, each with the row's transponder.
    void CargarMiembros(const QSqlDatabase &db);
    // The same inside a team being loaded: `cadena` holds the ids of the teams above this record, and a team that
    // holds itself, directly or through another, is not entered again.
    bool Cargar(const QSqlDatabase &db, int idPiloto, QSet<int> &cadena);
    void CargarMiembros(const QSqlDatabase &db, QSet<int> &cadena);
};

// The members of a team as its `PILOTO_EQUIPO` rows give them (rows with member id 0 are skipped), each loaded from
// the drivers table with the row's trimmed transponder.
std::vector<std::shared_ptr<TCoche>> CargarMiembrosEquipo(const QSqlDatabase &db, int idEquipo, QSet<int> &cadena);

}  // namespace manager::uFrmCoche
