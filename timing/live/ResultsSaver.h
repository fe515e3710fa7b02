#pragma once

// Saving a session: the race file, the lap listing, the laps and results in the database, the full results page
// and the race JSON beside the race file; the live web output and its folder; a practice per driver car by car.
// The manager hears "Update:" only once the results are really stored.

#include "RaceDataServices.h"
#include "ResultExports.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace timing {

class TCoche;
class TConfiguracion;
class TListaVueltas;
struct TAjustesGeneral;
struct VueltaRapidaSesion;

// What saving asks of the race window.
class ResultsSaverHost {
public:
    virtual ~ResultsSaverHost() = default;

    virtual void EscribirLog(const QString &texto, int nivel) = 0;
    virtual TConfiguracion &Configuracion() = 0;
    virtual TListaVueltas &Vueltas() = 0;
    // The race file's path without its extension; empty while the session has no race file.
    virtual QString NombreBase() const = 0;
    // Writes every setting to the settings file.
    virtual void GuardarConfiguracion() = 0;
    // The race window's current duration and lap count.
    virtual double Duracion() const = 0;
    virtual int VueltasCarrera() const = 0;
    virtual VueltaRapidaSesion VueltaRapida() const = 0;
    // A snapshot of the race window for the documents (the full page's extras are filled by the saver).
    virtual DatosResultados DatosDocumentos() const = 0;
    // Saves the position chart as a picture; false when there is none.
    virtual bool GuardarGrafica(const QString &fichero) = 0;
    // The lap table of the lap views window; empty when there is none.
    virtual QString TablaVueltasHTML() = 0;
    // Whether the database holds laps of the run.
    virtual bool CarreraTieneVueltas(int idCarrera) = 0;
    // "Update:" to the manager.
    virtual void EnviarActualizacion() = 0;
    virtual void LimpiarDatosSinGuardar() = 0;

    // The session on screen is a practice per driver (run or running); not before any session has run.
    virtual bool SesionEntrenamientoPorPiloto() const = 0;
    virtual QString CarpetaEntrenamientos() = 0;
    // The cars in the order of the race window's list.
    virtual QList<TCoche *> CochesEnPantalla() const = 0;
    virtual QDateTime HoraInicioSesion() const = 0;
    virtual PracticeUploader::Completion PracticaEnviada() = 0;

    // The save command: asks for a race file when the session has none; false when cancelled.
    virtual bool PedirFicheroCarrera() = 0;
};

class ResultsSaver {
public:
    enum Formato { Html = 0, Json = 1, Xml = 2, Csv = 3 };

    // `web`: the web output settings (the live results file, its format, its refresh).
    ResultsSaver(ResultsSaverHost &host, const TAjustesGeneral &web) : host_(host), web_(web) {}

    // Every step on its own: a failing step is logged and the next one runs. True when the race file, the lap
    // listing and the database all hold the session.
    bool GuardarResultados();
    // A practice per driver, car by car. True when every car was stored.
    bool GrabarEntrenamientos();
    // The save button.
    void BtnGrabarClick(bool modoPractica);

    // The classification document of a format: forced only the full page; otherwise only while web output is on.
    std::optional<QStringList> ExportarClasificacion(int formato, bool forzar);
    // The live results file after a classification refresh; a failure is logged.
    void SalidaWebEnVivo();
    // At session start: the style sheet (HTML) or the race information (CSV) in the web output folder.
    void PrepararSalidaWeb();
    void GrabarRaceInfo();

    // Writes the text: as UTF-8 without a byte-order mark, or as a Unicode line list.
    static void GrabarTextoArchivo(const QString &fichero, const QString &texto, bool utf8);
    // The race JSON as UTF-8 without a byte-order mark, written a piece at a time.
    static void GrabarJSON(const QString &fichero, const ResultExports &documentos);
    // The live results file's folder; empty without one.
    QString CarpetaSalidaWeb() const;
    // Where the style sheet comes from: the data folder, else the program's resources.
    static QString HojaEstilo();

private:
    bool Paso(const char *textoFallo, const std::function<void()> &accion);
    void GuardarBaseDatos(bool &guardado);
    void GuardarDocumentos(const QString &base);
    ResultExports Documentos(bool completo, const QString &base);
    // The style sheet into the folder unless it is there; false (logged) when it cannot be copied.
    bool CopiarHojaEstilo(const QString &carpeta);
    // The full page's link to the style sheet from its folder.
    QString HojaEstiloPagina(const QString &carpeta);

    ResultsSaverHost &host_;
    const TAjustesGeneral &web_;
    QString carpetaHojaEstilo_;  // the web folder the live page's style sheet was last copied to
};

}  // namespace timing
