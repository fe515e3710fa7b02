// Opening the timing program's options window with every page built: creation, a settings file loaded, shown.
#include "IniFile.h"
#include "uKolvar.h"
#include "uOpciones.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

namespace {

void BM_OptionsWindowOpen(benchmark::State &state)
{
    bench::EnsureApplication();
    QTemporaryDir dir;
    const QString ini = QDir(dir.path()).filePath(QStringLiteral("kolvar.ini"));
    {
        // The block destroys the IniFile writer before the first window loads the same path.
        platform::IniFile f(ini);
        f.writeString(QStringLiteral("CARRERA"), QStringLiteral("Duracion"), QStringLiteral("900"));
        f.writeString(QStringLiteral("MONITOR"), QStringLiteral("ColorCabeceraMonitor"), QStringLiteral("clNavy"));
        f.writeString(QStringLiteral("SLOT"), QStringLiteral("Puerto"), QStringLiteral("LPT2"));
    }
    timing::EnArranque = false;
    timing::FicheroIni = ini;
    for (auto _ : state) {
        // The window is local to the iteration, so the measured time also includes its
        // destruction, and no iteration starts from a window that an earlier one filled.
        timing::TFrmOpciones ventana;
        ventana.Modelo().setRegistro([](const QString &, int) {});
        ventana.CargarConfiguracion(ini);
        ventana.show();
        // Handing the panel to DoNotOptimize makes its value count as used, so the compiler cannot
        // discard it.
        benchmark::DoNotOptimize(ventana.Panel(0));
        ventana.hide();
    }
}

}  // namespace

BENCHMARK(BM_OptionsWindowOpen)->Unit(benchmark::kMillisecond);
