#pragma once

// The rules of the practice session windows, the team windows, the sessions panel's layout and the practice
// history that need no window.

#include <QColor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace timing {

// The best result of a car's sessions: most laps, then the shorter total; equal totals keep the older one.
struct ResultadoSesion {
    int vueltas = 0;
    double total = 0;  // days
};
bool MejoraResultadoSesion(const ResultadoSesion &guardado, const ResultadoSesion &coche);
// Rows of the lap grid once lap `vuelta` is shown: one per lap number plus the header.
int FilasRejillaVueltas(int filas, int vuelta);
// The sum of the laps cells of the session list; a cell that is no number counts 0.
int TotalVueltasSesiones(const QStringList &celdas);

// Colours of a session cell of the lap grid by its lap's mark; no background means the row's stripe.
struct ColoresCeldaSesion {
    QColor texto;
    QColor fondo;  // invalid: the stripe
};
ColoresCeldaSesion ColoresMarcaSesion(int marca);

// A team's member as the team window weighs it.
struct MiembroEquipoStats {
    double total = 0;  // driving time, days
    double mejor = 0;  // best lap, days; 0 none
};
struct MinimoEquipo {
    double minimo = 2147483647.0;  // least driving time
    double umbral = 2147483647.0;  // above it a member's row is red
    int miembroMinimo = -1;        // the given member when it has the least time
};
// `dado`: the index of the member just updated, -1 for none; `turnoMinutos`: the relay turn length.
MinimoEquipo CalcularMinimoEquipo(const QList<MiembroEquipoStats> &miembros, int dado, double turnoMinutos);
// The fastest member after `candidato` is updated: the first one becomes it whatever its best; later ones only
// with a best above 0 and below the fastest's.
int MiembroMasRapido(const QList<MiembroEquipoStats> &miembros, int actual, int candidato);
// The size after a scaling step of `paso` percent of the current size.
QSize EscalarTamano(QSize tamano, int paso);

// The sessions panel's rows: windows left to right with 1-pixel gaps, a new row when one does not fit.
// `Colocar` gives the place of the next window, so that a window added at the end is placed without the others.
class FilasVentanas {
public:
    explicit FilasVentanas(int anchoCliente = 0) : anchoCliente_(anchoCliente) {}
    QPoint Colocar(QSize tamano);
    int AnchoCliente() const { return anchoCliente_; }

private:
    int anchoCliente_;
    int x_ = 0, y_ = 0, altoFila_ = 0, anchoUsado_ = 0;
};
QList<QPoint> OrganizarEnFilas(const QList<QSize> &tamanos, int anchoCliente);

// A practice time as the history shows it: "hh:nn:ss" from an hour, "nn:ss" from a minute, else "ss", with
// the decimal separator and milliseconds when asked.
QString FormatoTiempoEntreno(bool conMilesimas, double tiempo, QChar separador);

// Deletes one stored practice result: for a stored session its laps, its result and its race row, in one
// transaction; without a race id the driver's result of that exact date.
void EliminarResultadoEntreno(const QSqlDatabase &db, int idPiloto, int idCarrera, double fecha);

}  // namespace timing
