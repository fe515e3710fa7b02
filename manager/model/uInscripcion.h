#pragma once

// Entries of a race meeting.

#include "FichaPiloto.h"
#include "VclColor.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace platform {
class SqlQuery;
}

namespace manager {

class TEscrituraInscripciones;
class TListaClasificacion;
class TListaInscripciones;

class TInscripcion {
public:
    int inscripcion_id = 0;
    int prueba_id = 0;
    int campeonato_id = 0;
    QString nombre, nick, nombre_tts, club, licencia;
    int piloto_id = 0;
    QString transponder;
    int frecuencia = 0;
    int f1 = 0, f2 = 0, f3 = 0;
    int ranking = 0;
    int final = 0;
    int posicion_manga = 0, posicion_manga_previa = 0, posicion_final = 0, posicion_para_final = 0;
    int dorsal = 0, dorsal_final = 0;
    bool Conflicto = false;
    int puntos = 0;
    platform::TColor ColorConflictoFrecuencia = 0;
    platform::TColor ColorConflictoTransponder = 0;
    int posicion_salida = 0;
    bool VueltaRapida = false;
    int grupo_campeonato_id = 0;
    QString descripcion_grupo;
    QString motor, chasis;
    QStringList Transponders;
    QString Pais;
    QString transponder_alias;
    platform::TColor color = 0;
    QString shortname;
    bool es_equipo = false;
    int clase = 0;
    QString claseNombre;
    // A team entry's members, each with the transponder of its team row.
    std::vector<std::shared_ptr<uFrmCoche::TCoche>> Miembros;

    void SetManga(int clasificatoria, int manga);
    void SetSlot(int clasificatoria, int slot);
    int GetManga(int clasificatoria) const;
    int GetSlot(int clasificatoria) const;
    int NumEtapas() const { return int(mangas_.size()); }
    QString TransponderVisible() const { return transponder_alias.isEmpty() ? transponder : transponder_alias; }
    QString NombreConApodo() const;
    QString TextoDepuracion() const;

    // The entry from a row of an entries query, with its heats.
    void LeerRegistro(platform::SqlQuery &q, const QSqlDatabase &db);
    // Positions of the entry's columns in a query's rows, found once for all of them.
    using Columnas = std::vector<int>;
    static Columnas ColumnasDe(platform::SqlQuery &q);
    // The entry from a row without its heats, which CargarMangasPrueba reads for all the entries at once.
    void LeerCampos(const platform::SqlQuery &q, const Columnas &columnas, const QSqlDatabase &db);
    // Reloads the entry by id; errors are swallowed.
    void Cargar(const QSqlDatabase &db);
    void CargarMangas(const QSqlDatabase &db);
    // The heats of all the meeting's entries, in one query.
    static void CargarMangasPrueba(const QSqlDatabase &db, int pruebaId, const TListaInscripciones &inscripciones);
    // A team entry's members from its `PILOTO_EQUIPO` rows; nothing for a single driver.
    void CargarEquipo(const QSqlDatabase &db);
    // The grid place in a final: of that group's final when `grupo` is not negative (regrouped finals).
    void LeerDorsalFinal(const QSqlDatabase &db, int numFinal, int grupo = -1);

    // Stores the entry: an insert for a new one (its id from the insert), else the row, its heat rows and its group,
    // in one transaction.
    void Grabar(const QSqlDatabase &db);
    void Actualizar(const QSqlDatabase &db);
    // The same with statements prepared once for many entries, in the caller's transaction.
    void Actualizar(TEscrituraInscripciones &escritura);
    void Insertar(const QSqlDatabase &db);
    void InsertarFinal(const QSqlDatabase &db, int numFinal, int serie, int dorsalFinal);
    // Out of a final with its results: of every group's final of that number when `grupo` is negative (plain
    // finals), else of that group's final only (regrouped finals).
    void QuitarDeFinal(const QSqlDatabase &db, int numFinal, int grupo);
    void Eliminar(const QSqlDatabase &db);

private:
    void AnotarManga(int etapa, int manga, int slot);
    void GrabarMangas(TEscrituraInscripciones &escritura);
    void GrabarGrupo(TEscrituraInscripciones &escritura);

    std::vector<int> mangas_;
    std::vector<int> slots_;
};

// The statements that store entries, each prepared on its first use and run again for every entry of a deal.
class TEscrituraInscripciones {
public:
    explicit TEscrituraInscripciones(const QSqlDatabase &db);
    ~TEscrituraInscripciones();
    const QSqlDatabase &DB() const { return db_; }
    // The statement of that text, prepared at its first use.
    platform::SqlQuery &Consulta(const QString &sql);

private:
    friend class TInscripcion;
    platform::SqlQuery &Consulta(std::unique_ptr<platform::SqlQuery> &q, const QString &sql);

    QSqlDatabase db_;
    std::unique_ptr<platform::SqlQuery> entrada_, mangaId_, manga_, nuevaManga_, grupo_, nuevoGrupo_, cambioGrupo_;
    std::map<QString, std::unique_ptr<platform::SqlQuery>> otras_;
};

// A list of entries that belong to someone else.
class TListaInscripciones : public QList<TInscripcion *> {
public:
    TInscripcion *Buscar(int inscripcionId) const;
};

int CompararPosicionSalida(const TInscripcion *a, const TInscripcion *b);
int CompararNombreInscripcion(const TInscripcion *a, const TInscripcion *b);
// Orders a heat's entries by their place in the classification (entries without a result first) and renumbers
// and stores their slots of the stage.
void OrdenaClasificacion(TListaInscripciones &inscripciones, const TListaClasificacion &clasificacion, int etapa,
                         const QSqlDatabase &db);

}  // namespace manager
