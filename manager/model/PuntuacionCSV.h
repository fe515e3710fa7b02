#pragma once

// Scoring tables as CSV files: the header "POS,POINTS", then one "place,points" line per row.

#include "ClasificacionPuntos.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace manager {

class TDatos;

// Places a scoring table may have: a few hundred at most in any real table.
inline constexpr int MaxPosicionesPuntuacion = 1000;

// The rows of a scoring-table file, or why its lines hold none.
struct TPuntuacionCSV {
    std::vector<TPuntos> filas;  // in file order, places as written
    QString error;               // empty when the lines are a table
};

// The lines of a CSV file: UTF-8 with or without byte order mark, else Windows-1252. Throws platform::FileError.
QStringList LeerLineasCSV(const QString &fichero);
// Checks the header (its first two fields POS and POINTS, any case), that the lines after it are no more than
// MaxPosicionesPuntuacion and that every one starts with two whole numbers; extra fields are ignored. The error
// names the first bad line, counting the header as line 1.
TPuntuacionCSV AnalizarPuntuacionCSV(const QStringList &lineas);
// The rows of a CSV file as AnalizarPuntuacionCSV gives them; a file of too many lines is refused without splitting
// them. Throws platform::FileError.
TPuntuacionCSV LeerPuntuacionCSV(const QString &fichero);
// Creates the table with one place per row and writes each row's points, in one transaction: a failure leaves no
// table behind and throws "Error cargando puntuación en la línea %d. %s". The new table's id.
int ImportarPuntuacion(TDatos &datos, const QString &nombre, const std::vector<TPuntos> &filas);
// "POS,POINTS" and one line per row of the table, by place. A failure while reading keeps the lines read before it
// and gives the message in `error`.
QStringList LineasPuntuacion(TDatos &datos, int idPuntuacion, const QString &nombre, QString *error = nullptr);

}  // namespace manager
