/*
 * Builds throwaway manager databases for the benchmarks. The base struct makes a temporary folder,
 * creates the database in it and opens the data module on it; a benchmark derives from it and adds
 * its own rows through that module's connection. The championship helper needs an open module and
 * the id of a class already inserted, and the rows for meetings need the id the saved championship
 * carries afterwards. Filling runs inside one transaction that is committed as the last step of
 * the constructor.
 */
#pragma once

#include "BenchApplication.h"
#include "uDataModel.h"
#include "uDatos.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace bench {

// A manager data module on a new database in a folder of its own, removed with it.
struct DatosGestor {
    // The temporary folder exists before this body runs, because members are initialised first.
    // The application object has to come before the first database call, and setup must be
    // complete before the module is built from it, which is why datos is a pointer filled last.
    DatosGestor()
    {
        EnsureApplication();
        const QString datosDir = QDir(dir.path()).filePath(QStringLiteral("Datos"));
        manager::TDataModel::CrearBaseDatos(QDir(datosDir).filePath(QStringLiteral("kolvar.db")), QStringLiteral(KOLVAR_BENCH_RESOURCES));
        setup.ficheroIni = QDir(dir.path()).filePath(QStringLiteral("kolvar.ini"));
        // QTemporaryDir::path() has no trailing slash, so one is added for this field.
        setup.carpetaPrograma = dir.path() + QLatin1Char('/');
        setup.carpetaRecursos = QStringLiteral(KOLVAR_BENCH_RESOURCES);
        datos = std::make_unique<manager::TDatos>(setup);
    }
    // Declared before datos on purpose: members are destroyed in reverse order, so the module goes
    // before its folder is deleted.
    QTemporaryDir dir;
    manager::TDatosSetup setup;
    std::unique_ptr<manager::TDatos> datos;
};

}  // namespace bench

#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "uCampeonato.h"

