/*
 * Holds the calculations behind the session panels, mostly as free functions that work on their
 * arguments alone: comparing results, team minimums, cell colours, window layout and time text.
 * The exception is the last function, which deletes a stored practice result from the database.
 * Times are fractions of a day and are turned into milliseconds where they are compared or
 * printed.
 */
#include "SessionPanels.h"

#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "uGlobal.h"

#include <cmath>

namespace timing {

bool MejoraResultadoSesion(const ResultadoSesion &guardado, const ResultadoSesion &coche)
{
    if (coche.vueltas < 1)
        return false;
    if (guardado.vueltas == 0 || coche.vueltas > guardado.vueltas)
        return true;
    // With equal laps the shorter total wins. The comparison is in milliseconds, so a difference
    // that disappears in that conversion is no improvement.
    return coche.vueltas == guardado.vueltas && TiempoAMs(coche.total) < TiempoAMs(guardado.total);
}

// Makes the row whose index is the lap number exist: lap 5 needs 6 rows. The grid never shrinks.
int FilasRejillaVueltas(int filas, int vuelta) { return std::max(filas, vuelta + 1); }

int TotalVueltasSesiones(const QStringList &celdas)
{
    int total = 0;
    // Cells that are empty or not numeric count as 0.
    for (const QString &c : celdas)
        total += c.toInt();
    return total;
}

ColoresCeldaSesion ColoresMarcaSesion(int marca)
{
    switch (marca) {
    case 1: return {QColor(0xFF, 0xFF, 0x00), QColor(0x80, 0x00, 0x80)};
    case 2: return {QColor(0xFF, 0x00, 0x00), QColor(0x00, 0xFF, 0xFF)};
    case 3: return {QColor(0x00, 0xFF, 0x00), {}};
    case 4: return {QColor(0x00, 0x80, 0x00), {}};
    case 5: return {QColor(0xFF, 0xFF, 0x00), {}};
    case 6: return {QColor(0xFF, 0x00, 0x00), {}};
    default: return {QColor(Qt::white), {}};
    }
}

MinimoEquipo CalcularMinimoEquipo(const QList<MiembroEquipoStats> &miembros, int dado, double turnoMinutos)
{
    MinimoEquipo m;
    for (const MiembroEquipoStats &x : miembros)
        if (x.total < m.minimo)
            m.minimo = x.total;
    // The given member is marked only if his total equals the minimum, so he also counts when he
    // shares it. An index outside the list marks nobody.
    if (dado >= 0 && dado < miembros.size() && miembros[dado].total == m.minimo)
        m.miembroMinimo = dado;
    // There are 1440 minutes in a day, so a 30-minute turn raises the threshold by about 0.0208
    // days.
    m.umbral = m.minimo + turnoMinutos / 1440.0;
    return m;
}

int MiembroMasRapido(const QList<MiembroEquipoStats> &miembros, int actual, int candidato)
{
    if (actual < 0)
        return candidato;
    const double mejor = miembros[candidato].mejor;
    // A best time of 0 means the candidate has none yet, so he cannot replace the current member.
    return mejor > 0 && miembros[actual].mejor > mejor ? candidato : actual;
}

QSize EscalarTamano(QSize tamano, int paso)
{
    // paso is a percentage: 10 turns 200x100 into 220x110, and -10 turns it into 180x90.
    return QSize(int(std::lround(tamano.width() * (100.0 + paso) / 100.0)),
                 int(std::lround(tamano.height() * (100.0 + paso) / 100.0)));
}

QPoint FilasVentanas::Colocar(QSize t)
{
    // Starting from zero with a client width of 100, three 40x20 windows land at (0,0), (41,0) and
    // (0,21): the third would need 82 + 40 and starts a new row. One pixel is left between
    // neighbours and rows.
    if (anchoCliente_ >= anchoUsado_ + t.width()) {
        anchoUsado_ += t.width() + 1;
        altoFila_ = std::max(altoFila_, t.height());
    } else {
        y_ += altoFila_ + 1;
        altoFila_ = t.height();
        anchoUsado_ = t.width();
        x_ = 0;
    }
    const QPoint posicion(x_, y_);
    x_ += t.width() + 1;
    return posicion;
}

QList<QPoint> OrganizarEnFilas(const QList<QSize> &tamanos, int anchoCliente)
{
    FilasVentanas filas(anchoCliente);
    QList<QPoint> posiciones;
    for (const QSize &t : tamanos)
        posiciones << filas.Colocar(t);
    return posiciones;
}

QString FormatoTiempoEntreno(bool conMilesimas, double tiempo, QChar separador)
{
    // All parts come from the same millisecond count, so they cannot disagree. 3723004 ms gives
    // "01:02:03", 65432 ms gives "01:05" and 5000 ms gives "05"; the milliseconds follow as three
    // digits after the separator.
    const std::int64_t ms = TiempoAMs(tiempo);
    const std::int64_t h = ms / 3600000, n = (ms / 60000) % 60, s = (ms / 1000) % 60;
    auto dos = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString texto = h >= 1 ? dos(h) + QLatin1Char(':') + dos(n) + QLatin1Char(':') + dos(s)
                    : ms >= 60000 ? dos(n) + QLatin1Char(':') + dos(s)
                                            : dos(s);
    if (conMilesimas)
        texto += separador + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return texto;
}

void EliminarResultadoEntreno(const QSqlDatabase &db, int idPiloto, int idCarrera, double fecha)
{
    platform::SqlTransaction t(db);
    // A result without a race is found by driver and exact stored date. With a race, only its id
    // is used.
    if (idCarrera < 1) {
        platform::SqlExec(db, QStringLiteral("DELETE FROM RESULTADO_ENTRENAMIENTO WHERE piloto_id=:p AND fecha=:f"),
                          {{QStringLiteral(":p"), idPiloto}, {QStringLiteral(":f"), fecha}});
    } else {
        const platform::SqlBindings v{{QStringLiteral(":c"), idCarrera}};
        // Laps and result go before the race row whose id they carry, and Commit comes after the
        // last delete.
        platform::SqlExec(db, QStringLiteral("DELETE FROM VUELTA WHERE carrera_id=:c"), v);
        platform::SqlExec(db, QStringLiteral("DELETE FROM RESULTADO_ENTRENAMIENTO WHERE carrera_id=:c"), v);
        platform::SqlExec(db, QStringLiteral("DELETE FROM CARRERA WHERE carrera_id=:c"), v);
    }
    t.Commit();
}

}  // namespace timing
