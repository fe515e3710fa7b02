/*
 * Stores a session as a chain of independent steps and writes the live web output between saves.
 * GuardarResultados goes through settings, race file, lap listing, database and documents; a
 * failure is logged and the next step still runs. The manager is told only after the database step
 * succeeded, and the unsaved mark is cleared only when the files and the database are both in
 * order. Page, JSON, XML and CSV come from Documentos, which takes a fresh snapshot from the host
 * at each call, and ExportarClasificacion picks the format. Sessions without laps or results leave
 * existing files and stored laps as they were.
 */
#include "ResultsSaver.h"

#include "Exception.h"
#include "Prompt.h"
#include "TextFile.h"
#include "Translate.h"
#include "WaitCursor.h"
#include "uAjustesGeneral.h"
#include "uConfig.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uListaVueltas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace timing {

namespace {

using platform::Tr;

const QString HojaEstiloNombre = QStringLiteral("kolvar.css");

}  // namespace

// Turns a std::exception from the action into a level 4 log line and a false result, which is what
// lets the steps of GuardarResultados follow one another. The failure text is translated only when
// it is needed.
bool ResultsSaver::Paso(const char *textoFallo, const std::function<void()> &accion)
{
    try {
        accion();
        return true;
    } catch (const std::exception &e) {
        host_.EscribirLog(Tr(textoFallo) + QStringLiteral(". ") + platform::ExceptionText(e), 4);
        return false;
    }
}

bool ResultsSaver::GuardarResultados()
{
    WaitCursor cursor;
    // The result is dropped on purpose of the flow below: unsaved settings do not make the session
    // count as unsaved.
    Paso("Error al guardar la configuración de Kolvar (.ini)", [this] { host_.GuardarConfiguracion(); });

    TConfiguracion &config = host_.Configuracion();
    const QString base = host_.NombreBase();
    // Stays true when there is no race file, so the outcome then depends on the database alone.
    bool ficheros = true;
    if (base.isEmpty()) {
        host_.EscribirLog(platform::Translate("The session has no race file: its files are not written"), 4);
    } else {
        // The window's duration and lap count go into the configuration first, because the race
        // file is written from the configuration and would otherwise hold older values.
        ficheros = Paso("Error al guardar la configuración de carrera (.rcf)", [&] {
            config.duration = host_.Duracion();
            config.VueltasDuracion = host_.VueltasCarrera();
            config.GuardarFicheroCarrera(base + QStringLiteral(".rcf"));
        });
        // In the listing step Paso stands to the left of "&& ficheros": the listing is tried even
        // when the race file failed, and an earlier failure is still remembered. The other order
        // would skip the listing.
        const QString listado = base + QStringLiteral(".dat");
        // A session without laps never replaces the listing of a race that had them.
        if (host_.Vueltas().Count() == 0 && QFileInfo::exists(listado))
            host_.EscribirLog(platform::Translate("No laps in this session: %1 kept").arg(listado), 5);
        else
            ficheros = Paso("Error al guardar las vueltas (.dat)", [&] {
                host_.Vueltas().GuardarListado(listado, config, host_.VueltaRapida());
            }) && ficheros;
    }
    bool guardado = false;
    // Sets the flag by reference and handles its own exceptions, so the documents are still
    // written after a database failure.
    GuardarBaseDatos(guardado);
    if (!base.isEmpty())
        Paso("Error al generar el HTML de la carrera", [&] { GuardarDocumentos(base); });
    // The manager reloads the run's results when told: only once they are really stored.
    if (guardado)
        host_.EnviarActualizacion();
    // A failure of the HTML or JSON documents is only logged; it does not count here. Returning
    // before the next line keeps the session marked as unsaved, so it can be saved again.
    if (!guardado || !ficheros)
        return false;
    host_.LimpiarDatosSinGuardar();
    return true;
}

