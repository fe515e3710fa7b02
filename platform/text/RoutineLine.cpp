/*
 * Builds the heading of a log line from a translated routine name.
 */
#include "RoutineLine.h"

#include "Translate.h"

namespace platform {

QString RoutineLine(const char *routine, const QString &text) { return Translate(routine) + QStringLiteral(": ") + text; }

}  // namespace platform
