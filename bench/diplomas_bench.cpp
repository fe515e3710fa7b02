// The diploma run of a race of 100 classified drivers: 100 diplomas, each its own job, to PDF files.
#include "ListadoPilotos.h"
#include "TMWPrintObject.h"
#include "uDataModel.h"
#include "uDatos.h"
#include "uFrmListDiploma.h"
#include "uInscripcion.h"
#include "uPrueba.h"
#include "uResultadoCarrera.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

namespace {

// Every job written as a PDF file of its own.
class SalidaPdfBench : public manager::TSalidaListados {
public:
    explicit SalidaPdfBench(QString carpeta) : carpeta_(std::move(carpeta)) {}
    // Called once per finished job; the counter goes up before use, so the first file is
    // diploma1.pdf and no job overwrites another of the same object. The result of the save is
    // handed back to the caller.
    bool Terminar(platform::TMWPrintObject &motor, QWidget *) override
    {
        return motor.SaveAsPdf(QDir(carpeta_).filePath(QStringLiteral("diploma%1.pdf").arg(++n_)));
    }

private:
    QString carpeta_;
    int n_ = 0;
};

void BM_Diplomas100ToPdf(benchmark::State &state)
{
    bench::EnsureApplication();
    // Declared before datos, so the data module is destroyed before the folder with its database
    // is removed.
    QTemporaryDir dir;
    const QString datosDir = QDir(dir.path()).filePath(QStringLiteral("Datos"));
    manager::TDataModel::CrearBaseDatos(QDir(datosDir).filePath(QStringLiteral("kolvar.db")),
                                        QStringLiteral(KOLVAR_BENCH_RESOURCES));
    manager::TDatosSetup setup;
    setup.ficheroIni = QDir(dir.path()).filePath(QStringLiteral("kolvar.ini"));
    setup.carpetaPrograma = dir.path() + QLatin1Char('/');
    setup.carpetaRecursos = QStringLiteral(KOLVAR_BENCH_RESOURCES);
    manager::TDatos datos(setup);
    manager::TPrueba prueba(datos);
    prueba.nombre = QStringLiteral("Gran Premio");
    prueba.Grabar();

    // Owns the entries, while inscripciones holds plain pointers to them. The pointers survive
    // growth of the vector because only the unique_ptr objects move, but entradas must outlive
    // every use of the list.
    std::vector<std::unique_ptr<manager::TInscripcion>> entradas;
    manager::TListaInscripciones inscripciones;
    manager::TListaClasificacion resultados;
    for (int i = 0; i < 100; ++i) {
        auto e = std::make_unique<manager::TInscripcion>();
        e->inscripcion_id = i + 1;
        e->nombre = QStringLiteral("Piloto %1").arg(i + 1);
        e->descripcion_grupo = QStringLiteral("Grupo %1").arg(i % 4);
        auto r = std::make_unique<manager::TResultadoCarrera>();
        // Result and entry share this id, 1 to 100, which ties each classified driver to an entry.
        r->inscripcion_id = e->inscripcion_id;
        r->nombre = e->nombre;
        resultados.Add(std::move(r));
        // The pointer has to be taken before the next line moves e away.
        inscripciones << e.get();
        entradas.push_back(std::move(e));
    }
    // A photo-like A4 landscape background at 96 dpi with the seven fields.
    manager::TLayoutDiploma layout;
    layout.fondo = QImage(1123, 794, QImage::Format_RGB32);
    for (int y = 0; y < layout.fondo.height(); ++y) {
        // Writing whole QRgb values fits because Format_RGB32 keeps 32 bits per pixel. Pixel (300,
        // 10) becomes red 44, green 10 and blue 3000 % 256 = 184, so the picture is not one flat
        // colour.
        auto *linea = reinterpret_cast<QRgb *>(layout.fondo.scanLine(y));
        for (int x = 0; x < layout.fondo.width(); ++x)
            linea[x] = qRgb(x % 256, y % 256, (x * y) % 256);
    }
    for (int tipo = manager::CampoCampeonato; tipo <= manager::CampoPosicionGrupo; ++tipo) {
        manager::TCampoDiploma c;
        c.datos.Tipo = tipo;
        c.datos.Font.height = -32;
        // Fields are stacked 80 apart and are 50 high, so they do not overlap: type 2 spans 240 to
        // 290.
        c.lugar = QRectF(100, 80 + tipo * 80, 600, 50);
        layout.campos.append(c);
    }
    manager::TListaDiplomas lista(datos, prueba, resultados, inscripciones);
    for (auto _ : state) {
        // Each pass prints into a folder of its own with file numbers starting again at 1.
        // Creating and removing that folder is part of the measured time.
        QTemporaryDir salidaDir;
        SalidaPdfBench salida(salidaDir.path());
        const int n = lista.Imprimir(layout, false, 1000, salida, nullptr);
        // A run that printed fewer diplomas would look faster than it is, so any other count is
        // reported as an error.
        if (n != 100)
            state.SkipWithError("not every diploma was printed");
    }
}
BENCHMARK(BM_Diplomas100ToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
