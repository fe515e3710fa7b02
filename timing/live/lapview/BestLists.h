#pragma once

// The best lists of the current circuit and results period: fastest laps in races and practices, best race and
// practice results, and the ordering the best-laps and best-results views give them.

#include "BestResult.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace timing {

// ---- Results period ----
// Period indices: 0 always, 1 today, 2 24h, 3 week, 4 7 days, 5 month, 6 30 days, 7 last N days, 8 from/to.
struct PeriodoResultados {
    int indice = 0;
    int dias = 30;
    QDate desde;
    QDate hasta;
    QDateTime borrado;  // results deletion date; invalid = none
};
// `primerDia`: the locale's first day of the week, 0 = Monday ... 6 = Sunday.
QDateTime InicioPeriodo(const PeriodoResultados &p, const QDateTime &ahora, int primerDia);
QDateTime FinPeriodo(const PeriodoResultados &p, const QDateTime &ahora);
// A date kept in the settings: ISO, then "dd/mm/yyyy", then the locale's short form; invalid when unreadable.
QDate LeerFechaAjuste(const QString &texto);

// ---- Queries ----
// Each returns an executed query on `db`, positioned before its first row. Times are whole milliseconds, dates
// day counts. Working tables are TEMP tables of the connection: no list writes the shared file.
QSqlQuery ConsultarMejoresVueltas(const QSqlDatabase &db, int prueba, int circuito, const QDateTime &desde,
                                  const QDateTime &hasta);
QSqlQuery ConsultarMejoresResultados(const QSqlDatabase &db, int circuito, const QDateTime &desde,
                                     const QDateTime &hasta);
QSqlQuery ConsultarMaximoVueltas(const QSqlDatabase &db, int prueba, int circuito, const QDateTime &desde,
                                 const QDateTime &hasta);
QSqlQuery CargaEntrenamientos(const QSqlDatabase &db, int circuito, const QDateTime &desde, const QDateTime &hasta);

// ---- Best laps (one record per driver and class) ----
struct RecordVueltaRapida {
    int idPiloto = 0;
    int clase = 0;
    int ordenClase = 0x7FFFFFFF;
    QString nombre;
    QString nombreClase;
    double tiempo = 0;  // days
    QString fecha;      // "yyyy-mm-dd hh:nn:ss"
    bool practica = false;
    int posicion = 0;
};
// Reads the rows of a fast-laps query into the list: a driver's second row in a class replaces the first only
// when strictly faster.
void LeerVueltasRapidas(QSqlQuery &consulta, bool practica, QList<RecordVueltaRapida> &lista);
// The shown row of a best-laps record: "Clase", "Pos", "Nombre", "Tiempo", "Intervalo", "Gap", "Fecha".
using FilaTexto = QStringList;
// Orders the records (class order, class, time), numbers them within their class and gives the rows' texts;
// `primeros` gets the first 20 records.
QList<FilaTexto> OrdenarVueltasRapidas(QList<RecordVueltaRapida> &lista, QList<RecordVueltaRapida> *primeros = nullptr);

// ---- Best results (grouped by class and duration) ----
// Reads the rows of a best-results query: a result replaces the first one of its category only when better.
void LeerMejoresResultados(QSqlQuery &consulta, bool practica, QList<TMejorResultado> &lista);
// The rows of the best-results list, already sorted: "Clase", "Duración", "Pos", "Piloto", "Vueltas", "Total",
// "Intervalo", "Gap", "Mejor", "Media", "Fecha", "Transponder", driver id.
QList<FilaTexto> FilasMejoresResultados(const QList<TMejorResultado> &lista);

}  // namespace timing
