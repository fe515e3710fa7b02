#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The installed font families that draw a language's script, best first; empty for a language whose script every
// usual font draws. Japanese and Chinese need a font with their glyphs, and the right one of the Han glyphs the two
// draw apart.
QStringList FamiliesForLanguage(const QString &code);

// Adds the best family for the language's script to the application's font (after the families it had), or takes
// it away again for a language that needs none. False when the language needs one and none is installed.
bool UseFontForLanguage(const QString &code);

}  // namespace platform
