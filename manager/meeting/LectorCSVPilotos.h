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

// What a reading keeps of a file, whatever its size: a line or a field longer than its cap is reported and skipped
// (never kept whole), and the lines after `maxFilas` rows are only counted. The wizard shows `filasVista` rows.
struct TLimitesCSV {
    qint64 maxBytes = 256LL * 1024 * 1024;  // the file
    qsizetype maxLinea = 64 * 1024;         // bytes of a line
    qsizetype maxCampo = 1000;              // characters of a field
    int maxFilas = 100000;
    int filasVista = 2000;
};

struct TLecturaCSV {
    QList<TFilaImportacion> Filas;
    QStringList Errores;
    bool Extendido = false;
    int Asignados = 0;
    qint64 SinLeer = 0;      // data lines after the last row read, when `maxFilas` rows were read
    bool Cancelada = false;  // no rows then
};

// Reads the data lines (the header already removed): UTF-8, else Windows-1252. A line of fewer than 8 fields, or
// one with a field or its bytes over the caps, is reported and skipped; the 100th report, or a line that ends inside
// a transponder group, stops the reading with a last report line; the rows before stay. `existe` tells whether a
// driver id is stored.
TLecturaCSV LeerCSVPilotos(const QList<QByteArray> &lineas, const std::function<bool(int)> &existe,
                           const TLimitesCSV &limites = {});

// The same from the file, read as a stream, its first line a header: the memory it takes depends on the caps, not
// on the file. Throws when the file cannot be read, is larger than the cap or has no line. `progreso` gets the
// bytes read and the file's size now and then, on the calling thread; false from it cancels the reading.
TLecturaCSV LeerFicheroCSVPilotos(const QString &fichero, const std::function<bool(int)> &existe,
                                  const TLimitesCSV &limites = {},
                                  const std::function<bool(qint64, qint64)> &progreso = {});

}  // namespace manager
