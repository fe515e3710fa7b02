#pragma once

// The viewer's start-up before any window exists: the settings folder that every part of the viewer uses, and the
// user-interface language read from the "kolvar.ini" in it.

#include <QString>

namespace viewer {

// The settings folder once IniciarVisor ran, with a trailing "/": "kolvar.ini" (shared with a timing program
// installed beside the viewer), "miradex.ini" and the recordings' folder "Datos" lie directly in it.
inline QString CarpetaAplicacion;

// The settings folder of a program in `carpetaPrograma`: that folder when it is writable, else the user's data
// folder ($XDG_DATA_HOME/kolvar), created when missing. Trailing "/".
QString CalcularCarpetaAjustes(const QString &carpetaPrograma);

// Once, at program start: the settings folder (of the running program when none is given) and the language, from
// CONFIGURACION/Idioma of its "kolvar.ini" ("es" when the file or the key is missing). The texts of Qt itself follow
// the language when Qt's own catalogue for it is installed. Returns the language.
QString IniciarVisor(const QString &carpetaPrograma = {});

// The language code of a settings file (its CONFIGURACION/Idioma; "es" when missing).
QString LeerIdioma(const QString &ficheroKolvar);
// The language chosen in the viewer: its texts and Qt's switch to it, and it is written back to "kolvar.ini". The
// windows translate themselves again on the language-change event.
void CambiarIdioma(const QString &codigo);

QString FicheroKolvar();       // CarpetaAplicacion + "kolvar.ini"
QString FicheroMiradex();      // CarpetaAplicacion + "miradex.ini"
QString CarpetaGrabaciones();  // CarpetaAplicacion + "Datos"

}  // namespace viewer
