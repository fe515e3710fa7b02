#pragma once

#include <QApplication>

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
    static QApplication app(argc, argv);
}

}  // namespace bench