namespace bench {

// A championship of 20 races with 3 discards on a new 40-place points table (40 points down to 1).
inline void NuevoCampeonato(manager::TDatos &datos, manager::TCampeonato &campeonato, int clase, const QString &nombre,
                            bool agrupar)
{
    // The table is created first because the championship stores its id; place 1 then gets 41 - 1
    // = 40 points and place 40 gets 1.
    const int tabla = datos.CrearPuntuacion(QStringLiteral("Bench"), 40);
    for (int i = 1; i <= 40; ++i)
        datos.GrabarPuntosPosicion(tabla, i, 41 - i);
    campeonato.clase_id = clase;
    campeonato.nombre = nombre;
    campeonato.num_pruebas = 20;
    campeonato.num_pruebas_descartar = 3;
    campeonato.id_puntuacion = tabla;
    campeonato.agrupar_pilotos = agrupar;
    // Callers bind campeonato.campeonato_id to their meetings after this call, so the save has to
    // come before any of those inserts.
    campeonato.Grabar(datos.DB());
}

// A national club's database: drivers, 40 classes and a championship of 20 meetings of the first class with the
// same number of entries each; the first 19 are closed with their points and a qualifying result per entry, the
// last one is open with its entries only.
struct BaseNacional : DatosGestor {
    // The drivers of a meeting are distinct as long as entradas does not exceed pilotos and
    // pilotos is not a multiple of 7, since the step of 7 then visits each driver once before
    // repeating. With entries to write, pilotos must be above zero because it is a divisor.
    BaseNacional(int pilotos, int entradas)
    {
        const QSqlDatabase db = datos->DB();
        // One transaction around all the inserts spares a commit per row; leaving the constructor
        // before Commit would mean an incomplete season.
        platform::SqlTransaction t(db);
        platform::SqlQuery clase(db, QStringLiteral("INSERT INTO CLASE (nombre, orden) VALUES (:n, :o)"));
        int primera = 0;
        for (int c = 1; c <= 40; ++c) {
            clase.Bind(QStringLiteral(":n"), QStringLiteral("Clase %1").arg(c)).Bind(QStringLiteral(":o"), c).Exec();
            if (c == 1)
                primera = int(clase.LastInsertId());
        }
        NuevoCampeonato(*datos, campeonato, primera, QStringLiteral("Nacional"), false);
        platform::SqlQuery piloto(db, QStringLiteral("INSERT INTO PILOTO (nombre, Nick, club, transponder) VALUES (:n, :k, :c, :t)"));
        std::vector<qint64> ids;
        for (int i = 0; i < pilotos; ++i) {
            piloto.Bind(QStringLiteral(":n"), QStringLiteral("Piloto %1").arg(i)).Bind(QStringLiteral(":k"), QStringLiteral("P%1").arg(i))
                .Bind(QStringLiteral(":c"), QStringLiteral("Club %1").arg(i % 120)).Bind(QStringLiteral(":t"), QString::number(100000 + i)).Exec();
            ids.push_back(piloto.LastInsertId());
        }
        platform::SqlQuery prueba(db, QStringLiteral("INSERT INTO PRUEBA (nombre, campeonato_id, fecha, cerrada, tiempo_minimo_vuelta) "
                                                     "VALUES (:n, :c, :f, :x, 9)"));
        platform::SqlQuery inscripcion(db, QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, transponder, ranking, "
                                                          "dorsal, f1, f2, f3, puntos, posicion_final, clase) VALUES (:p, :d, :t, :r, :n, "
                                                          ":f1, :f2, :f3, :s, :o, :c)"));
        platform::SqlQuery resultado(db, QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, "
                                                        "numero_carrera, posicion, numero_vueltas, tiempo_total) VALUES "
                                                        "(:i, 0, :g, 1, :o, :v, 300000)"));
        // The three index formulas give different channels for each entry: entry 1 takes indexes
        // 1, 4 and 7, which are 35, 75 and 2410.
        const int canales[] = {27, 35, 40, 72, 75, 2400, 2405, 2410};
        for (int r = 0; r < 20; ++r) {
            const bool cerrada = r < 19;
            prueba.Bind(QStringLiteral(":n"), QStringLiteral("Prueba %1").arg(r + 1)).Bind(QStringLiteral(":c"), campeonato.campeonato_id)
                .Bind(QStringLiteral(":f"), 45000.0 + r).Bind(QStringLiteral(":x"), cerrada ? 1 : 0).Exec();
            const int id = int(prueba.LastInsertId());
            pruebas.push_back(id);
            for (int i = 0; i < entradas; ++i) {
                // Every meeting its own mix of drivers, none twice in a meeting.
                const int d = int((qint64(i) * 7 + qint64(r) * 131) % pilotos);
                // Places run from 1 to entradas and shift by 17 per meeting; they are distinct
                // unless entradas is a multiple of 13. With 300 entries, entry 1 of the third
                // meeting gets (13 + 34) % 300 + 1 = 48, hence 0 points, while place 5 earns 36.
                const int puesto = (i * 13 + r * 17) % entradas + 1;
                inscripcion
                    .Bind({{QStringLiteral(":p"), id},
                           {QStringLiteral(":d"), ids[size_t(d)]},
                           {QStringLiteral(":t"), QString::number(100000 + d)},
                           {QStringLiteral(":r"), entradas - i},
                           {QStringLiteral(":n"), cerrada ? i + 1 : 0},
                           {QStringLiteral(":f1"), canales[i % 8]},
                           {QStringLiteral(":f2"), canales[(i * 3 + 1) % 8]},
                           {QStringLiteral(":f3"), canales[(i * 5 + 2) % 8]},
                           {QStringLiteral(":s"), cerrada ? std::max(0, 41 - puesto) : 0},
                           {QStringLiteral(":o"), cerrada ? puesto : 0},
                           {QStringLiteral(":c"), primera}})
                    .Exec();
                // Runs straight after the entry's insert, whose id it links to. Entries fill
                // groups of eight: entry 10 goes to group 2 in place 3 with 38 laps, and the total
                // time is equal for all.
                if (cerrada)
                    resultado.Bind({{QStringLiteral(":i"), inscripcion.LastInsertId()}, {QStringLiteral(":g"), i / 8 + 1},
                                    {QStringLiteral(":o"), i % 8 + 1}, {QStringLiteral(":v"), 40 - i % 8}}).Exec();
            }
        }
        t.Commit();
    }
    // Ids are appended in meeting order and the last meeting is the open one, so the back of the
    // list is it.
    int PruebaAbierta() const { return pruebas.back(); }
    manager::TCampeonato campeonato;
    std::vector<int> pruebas;
};

}  // namespace bench
