// Decoding throughput of every lap-counter protocol, beside the fastest line rate its device uses.
// "x_line_rate" is how many times faster than the line the decoder runs (target: at least 1000).

#include "DecoderCatalog.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace {

// Fastest line rate in bytes per second (10 bits per byte on an 8N1 line; the USB bridge of Robitronic/EasyLap runs
// its UART at the same rate); 0 for network lap counters.
double LineBytesPerSecond(const QString &protocol)
{
    static const QHash<QString, int> baud = {
        {QStringLiteral("vetra"), 19200}, {QStringLiteral("ricino"), 19200}, {QStringLiteral("kolvar"), 19200},
        {QStringLiteral("amb"), 9600},    {QStringLiteral("amb9200"), 9600}, {QStringLiteral("usec"), 115200},
        {QStringLiteral("dcd"), 115200},  {QStringLiteral("orvid"), 2400},  {QStringLiteral("mrc"), 19200},
        {QStringLiteral("parsi"), 115200}, {QStringLiteral("kyosho"), 38400}, {QStringLiteral("robitronic"), 38400},
        {QStringLiteral("easylap"), 38400}, {QStringLiteral("qelm"), 38400},   {QStringLiteral("speedtx"), 9600},
    };
    return baud.value(protocol, 0) / 10.0;
}

void BM_Decode(benchmark::State &state, const timing::DecoderProtocol *protocol)
{
    // 64 KiB of the device's typical stream, delivered in 64-byte reads as a serial port hands them over.
    QByteArray stream;
    while (stream.size() < 65536)
        stream += protocol->sample;
    constexpr qsizetype Read = 64;
    auto session = protocol->create();
    session->Arm();
    for (auto _ : state) {
        for (qsizetype at = 0; at < stream.size(); at += Read)
            session->Feed(stream.mid(at, Read));
        benchmark::ClobberMemory();
    }
    const double bytes = double(stream.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    const double line = LineBytesPerSecond(protocol->name);
    state.counters["line_B/s"] = line;
    if (line > 0)
        state.counters["x_line_rate"] = benchmark::Counter(bytes / line, benchmark::Counter::kIsRate);
}

int Register()
{
    for (const timing::DecoderProtocol &p : timing::DecoderProtocols())
        benchmark::RegisterBenchmark(("Decode/" + p.name.toStdString()).c_str(), BM_Decode, &p);
    return 0;
}

const int registered = Register();

}  // namespace