// Leaves the flag untouched on failure, so the caller must pass it in as false. Errors are both
// logged and shown to the user, since the laps exist only in the session until this succeeds.
void ResultsSaver::GuardarBaseDatos(bool &guardado)
{
    try {
        // Storing an empty session would delete the run's stored laps and results.
        const int run = host_.Configuracion().run;
        // Both conditions are needed: an empty session is still stored when the run has no laps in
        // the database, as there is nothing to lose.
        if (host_.Vueltas().Count() == 0 && host_.CarreraTieneVueltas(run)) {
            host_.EscribirLog(platform::Translate("No laps in this session: the stored laps of run %1 are kept").arg(run),
                              5);
            // Keeping the stored laps counts as success, so the caller goes on to notify the
            // manager and may clear the unsaved mark.
            guardado = true;
            return;
        }
        host_.Configuracion().GuardarVueltasYResultados(-1);
        guardado = true;
    } catch (const EResultadosNoGuardados &e) {
        host_.EscribirLog(Tr("Error al grabar los resultados en la base de datos") + QStringLiteral(". ") +
                              platform::ExceptionText(e),
                          4);
        QString texto = Tr("No se han podido grabar los resultados en la base de datos.");
        // Either number is enough to name the culprit: race number 12 and driver 345 add " Coche
        // 12 (piloto 345)." before translation. With both at 0 the error belongs to no car and the
        // text is left out.
        if (e.Dorsal() != 0 || e.IdPiloto() != 0)
            texto += QLatin1Char(' ') + Tr("Coche") + QStringLiteral(" %1 (").arg(e.Dorsal()) + Tr("piloto") +
                     QStringLiteral(" %1).").arg(e.IdPiloto());
        platform::ShowError(texto + QLatin1Char(' ') + platform::ExceptionText(e) + QLatin1Char(' ') +
                            Tr("Puede volver a grabar la carrera."));
    } catch (const std::exception &e) {
        host_.EscribirLog(Tr("Error al grabar los resultados en la base de datos") + QStringLiteral(". ") +
                              platform::ExceptionText(e),
                          4);
        platform::ShowError(Tr("No se han podido grabar los resultados en la base de datos.") + QLatin1Char(' ') +
                            platform::ExceptionText(e) + QLatin1Char(' ') + Tr("Puede volver a grabar la carrera."));
    }
}

// Prepares the snapshot a document is built from. The result keeps plain pointers to the
// configuration and the laps, so it must be used while the host's objects live.
ResultExports ResultsSaver::Documentos(bool completo, const QString &base)
{
    DatosResultados datos = host_.DatosDocumentos();
    // The host may leave these two pointers null; its own configuration and laps then fill them.
    if (!datos.config)
        datos.config = &host_.Configuracion();
    if (!datos.vueltas)
        datos.vueltas = &host_.Vueltas();
    datos.refrescoWeb = web_.WebLiveRefresh;
    // The full page has side effects: the chart picture is saved beside the race file and the
    // style sheet may be copied there. The live output passes false and so avoids that work at
    // every refresh.
    if (completo) {
        datos.hojaEstiloCompleta = HojaEstiloPagina(QFileInfo(base).absolutePath());
        const QString grafica = base + QStringLiteral(".jpg");
        // The name is handed on only if the picture was written; an empty one gives a page without
        // a chart.
        datos.ficheroGrafica = host_.GuardarGrafica(grafica) ? grafica : QString();
        datos.tablaVueltasHTML = host_.TablaVueltasHTML();
    }
    return ResultExports(datos);
}

// Runs inside a Paso of GuardarResultados, so an exception while writing the page ends this method
// and the JSON is not written either.
void ResultsSaver::GuardarDocumentos(const QString &base)
{
    // A session without cars or laps has an empty page: it never replaces the page of a race that had results
    // (each file is written whole, through a temporary file, or not at all).
    const QString html = base + QStringLiteral(".html");
    {
        // Gone before the race JSON is written: a long race's page and its lap table are large.
        const auto pagina = ExportarClasificacion(Html, true);
        if (pagina && pagina->isEmpty() && QFileInfo::exists(html))
            host_.EscribirLog(platform::Translate("No results to write: %1 not written").arg(html), 5);
        else if (pagina)
            GrabarFicheroLista(html, *pagina);
    }
    const TConfiguracion &config = host_.Configuracion();
    // Named after the run, not the race file: run 57 gives 57.json in the race file's folder.
    const QString json = QFileInfo(base).absoluteDir().filePath(QString::number(config.run) + QStringLiteral(".json"));
    if (host_.Vueltas().Count() == 0 && QFileInfo::exists(json)) {
        host_.EscribirLog(platform::Translate("No laps in this session: %1 kept").arg(json), 5);
        return;
    }
    GrabarJSON(json, Documentos(false, base));
}

