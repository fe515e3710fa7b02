/*
 * Builds a driver's best result from a live car or a row of a query, and decides which of two
 * results is better. Both ranking methods go through Gana, once with whole milliseconds and once
 * with fractions of them, so the rules stand in one place. Rows read through Columnas need the
 * column positions looked up once per query. CompararMejoresResultados puts the same ranking under
 * class and duration to sort a list.
 */
#include "BestResult.h"

#include "SqlDate.h"
#include "uClases.h"
#include "uCoche.h"
#include "uFormatW.h"
#include "uGlobal.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace timing {

namespace {

// The three rules, first that decides: more laps, then less total time, then a smaller best lap. A best lap of 0
// is no best lap and beats nothing.
template <typename T>
bool Gana(int vueltas, T total, T mejor, int otrasVueltas, T otroTotal, T otroMejor)
{
    if (vueltas != otrasVueltas)
        return vueltas > otrasVueltas;
    // With equal laps the total decides: 10 laps in 300000 ms beat 10 laps in 300500 ms, whatever
    // the best laps are.
    if (total != otroTotal)
        return total < otroTotal;
    if (mejor <= 0)
        return false;
    // Equal best laps give false, so a result that only ties does not replace the one held.
    return otroMejor <= 0 || mejor < otroMejor;
}

}  // namespace

// The car's times are fractions of a day and are stored as whole milliseconds. carrera_id stays 0
// here, as the car gives no race id.
TMejorResultado TMejorResultado::CreateDesdeCoche(const TCoche &coche, bool practica, double duracion)
{
    TMejorResultado r;
    r.clase = coche.Clase;
    r.claseNombre = coche.NombreClase;
    r.claseOrden = coche.OrdenClase;
    r.Nombre = coche.Nombre;
    r.Duracion = duracion;
    r.vueltas = coche.NumVueltas();
    r.tiempo_total = int(TiempoAMs(coche.TotalTiempo));
    r.tiempo_mejor = int(TiempoAMs(coche.TiempoMejor));
    r.vuelta_mejor = coche.VueltaMejor;
    r.tiempo_medio = int(TiempoAMs(coche.TiempoMedio));
    r.carrera_id = 0;
    r.transponder = coche.Transponder;
    r.piloto_id = coche.IdPiloto;
    r.fecha = QDateTime::currentDateTime();
    r.Practica = practica;
    return r;
}

TMejorResultado::Columnas::Columnas(const QSqlRecord &r)
    : clase(r.indexOf(QStringLiteral("clase"))),
      claseNombre(r.indexOf(QStringLiteral("claseNombre"))),
      claseOrden(r.indexOf(QStringLiteral("claseOrden"))),
      nombre(r.indexOf(QStringLiteral("Nombre"))),
      duracion(r.indexOf(QStringLiteral("Duracion"))),
      vueltas(r.indexOf(QStringLiteral("vueltas"))),
      tiempoTotal(r.indexOf(QStringLiteral("tiempo_total"))),
      tiempoMejor(r.indexOf(QStringLiteral("tiempo_mejor"))),
      vueltaMejor(r.indexOf(QStringLiteral("vuelta_mejor"))),
      tiempoMedio(r.indexOf(QStringLiteral("tiempo_medio"))),
      carrera(r.indexOf(QStringLiteral("carrera_id"))),
      transponder(r.indexOf(QStringLiteral("transponder"))),
      piloto(r.indexOf(QStringLiteral("piloto_id"))),
      fecha(r.indexOf(QStringLiteral("fecha")))
{
}

TMejorResultado TMejorResultado::CreateDesdeConsulta(const QSqlQuery &fila, bool practica)
{
    // This looks up all the columns by name for a single row; a loop over many rows should build
    // Columnas once and call the other overload.
    return CreateDesdeConsulta(fila, practica, Columnas(fila.record()));
}

TMejorResultado TMejorResultado::CreateDesdeConsulta(const QSqlQuery &fila, bool practica, const Columnas &c)
{
    // A query that lacks a column leaves its field as a new result has it.
    const auto valor = [&](int i) { return i < 0 ? QVariant() : fila.value(i); };
    const auto entero = [&](int i) { return valor(i).toInt(); };
    TMejorResultado r;
    r.clase = entero(c.clase);
    const QVariant nombreClase = valor(c.claseNombre);
    // A missing column reads as a null value too, so both cases get the text for an unregistered
    // class.
    r.claseNombre = nombreClase.isNull() ? TextoNoRegistrada() : manager::TrimW(nombreClase.toString());
    const int orden = entero(c.claseOrden);
    // An order that is missing, null, zero or negative becomes the largest int, which sorts the
    // class after those with a real order.
    r.claseOrden = orden < 1 ? 0x7FFFFFFF : orden;
    r.Nombre = manager::TrimW(valor(c.nombre).toString());
    r.Duracion = valor(c.duracion).toDouble();
    r.vueltas = entero(c.vueltas);
    r.tiempo_total = entero(c.tiempoTotal);
    r.tiempo_mejor = entero(c.tiempoMejor);
    r.vuelta_mejor = entero(c.vueltaMejor);
    r.tiempo_medio = entero(c.tiempoMedio);
    r.carrera_id = entero(c.carrera);
    r.transponder = manager::TrimW(valor(c.transponder).toString());
    r.piloto_id = entero(c.piloto);
    r.fecha = platform::SqlDateFromValue(valor(c.fecha));
    r.Practica = practica;
    return r;
}

bool TMejorResultado::MismaCategoria(const TMejorResultado &otro) const
{
    // Practica is not compared, so a practice result and a race result of one driver can fall in
    // the same category.
    return piloto_id == otro.piloto_id && Duracion == otro.Duracion && clase == otro.clase;
}

bool TMejorResultado::EsMejor(const TMejorResultado &otro) const
{
    // The other result is passed as the challenger and this one as the holder; swapping them would
    // reverse the answer.
    return Gana(otro.vueltas, otro.tiempo_total, otro.tiempo_mejor, vueltas, tiempo_total, tiempo_mejor);
}

bool TMejorResultado::SuperadoPor(const TCoche &coche) const
{
    // Microseconds are kept, so that a fraction of a millisecond decides while the noise of a day fraction
    // (300000 ms reading 299999.99999999994) does not.
    const auto ms = [](double dias) { return std::round(dias * MsPorDia * 1000.0) / 1000.0; };
    // A car at 299999.6 ms beats a stored 300000 here, although CreateDesdeCoche would round both
    // to the same value.
    return Gana<double>(coche.NumVueltas(), ms(coche.TotalTiempo), ms(coche.TiempoMejor), vueltas, tiempo_total,
                        tiempo_mejor);
}

int CompararMejoresResultados(const TMejorResultado &a, const TMejorResultado &b)
{
    if (a.claseOrden != b.claseOrden)
        return a.claseOrden < b.claseOrden ? -1 : 1;
    if (a.clase != b.clase)
        return a.clase < b.clase ? -1 : 1;
    // Full ties must leave here: EsMejor is false in both directions for them, so the last line
    // would give -1 both ways and break the sort order.
    if (a.Duracion == b.Duracion && a.vueltas == b.vueltas && a.tiempo_total == b.tiempo_total &&
        a.tiempo_mejor == b.tiempo_mejor)
        return 0;
    if (a.Duracion != b.Duracion)
        return a.Duracion < b.Duracion ? -1 : 1;
    // EsMejor asks whether b beats a, so true puts a after b.
    return a.EsMejor(b) ? 1 : -1;
}

}  // namespace timing
