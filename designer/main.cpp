#include "Exception.h"
#include "Prompt.h"
#include "SplashGuard.h"
#include "TerminationSignals.h"
#include "uFrmMain.h"
#include "uSplashScreen.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Koltrazo"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    // SIGTERM and SIGINT close the window as "&Exit" does: a design with changes asks whether to save it first, and
    // the program stays while the answer keeps it open. From the start, so that one sent during start-up is not the
    // default end.
    platform::TerminationSignals termination;
    // The splash shows while the windows are made and 2000 ms after the main window appears.
    auto *splash = new viewer::TSplash(viewer::VarianteSplash::Disenador);
    splash->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    platform::HideSplashBeforeBoxes(splash);
    splash->show();
    splash->repaint();
    designer::InstallEnglishPrompts();
    designer::TFrmMain main;
    termination.CloseOnRequest(&main);
    bool failed = false;
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        try {
            main.OpenDesign(arguments.at(1));
        } catch (const std::exception &e) {
            platform::ShowError(platform::ExceptionText(e));
            failed = true;
        }
    }
    main.showMaximized();
    QTimer::singleShot(2000, splash, &QObject::deleteLater);
    // A design that could not be opened ends the program once its window has appeared.
    if (failed)
        QTimer::singleShot(0, &app, &QApplication::quit);
    const int result = app.exec();
    return failed ? 1 : result;
}
