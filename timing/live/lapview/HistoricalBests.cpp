/*
 * Finds each car's best past result for the same class, duration and circuit on a background
 * thread, so the caller does not wait for the queries. A request copied from the cars goes in, and
 * results come back one by one as signals on the loader's own thread, where they can be written to
 * the cars. The worker never touches a car: it only carries its address as a key.
 */
#include "HistoricalBests.h"

#include "SqlDatabase.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "uCoche.h"
#include "uGlobal.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QUuid>

#include <cmath>

namespace timing {

namespace {

qint64 EnteroConsulta(const QSqlDatabase &db, const QString &sql, const platform::SqlBindings &valores)
{
    platform::SqlQuery q(db, sql);
    q.Bind(valores).Exec();
    // A null aggregate counts as 0.
    return q.Next() ? q.Value(0).toLongLong() : 0;
}

}  // namespace

// Fills in only the cars; circuit, duration and start date are left to the caller. The address
// serves as key because several cars may share a driver id.
PeticionHistorico PeticionDesdeCoches(const TListaCoches &coches)
{
    PeticionHistorico p;
    for (const TCoche *c : coches)
        p.coches << CocheHistorico{quintptr(c), c->IdPiloto, c->Clase, c->TiempoEntreno};
    return p;
}

// More laps win, then the lower total time. Anything but duration type 0 returns 0 laps and 0
// time, the same pair that stands for no result.
ResultadoHistorico MejorResultadoHistorico(const QSqlDatabase &db, const PeticionHistorico &p, const CocheHistorico &c)
{
    ResultadoHistorico r{c.clave, 0, 0};
    if (p.tipoDuracion != 0)
        return r;
    const double duracion = p.entrenoPorPiloto && c.tiempoEntreno > 0 ? c.tiempoEntreno : p.duracion;
    // Days to whole seconds, as the table is matched by equality: five minutes held as 0.00347222
    // gives 299.9998 and must become 300.
    const int s = int(std::nearbyint(duracion * 86400));  // halves to even
    const platform::SqlBindings base{{QStringLiteral(":cl"), c.clase},
                                     {QStringLiteral(":s"), s},
                                     {QStringLiteral(":p"), c.piloto},
                                     {QStringLiteral(":k"), p.circuito},
                                     {QStringLiteral(":f"), platform::ToDayCount(p.desde)}};
    const QString carrera = QStringLiteral(
        "FROM CARRERA c JOIN RESULTADO_CARRERA r ON c.carrera_id = r.carrera_id JOIN INSCRIPCION_PRUEBA i ON "
        "r.inscripcion_id = i.inscripcion_id WHERE c.clase = :cl AND c.duracion = :s AND c.tipo_duracion = 0 AND "
        "i.piloto_id = :p AND c.circuito_id = :k AND c.fecha >= :f");
    const QString entreno = QStringLiteral(
        "FROM CARRERA c JOIN RESULTADO_ENTRENAMIENTO r ON c.carrera_id = r.carrera_id WHERE c.clase = :cl AND "
        "c.duracion = :s AND c.tipo_duracion = 0 AND r.piloto_id = :p AND c.circuito_id = :k AND c.fecha >= :f");
    const int lr = int(EnteroConsulta(db, QStringLiteral("SELECT MAX(r.numero_vueltas) ") + carrera +
                                              QStringLiteral(" AND r.numero_vueltas > 0"), base));
    const int lp = int(EnteroConsulta(db, QStringLiteral("SELECT MAX(r.vueltas) ") + entreno +
                                              QStringLiteral(" AND r.vueltas > 0"), base));
    // Each source needs its own :v, its own highest lap count, so the shared bindings are copied.
    platform::SqlBindings conR = base, conP = base;
    conR.append({QStringLiteral(":v"), lr});
    conP.append({QStringLiteral(":v"), lp});
    const qint64 tr = EnteroConsulta(db, QStringLiteral("SELECT MIN(r.tiempo_total) ") + carrera +
                                             QStringLiteral(" AND r.numero_vueltas = :v"), conR);
    const qint64 tp = EnteroConsulta(db, QStringLiteral("SELECT MIN(r.tiempo_total) ") + entreno +
                                             QStringLiteral(" AND r.vueltas = :v"), conP);
    // Race 20 laps against practice 21: practice wins whatever the times. At 20 laps each, 305000
    // against 304000 also gives practice, while equal times go to the race.
    const bool ganaCarrera = lr != lp ? lr > lp : tr <= tp;
    r.vueltas = ganaCarrera ? lr : lp;
    r.total = MsATiempo(ganaCarrera ? tr : tp);
    return r;
}

// Compares addresses without following the key, so a result for a car that has left the list is
// dropped and gives false. The estimate starts out equal to the best result.
bool AplicarResultadoHistorico(const TListaCoches &coches, const ResultadoHistorico &r)
{
    for (TCoche *c : coches)
        if (quintptr(c) == r.clave) {
            c->MejorResultadoVueltas = c->MejorEstimacionVueltas = r.vueltas;
            c->MejorResultadoTiempo = c->MejorEstimacionTiempo = r.total;
            return true;
        }
    return false;
}

HistoricalBestsLoader::HistoricalBestsLoader(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ResultadoHistorico>();
    // The thread must be gone before the program's globals (the SQL drivers among them) are torn down.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &HistoricalBestsLoader::Detener);
}

HistoricalBestsLoader::~HistoricalBestsLoader() { Detener(); }

// Blocks until the car being queried is finished. The flag is lowered only after the join, or the
// worker could miss it; with no thread running the call does nothing.
void HistoricalBestsLoader::Detener()
{
    parar_ = true;
    if (hilo_.joinable())
        hilo_.join();
    parar_ = false;
}

void HistoricalBestsLoader::Iniciar(const QSqlDatabase &db, PeticionHistorico peticion)
{
    // Must come first: assigning to a std::thread that is still joinable terminates the program,
    // and the old worker would go on changing the counters reset below.
    Detener();
    calculados_ = 0;
    terminado_ = false;
    const int generacion = ++generacion_;
    // Passes the driver and database names instead of the connection, because Qt allows a
    // connection to be used only in the thread that created it.
    hilo_ = std::thread(&HistoricalBestsLoader::Ejecutar, this, db.driverName(), db.databaseName(),
                        std::move(peticion), generacion);
}

void HistoricalBestsLoader::Ejecutar(QString driver, QString base, PeticionHistorico peticion, int generacion)
{
    const QString nombre = QStringLiteral("bests-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        platform::EnsureSqlCollations();
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, nombre);
        db.setDatabaseName(base);
        if (db.open()) {
            try {
                for (const CocheHistorico &c : peticion.coches) {
                    if (parar_)
                        break;
                    const ResultadoHistorico r = MejorResultadoHistorico(db, peticion, c);
                    ++calculados_;
                    // Results of a stopped run never reach the cars.
                    QMetaObject::invokeMethod(this, [this, r, generacion] {
                        // Checked on the loader's thread at delivery: a result queued by run 3 is
                        // discarded once run 4 has started.
                        if (generacion == generacion_)
                            Q_EMIT Resultado(r);
                    }, Qt::QueuedConnection);
                }
            } catch (const std::exception &) {
                // The cars after the failing one keep their "no result" pairs.
            }
            db.close();
        }
    }
    // Placed after the block so that the db handle and its queries are gone; Qt requires that
    // before a connection is removed.
    QSqlDatabase::removeDatabase(nombre);
    terminado_ = true;
    // Also sent after a failed open, an error or a stop, so it means the run has ended, not that
    // each car got a result.
    QMetaObject::invokeMethod(this, [this, generacion] {
        if (generacion == generacion_)
            Q_EMIT Terminado();
    }, Qt::QueuedConnection);
}

}  // namespace timing
