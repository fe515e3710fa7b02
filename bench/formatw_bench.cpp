#include "uFormatW.h"

#include <benchmark/benchmark.h>

#include <QLocale>

using manager::FormatW;
using manager::TrimW;

namespace {

// A log line as the event log builds it: time stamp, level, source, a measured value.
void BM_FormatW_LogLine(benchmark::State &state)
{
    const QString stamp = QStringLiteral("2024-05-18 14:03:27.125");
    const QString source = QStringLiteral("Detector");
    const QString format = QStringLiteral("%s [%d] %s: %.3f");
    for (auto _ : state) {
        QString line = FormatW(format, {stamp, 5, source, 12.3456});
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatW_LogLine);

// The same line without the floating conversion: the pre-pass only writes indexes.
void BM_FormatW_LogLineNoFloat(benchmark::State &state)
{
    const QString stamp = QStringLiteral("2024-05-18 14:03:27.125");
    const QString source = QStringLiteral("Detector");
    const QString format = QStringLiteral("%s [%d] %s: %s");
    const QString text = QStringLiteral("Pipe connected");
    for (auto _ : state) {
        QString line = FormatW(format, {stamp, 5, source, text});
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatW_LogLineNoFloat);

// One lap of the race lap file: dorsal, name in 20 columns, lap, times, origin, rank, flag, member.
void BM_FormatW_LapLine(benchmark::State &state)
{
    const QString name = QStringLiteral("Ñandú Racing Team Ω");
    const QString total = QStringLiteral("00:12:34.567");
    const QString lap = QStringLiteral("00:08.123");
    const QString format = QStringLiteral("%d\t%-20.20s\t%d\t%s\t%s\t%d\tRnk %d\t%s\t%d");
    for (auto _ : state) {
        QString line = FormatW(format, {7, name, 42, total, lap, 1, 3, QStringLiteral("N"), 0});
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_FormatW_LapLine);

// Reference point: the same log line built with QString::arg.
void BM_QStringArg_LogLine(benchmark::State &state)
{
    const QString stamp = QStringLiteral("2024-05-18 14:03:27.125");
    const QString source = QStringLiteral("Detector");
    const QString format = QStringLiteral("%1 [%2] %3: %4");
    for (auto _ : state) {
        QString line = format.arg(stamp).arg(5).arg(source).arg(12.3456, 0, 'f', 3);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_QStringArg_LogLine);

// Floating conversions alone, under a locale with other separators.
void BM_FormatW_Floats(benchmark::State &state)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString format = QStringLiteral("%.3f %.2n %e");
    for (auto _ : state) {
        QString line = FormatW(format, {12.3456, 1234567.891, 0.000123});
        benchmark::DoNotOptimize(line);
    }
    QLocale::setDefault(saved);
}
BENCHMARK(BM_FormatW_Floats);

// A result beyond the local buffer is formatted again into a larger one.
void BM_FormatW_LongResult(benchmark::State &state)
{
    const QString text(int(state.range(0)), u'x');
    const QString format = QStringLiteral("%s|%d");
    for (auto _ : state) {
        QString line = FormatW(format, {text, 1});
        benchmark::DoNotOptimize(line);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_FormatW_LongResult)->Arg(1000)->Arg(4093)->Arg(20000);

void BM_TrimW(benchmark::State &state)
{
    const QString padded = QStringLiteral("  \t Ñandú Racing Team Ω \r\n");
    const QString clean = QStringLiteral("Ñandú Racing Team Ω");
    const QString &text = state.range(0) ? padded : clean;
    for (auto _ : state) {
        QString trimmed = TrimW(text);
        benchmark::DoNotOptimize(trimmed);
    }
}
BENCHMARK(BM_TrimW)->ArgName("padded")->Arg(0)->Arg(1);

}  // namespace
