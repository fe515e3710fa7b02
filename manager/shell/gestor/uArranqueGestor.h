#pragma once

#include "uLogFile.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace manager {

// Start-up state of the manager, set once before the main window shows.
inline QString CarpetaPrograma;  // settings folder (kolvar.ini, the log), trailing "/"
inline QString FicheroIni;       // CarpetaPrograma + "kolvar.ini", or the -ini file
inline bool ModoDebug = false;   // -debug: passed on when the manager starts the timing program
inline bool IniEnLinea = false;  // -ini: the settings file is passed on when the manager starts the timing program

struct TLineaComandosGestor {
    QString ficheroIni;
    bool modoDebug = false;
    bool iniEnLinea = false;
    bool sinReintentoPipe = false;
};

// The switches "-debug", "-ini FILE" and "-noPipeRetry", compared without case; other arguments are ignored.
// `arguments` excludes the program file.
TLineaComandosGestor LeerLineaComandos(const QStringList &arguments, const QString &carpetaPrograma);

// The settings folder of the program in `carpetaEjecutable`: that folder when it is writable, else the user's
// data folder. Trailing "/".
QString CalcularCarpetaDatos(const QString &carpetaEjecutable);

// A missing settings file gets the shipped default, so that the timing program does not meet a file holding only
// the manager's sections. False when it could not be copied.
bool PrepararFicheroIni(const QString &ficheroIni, const QString &iniPorDefecto);

// The log of section KOLGEST_LOG_FILE; a relative LogFileName is resolved against `carpetaPrograma`. Writes the
// start-up lines. Throws on any error of the file.
std::unique_ptr<TLogFile> CrearLog(const QString &ficheroIni, const QString &carpetaPrograma,
                                   const QString &carpetaBD);

// "Kolvar Manager" (translated), a blank and the version text.
QString TituloAplicacion();

}  // namespace manager
