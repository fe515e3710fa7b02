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
    if (total != otroTotal)
        return total < otroTotal;
    if (mejor <= 0)
        return false;
    return otroMejor <= 0 || mejor < otroMejor;
}

}  // namespace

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

TMejorResultado TMejorResultado::CreateDesdeConsulta(const QSqlQuery &fila, bool practica)
{
    const QSqlRecord registro = fila.record();
    // A query that lacks a column leaves its field as a new result has it.
    const auto valor = [&](const char *columna) {
        const int i = registro.indexOf(QLatin1String(columna));
        return i < 0 ? QVariant() : fila.value(i);
    };
    const auto entero = [&](const char *columna) { return valor(columna).toInt(); };
    TMejorResultado r;
    r.clase = entero("clase");
    const QVariant nombreClase = valor("claseNombre");
    r.claseNombre = nombreClase.isNull() ? TextoNoRegistrada() : manager::TrimW(nombreClase.toString());
    r.claseOrden = entero("claseOrden") < 1 ? 0x7FFFFFFF : entero("claseOrden");
    r.Nombre = manager::TrimW(valor("Nombre").toString());
    r.Duracion = valor("Duracion").toDouble();
    r.vueltas = entero("vueltas");
    r.tiempo_total = entero("tiempo_total");
    r.tiempo_mejor = entero("tiempo_mejor");
    r.vuelta_mejor = entero("vuelta_mejor");
    r.tiempo_medio = entero("tiempo_medio");
    r.carrera_id = entero("carrera_id");
    r.transponder = manager::TrimW(valor("transponder").toString());
    r.piloto_id = entero("piloto_id");
    r.fecha = platform::SqlDateFromValue(valor("fecha"));
    r.Practica = practica;
    return r;
}

bool TMejorResultado::MismaCategoria(const TMejorResultado &otro) const
{
    return piloto_id == otro.piloto_id && Duracion == otro.Duracion && clase == otro.clase;
}

bool TMejorResultado::EsMejor(const TMejorResultado &otro) const
{
    return Gana(otro.vueltas, otro.tiempo_total, otro.tiempo_mejor, vueltas, tiempo_total, tiempo_mejor);
}

bool TMejorResultado::SuperadoPor(const TCoche &coche) const
{
    // Microseconds are kept, so that a fraction of a millisecond decides while the noise of a day fraction
    // (300000 ms reading 299999.99999999994) does not.
    const auto ms = [](double dias) { return std::round(dias * MsPorDia * 1000.0) / 1000.0; };
    return Gana<double>(coche.NumVueltas(), ms(coche.TotalTiempo), ms(coche.TiempoMejor), vueltas, tiempo_total,
                        tiempo_mejor);
}

int CompararMejoresResultados(const TMejorResultado &a, const TMejorResultado &b)
{
    if (a.claseOrden != b.claseOrden)
        return a.claseOrden < b.claseOrden ? -1 : 1;
    if (a.clase != b.clase)
        return a.clase < b.clase ? -1 : 1;
    if (a.Duracion == b.Duracion && a.vueltas == b.vueltas && a.tiempo_total == b.tiempo_total &&
        a.tiempo_mejor == b.tiempo_mejor)
        return 0;
    if (a.Duracion != b.Duracion)
        return a.Duracion < b.Duracion ? -1 : 1;
    return a.EsMejor(b) ? 1 : -1;
}

}  // namespace timing
