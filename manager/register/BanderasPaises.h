#pragma once

// Country flags by ISO code: the program's own pictures first, then the free set of country flags that the system's
// package installs (famfamfam-flag-png on Debian).

#include <QImage>
#include <QStringList>

namespace manager {

// The folders looked in, in order.
QStringList CarpetasBanderasPorDefecto();
// The flag of the country from the first folder that has one ("<ISO>.bmp", "<iso>.png" and their other cases);
// null when no folder has it or the code is not a country code.
QImage BanderaPais(const QString &iso, const QStringList &carpetas);

}  // namespace manager
