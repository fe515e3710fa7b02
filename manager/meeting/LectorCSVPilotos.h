#pragma once

// Reading a CSV file of drivers for the entry import: the fields of each line and the rows they give.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace manager {

// The fields of a CSV line: blanks and control characters before and after a field are skipped; a field in double
// quotes runs to the next lone quote ("" stands for one); any other field ends at a comma or a blank; a comma at the
// end adds an empty last field; something other than a comma after a field starts the next one.
QStringList CamposCSV(const QString &linea);

// One of the ten transponder groups of the extended layout.
struct TGrupoTransponder {
    QString transponder, descripcion, claseId;
};

// A driver line of the file. `Id` is the stored driver's id, "0" for none, "X" for an ignored row.
struct TFilaImportacion {
    int numero = 0;  // the data line, from 1
    QString Id, Nombre, Apellidos, Club, Tx, F1, F2, F3, Nick, Ranking, Pais, Licencia, Voz, Equipo, Color, Abreviado,
        ClaseId;
    QList<TGrupoTransponder> Grupos;  // extended layout only
};

struct TLecturaCSV {
    QList<TFilaImportacion> Filas;
    QStringList Errores;
    bool Extendido = false;
    int Asignados = 0;
};

// Reads the data lines (the header already removed): UTF-8, else Windows-1252. A line of fewer than 8 fields is
// reported and skipped; the 100th report, or a line that ends inside a transponder group, stops the reading with a
// last report line; the rows before stay. `existe` tells whether a driver id is stored.
TLecturaCSV LeerCSVPilotos(const QList<QByteArray> &lineas, const std::function<bool(int)> &existe);

}  // namespace manager
