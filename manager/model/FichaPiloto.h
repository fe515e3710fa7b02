#pragma once

// The manager's driver record: one row of the drivers table with its team members, as the driver dialog and the
// team entries use it. Its unit name qualifies it, since the manager's chart car is also a TCoche.

#include "TransponderExtra.h"
#include "VclColor.h"

#include <QImage>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <vector>

namespace manager::uFrmCoche {

// A picture as the driver's row holds it: the stored bytes, and the picture read from them (empty when they are
// no JPEG or are damaged).
struct ImagenGuardada {
    QByteArray bytes;
    QImage imagen;
};

class TCoche {
public:
    int Id = 0;  // 0: not stored yet
    QString Nombre, Nick, NombreTTS, Club;
    QString Transponder;
    QString AliasTransponder;
    int Frecuencia = 0, F1 = 0, F2 = 0, F3 = 0;
    int Ranking = 0;
    QImage Bandera, Foto;
    // What the row held when the record was loaded or last written: a save keeps these bytes while the picture is
    // the one read from them, so a stored picture is never encoded again nor lost because it could not be read.
    ImagenGuardada BanderaGuardada, FotoGuardada;
    QString Licencia;
    QString IsoPais;
    QString Abreviado;
    platform::TColor Color = 0;
    bool Activo = true;
    bool EsEquipo = false;
    int Clase = 0;  // 0 or -1: no class
    QString NombreClase;
    // The driver's own transponders (TRANSPONDER_PILOTO), each with its description and class.
    QList<timing::TTransponderExtra> Transponders;
    // The team members, in the order of their rows.
    std::vector<std::shared_ptr<TCoche>> Miembros;

    // Fills the record from the driver's row with his transponders; no row leaves it unchanged (false). A team's
    // members are loaded too.
    bool Cargar(const QSqlDatabase &db, int idPiloto);
    // A team record's members: a record per `PILOTO_EQUIPO` row with a member id, each with the row's transponder.
    void CargarMiembros(const QSqlDatabase &db);
    // The same inside a team being loaded: `cadena` holds the ids of the teams above this record, and a team that
    // holds itself, directly or through another, is not entered again.
    bool Cargar(const QSqlDatabase &db, int idPiloto, QSet<int> &cadena);
    void CargarMiembros(const QSqlDatabase &db, QSet<int> &cadena);
};

// True while the picture is not the one read from the stored bytes (an empty picture over bytes that could not be
// read is the stored one).
bool ImagenCambiada(const QImage &imagen, const ImagenGuardada &guardada);
// The bytes a save stores for the picture: the stored ones while it is unchanged, none when it was cleared, else
// the picture as a new JPEG. Throws when a new picture cannot be encoded.
QByteArray BytesImagen(const QImage &imagen, const ImagenGuardada &guardada);

// The members of a team as its `PILOTO_EQUIPO` rows give them (rows with member id 0 are skipped), each loaded from
// the drivers table with the row's trimmed transponder.
std::vector<std::shared_ptr<TCoche>> CargarMiembrosEquipo(const QSqlDatabase &db, int idEquipo, QSet<int> &cadena);

// The driver's rows of TRANSPONDER_PILOTO in the order stored: code and description trimmed (empty for NULL), class.
QList<timing::TTransponderExtra> CargarTransponders(const QSqlDatabase &db, int idPiloto);
// Makes the driver's rows of TRANSPONDER_PILOTO equal to the list: rows of other codes go, listed codes are updated
// or added (the first of a code repeated in the list wins). The caller holds the transaction.
void GuardarTransponders(const QSqlDatabase &db, int idPiloto, const QList<timing::TTransponderExtra> &lista);

}  // namespace manager::uFrmCoche
