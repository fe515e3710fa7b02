#pragma once

// The racing classes as the options window edits them: the rows of table CLASE, read, added, changed and deleted
// with bound statements.

#include <QSqlDatabase>
#include <QString>

#include <vector>

namespace timing {

struct FilaClase {
    int id = 0;
    int orden = 0;
    QString nombre;
    QString voz;  // the class name as spoken; empty: the name
};

class TTablaClases {
public:
    explicit TTablaClases(QSqlDatabase db) : db_(std::move(db)) {}

    // Every class by its order, then by id.
    std::vector<FilaClase> Leer() const;
    // A new class after the last in order; gives its id from the insert. A name that is empty after trimming
    // throws and adds nothing.
    int Agregar(const QString &nombre, const QString &voz = {});
    // Name, order and spoken name of the row with that id; names are trimmed. An empty name throws and changes
    // nothing.
    void Guardar(const FilaClase &fila);
    // How many drivers and driver transponders carry the class.
    int UsosEnPilotos(int id) const;
    // The guard's message when a championship, meeting, entry or run uses the class, and nothing is deleted.
    // Otherwise, in one transaction, the drivers and transponders that carried the class are left without one and
    // the class is deleted; gives the empty text.
    QString Eliminar(int id, const QString &nombre);

private:
    QSqlDatabase db_;
};

}  // namespace timing
