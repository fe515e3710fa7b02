/*
 * Builds the rows that a championship classification is computed from, then picks drivers and
 * cells out of the result. Championships, races and scoring tables are stored through the model
 * and the data module, while classes, groups, points and finals results are written with plain
 * SQL, so a test can fix their values directly. Ids link the steps: a saved championship is needed
 * for its races and groups, a race id for an entry, and an entry id for points and finals. The
 * static lookups at the end just read a computed classification.
 */
#pragma once

#include "ClasificacionCampeonato.h"
#include "ModeloCarreraTestSupport.h"
#include "uClases.h"

#include <QDate>

namespace testsupport {

// A championship with races, drivers, scoring tables and results in a manager database.
class ModeloCampeonato : public ModeloCarrera {
protected:
    // A scoring table with these points for places 1, 2, ...
    int Tabla(const QString &nombre, const std::vector<int> &puntos)
    {
        const int id = datos->CrearPuntuacion(nombre, int(puntos.size()));
        // Places count from 1 and the vector from 0: {10, 8, 6} stores 10 for place 1 and 6 for
        // place 3.
        for (size_t i = 0; i < puntos.size(); ++i)
            datos->GrabarPuntosPosicion(id, int(i) + 1, puntos[i]);
        return id;
    }
    // A new class, loaded into the program's class list.
    int Clase(const QString &nombre = QStringLiteral("GT"))
    {
        const int id = int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO CLASE (nombre, orden) VALUES (:n, 1)"),
                                               {{QStringLiteral(":n"), nombre}}));
        // The insert goes straight to the database, so the list in memory has to be read again
        // before the new id can be found in it.
        timing::Clases.Cargar(db());
        return id;
    }

    // Fills in just what is missing, then saves. The class id and name stay on c, so saving the
    // same championship again reuses its class instead of inserting another.
    void Grabar(manager::TCampeonato &c)
    {
        if (c.clase_id == 0)
            c.clase_id = Clase();
        if (c.nombre.isEmpty())
            c.nombre = QStringLiteral("Liga");
        c.Grabar(db());
    }
    // A race of the championship on day `dia` of 2024; `series` scoring final runs.
    int Carrera(const manager::TCampeonato &c, const QString &nombre, int dia, int series = 1)
    {
        manager::TPrueba p(*datos, &c);
        p.nombre = nombre;
        // The month is fixed at January, so dia must be 1 to 31; any other day gives an invalid
        // QDate.
        p.fecha = QDateTime(QDate(2024, 1, dia), QTime(10, 0));
        p.series_final_puntuan = series;
        p.Formato_final = false;
        p.Grabar();
        return p.prueba_id;
    }
    // Keeps the id alone, the key that Puntos, Final and PosicionParaFinal write against.
    int Inscripcion(int pruebaId, int pilotoId) { return Inscribir(pruebaId, pilotoId)->inscripcion_id; }
    // The race classification stored on the entry (single score per race).
    void Puntos(int inscripcionId, int puntos, int posicion, int puntosGrupo = 0, int posicionGrupo = 0)
    {
        // An update, not an insert: the entry must exist, and an id that matches no row changes
        // nothing.
        platform::SqlExec(db(),
                          QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET puntos=:p, posicion_final=:f, puntos_grupo=:pg, "
                                         "posicion_grupo=:fg WHERE inscripcion_id=:i"),
                          {{QStringLiteral(":p"), puntos},
                           {QStringLiteral(":f"), posicion},
                           {QStringLiteral(":pg"), puntosGrupo},
                           {QStringLiteral(":fg"), posicionGrupo},
                           {QStringLiteral(":i"), inscripcionId}});
    }
    // A finals result: final group, run, position, disqualified flag and best lap in ms (0: none).
    void Final(int inscripcionId, int final, int serie, int posicion, bool descalificado = false, int mejorMs = 0)
    {
        // Adds a row per call. Laps and total time are the same in each one, so results differ by
        // group, run, position, flag and best lap.
        platform::SqlExec(db(),
                          QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, "
                                         "posicion, numero_vueltas, tiempo_total, tiempo_mejor, descalificado) VALUES "
                                         "(:i, 1, :g, :n, :p, 10, 300000, :m, :d)"),
                          {{QStringLiteral(":i"), inscripcionId},
                           {QStringLiteral(":g"), final},
                           {QStringLiteral(":n"), serie},
                           {QStringLiteral(":p"), posicion},
                           {QStringLiteral(":m"), mejorMs},
                           {QStringLiteral(":d"), descalificado ? 1 : 0}});
    }
    // Sets the position for the final, a column apart from the posicion_final that Puntos writes.
    // With a pole bonus in the championship, position 1 here earns it.
    void PosicionParaFinal(int inscripcionId, int posicion)
    {
        platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_para_final=:p WHERE inscripcion_id=:i"),
                          {{QStringLiteral(":p"), posicion}, {QStringLiteral(":i"), inscripcionId}});
    }
    // c must be saved first, since its campeonato_id goes into the row. The groups are listed by
    // orden, not by creation: Junior with 1 comes before Senior with 2 even when Senior was
    // inserted first.
    int Grupo(const manager::TCampeonato &c, const QString &nombre, int orden)
    {
        return int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO GRUPO_CAMPEONATO (campeonato_id, orden, descripcion) "
                                                            "VALUES (:c, :o, :d)"),
                                       {{QStringLiteral(":c"), c.campeonato_id}, {QStringLiteral(":o"), orden}, {QStringLiteral(":d"), nombre}}));
    }
    void EnGrupo(int grupoId, int pilotoId)
    {
        platform::SqlExec(db(), QStringLiteral("INSERT INTO PILOTO_GRUPO_CAMPEONATO (grupo_campeonato_id, piloto_id) VALUES (:g, :p)"),
                          {{QStringLiteral(":g"), grupoId}, {QStringLiteral(":p"), pilotoId}});
    }

    // Returns the first row with exactly this name, or nullptr. The row still belongs to s, so the
    // pointer must not be used after s is recalculated or destroyed.
    static const manager::TClasificacionPiloto *FilaDe(const manager::TClasificacionCampeonato &s, const QString &nombre)
    {
        for (const auto &f : s.Filas())
            if (f->Nombre == nombre)
                return f.get();
        return nullptr;
    }
    static QStringList Titulos(const manager::TClasificacionCampeonato &s)
    {
        QStringList t;
        for (const auto &c : s.Columnas())
            t << c.Titulo;
        return t;
    }
    // Names come in row order, so one comparison checks the ranking and that no driver is missing
    // or extra.
    static QStringList Nombres(const manager::TClasificacionCampeonato &s)
    {
        QStringList t;
        for (const auto &f : s.Filas())
            t << f->Nombre;
        return t;
    }
};

}  // namespace testsupport
