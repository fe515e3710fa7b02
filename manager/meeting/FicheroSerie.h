#pragma once

// The race file of a run, as the timing program reads it: its name in the race folder and its lines.

#include <QString>
#include <QStringList>

#include <functional>

namespace manager {

class ResultadosPrueba;
class TInscripcion;
class TResultadoCarrera;
class TSerie;

// The race file of a run in a folder: the heat's file-name form with "_" for blanks ("Manga_A", "Final_B",
// "Semifinal_A"), then ".Serie.<leg>.rcf" for heats, Qn rounds, pre-qualifying heats and finals raced in several
// legs, ".Preclasificacion.Serie.<leg>.rcf" for the first round of a two-round Qn race, ".rcf" for a single final.
QString NombreFicheroSerie(const ResultadosPrueba &resultados, const QString &carpeta, const TSerie &serie);

// The first nine fields of a "TQ: " line of a classified row: name, laps, total and best time, driver id, nick,
// `septimo`, race number and licence; the entry's own values when there is one.
QStringList CamposTQ(const TResultadoCarrera &resultado, const TInscripcion *inscripcion, int septimo);

// Writes a run's race file. The steps before the file is saved touch the database: the classification the file
// lists is read again, the run is stamped (its duration, kind and date) and saved, which gives a new run its id,
// and the start order is applied to the heat's entries.
class TFicheroSerie {
public:
    explicit TFicheroSerie(ResultadosPrueba &resultados) : r_(resultados) {}

    // Saves the file as `ruta` (UTF-16LE with byte order mark, CR LF). `mostrar` rewrites an entry's row when the
    // start order stores it. Throws on any failure; the run's row stays saved and is reused next time.
    void Escribir(TSerie &serie, const QString &ruta, const std::function<void(TInscripcion &)> &mostrar = {});
    // The lines, after the steps that touch the database.
    QStringList Lineas(TSerie &serie, const std::function<void(TInscripcion &)> &mostrar = {});

    // The run starts by itself after its practice: a heat (not a final) of a race whose heats start automatically,
    // while the manager's setting TiempoSiguienteCarrera is above 0.
    bool InicioAutomatico(const TSerie &serie) const;

private:
    ResultadosPrueba &r_;
};

}  // namespace manager
