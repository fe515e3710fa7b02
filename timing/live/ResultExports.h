#pragma once

// The documents that publish a race's classification: the HTML page (live, and full with the lap chart when
// results are saved), the JSON, XML and CSV classifications, the race-information CSV and the race JSON document
// with grid, classification and every car's laps. Each is built as a list of lines from a snapshot of the race
// window's state. Numbers use "." whatever the locale; every name is escaped for its format.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace timing {

class TCoche;
class TConfiguracion;
class TListaVueltas;

// What the documents are made of.
struct DatosResultados {
    const TConfiguracion *config = nullptr;  // description, cars in classification order, race-file keys
    const TListaVueltas *vueltas = nullptr;  // the session's laps
    int vueltasLider = 0;
    double vueltaRapida = 0;      // the session's fastest lap
    int dorsalVueltaRapida = 0;   // race number of the car that set it; 0 none
    double reloj = 0;             // race clock
    bool entrenamiento = false;
    bool entrenamientoPorPiloto = false;
    bool porVueltas = false;      // the race runs a number of laps
    int vueltasCarrera = 0;
    double duracion = 0;
    QDateTime inicio, fin;        // of the run; invalid when never set
    QString refrescoWeb = QStringLiteral("10");  // seconds between reloads of the live page
    // The full page's lap section: the lap table of the lap views window and the position chart picture.
    QString tablaVueltasHTML;
    QString ficheroGrafica;       // empty: no picture
    // Where the full page finds the style sheet: the data folder's, three folders above a manager's run.
    QString hojaEstiloCompleta = QStringLiteral("../../../kolvar.css");
};

class ResultExports {
public:
    explicit ResultExports(DatosResultados datos) : d_(std::move(datos)) {}

    // Empty when the race has no cars or no laps.
    QStringList HTMLClasificacion(bool completo) const;
    QStringList JSONClasificacion() const;
    QString FilasJSON() const;
    QStringList XMLClasificacion() const;
    QStringList CSVClasificacion() const;
    QStringList RaceInfo() const;
    QString JSONCarrera() const;
    // The same document in pieces, in order: a long race's is never whole in memory.
    void EscribirJSONCarrera(const std::function<void(const QString &parte)> &escribir) const;
    QString JSONVueltasCoche(const TCoche &coche) const;
    QString JSONParrilla() const;
    QString TablaFechasHTML() const;

private:
    void EscribirFilasJSONCarrera(const std::function<void(const QString &parte)> &escribir) const;

    DatosResultados d_;
};

// A duration as the documents write it: "hh:nn:ss" from one hour, "nn:ss.zzz" from one minute, else "ss.zzz".
QString TiempoDocumento(double t);
// A percentage or other value with two decimals and a point; a value that is not a number gives "0.00".
QString DosDecimales(double valor);
QString EscaparXML(const QString &texto);
QString EscaparCSV(const QString &texto);

}  // namespace timing
