/*
 * Sets up a race database for model tests in a few short calls. Drivers and results are inserted
 * by plain SQL, while races and entries are built as model objects and stored with their own
 * Grabar. Ids tie the calls together: a driver id and a race id make an entry, and a result row
 * refers to an entry id. The caller owns the races, the fixture keeps the entries.
 */
#pragma once

#include "DatosTestSupport.h"
#include "ScriptedPrompt.h"
#include "SqlQuery.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uInscripcion.h"
#include "uPrueba.h"

namespace testsupport {

// A manager database with helpers that put drivers, races, entries and results into it.
class ModeloCarrera : public ManagerDatabaseTest {
protected:
    qint64 Count(const QString &sql, const platform::SqlBindings &b = {}) const { return platform::SqlInteger(db(), sql, b); }

    // The licence is made from the name, so Piloto("Ana") gets "L-Ana" and drivers with different
    // names have different licences.
    int Piloto(const QString &nombre)
    {
        return int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO PILOTO (nombre, Nick, Club, Licencia) VALUES (:n, '', 'Club', :l)"),
                                       {{QStringLiteral(":n"), nombre}, {QStringLiteral(":l"), QVariant(QStringLiteral("L-") + nombre)}}));
    }
    // The race is stored before it is returned, so its prueba_id can be used at once. A field set
    // on it afterwards stays in memory until the caller runs Grabar again.
    std::unique_ptr<manager::TPrueba> Prueba(const QString &nombre, const manager::TCampeonato *c = nullptr)
    {
        auto p = std::make_unique<manager::TPrueba>(*datos, c);
        p->nombre = nombre;
        p->Grabar();
        return p;
    }
    // An entry of the driver in the race, with its heat and slot of a stage.
    manager::TInscripcion *Inscribir(int pruebaId, int pilotoId, int etapa = 1, int manga = 1, int slot = 0)
    {
        auto e = std::make_unique<manager::TInscripcion>();
        e->prueba_id = pruebaId;
        e->piloto_id = pilotoId;
        // Stored once as a bare entry and again after the heat and slot are set; without the
        // second Grabar those two would stay in memory.
        e->Grabar(db());
        e->SetManga(etapa, manga);
        e->SetSlot(etapa, slot);
        e->Grabar(db());
        // The vector holds pointers, so an entry stays at its address when the vector grows, and
        // the raw pointer handed back is good for as long as the fixture keeps the entry.
        inscripciones.push_back(std::move(e));
        return inscripciones.back().get();
    }
    void Resultado(int inscripcionId, int tipo, int grupo, int serie, int posicion, int vueltas = 10)
    {
        // The total time, tramo and posicion_salida are the same in each row, so rows made here
        // differ by place and laps but tie on time.
        platform::SqlExec(db(),
                          QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, "
                                         "posicion, numero_vueltas, tiempo_total, tramo, posicion_salida) VALUES "
                                         "(:i, :t, :g, :n, :p, :v, 100000, 2, 3)"),
                          {{QStringLiteral(":i"), inscripcionId},
                           {QStringLiteral(":t"), tipo},
                           {QStringLiteral(":g"), grupo},
                           {QStringLiteral(":n"), serie},
                           {QStringLiteral(":p"), posicion},
                           {QStringLiteral(":v"), vueltas}});
    }

    // A result with its laps, total and best lap in ms.
    void Fila(int inscripcion, int tipo, int grupo, int serie, int posicion, int vueltas, qint64 total, qint64 mejor = 20000,
              bool descalificado = false)
    {
        // The best lap is bound to both tiempo_mejor and tiempo_medio, so the two are equal in
        // these rows. The flag is stored as 0 or 1.
        platform::SqlExec(db(),
                          QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, posicion, "
                                         "numero_vueltas, tiempo_total, tiempo_mejor, tiempo_medio, descalificado) VALUES "
                                         "(:i, :t, :g, :n, :p, :v, :tt, :m, :m, :d)"),
                          {{QStringLiteral(":i"), inscripcion},
                           {QStringLiteral(":t"), tipo},
                           {QStringLiteral(":g"), grupo},
                           {QStringLiteral(":n"), serie},
                           {QStringLiteral(":p"), posicion},
                           {QStringLiteral(":v"), vueltas},
                           {QStringLiteral(":tt"), total},
                           {QStringLiteral(":m"), mejor},
                           {QStringLiteral(":d"), int(descalificado)}});
    }
    std::vector<std::unique_ptr<manager::TInscripcion>> inscripciones;
};

}  // namespace testsupport
