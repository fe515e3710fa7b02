#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace timing {

// Start-up globals: written once by the start-up routines before any window exists, read everywhere.
inline QString CarpetaEjecutable;          // folder of the program file, trailing separator
inline QString CarpetaAplicacion;          // settings and practice folder, trailing separator
inline QString FicheroIni;                 // the settings file
inline QString FicheroCarreraInicial;      // race file named on the command line
inline bool OcultarDepuracion = true;      // debug (level 6) log lines are dropped
inline bool ArrancarMinimizado = false;    // -minimized
inline bool InicioEntrenamiento = false;   // -practice
inline bool ModoConsola = false;           // -console
inline bool RestablecerVista = false;      // -resetView
inline bool ModoTest = false;              // -test
inline bool ForzarInstancia = false;       // -forceInstance
inline bool DepuracionSerie = false;       // -commDebug
inline QString CarpetaDatos;               // database folder, CarpetaAplicacion + "Datos" by default
inline bool MultiInstancia = false;
inline bool EditarEnTablaPilotos = false;

// Set from the start of the race window's creation until its start-up timer has run; settings writers do
// nothing meanwhile.
inline bool EnArranque = false;

// Size limit of an appended log file, in megabytes.
inline std::int64_t MaxLogSize = 10;

}  // namespace timing

namespace platform { class SingleInstance; }

namespace timing {

// -debug was given: debug output stays on whatever the DebugMode key says.
inline bool DepuracionLineaComandos = false;

// Folder of the program file (CarpetaEjecutable) and the settings folder (CarpetaAplicacion), both with a
// trailing separator. The settings folder is the program's folder when it is writable, else the user's data folder.
void CarpetaDatosPrograma();
void CarpetaDatosPrograma(const QString &programFolder);

struct LineaComandos {
    bool finSolicitado = false;  // a race file did not exist: start-up runs on and the program ends at once
    bool esperar = false;        // -forceInstance: wait 2000 ms so that a restarted copy lets the old one end
};

// Reads the switches and the race file from the arguments (the program file excluded).
LineaComandos LeerLineaComandos(const QStringList &arguments);

// True when one argument is "-practice" (any case).
bool ModoPracticaEnLinea(const QStringList &arguments);

// Checks kolvar.ini (copying the shipped default in place when it does not exist), asks to continue with default
// values when it is unreadable or incomplete, and sets CarpetaDatos, MultiInstancia, the language and
// EditarEnTablaPilotos. False: the user chose to stop.
bool PrepararConfiguracion(const QString &defaultIniFile);

// True when this copy may run: MultiInstancia, ForzarInstancia (the guard is then taken once it is free), or the
// guard was free. Otherwise the running copy has been asked to come to the front.
bool ComprobarInstanciaUnica(platform::SingleInstance &guard);


}  // namespace timing
