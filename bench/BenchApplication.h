#pragma once

#include "Prompt.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <functional>

namespace bench {

// The application object Qt Sql, the process helpers, text drawing and the race window need; made once for the whole
// benchmark program, off screen unless a platform is named.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kolvar_bench";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's own globals (the database connections among them) go at exit in an order of their own,
    // and an application object destroyed after them crashes there.
    static QApplication *app = new QApplication(argc, argv);
    Q_UNUSED(app);
    // A benchmark never waits for a person: every question takes its first answer, as it does without an
    // application object.
    platform::SetPromptHandler([](const platform::PromptRequest &r) {
        return r.buttons.isEmpty() ? platform::Button::None : r.buttons.first();
    });
}

// Runs the event loop until `condicion` holds; false when `ms` pass first.
inline bool Esperar(const std::function<bool()> &condicion, int ms = 20000)
{
    QDeadlineTimer plazo(ms);
    while (!condicion()) {
        if (plazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace bench