void ResultsSaver::GrabarJSON(const QString &fichero, const ResultExports &documentos)
{
    // A car at a time: the document of a race of a million laps is never whole in memory.
    platform::ReplaceFileBytes(fichero, [&documentos](const std::function<void(const QByteArray &)> &poner) {
        // Each piece is encoded on its own, so a piece must not end between the two halves of a
        // surrogate pair.
        documentos.EscribirJSONCarrera([&poner](const QString &parte) { poner(parte.toUtf8()); });
    });
}

// No value means that there is no document for this request, and callers write nothing; an empty
// list is a document without lines, as the page of a race without cars or laps.
std::optional<QStringList> ResultsSaver::ExportarClasificacion(int formato, bool forzar)
{
    // Forcing skips the test of the web output setting, since saving results needs the page even
    // with live output off.
    if (forzar) {
        if (formato != Html)
            return std::nullopt;
        return Documentos(true, host_.NombreBase()).HTMLClasificacion(true);
    }
    if (!web_.WebLive)
        return std::nullopt;
    const ResultExports documentos = Documentos(false, host_.NombreBase());
    switch (formato) {
    case Html: return documentos.HTMLClasificacion(false);
    case Json: return documentos.JSONClasificacion();
    case Xml: return documentos.XMLClasificacion();
    case Csv: return documentos.CSVClasificacion();
    default: return std::nullopt;
    }
}

void ResultsSaver::SalidaWebEnVivo()
{
    // A settings file written by hand may still name another extension: the file written has the format's.
    const QString fichero = FicheroSalidaWeb(web_.WebLiveFile, web_.WebLiveFileFormat);
    if (fichero.isEmpty())
        return;
    try {
        if (const auto documento = ExportarClasificacion(web_.WebLiveFileFormat, false)) {
            // Web output switched on during a session: the page's style sheet is copied with its first write.
            if (web_.WebLiveFileFormat == Html && CarpetaSalidaWeb() != carpetaHojaEstilo_) {
                // Remembered before the copy is tried: a copy that fails is logged once for the
                // folder instead of at every refresh. A change of folder starts it again.
                carpetaHojaEstilo_ = CarpetaSalidaWeb();
                QDir().mkpath(carpetaHojaEstilo_);
                CopiarHojaEstilo(carpetaHojaEstilo_);
            }
            GrabarFicheroLista(fichero, *documento);
        }
    } catch (const std::exception &e) {
        host_.EscribirLog(platform::Translate("Cannot write the live results file %1. %2")
                              .arg(fichero, platform::ExceptionText(e)),
                          4);
    }
}

QString ResultsSaver::CarpetaSalidaWeb() const
{
    const QString fichero = web_.WebLiveFile;
    return fichero.isEmpty() ? QString() : QFileInfo(fichero).absolutePath();
}

QString ResultsSaver::HojaEstilo()
{
    const QString datos = QDir(CarpetaDatos).filePath(HojaEstiloNombre);
    // An empty data folder would make QDir look in the current directory, hence the first test.
    // The fallback below is returned unchecked, and CarpetaEjecutable must end in a separator
    // because the path is simply joined to it.
    if (!CarpetaDatos.isEmpty() && QFileInfo::exists(datos))
        return datos;
    return CarpetaEjecutable + QStringLiteral("resources/") + HojaEstiloNombre;
}

// A style sheet already in the folder is never overwritten and counts as success, so edits made
// there survive and a newer source does not reach it.
bool ResultsSaver::CopiarHojaEstilo(const QString &carpeta)
{
    const QString destino = QDir(carpeta).filePath(HojaEstiloNombre);
    if (QFileInfo::exists(destino))
        return true;
    const QString origen = HojaEstilo();
    QFile fuente(origen);
    if (fuente.copy(destino))
        return true;
    host_.EscribirLog(
        QStringLiteral("Cannot copy %1 to web output path: %2. %3").arg(origen, destino, fuente.errorString()), 4);
    return false;
}

