/*
 * Keeps one best-lap record per driver and class and offers each improved time to the class bests.
 * Registros is the shared state; Primeros and Filas are filled from it by Ordenar alone, so after
 * Leer they are out of date until Ordenar runs. ActualizarMejorVuelta and ActualizarCoches merge
 * live cars into the records, and CargarMejorPiloto goes the other way, from a stored record to a
 * car.
 */
#include "BestLapsList.h"

#include "uClases.h"
#include "uCoche.h"

namespace timing {

void BestLapsList::Vaciar()
{
    Registros.clear();
    Primeros.clear();
    Filas.clear();
}

void BestLapsList::Ordenar() { Filas = OrdenarVueltasRapidas(Registros, &Primeros); }

void BestLapsList::Ofrecer(const RecordVueltaRapida &r, TClases &clases)
{
    clases.ActualizarMejorTiempo(clases.BuscarClase(r.clase), r.tiempo, r.clase, r.nombre);
}

void BestLapsList::ActualizarRecordsClases(TClases &clases) const
{
    clases.ReiniciarMejoresTiempos();
    for (const RecordVueltaRapida &r : Registros)
        Ofrecer(r, clases);
}

int BestLapsList::Buscar(int idPiloto, int clase) const
{
    for (qsizetype i = 0; i < Registros.size(); ++i)
        if (Registros[i].idPiloto == idPiloto && Registros[i].clase == clase)
            return int(i);
    return -1;
}

bool BestLapsList::ActualizarMejorVuelta(const TCoche &coche, bool practica, TClases &clases)
{
    // A car without a period best has nothing to offer (a 0 would become everyone's record).
    if (coche.MejorPeriodo <= 0)
        return false;
    const int i = Buscar(coche.IdPiloto, coche.Clase);
    if (i >= 0) {
        RecordVueltaRapida &r = Registros[i];
        if (r.tiempo <= coche.MejorPeriodo)
            return false;
        r.tiempo = coche.MejorPeriodo;
        r.fecha = coche.FechaMejorPeriodo;
        r.practica = practica;
        // Cars without a registered driver share one record per class: it names the car that holds it.
        r.nombre = coche.Nombre;
        // Offered before Ordenar because r refers to a slot of Registros: after the sort that slot
        // may hold another driver's record.
        Ofrecer(r, clases);
        Ordenar();
        return true;
    }
    RecordVueltaRapida r;
    r.idPiloto = coche.IdPiloto;
    r.clase = coche.Clase;
    r.nombreClase = coche.NombreClase;
    r.ordenClase = coche.OrdenClase;
    r.nombre = coche.Nombre;
    r.tiempo = coche.MejorPeriodo;
    r.fecha = coche.FechaMejorPeriodo;
    r.practica = practica;
    Registros << r;
    Ofrecer(r, clases);
    Ordenar();
    ActualizarRecordsClases(clases);
    return true;
}

bool BestLapsList::ActualizarCoches(QList<const TCoche *> &coches, const QDateTime &ahora, TClases &clases)
{
    bool cambio = false;
    const QString fecha = ahora.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    for (RecordVueltaRapida &r : Registros) {
        if (coches.isEmpty())
            break;
        const auto it = std::find_if(coches.begin(), coches.end(), [&r](const TCoche *c) {
            return c->IdPiloto == r.idPiloto && c->Clase == r.clase;
        });
        if (it == coches.end())
            continue;
        const TCoche &c = **it;
        if (c.TiempoMejor > 0 && r.tiempo > c.TiempoMejor) {
            r.tiempo = c.TiempoMejor;
            r.fecha = fecha;
            r.nombre = c.Nombre;
            Ofrecer(r, clases);
            cambio = true;
        }
        // A matched car leaves the list whether or not it was faster, so later records search
        // fewer cars and the loop stops once none is left. Only the pointer goes; the car itself
        // is untouched.
        coches.erase(it);
    }
    // Sorting waits until the loop has ended, because it moves the records that the loop is
    // walking over.
    if (cambio)
        Ordenar();
    return cambio;
}

void BestLapsList::CargarMejorPiloto(TCoche &coche) const
{
    const int i = Buscar(coche.IdPiloto, coche.Clase);
    coche.MejorPeriodo = i >= 0 ? Registros[i].tiempo : 0;
    coche.FechaMejorPeriodo = i >= 0 ? Registros[i].fecha : QString();
}

}  // namespace timing
