// Opening a CSV file of drivers in the import wizard, as the race office does: a file of 1,000,000 lines (62 MB)
// and a file whose one data line is 50 MB. The time until the wizard shows its rows, and the process's peak memory
// while it reads them (the peak is reset before each run).
#include "ResultadosPrueba.h"
#include "uFrmImportarPilotos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include "DatosGestorBench.h"

namespace {

double PicoMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Linux keeps the peak resident size since the process began; writing 5 here starts it again from now.
void ReiniciarPico()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QString Escribir(const QString &carpeta, const QString &nombre, const std::function<void(QFile &)> &contenido)
{
    const QString ruta = QDir(carpeta).filePath(nombre);
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write("Id,Nombre,Apellidos,Club,Tx,F1,F2,F3,Nick,Ranking\r\n");
    contenido(f);
    return ruta;
}

// 1,000,000 new drivers, 62 bytes a line.
QString FicheroMillon(const QString &carpeta)
{
    return Escribir(carpeta, QStringLiteral("millon.csv"), [](QFile &f) {
        QByteArray bloque;
        for (int i = 0; i < 1000000; ++i) {
            bloque += QByteArray("0,Piloto") + QByteArray::number(100000 + i) + ",\"Apellido " + QByteArray::number(100000 + i) +
                      "\",Club " + QByteArray::number(10 + i % 80) + "," + QByteArray::number(500000 + i) + ",27.145,0,0,N,5\r\n";
            if (bloque.size() > (1 << 20)) {
                f.write(bloque);
                bloque.clear();
            }
        }
        f.write(bloque);
    });
}

// One driver whose name is 50 MB.
QString FicheroLineaGrande(const QString &carpeta)
{
    return Escribir(carpeta, QStringLiteral("linea.csv"), [](QFile &f) {
        f.write("0,");
        const QByteArray trozo(1 << 20, 'a');
        for (int i = 0; i < 50; ++i)
            f.write(trozo);
        f.write(",Ruiz,Club,1,27.145,0,0,N,5\r\n");
    });
}

void VistaPrevia(benchmark::State &state, const std::function<QString(const QString &)> &fichero)
{
    bench::DatosGestor base;
    const QString ruta = fichero(base.dir.path());
    manager::TServiciosPrueba servicios;
    double pico = 0;
    int filas = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ReiniciarPico();
        auto w = std::make_unique<manager::TFrmImportarPilotos>(*base.datos, servicios);
        state.ResumeTiming();
        w->CargarFichero(ruta);
        w->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        pico = PicoMB();
        filas = w->LVImportacion->topLevelItemCount();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = pico;
    state.counters["rows_shown"] = filas;
}

void BM_AsistenteCSVMillonDeLineas(benchmark::State &state) { VistaPrevia(state, FicheroMillon); }
BENCHMARK(BM_AsistenteCSVMillonDeLineas)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_AsistenteCSVLineaDe50MB(benchmark::State &state) { VistaPrevia(state, FicheroLineaGrande); }
BENCHMARK(BM_AsistenteCSVLineaDe50MB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
