#pragma once

// The entry import's database side: the file's data lines, the stored drivers that may match a line, the storing
// of the rows (new drivers, transponders, entries of the race) and the saved list. Every statement binds its values.

#include "LectorCSVPilotos.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace manager {

class TDatos;
class TPrueba;

// The ids of the stored drivers, for a reading that runs without the database.
QSet<int> IdsPilotos(const QSqlDatabase &db);

// The row's name and surnames joined by a blank, as a new driver is named.
QString NombreCompleto(const TFilaImportacion &fila);

// The stored drivers as an import compares its rows with them, read once: a lookup per row would read the whole
// table for each of thousands of rows.
class TRegistroImportacion {
public:
    TRegistroImportacion() = default;
    explicit TRegistroImportacion(const QSqlDatabase &db);
    // The driver stored as the row would store a new one (same name, nick, club and transponder), the lowest id of
    // such drivers; 0 for none.
    int PorDatos(const TFilaImportacion &fila) const;
    // A driver with the row's name, whatever its case and blanks; 0 for none.
    int PorNombre(const TFilaImportacion &fila) const;
    // A driver stored from the row.
    void Anadir(const TFilaImportacion &fila, int id);

private:
    QHash<QString, int> porDatos_, porNombre_;
};

// A row that repeats an earlier row of the file or a stored driver, and so what processing does with it.
struct TAvisoDuplicado {
    enum Tipo {
        Ninguno,
        MismoPiloto,     // assigned to the driver of an earlier line
        MismosDatos,     // a new row with the data of an earlier new line
        MismoNombre,     // a new row with the name of an earlier new line, other data
        RegistroDatos,   // a new row with the data of a stored driver
        RegistroNombre,  // a new row with the name of a stored driver, other data
    };
    Tipo tipo = Ninguno;
    int referencia = 0;  // the earlier line's number, or the stored driver's id
    bool operator==(const TAvisoDuplicado &) const = default;
};

// One notice per row, in the rows' order; ignored rows are never flagged and repeat nothing.
QList<TAvisoDuplicado> BuscarDuplicados(const QList<TFilaImportacion> &filas, const TRegistroImportacion &registro);
// The notice in a few words, for the list's column; empty for none.
QString TextoAvisoCorto(const TAvisoDuplicado &aviso);
// What processing will do with the row, with or without a race; empty for none.
QString TextoAviso(const TAvisoDuplicado &aviso, bool conPrueba);

// The class a row stores: its own, or `claseSinClase` when it has none.
int ClaseDeFila(const TFilaImportacion &fila, int claseSinClase);

// A stored driver that may be the one of a line.
struct TCandidatoImportacion {
    int id = 0;
    QString nombre, nick, club, tx;
    int ranking = 0, f1 = 0, f2 = 0, f3 = 0;
    QString pais, clase;
    int claseId = 0;
};

// The stored drivers that may match the row, by name: in name mode the drivers whose name or nick holds `texto`
// (every driver when it is empty); otherwise the row's driver when it has one, else the drivers with the row's
// transponder, or whose name or nick holds its name or its surnames, leaving out the drivers of `asignados`.
std::vector<TCandidatoImportacion> BuscarCandidatos(const QSqlDatabase &db, const TFilaImportacion &fila, bool porNombre,
                                                    const QString &texto, const QList<int> &asignados);

struct TResultadoImportacion {
    int registros = 0, altas = 0, inscripciones = 0;
    int unidas = 0, ignoradas = 0;  // rows stored on a driver already registered; rows left out
    QStringList informe;
};

// Stores the rows that are not ignored, in their order: a row without driver becomes a new driver and takes his
// id, unless a driver stored as the row would store him exists (same name, nick, club and transponder: a run that
// ended half-way made him), who is taken instead; the row's transponder joins the driver's; the transponder groups
// of the extended layout are stored (the driver's main transponder and the row's own always stay); with a race,
// the drivers not entered yet are entered with the row's ranking, else the one of the championship's latest race,
// else the driver's own. An error of a row goes to the report and leaves that row's writes undone; the next row
// follows. Rows are committed in batches; an error that ends the processing (the database) undoes the open batch,
// gives its rows back the drivers they had and is thrown. `progreso` gets each row's index. A row without class
// takes `claseSinClase` (0: none) for its new driver and its entry, and so does a stored driver without class that
// a row names.
TResultadoImportacion ProcesarImportacion(TDatos &datos, QList<TFilaImportacion> &filas, const TPrueba *prueba,
                                          const std::function<void(int)> &progreso = {}, int claseSinClase = 0);

// The rows as lines of the saved list: Id, the names, Nick, Club, Tx, Ranking, the frequencies, country, licence,
// speech name, team flag, colour, short name and the class name; quotes inside quoted values are doubled.
QString LineaCSVImportacion(const TFilaImportacion &fila);

}  // namespace manager
