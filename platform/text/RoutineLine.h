#pragma once

#include <QString>

namespace platform {

// A log line of a routine: its name (or what it was doing) in the chosen language, ": " and the text.
QString RoutineLine(const char *routine, const QString &text);

}  // namespace platform
