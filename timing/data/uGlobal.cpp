#include "uGlobal.h"

#include <QCoreApplication>

namespace timing {

QString TextoVersion()
{
    return QStringLiteral("Kolvar ") + QCoreApplication::applicationVersion();
}

}  // namespace timing
