#pragma once

// Handing a race file to the timing program: an order over the pipe when it runs, or the timing program started
// with the file.

#include <QString>
#include <QStringList>

namespace manager {

class TServiciosPrueba;

// What the timing program is asked to do with a race file.
enum TTipoLanzamiento { LanzarCarreraNormal = 0, LanzarCarreraAutomatica = 1, LanzarInscripcion = 2, LanzarEntreno = 3 };

// "race:", "autorace:", "inscripcion:" or "entreno:" followed by the path; empty for another kind.
QString OrdenPipe(int tipo, const QString &ruta);
// The timing program's arguments: "-debug" when asked, the path, "-ini" and the file when one is given.
QStringList ArgumentosKolvar(const QString &ruta, bool debug, const QString &ficheroIni);

// The wait for a timing program that runs but whose pipe is not connected.
inline constexpr int EsperaPipeMs = 5000;
// How long the pipe is tried after the timing program was started.
inline constexpr int EsperaArranqueMs = 30000;

// Hands the file over. A running timing program gets the order (the pipe connected first, with a bounded wait; a
// second timing program is never started beside it); otherwise it is started from its folder with the file, and
// the pipe is tried while it starts. Failures are shown; false then.
bool LanzarCarrera(TServiciosPrueba &servicios, const QString &ruta, int tipo);

// Starts the program detached in the folder with its argument list; a failure shows "No se ha podido iniciar
// Kolvar" with the reason and gives false.
bool EjecutarPrograma(const QString &programa, const QStringList &argumentos, const QString &carpeta);

}  // namespace manager
