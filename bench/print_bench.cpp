// The printed classification of a long race to PDF, and the help-desk archive of a large database.
#include "Helpdesk.h"
#include "uCoche.h"
#include "uListaVueltas.h"
#include "uPrintLV.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "BenchApplication.h"

namespace {

using namespace timing;

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is the high-water
// mark of the whole process, so benchmarks run earlier in the same process count too.
double PicoMemoriaMb()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_maxrss) / 1024.0;
}

// 60 cars, 1000 laps each: the car list, the lap grid and the Top 10.
struct CarreraLarga {
    static constexpr int Coches = 60, Vueltas = 1000;
    // These two vectors own the cars and laps; lista, rejilla and datos hold plain pointers to
    // them. Being declared first, they are destroyed last.
    std::vector<std::unique_ptr<TCoche>> coches;
    std::vector<std::unique_ptr<TVueltaCorredor>> vueltas;
    TListaImpresion lista;
    TRejillaImpresion rejilla;
    TDatosInforme datos;

    CarreraLarga()
    {
        for (int id : {0, 3, 4, 5, 6, 10, 11})
            lista.columnas.append({id, QStringLiteral("Col %1").arg(id), 80, Qt::AlignRight});
        rejilla.cabeceras << QStringLiteral("Num.");
        // The lap number column has no car; the null keeps coches aligned with cabeceras, so car i
        // sits at index i + 1 in both.
        rejilla.coches << nullptr;
        rejilla.filas.resize(Vueltas);
        for (int v = 0; v < Vueltas; ++v)
            rejilla.filas[v].append({QString::number(v + 1), nullptr});
        for (int i = 0; i < Coches; ++i) {
            auto c = std::make_unique<TCoche>();
            c->Numero = i + 1;
            c->Nombre = QStringLiteral("Piloto %1").arg(i + 1);
            c->Vueltas = Vueltas;
            // Times are fractions of a day: the first car gets 20000 s, about 0.2315, and each
            // later car one second more.
            c->TotalTiempo = (20000.0 + i) / 86400.0;
            // 18 texts cover indices 0 to 17, beyond the highest column id used above, 11.
            QStringList textos(18, QStringLiteral("12.345"));
            textos[3] = c->Nombre;
            lista.textos << textos;
            lista.coches << c.get();
            rejilla.cabeceras << c->Nombre;
            rejilla.coches << c.get();
            for (int v = 0; v < Vueltas; ++v) {
                auto vuelta = std::make_unique<TVueltaCorredor>();
                vuelta->NumeroVuelta = v + 1;
                vuelta->PosicionEnVuelta = i + 1;
                // The number is padded to three digits, so v = 7 gives "20.007". The plain pointer
                // is taken before the move below and stays valid, since moving a unique_ptr leaves
                // the lap where it is.
                rejilla.filas[v].append({QStringLiteral("20.%1").arg(v % 1000, 3, 10, QLatin1Char('0')), vuelta.get()});
                vueltas.push_back(std::move(vuelta));
            }
            datos.top << c.get();
            coches.push_back(std::move(c));
        }
        datos.titulo = QStringLiteral("Resistencia");
        // datos points at members of this same object, so a CarreraLarga has to stay where it was
        // constructed.
        datos.lista = &lista;
        datos.rejillaVueltas = &rejilla;
        datos.textoQR = QStringLiteral("https://live.example/championship/A/B");
    }
};

void BM_ClassificationPdf60Cars1000Laps(benchmark::State &state)
{
    bench::EnsureApplication();
    CarreraLarga carrera;
    QTemporaryDir dir;
    TOpcionesInforme opciones;
    opciones.columnaImpresion = [](int) { return true; };
    const QString pdf = QDir(dir.path()).filePath(QStringLiteral("informe.pdf"));
    int paginas = 0;
    for (auto _ : state) {
        ImprimirLista(carrera.datos, opciones, {TDestinoImpresion::Pdf, {}, pdf}, false, nullptr);
        paginas = PrintLV->Motor().PageCount();
    }
    state.counters["pages"] = paginas;
    state.counters["peak_rss_mb"] = PicoMemoriaMb();
    state.counters["pdf_mb"] = double(QFileInfo(pdf).size()) / 1048576.0;
}
BENCHMARK(BM_ClassificationPdf60Cars1000Laps)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HelpdeskArchive50MbDatabase(benchmark::State &state)
{
    bench::EnsureApplication();
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath(QStringLiteral("kolvar.db"));
    {
        // The connection stays registered under its name after db and q go out of scope, which is
        // how it is fetched again for the archive.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-helpdesk"));
        db.setDatabaseName(ruta);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("CREATE TABLE FOTO (id INTEGER PRIMARY KEY, datos BLOB)"));
        // One transaction spans all the inserts; without it each of the 800 would be committed
        // separately.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO FOTO (datos) VALUES (?)"));
        // 800 blobs of 65,536 bytes make 52,428,800 bytes, the 50 MB of data.
        QByteArray bloque(64 * 1024, '\0');
        for (int i = 0; i < 800; ++i) {
            // Only every fourth byte is set, the rest stay zero: blob 1 begins 31, 0, 0, 0, 35.
            // The pattern repeats every 256 bytes, so the data compresses well.
            for (int k = 0; k < bloque.size(); k += 4)
                bloque[k] = char((i * 31 + k) & 0xFF);
            q.addBindValue(bloque);
            q.exec();
        }
        db.commit();
    }
    TFuentesHelpdesk f;
    f.carpetaDatos = dir.path();
    f.baseDatos = QSqlDatabase::database(QStringLiteral("bench-helpdesk"));
    f.informeSistema = QStringLiteral("bench");
    const QString zip = QDir(dir.path()).filePath(QStringLiteral("informe.zip"));
    for (auto _ : state)
        CrearInformeHelpdesk(zip, f);
    state.counters["db_mb"] = double(QFileInfo(ruta).size()) / 1048576.0;
    state.counters["zip_mb"] = double(QFileInfo(zip).size()) / 1048576.0;
}
BENCHMARK(BM_HelpdeskArchive50MbDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
