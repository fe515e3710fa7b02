// The driver register's accent-blind search over 20000 drivers, as one keystroke in the search field runs it.
#include "RegistroPilotos.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "VentanaPilotos.h"
#include "uDataModel.h"
#include "uDatos.h"

#include <QDir>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

namespace {

// A program folder whose register holds 20000 drivers with Spanish names, accents and Ñ among them, each with one
// extra transponder.
struct RegistroGrande {
    // The order matters: the database is created, filled and committed, its connection closed, and
    // only then is the TDatos module built on the folder.
    RegistroGrande()
    {
        bench::EnsureApplication();
        const QString datos = QDir(dir.path()).filePath(QStringLiteral("Datos"));
        const QString ruta = QDir(datos).filePath(QStringLiteral("kolvar.db"));
        manager::TDataModel::CrearBaseDatos(ruta, QStringLiteral(KOLVAR_BENCH_RESOURCES));
        {
            platform::SqlConnectionSettings ajustes;
            ajustes.databaseName = ruta;
            platform::SqlConnection c(ajustes, QStringLiteral("bench-registro"));
            c.Open();
            const QStringList nombres{QStringLiteral("José"),  QStringLiteral("María"), QStringLiteral("Íñigo"),
                                      QStringLiteral("Ana"),   QStringLiteral("Jesús"), QStringLiteral("Lucía"),
                                      QStringLiteral("Pedro"), QStringLiteral("Sofía"), QStringLiteral("Óscar")};
            const QStringList apellidos{QStringLiteral("Pérez"), QStringLiteral("Núñez"), QStringLiteral("García"),
                                        QStringLiteral("Peña"),  QStringLiteral("López"), QStringLiteral("Martín"),
                                        QStringLiteral("Ruiz"),  QStringLiteral("Muñoz"), QStringLiteral("Gómez")};
            // The fixed seed repeats the same draws on every run of a build, so row counts and
            // times stay comparable.
            QRandomGenerator azar(43);
            // One transaction covers the 40,000 inserts, which would otherwise each be committed
            // separately.
            platform::SqlTransaction t(c.Database());
            platform::SqlQuery piloto(c.Database(), QStringLiteral("INSERT INTO PILOTO (nombre, nick, club, transponder, activo) "
                                                                   "VALUES (:n, :k, :c, :t, 'S')"));
            platform::SqlQuery extra(c.Database(), QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder) "
                                                                  "VALUES (:p, :t)"));
            for (int i = 0; i < 20000; ++i) {
                // Nine first names and two independent draws from nine surnames give 729
                // combinations, about 27 drivers each. A surname may come up twice in one name,
                // and each first name falls to roughly 2,200 drivers.
                const QString nombre = nombres[azar.bounded(nombres.size())] + QLatin1Char(' ') +
                                       apellidos[azar.bounded(apellidos.size())] + QLatin1Char(' ') +
                                       apellidos[azar.bounded(apellidos.size())];
                // Main transponders run from 100000 to 119999 and the extra ones from 500000 to
                // 519999. The ranges do not overlap, so any of these numbers belongs to exactly
                // one driver.
                piloto.Bind(QStringLiteral(":n"), nombre)
                    .Bind(QStringLiteral(":k"), QStringLiteral("N%1").arg(i))
                    .Bind(QStringLiteral(":c"), QStringLiteral("Club %1").arg(i % 60))
                    .Bind(QStringLiteral(":t"), QString::number(100000 + i))
                    .Exec();
                // The driver's id is read right after its own insert, before the next pass reuses
                // the query.
                extra.Bind(QStringLiteral(":p"), piloto.LastInsertId()).Bind(QStringLiteral(":t"), QString::number(500000 + i)).Exec();
            }
            t.Commit();
            c.Close();
        }
        setup.ficheroIni = QDir(dir.path()).filePath(QStringLiteral("kolvar.ini"));
        setup.carpetaPrograma = dir.path() + QLatin1Char('/');
        setup.carpetaRecursos = QStringLiteral(KOLVAR_BENCH_RESOURCES);
        modulo = std::make_unique<manager::TDatos>(setup);
    }
    // Declared first so that it is destroyed last: the folder is removed only after the module
    // working in it is gone.
    QTemporaryDir dir;
    manager::TDatosSetup setup;
    std::unique_ptr<manager::TDatos> modulo;
};

// The register is built on the first call and then shared by the three benchmarks, which therefore
// have to leave its data unchanged. Each calls this before its loop, keeping the construction out
// of the measured time.
RegistroGrande &Registro()
{
    static RegistroGrande registro;
    return registro;
}

// The query and its rows for a name typed so far: "j", "jo", "jos", "jose" (several thousand rows down to a few
// hundred), and "ñ".
void BM_RegisterSearch20000(benchmark::State &state)
{
    // The benchmark argument is an index into this list. The last text has two words and no
    // accents, although the stored surnames are written Pérez and Núñez.
    static const QStringList textos{QStringLiteral("j"), QStringLiteral("jo"), QStringLiteral("jos"), QStringLiteral("jose"),
                                    QStringLiteral("ñ"), QStringLiteral("perez nunez")};
    const QSqlDatabase db = Registro().modulo->DB();
    manager::FiltroRegistro filtro;
    filtro.nombre = textos[int(state.range(0))];
    // Kept outside the loop because the label below reports the row count of the last search.
    size_t filas = 0;
    for (auto _ : state) {
        const auto encontrados = manager::BuscarPilotos(db, filtro);
        filas = encontrados.size();
        benchmark::DoNotOptimize(filas);
    }
    state.SetLabel(filtro.nombre.toStdString() + ": " + std::to_string(filas) + " rows");
}
// The range 0 to 5 covers the six texts one by one; its upper bound has to follow the length of
// that list, or the index runs past its end.
BENCHMARK(BM_RegisterSearch20000)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// A transponder typed in its field: the main one or one of TRANSPONDER_PILOTO, exactly.
void BM_RegisterTransponderSearch20000(benchmark::State &state)
{
    const QSqlDatabase db = Registro().modulo->DB();
    manager::FiltroRegistro filtro;
    // This is 500000 + 19999, the extra transponder of the last driver inserted. Main transponders
    // stop at 119999, so the match can come only from TRANSPONDER_PILOTO.
    filtro.transponder = QStringLiteral("519999");
    for (auto _ : state)
        benchmark::DoNotOptimize(manager::BuscarPilotos(db, filtro).size());
}
BENCHMARK(BM_RegisterTransponderSearch20000)->Unit(benchmark::kMillisecond);

// One keystroke in the register window: the search, the list's model and the current row.
void BM_RegisterWindowKeystroke20000(benchmark::State &state)
{
    // The window is built once, before the loop, so its construction is not part of a keystroke's
    // time.
    manager::TFrmPilotos ventana(*Registro().modulo);
    const QStringList textos{QStringLiteral("j"), QStringLiteral("jo"), QStringLiteral("jos"), QStringLiteral("jose")};
    int i = 0;
    // The index wraps from "jose" back to "j", so each text differs from the one before. That
    // matters because QLineEdit emits textChanged only when the text really changes; repeating one
    // text would measure almost nothing.
    for (auto _ : state)
        ventana.EBuscar->setText(textos[i++ % textos.size()]);
}
BENCHMARK(BM_RegisterWindowKeystroke20000)->Unit(benchmark::kMillisecond);

}  // namespace
