#pragma once

// A race's rows as the manager and the timing program write them: entries in heat A and the results of its run.

#include "SqlQuery.h"
#include "uInscripcion.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace carreratest {

// A new driver of each name entered in heat A of the race; the entries' ids in that order.
inline QList<int> EntradasMangaA(const QSqlDatabase &db, int pruebaId, const QStringList &nombres)
{
    QList<int> entradas;
    for (const QString &nombre : nombres) {
        manager::TInscripcion e;
        e.prueba_id = pruebaId;
        e.piloto_id = int(platform::SqlInsert(db, QStringLiteral("INSERT INTO PILOTO (nombre) VALUES (:n)"),
                                              {{QStringLiteral(":n"), nombre}}));
        e.Grabar(db);
        e.SetManga(1, 1);
        e.Grabar(db);
        entradas << e.inscripcion_id;
    }
    return entradas;
}

// The run of heat A, once the race's window has made it; 0 when there is none.
inline int SerieMangaA(const QSqlDatabase &db, int pruebaId)
{
    return int(platform::SqlInteger(
        db, QStringLiteral("SELECT carrera_id FROM CARRERA WHERE prueba_id=:p AND tipo_carrera=0 AND grupo=1 AND numero_carrera=1"),
        {{QStringLiteral(":p"), pruebaId}}));
}

// The run's results as the timing program stores them, in place of those it had: each entry with its laps, the
// most laps first.
inline void Resultados(const QSqlDatabase &db, int carreraId, const QList<int> &entradas, const QList<int> &vueltas)
{
    platform::SqlExec(db, QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE carrera_id=:c"), {{QStringLiteral(":c"), carreraId}});
    for (int i = 0; i < entradas.size(); ++i) {
        const int delante = int(std::count_if(vueltas.begin(), vueltas.end(), [&](int v) { return v > vueltas[i]; }));
        platform::SqlExec(db,
                          QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, carrera_id, tipo_carrera, grupo, "
                                         "numero_carrera, posicion, numero_vueltas, tiempo_total, tiempo_mejor) VALUES "
                                         "(:i, :c, 0, 1, 1, :p, :v, 300000, 20000)"),
                          {{QStringLiteral(":i"), entradas[i]},
                           {QStringLiteral(":c"), carreraId},
                           {QStringLiteral(":p"), delante + 1},
                           {QStringLiteral(":v"), vueltas[i]}});
    }
}

}  // namespace carreratest
