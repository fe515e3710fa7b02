#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class IniFile;
}

namespace manager {

class SchemaEditor;

// Log lines of the schema unit: text and event-log level (4 by default, 6 debug). The timing program passes its
// event log; the manager logs nothing.
using DataModelLog = std::function<void(const QString &text, int level)>;

// The schema of the shared database: creating a new one, checking that a file holds it, bringing an older one to
// the current version, the transponder-code conversion and the class-delete guard.
class TDataModel {
public:
    static inline const QString VersionActual = QStringLiteral("01.28.09.16");

    // `carpetaRecursos`: the program's resources folder, where the seeds "sql/puntos-aecar.sql" and
    // "sql/eps-j.sql" are read.
    explicit TDataModel(const QSqlDatabase &db, const QString &carpetaRecursos = {}, DataModelLog log = {});
    ~TDataModel();
    TDataModel(const TDataModel &) = delete;
    TDataModel &operator=(const TDataModel &) = delete;

    // Creates a database file with the current schema and its seeds. Built under a temporary name and moved into
    // place when complete; an existing file is never replaced (FileError).
    static void CrearBaseDatos(const QString &ruta, const QString &carpetaRecursos, DataModelLog log = {});

    // Throws platform::Exception when the database lacks the tables and columns that every version has: such a
    // file is not ours, and nothing must be added to it.
    void ComprobarEsquema() const;

    // The version-guarded upgrade against the settings file (kolvar.ini), which may be null. A copy of the file is kept first when the database
    // itself is old. Errors reach the caller with the database unchanged.
    void ComprobarVersion(platform::IniFile *ini);
    // Every upgrade step, after keeping a copy of the file, in one transaction; then the version is written.
    void ActualizarEstructura();
    QString LeerVersionBD() const;
    void GrabarVersionBD();

    // Reads every stored transponder code of PILOTO, TRANSPONDER_CLUB and TRANSPONDER_PILOTO as hexadecimal and
    // stores it as decimal text, all in one transaction. `antesDeConfirmar` runs before the commit: the caller
    // records there that the codes are decimal now; if it throws, nothing is converted. Any failure (a code that
    // is not hexadecimal, two codes of one driver becoming equal) converts nothing. Gives the number of codes.
    int ConvertirTranspondersHex(const std::function<void()> &antesDeConfirmar = {});

    // The class-delete guard: the empty text when no championship, meeting, entry or run uses the class,
    // otherwise the message to show.
    QString ComprobarBorrarClase(int claseId, const QString &nombre);
    // The table that first uses the class, empty when none.
    QString TablaQueUsaClase(int claseId) const;
    // Deletes the class when the guard allows it, checking and deleting in one transaction so that the other
    // program cannot start using it in between. Gives the guard's message, empty when deleted.
    QString EliminarClase(int claseId, const QString &nombre);

private:
    void ActualizarEstructura(bool guardarCopia);
    void GuardarCopia();
    void Log(const QString &text, int level = 4) const;
    QString MensajeClaseEnUso(const QString &nombre, const QString &tabla);

    // Upgrade steps, in their order.
    void ActualizarPiloto();
    void CrearPilotoEquipo();
    void CrearPaises();
    void CrearTransponderClub();
    void CrearPuntosTripleA();
    void CrearTablasPuntuacion();
    void ActualizarClase();
    void ActualizarInscripcionPrueba();
    // The indexes the manager's queries read by, added after the current version: made when missing, at every check.
    void AsegurarIndicesConsulta();
    void ActualizarResultadoCarrera();
    void ActualizarInscripcionFinal();
    void CrearInscripcionManga();
    void ActualizarCampeonato();
    void ActualizarPrueba();
    void CrearTransponderPiloto();
    void CrearCarrera();
    void CrearVuelta();
    void ActualizarResultadoEntrenamiento();
    void CrearCircuito();
    void CrearEvento();
    void CrearEventoPrueba();
    void LimpiarPilotoEquipo();

    // Pieces shared by the steps and the seeds.
    void AnadirColumnasCarrera(const QString &tabla);
    void AnadirVueltasRapidas(const QString &tabla);
    void AnadirPremangas(const QString &tabla);
    void CrearPuntosAecar();
    int AnadirPuntuacion(const QString &nombre, int puestos, const std::function<int(int)> &puntos);
    void CrearPuntuacionReflex();
    void CrearPuntuacionEPSJ();
    void CrearPuntuacionElectricos();
    int ContarPuntuaciones(const QString &nombre) const;
    QString FicheroRecurso(const QString &relativo) const;

    QSqlDatabase db_;
    QString carpetaRecursos_;
    DataModelLog log_;
    std::unique_ptr<SchemaEditor> schema_;
};

}  // namespace manager
