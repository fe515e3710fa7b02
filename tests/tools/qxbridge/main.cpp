// Streams the frames of a USB detector bridge on a pseudo-terminal and passes the given transponders (default 1 to
// 24) one after another, a passing every MS milliseconds (default 700) with some spread, until SIGTERM or SIGINT
// unplugs it.

#include "EmulatedBridge.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// The handler does nothing but set this flag, since little else may be done inside a signal
// handler; the loops in main poll it and the unplugging happens there.
volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    testertest::EmulatedBridge::Settings settings;
    int everyMs = 700;
    QList<int> transponders;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // An option given last, without its value, fails this test, reads as number 0 below and
        // ends in the usage text.
        if (arguments[i] == QLatin1String("-speed") && i + 1 < arguments.size())
            settings.speed = arguments[++i].toDouble();
        else if (arguments[i] == QLatin1String("-every") && i + 1 < arguments.size())
            everyMs = arguments[++i].toInt();
        else if (const int t = arguments[i].toInt(); t >= 1 && t <= 29)
            transponders << t;
        else {
            std::fprintf(stderr, "usage: qxbridge [-speed X] [-every MS] [TRANSPONDER...]\n");
            return 2;
        }
    }
    if (transponders.isEmpty())
        for (int t = 1; t <= 24; ++t)
            transponders << t;
    // Text that is no number converts to 0, so "-every abc" is refused here too.
    if (settings.speed <= 0 || everyMs <= 0) {
        std::fprintf(stderr, "qxbridge: -speed and -every must be above 0\n");
        return 2;
    }

    testertest::EmulatedBridge bridge(settings);
    if (!bridge.IsOpen()) {
        std::fprintf(stderr, "qxbridge: no pseudo-terminal\n");
        return 1;
    }
    // Installed before the path is printed, so a reader that signals as soon as it has the path
    // still gets the unplugging.
    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    std::printf("%s\n", qPrintable(bridge.DevicePath()));
    // Into a pipe stdout is block-buffered; without the flush the reader would wait for the path.
    std::fflush(stdout);
    bridge.Run();
    for (qsizetype next = 0; !stopRequested; next = (next + 1) % transponders.size()) {
        // With 700 this gives 350 to 1049 ms, about 700 on average.
        const int wait = everyMs / 2 + static_cast<int>(QRandomGenerator::global()->bounded(everyMs));
        // Sleeping in 20 ms slices lets a signal cut a long wait short.
        for (int waited = 0; waited < wait && !stopRequested; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bridge.Pass(transponders[next]);
    }
    bridge.Unplug();
    return 0;
}
