#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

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
