#pragma once

// A driver's stored practice results on a circuit, with his records there: the queries of the practice history
// window, all with bound values.

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace timing {

struct FilaEntreno {
    int idCarrera = 0;
    double duracion = 0;  // days
    double fecha = 0;     // days since 1899-12-30
    int vueltas = 0;
    double total = 0, mejor = 0, media = 0;  // days
    int vueltaMejor = 0;
    double consistencia = 0;
    QString transponder, descripcion, enviado;
};

struct RecordEntreno {
    bool hay = false;
    int vueltas = 0;
    double tiempo = 0;  // the total for the laps record, the best lap for the time record; days
    double fecha = 0;
};

// The distinct durations of the driver's practice results on the circuit, shortest first.
QList<double> DuracionesEntreno(const QSqlDatabase &db, int idCircuito, int idPiloto);
// The results, by duration then newest first; `duracion` limits them to one practice length.
QList<FilaEntreno> ConsultarEntrenos(const QSqlDatabase &db, int idCircuito, int idPiloto,
                                     std::optional<double> duracion);
// The most laps (earliest date, then the shorter total) and the best lap (earliest date).
RecordEntreno RecordVueltasEntreno(const QSqlDatabase &db, int idCircuito, int idPiloto,
                                   std::optional<double> duracion);
RecordEntreno RecordTiempoEntreno(const QSqlDatabase &db, int idCircuito, int idPiloto,
                                  std::optional<double> duracion);

}  // namespace timing
