#pragma once

#include <QCoreApplication>

namespace bench {

// The application object Qt Sql and the process helpers need; made once for the whole benchmark program.
inline void EnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kolvar_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

}  // namespace bench
