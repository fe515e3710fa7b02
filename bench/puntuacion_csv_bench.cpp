// A scoring table imported in the scoring tables window from a CSV file of 1.5 million rows (about 15 MB): the time
// until the window is free again, and whether a table was made of it.
#include "SqlQuery.h"
#include "uFrmPuntos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "DatosGestorBench.h"

#include <optional>

namespace {

void BM_ImportarPuntuacionCSV(benchmark::State &state)
{
    bench::DatosGestor d;
    const int filas = int(state.range(0));
    const QString fichero = QDir(d.dir.path()).filePath(QStringLiteral("enorme.csv"));
    {
        QByteArray texto = "POS,POINTS\n";
        texto.reserve(filas * 11);
        for (int i = 1; i <= filas; ++i)
            texto += QByteArray::number(i) + ",0\n";
        QFile f(fichero);
        f.open(QIODevice::WriteOnly);
        f.write(texto);
    }
    int n = 0;
    for (auto _ : state) {
        manager::TFrmPuntos w(*d.datos);
        w.PedirFicheroImportar = [&] { return fichero; };
        const QString nombre = QStringLiteral("Enorme %1").arg(++n);
        w.PedirNombre = [&](const QString &) { return std::optional<QString>(nombre); };
        w.BtnImportarClick();
    }
    state.counters["tablas_creadas"] = double(platform::SqlInteger(
        d.datos->DB(), QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION WHERE descripcion LIKE 'Enorme %'")));
}
BENCHMARK(BM_ImportarPuntuacionCSV)->Arg(1500000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
