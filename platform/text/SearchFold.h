#pragma once

// Texts compared as a collator compares them at its first level: without accents, without case, and with the
// Latin letters that have no decomposition taken as the letters they are written for (ł as l, ø as o, ß as ss);
// ñ is a letter of its own, as in the Spanish alphabet.

#include <QString>

namespace platform {

// The text folded for an accent-blind search: lower case, Latin letters without their marks.
QString FoldForSearch(const QString &texto);

}  // namespace platform