QString ResultsSaver::HojaEstiloPagina(const QString &carpeta)
{
    // A manager's run sits three folders below the data folder, which holds the style sheet; any other page gets a
    // copy beside it.
    const QString datos = QStringLiteral("../../../") + HojaEstiloNombre;
    // For a page in /datos/a/b/c this looks for /datos/kolvar.css.
    if (QFileInfo::exists(QDir(carpeta).filePath(datos)))
        return datos;
    // If the copy fails too, the page still gets the relative link to the data folder.
    return CopiarHojaEstilo(carpeta) ? HojaEstiloNombre : datos;
}

void ResultsSaver::PrepararSalidaWeb()
{
    if (!web_.WebLive)
        return;
    const QString carpeta = CarpetaSalidaWeb();
    if (carpeta.isEmpty())
        return;
    // JSON and XML need no companion file. The copy made here is not noted in carpetaHojaEstilo_,
    // so the first live write calls the copy again and finds the file in place.
    if (web_.WebLiveFileFormat == Html)
        CopiarHojaEstilo(carpeta);
    else if (web_.WebLiveFileFormat == Csv)
        GrabarRaceInfo();
}

// Does not look at whether web output is on or which format it has; PrepararSalidaWeb does that
// before calling.
void ResultsSaver::GrabarRaceInfo()
{
    const QString carpeta = CarpetaSalidaWeb();
    if (carpeta.isEmpty())
        return;
    try {
        GrabarFicheroLista(QDir(carpeta).filePath(QStringLiteral("raceInfo.csv")),
                           Documentos(false, host_.NombreBase()).RaceInfo());
    } catch (const std::exception &e) {
        host_.EscribirLog(platform::Translate("Cannot write raceInfo.csv. ") + platform::ExceptionText(e), 4);
    }
}

void ResultsSaver::GrabarTextoArchivo(const QString &fichero, const QString &texto, bool utf8)
{
    // The UTF-8 branch keeps the line ends as they come. The other splits at CR LF pairs only, so
    // a lone line feed stays inside its line.
    if (utf8)
        platform::ReplaceFileBytes(fichero, texto.toUtf8());
    else
        platform::SaveUnicodeLines(fichero, texto.split(QStringLiteral("\r\n")));
}

bool ResultsSaver::GrabarEntrenamientos()
{
    WaitCursor cursor;
    bool todos = true;
    TConfiguracion &config = host_.Configuracion();
    const QString carpeta = host_.CarpetaEntrenamientos();
    for (TCoche *coche : host_.CochesEnPantalla()) {
        // The try block sits inside the loop so that one car's failure does not stop the cars
        // after it.
        try {
            host_.Vueltas().GuardarEntrenamiento(config, carpeta, *coche, host_.PracticaEnviada(),
                                                 host_.HoraInicioSesion(), host_.Duracion());
        } catch (const std::exception &e) {
            todos = false;
            host_.EscribirLog(platform::Translate("Practice of car %1 not saved. %2")
                                  .arg(coche->Dorsal)
                                  .arg(platform::ExceptionText(e)),
                              4);
        }
    }
    // A car that failed keeps the session unsaved, so that saving again stores it.
    if (todos)
        host_.LimpiarDatosSinGuardar();
    return todos;
}

// The order of the tests matters: a practice per driver is saved car by car whatever the mode, any
// other practice is not saved, and a race without a file asks for one first. Cancelling that
// question saves nothing.
void ResultsSaver::BtnGrabarClick(bool modoPractica)
{
    if (host_.SesionEntrenamientoPorPiloto()) {
        GrabarEntrenamientos();
        return;
    }
    if (modoPractica)
        return;
    if (host_.NombreBase().isEmpty() && !host_.PedirFicheroCarrera())
        return;
    GuardarResultados();
}

}  // namespace timing
