#include "uFormatW.h"

// Placeholder until the format routine lands.
namespace manager {
QString FormatW(const QString &format, const FormatArgs &) { return format; }
QString TrimW(const QString &text) { return text.trimmed(); }
}  // namespace manager
