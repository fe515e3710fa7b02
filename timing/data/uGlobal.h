#pragma once

#include <QString>

namespace timing {

// "Kolvar", a blank and the program's version text: captions and the log header.
QString TextoVersion();

}  // namespace timing
