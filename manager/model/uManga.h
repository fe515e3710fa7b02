#pragma once

// Heats, finals and runs of a race meeting.

#include "uInscripcion.h"
#include "uReservaTransponders.h"

#include <QDateTime>
#include <QPair>
#include <QVariant>

#include <memory>
#include <vector>

namespace manager {

class TPrueba;
class TSerie;

// "Final", "Semifinal A", "Cuartos B", "16avos A" ...
QString NombreFinalEscalera(int final);
QString NombreManga(const TPrueba &prueba, int tipoCarrera, int numero);
QString NombreSerie(const TPrueba &prueba, int tipoCarrera, int manga, int serie);
// A run's stored name as the user reads it: a default name ("Manga A - Serie 1"), stored in the language the run was
// made in, in the current language; a name of the user's own as it stands.
QString NombreSerieMostrado(const QString &guardado);

// Lines of a conflict report, each with the entry it names.
using TLineasConflicto = QList<QPair<QString, TInscripcion *>>;

class TManga {
public:
    TManga(TPrueba &prueba, int tipoCarrera, int numero, int capacidad = 0);
    ~TManga();

    TPrueba &Prueba;
    int tipo_carrera;
    int numero;
    int capacidad;
    TListaInscripciones Inscripciones;
    int grupo_final = 0;
    std::vector<std::unique_ptr<TSerie>> Series;

    QString Nombre() const;
    QString NombreFichero() const;
    int PruebaId() const;
    // Appends the entry; a final also stores its grid row.
    void AnadirInscripcion(TInscripcion *inscripcion);
    bool Contiene(const TInscripcion *inscripcion) const;
    bool TransponderRepetido(const QString &codigo) const;
    bool FrecuenciaUsada(int frecuencia) const;
    bool GanoDosSeries(const TInscripcion &inscripcion) const;
    void AsignarTransponders();
    void ConflictosFrecuencia(TLineasConflicto &lineas);
    void ConflictosTransponder(TLineasConflicto &lineas);
    void LimpiarConflictos(bool frecuencia);
    // Both checks of the heat (frequencies only outside slot mode): every entry listed in either carries the conflict
    // mark, and each keeps both colours, so that a view can tell which of its two values clashes.
    void MarcarConflictos(bool frecuencias, TLineasConflicto &frecuencia, TLineasConflicto &transponder);
    static void FrecuenciasLibres(const std::vector<TManga *> &mangas, QStringList &lineas);
    TSerie *AnadirSerie(int numeroCarrera);
};

class TSerie {
public:
    explicit TSerie(TManga &manga) : Manga(manga) {}

    int carrera_id = 0;
    int numero_carrera = 0;
    TManga &Manga;
    QDateTime fecha;
    double duracion = 0;  // minutes, or laps
    int tipo_duracion = 0;
    int numeracion = 0;

    QString Nombre() const;
    // Stores the run's CARRERA row; an existing row of the same race, stage type, run and heat is reused.
    void Grabar();
    void InsertarCarrera();
    // A new row through `nueva`, prepared once from SqlNuevaCarrera for many runs the caller knows have none.
    void InsertarCarrera(platform::SqlQuery &nueva);
    static QString SqlNuevaCarrera();

private:
    QVariantList ValoresCarrera() const;
    void EscribirCarrera(qint64 id);
};

// The 16 colours of conflict groups.
platform::TColor ColorConflicto(int indice);

}  // namespace manager
