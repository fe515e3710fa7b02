// Race office archives: a championship of 50 races with 2000 drivers entered in each, its folder with a file per
// race, exported to a ZIP file and imported back.
#include "ArchivoDatos.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "uDataModel.h"
#include "uDatos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "DatosGestorBench.h"

namespace {

// Adds the folder tree to the database, so an export has both rows and files to pack. The folder
// names repeat the class and championship names, GT and Liga.
struct Oficina : bench::DatosGestor {
    Oficina()
    {
        // The same Datos folder in which the base constructor created the database.
        carpetaDatos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
        const QSqlDatabase db = datos->DB();
        platform::SqlTransaction t(db);
        const qint64 clase = platform::SqlInsert(db, QStringLiteral("INSERT INTO CLASE (nombre, orden) VALUES ('GT', 1)"));
        const qint64 campeonato = platform::SqlInsert(
            db, QStringLiteral("INSERT INTO CAMPEONATO (nombre, clase_id) VALUES ('Liga', :c)"), {{QStringLiteral(":c"), clase}});
        platform::SqlQuery piloto(db, QStringLiteral("INSERT INTO PILOTO (nombre, club) VALUES (:n, 'Club')"));
        std::vector<qint64> pilotos;
        for (int i = 0; i < 2000; ++i) {
            piloto.Bind(QStringLiteral(":n"), QStringLiteral("Piloto %1").arg(i)).Exec();
            pilotos.push_back(piloto.LastInsertId());
        }
        platform::SqlQuery prueba(db, QStringLiteral("INSERT INTO PRUEBA (nombre, campeonato_id, fecha) VALUES (:n, :c, 45000)"));
        platform::SqlQuery inscripcion(db, QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id) VALUES (:p, :d)"));
        const QString carpeta = QDir(carpetaDatos).filePath(QStringLiteral("GT/Liga"));
        // Fifty passes of 2000 entries add 100,000 entry rows, and the fifty files of 200,000
        // bytes add about 10 MB on disk. Each file is closed when f goes out of scope at the end
        // of its pass.
        for (int r = 0; r < 50; ++r) {
            prueba.Bind(QStringLiteral(":n"), QStringLiteral("Carrera %1").arg(r)).Bind(QStringLiteral(":c"), campeonato).Exec();
            for (const qint64 p : pilotos)
                inscripcion.Bind(QStringLiteral(":p"), prueba.LastInsertId()).Bind(QStringLiteral(":d"), p).Exec();
            const QString carrera = QStringLiteral("%1/Carrera %2").arg(carpeta).arg(r);
            QDir().mkpath(carrera);
            QFile f(carrera + QStringLiteral("/carrera.xml"));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(200000, 'x'));
        }
        t.Commit();
    }
    QString carpetaDatos;
};

// Built on the first call and shared by both benchmarks. They call it ahead of their timed loops,
// so the long fill is not measured.
Oficina &Datos()
{
    static Oficina o;
    return o;
}

void BM_ExportarCampeonato(benchmark::State &state)
{
    Oficina &o = Datos();
    // The ZIP file sits beside the Datos folder, not inside the tree being exported.
    const QString zip = QDir(o.dir.path()).filePath(QStringLiteral("liga.zip"));
    for (auto _ : state)
        manager::ExportarArchivo(o.datos->DB(), QDir(o.carpetaDatos).filePath(QStringLiteral("GT/Liga")), 1, zip);
}
// A fixed count of three keeps the library from searching for an iteration count with such slow
// passes.
BENCHMARK(BM_ExportarCampeonato)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportarCampeonato(benchmark::State &state)
{
    Oficina &o = Datos();
    const QString zip = QDir(o.dir.path()).filePath(QStringLiteral("liga.zip"));
    // Exported here, untimed, so this benchmark also works when it is run alone through a filter.
    manager::ExportarArchivo(o.datos->DB(), QDir(o.carpetaDatos).filePath(QStringLiteral("GT/Liga")), 1, zip);
    // Imports go into the database and data folder the championship came from, so each pass starts
    // from what the one before left there.
    for (auto _ : state)
        manager::ImportarArchivo(o.datos->DB(), o.carpetaDatos, zip);
}
BENCHMARK(BM_ImportarCampeonato)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
