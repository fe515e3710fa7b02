#pragma once

// One best result of a driver on the current circuit, for a class and a session duration.

#include <QDateTime>
#include <QString>

class QSqlQuery;
class QSqlRecord;

namespace timing {

class TCoche;

class TMejorResultado {
public:
    int clase = 0;
    QString claseNombre;
    int claseOrden = 0x7FFFFFFF;
    QString Nombre;
    double Duracion = 0;
    int vueltas = 0;
    int tiempo_total = 0;  // ms
    int tiempo_mejor = 0;  // ms; 0 = no best lap
    int vuelta_mejor = 0;
    int tiempo_medio = 0;  // ms
    int carrera_id = 0;
    QString transponder;
    int piloto_id = 0;
    QDateTime fecha;
    bool Practica = false;

    // The car's current state (times rounded to whole milliseconds), dated now.
    static TMejorResultado CreateDesdeCoche(const TCoche &coche, bool practica, double duracion);
    // The current row of a best-results query (columns by name).
    static TMejorResultado CreateDesdeConsulta(const QSqlQuery &fila, bool practica);
    // The positions of the columns read, found once for all the rows of a query; -1 for a missing column.
    struct Columnas {
        explicit Columnas(const QSqlRecord &registro);
        int clase, claseNombre, claseOrden, nombre, duracion, vueltas, tiempoTotal, tiempoMejor, vueltaMejor,
            tiempoMedio, carrera, transponder, piloto, fecha;
    };
    static TMejorResultado CreateDesdeConsulta(const QSqlQuery &fila, bool practica, const Columnas &columnas);

    bool MismaCategoria(const TMejorResultado &otro) const;
    // The other result is better than this one.
    bool EsMejor(const TMejorResultado &otro) const;
    // The car's current state beats this result; its times are compared to the fraction of a millisecond.
    bool SuperadoPor(const TCoche &coche) const;
};

// Sort order of the best results list: class order, class, duration, then the better result first. -1, 0 or 1.
int CompararMejoresResultados(const TMejorResultado &a, const TMejorResultado &b);

}  // namespace timing
