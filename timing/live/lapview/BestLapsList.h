#pragma once

// The best lap of every driver in every class on the current circuit: the records behind the best-laps window,
// kept in their shown order, with the first 20 as the track records and each class's best time.

#include "BestLists.h"

#include <QDateTime>

namespace timing {

class TClases;
class TCoche;

class BestLapsList {
public:
    // In shown order once ordered.
    QList<RecordVueltaRapida> Registros;
    // The first 20 records of the last ordering.
    QList<RecordVueltaRapida> Primeros;
    // The shown texts of the last ordering.
    QList<FilaTexto> Filas;

    void Vaciar();
    // Reads a fast-laps query; call Ordenar afterwards.
    void Leer(QSqlQuery &consulta, bool practica) { LeerVueltasRapidas(consulta, practica, Registros); }
    // Class order, class, time; places within the class, intervals, gaps and the first 20.
    void Ordenar();
    // Every class's best time again from the records.
    void ActualizarRecordsClases(TClases &clases) const;
    // The record of a driver in a class, -1 for none.
    int Buscar(int idPiloto, int clase) const;
    // A car's new period best: a faster time replaces its record's, a driver without a record in the class gets
    // one. True when something changed (the list is then ordered again).
    bool ActualizarMejorVuelta(const TCoche &coche, bool practica, TClases &clases);
    // Running cars' best laps improve their drivers' existing records (dated `ahora`); the list is consumed.
    bool ActualizarCoches(QList<const TCoche *> &coches, const QDateTime &ahora, TClases &clases);
    // The car takes its driver's stored best in its class, 0 and empty without a record.
    void CargarMejorPiloto(TCoche &coche) const;

private:
    static void Ofrecer(const RecordVueltaRapida &r, TClases &clases);
};

}  // namespace timing
