#pragma once

// The driver register's SQL without a window: the search of its list, writing a driver with his transponders,
// the licence rule, the team rows and entering drivers into a race. Every value is bound.

#include "FichaPiloto.h"
#include "SqlQuery.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace manager {

class TDatos;
class TInscripcion;
class TPrueba;

// One row of the register's list, in the grid's column order.
struct FilaRegistro {
    int id = 0;
    QString abreviado, nombre, nick, grupo, club, transponder;
    int ranking = 0;
    QString clase, licencia, activo;
};

struct FiltroRegistro {
    QString nombre;       // part of the name or nick, without regard to case or accents
    QString transponder;  // the main transponder or one of TRANSPONDER_PILOTO, exactly
    bool soloActivos = true;
    int pruebaInscripcion = 0;      // entry mode: the drivers entered in this race are not listed
    int campeonatoInscripcion = 0;  // the championship whose driver groups the list shows
};

struct ConsultaRegistro {
    QString sql;
    platform::SqlBindings valores;
};

// The list's fields in grid order ("piloto_id", "shortname", "nombre", ... "activo").
const QStringList &CamposRegistro();
// The list's query; `orden` is one of the fields, optionally followed by " ASC" or " DESC" (anything else sorts
// by name).
ConsultaRegistro ConsultaRegistroPilotos(const FiltroRegistro &filtro, const QString &orden = QStringLiteral("nombre"));
std::vector<FilaRegistro> BuscarPilotos(const QSqlDatabase &db, const FiltroRegistro &filtro,
                                        const QString &orden = QStringLiteral("nombre"));
// The sort after a click on a column title: descending when the list is sorted by that field ascending,
// otherwise ascending.
QString OrdenTrasClic(const QString &actual, const QString &campo);

// An entry whose class is the race's is accepted; another is accepted when the user answers yes to entering it
// anyway.
bool AceptarClaseInscripcion(const TInscripcion &inscripcion, const TPrueba &prueba);
// Whether the entry's class is the race's (no class, 0 or -1, is one class).
bool ClaseDeLaPrueba(const TInscripcion &inscripcion, const TPrueba &prueba);

// What writing a driver stores besides his own fields.
struct OpcionesGrabarPiloto {
    bool ranking = true;
    bool transponder = true;   // the main transponder and the frequencies
    bool transponders = true;  // the list of TRANSPONDER_PILOTO
};

class TRegistroPilotos {
public:
    explicit TRegistroPilotos(TDatos &datos);
    QSqlDatabase DB() const;
    TDatos &Datos() const { return datos_; }

    // Updates the driver's row, or inserts it when the record has no id, with his transponders, in one
    // transaction; the club joins the club list.
    void GrabarPiloto(uFrmCoche::TCoche &coche, OpcionesGrabarPiloto opciones = {});
    // A new row: the record takes the id the insert gave, never the highest id of the table.
    void InsertarPiloto(uFrmCoche::TCoche &coche);

    // A licence blank after trimming always passes; another driver (not `idPiloto`) with the same licence, as
    // typed, refuses it.
    bool LicenciaUnica(int idPiloto, const QString &licencia) const;

    // The rows of PILOTO_EQUIPO.
    void InsertarMiembro(int idEquipo, int idMiembro, const QString &transponder);
    void GrabarTransponderMiembro(int idEquipo, int idMiembro, const QString &transponder);
    void BorrarMiembro(int idEquipo, int idMiembro);

    // Entering a driver into a race: a new entry with the race's next number, the driver's fields and group;
    // a driver of another class is entered only when the question is answered Yes; the ranking of his last race of
    // the championship counts when there is one; a driver already entered gets a warning.
    enum class Resultado { Inscrito, Omitido, YaInscrito };
    Resultado InscribirPiloto(const TPrueba &prueba, int idPiloto, QString *nombrePiloto = nullptr);
    // The same for several drivers, in order, with one question for all those of another class (the answer holds
    // for each) and one warning for all those entered already. A driver whose entry fails is reported and the next
    // follows. One result per id; `ultimoNombre` gets the name of the last driver handled.
    std::vector<Resultado> InscribirPilotos(const TPrueba &prueba, const QList<int> &ids, QString *ultimoNombre = nullptr);

private:
    TDatos &datos_;
};

}  // namespace manager
