#pragma once

// Each car's historical best result in the same conditions (class, duration, circuit, since the period start):
// the most laps in a race or practice and the least total for that count. Computed off the UI thread on a
// connection of its own; the results are applied on the UI thread.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>

#include <atomic>
#include <memory>
#include <thread>

namespace timing {

class TCoche;
class TListaCoches;

// What the loader reads of one car, taken on the UI thread.
struct CocheHistorico {
    quintptr clave = 0;  // the car's identity in the race's list; never dereferenced off the UI thread
    int piloto = 0;
    int clase = 0;
    double tiempoEntreno = 0;  // days
};

struct PeticionHistorico {
    int tipoDuracion = 0;        // 0 by time
    bool entrenoPorPiloto = false;
    double duracion = 0;         // days
    int circuito = 0;
    QDateTime desde;
    QList<CocheHistorico> coches;
};

struct ResultadoHistorico {
    quintptr clave = 0;
    int vueltas = 0;
    double total = 0;  // days
};

PeticionHistorico PeticionDesdeCoches(const TListaCoches &coches);
ResultadoHistorico MejorResultadoHistorico(const QSqlDatabase &db, const PeticionHistorico &p, const CocheHistorico &c);
// Sets both pairs of the car of the list with the result's identity; a car no longer in the list is skipped.
bool AplicarResultadoHistorico(const TListaCoches &coches, const ResultadoHistorico &r);

// The background loader: one thread and one connection per run; a new start stops the running one first.
class HistoricalBestsLoader : public QObject {
    Q_OBJECT
public:
    explicit HistoricalBestsLoader(QObject *parent = nullptr);
    ~HistoricalBestsLoader() override;

    // `db` gives the driver and the database of the thread's own connection.
    void Iniciar(const QSqlDatabase &db, PeticionHistorico peticion);
    void Detener();
    bool EnMarcha() const { return hilo_.joinable() && !terminado_; }
    // Cars computed by the last run (for tests and the log).
    int Calculados() const { return calculados_; }

Q_SIGNALS:
    // Delivered on the loader's own (UI) thread.
    void Resultado(const timing::ResultadoHistorico &r);
    void Terminado();

private:
    void Ejecutar(QString driver, QString base, PeticionHistorico peticion, int generacion);

    std::thread hilo_;
    std::atomic<bool> parar_{false};
    std::atomic<bool> terminado_{true};
    std::atomic<int> calculados_{0};
    int generacion_ = 0;
};

}  // namespace timing

Q_DECLARE_METATYPE(timing::ResultadoHistorico)
