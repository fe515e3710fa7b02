// The drivers' sheets of a meeting of 300 entries in 50 heats, laid out and written as a PDF file; and the same
// sheets as an XHTML page.
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "uDataModel.h"
#include "uDatos.h"
#include "uImprimeManga.h"
#include "uPrueba.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "DatosGestorBench.h"

namespace {

// 300 entries in 50 qualifying heats of 6.
struct Hojas300 : bench::DatosGestor {
    // Stores one meeting with its drivers, entries and heat places, then leaves in sql the query
    // that both benchmarks hand to ImprimirMangas.
    Hojas300()
    {
        manager::TPrueba p(*datos);
        p.nombre = QStringLiteral("Gran Premio");
        p.Grabar();
        // Read after Grabar has stored the meeting, because the entries and the sheets' query bind
        // this id.
        pruebaId = p.prueba_id;
        const QSqlDatabase db = datos->DB();
        // One transaction takes the loop's 900 inserts, three for each entry; the three statements
        // are built once and bound anew for each row.
        platform::SqlTransaction t(db);
        platform::SqlQuery piloto(db, QStringLiteral("INSERT INTO PILOTO (nombre, nick, club) VALUES (:n, '', :c)"));
        platform::SqlQuery entrada(db, QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, transponder, "
                                                      "frecuencia, dorsal) VALUES (:p, :d, :t, :f, :n)"));
        platform::SqlQuery manga(db, QStringLiteral("INSERT INTO INSCRIPCION_MANGA (inscripcion_id, clasificatoria, manga, dorsal) VALUES (:i, 1, :m, :s)"));
        for (int i = 0; i < 300; ++i) {
            piloto.Bind({{QStringLiteral(":n"), QStringLiteral("Piloto %1").arg(i)}, {QStringLiteral(":c"), QStringLiteral("Club %1").arg(i % 12)}}).Exec();
            // The entry takes the id of the driver inserted just before, so the order of the
            // inserts matters; the heat row below takes the entry's id the same way.
            entrada
                .Bind({{QStringLiteral(":p"), pruebaId},
                       {QStringLiteral(":d"), piloto.LastInsertId()},
                       {QStringLiteral(":t"), QString::number(1000 + i)},
                       {QStringLiteral(":f"), 27000 + i},
                       {QStringLiteral(":n"), i + 1}})
                .Exec();
            // Six entries in a row share a heat: i = 0 to 5 gives heat 1 with numbers 1 to 6, and
            // i = 299 gives heat 50, number 6.
            manga.Bind({{QStringLiteral(":i"), entrada.LastInsertId()}, {QStringLiteral(":m"), i / 6 + 1}, {QStringLiteral(":s"), i % 6 + 1}}).Exec();
        }
        t.Commit();
        // Rows come out heat by heat and, inside a heat, by number. Both tables have a dorsal
        // column, so the heat's is renamed numero to keep them apart.
        sql = {QStringLiteral("SELECT p.nombre, p.club, i.frecuencia, i.transponder, m.manga, i.dorsal, m.dorsal as numero, "
                              "i.inscripcion_id FROM INSCRIPCION_PRUEBA i, PILOTO p, inscripcion_manga m WHERE i.prueba_id=:p "
                              "and i.piloto_id=p.piloto_id and m.manga>0 and m.inscripcion_id=i.inscripcion_id and "
                              "m.clasificatoria=1 ORDER BY m.manga ASC, m.dorsal"),
               {{QStringLiteral(":p"), pruebaId}}};
    }
    int pruebaId = 0;
    platform::SqlStatement sql;
};

// The data is built at the first call and shared; both benchmarks call this before their loops, so
// filling the database is not timed.
Hojas300 &Hojas()
{
    static Hojas300 h;
    return h;
}

// Each job written as a PDF file; written pages are removed.
class SalidaFichero : public manager::TSalidaListados {
public:
    explicit SalidaFichero(QString pdf) : pdf_(std::move(pdf)) {}
    // Notes the page count, then returns the result of the save. Each later job overwrites the
    // count.
    bool Terminar(platform::TMWPrintObject &motor, QWidget *) override
    {
        paginas = motor.PageCount();
        return motor.SaveAsPdf(pdf_);
    }
    // The page is written by now: it goes with the file that reserved its name.
    void AbrirPagina(const QString &) override
    {
        for (const QString &f : std::as_const(temporales_))
            QFile::remove(f);
        // Emptied so that the next page removes just the files registered since this one.
        temporales_.clear();
    }
    void RegistrarTemporal(const QString &f) override { temporales_ << f; }
    int paginas = 0;

private:
    QString pdf_;
    QStringList temporales_;
};

void BM_HeatSheets300EntriesIn50HeatsToPdf(benchmark::State &state)
{
    Hojas300 &h = Hojas();
    SalidaFichero salida(QDir(h.dir.path()).filePath(QStringLiteral("hojas.pdf")));
    for (auto _ : state) {
        manager::TListadoMangas listado(*h.datos);
        listado.Salidas = &salida;
        listado.Titulo = QStringLiteral("Liga: Gran Premio - Serie 1");
        listado.Motor().SetTargets({platform::TMWPrintObject::EntradaPdf()});
        benchmark::DoNotOptimize(listado.ImprimirMangas(QStringLiteral("Manga %s"), h.sql, false, 1, 0, nullptr, 0, false, true));
    }
    state.counters["pages"] = salida.paginas;
}
BENCHMARK(BM_HeatSheets300EntriesIn50HeatsToPdf)->Unit(benchmark::kMillisecond);

void BM_HeatSheets300EntriesIn50HeatsToXhtml(benchmark::State &state)
{
    Hojas300 &h = Hojas();
    SalidaFichero salida({});
    for (auto _ : state) {
        manager::TListadoMangas listado(*h.datos);
        listado.Salidas = &salida;
        // Salida selects the XHTML form; the query and the arguments match the PDF benchmark, so
        // the two times can be compared.
        listado.Salida = manager::SalidaHtml;
        listado.Titulo = QStringLiteral("Liga: Gran Premio - Serie 1");
        benchmark::DoNotOptimize(listado.ImprimirMangas(QStringLiteral("Manga %s"), h.sql, false, 1, 0, nullptr, 0, false, true));
    }
}
BENCHMARK(BM_HeatSheets300EntriesIn50HeatsToXhtml)->Unit(benchmark::kMillisecond);

}  // namespace
