#include "main.h"

#include "TerminationSignals.h"
#include "Translate.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qxtest"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const tester::TesterOptions options = tester::ParseArguments(arguments);
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "qxtest: %s\n", qPrintable(options.error));
        return 2;
    }
    // The tester speaks English; the shared message boxes take their buttons from the English catalogue.
    platform::SetLanguage(QStringLiteral("en_US"));
    tester::TQXTestMain window(options);
    // SIGTERM and SIGINT close the window as its close button does: the detector is stopped and let go. A box that
    // is up (no detector at the first start) is dismissed first: it would keep the program waiting.
    platform::TerminationSignals termination;
    termination.CloseOnRequest(&window);
    window.show();
    return app.exec();
}
