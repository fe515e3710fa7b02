/*
 * Reads and writes the stored rows of runs: laps, start and end dates, race and practice results,
 * and the record kept on a circuit. The Sentencia methods only build a statement with its values;
 * the matching Guardar methods run that same statement at once on the connection found by name.
 * Lap and total times are stored as whole milliseconds and pass through TiempoAMs and MsATiempo on
 * the way in and out. A CARRERA row without prueba_id is a practice, and the deletions rely on
 * that to keep race rows.
 */
#include "RaceRecords.h"

#include "SqlDate.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "TimingDatabase.h"
#include "Translate.h"
#include "uConfig.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uLVLog.h"
#include "uListaVueltas.h"

using platform::SqlBindings;
using platform::SqlExec;
using platform::SqlQuery;

namespace timing {

namespace {

// The driver condition on a table alias, only for a driver (1 or more).
QString CondicionPiloto(int idPiloto, const QString &alias, const QString &marca)
{
    // The marker name is a parameter because the record statements use this condition twice, each
    // time with its own placeholder. For driver 7, alias c and marker :piloto the text is " and
    // c.piloto_id=:piloto"; for 0 or less it is empty and the query covers all drivers.
    return idPiloto >= 1 ? QStringLiteral(" and ") + alias + QStringLiteral(".piloto_id=") + marca : QString();
}

// Both record statements name the circuit, and the driver if there is one, in an inner and an
// outer select, so each value is bound under two names.
SqlBindings ValoresRecord(int idPiloto, int idCircuito)
{
    SqlBindings valores{{QStringLiteral(":circuito"), idCircuito}, {QStringLiteral(":circuito2"), idCircuito}};
    // This must stay the same test as in CondicionPiloto: the driver's values are bound just when
    // the markers are in the text.
    if (idPiloto >= 1)
        valores << qMakePair(QStringLiteral(":piloto"), QVariant(idPiloto))
                << qMakePair(QStringLiteral(":piloto2"), QVariant(idPiloto));
    return valores;
}

// The first row of a record query: its date and its time; nothing when there is no row.
bool PrimerRecord(const QSqlDatabase &db, const QString &sql, const SqlBindings &valores, QDateTime &fecha,
                  double &tiempo)
{
    SqlQuery q(db, sql);
    q.Bind(valores).Exec();
    if (!q.Next())
        return false;
    // Column 0 is the class, which the record queries select first, so date and time are columns 1
    // and 2. Without a row both outputs keep what the caller put in them.
    fecha = platform::SqlDateFromValue(q.Value(1));
    tiempo = MsATiempo(q.Value(2).toLongLong());
    return true;
}

}  // namespace

RaceRecords::RaceRecords(QString conexion) : conexion_(std::move(conexion)) {}

QSqlDatabase RaceRecords::DB() const
{
    // The false argument keeps Qt from opening the connection here: a closed one is returned
    // closed.
    return QSqlDatabase::database(conexion_, false);
}

bool RaceRecords::CarreraTieneVueltas(int idCarrera)
{
    // The row that keeps a car's laps added by hand is no lap.
    return platform::SqlInteger(DB(),
                                QStringLiteral("SELECT COUNT(*) FROM VUELTA where carrera_id=:carrera and "
                                               "vuelta<>:ajuste"),
                                {{QStringLiteral(":carrera"), idCarrera},
                                 {QStringLiteral(":ajuste"), NumeroFilaAjuste}}) > 0;
}

platform::SqlStatement RaceRecords::SentenciaVuelta(int idCarrera, const TVueltaCorredor &vuelta)
{
    // Text and values both come from TVueltaCorredor, so a change of the lap's columns is made
    // there, in both functions together.
    return {TVueltaCorredor::SentenciaInsertar(), vuelta.ValoresInsertar(idCarrera)};
}

platform::SqlStatement RaceRecords::SentenciaFechaCarrera(int idCarrera, const QDateTime &fecha)
{
    return {QStringLiteral("UPDATE CARRERA SET fecha=:fecha where carrera_id=:carrera"),
            {{QStringLiteral(":fecha"), platform::SqlDateValue(fecha)}, {QStringLiteral(":carrera"), idCarrera}}};
}

platform::SqlStatement RaceRecords::SentenciaFechaFinCarrera(int idCarrera, const QDateTime &fecha)
{
    return {QStringLiteral("UPDATE CARRERA SET fecha_fin=:fecha where carrera_id=:carrera"),
            {{QStringLiteral(":fecha"), platform::SqlDateValue(fecha)}, {QStringLiteral(":carrera"), idCarrera}}};
}

void RaceRecords::GuardarVuelta(int idCarrera, const TVueltaCorredor &vuelta)
{
    const platform::SqlStatement s = SentenciaVuelta(idCarrera, vuelta);
    SqlExec(DB(), s.sql, s.values);
}

// Fills cars that are already in the configuration, so they must be loaded first, and their laps
// too, since VueltasAjuste is subtracted here. A car without a stored result keeps its present
// values.
void RaceRecords::CargarResultadosCarrera(TConfiguracion &config)
{
    SqlQuery q(DB(), QStringLiteral("SELECT r.inscripcion_id, r.posicion, r.numero_vueltas, r.tiempo_total, "
                                    "r.tiempo_medio, r.tiempo_mejor, r.vuelta_mejor FROM RESULTADO_CARRERA r "
                                    "WHERE carrera_id=:carrera"));
    q.Bind(QStringLiteral(":carrera"), config.run).Exec();
    while (q.Next()) {
        // A result whose registration has no car in this configuration is skipped.
        TCoche *coche = config.BuscarCochePorInscripcion(q.Value(0).toInt());
        if (!coche)
            continue;
        // With 25 laps stored and an adjustment of 2, Vueltas becomes 23; with an adjustment of -1
        // it becomes 26.
        coche->Posicion = q.Value(1).toInt();
        // The stored count includes the laps added or taken by hand, which the reloaded laps brought back.
        coche->Vueltas = q.Value(2).toInt() - coche->VueltasAjuste;
        coche->TotalTiempo = MsATiempo(q.Value(3).toLongLong());
        coche->TiempoMedio = MsATiempo(q.Value(4).toLongLong());
        coche->TiempoMejor = MsATiempo(q.Value(5).toLongLong());
        coche->VueltaMejor = q.Value(6).toInt();
    }
}

void RaceRecords::GuardarFechaCarrera(int idCarrera, const QDateTime &fecha)
{
    const platform::SqlStatement s = SentenciaFechaCarrera(idCarrera, fecha);
    SqlExec(DB(), s.sql, s.values);
}

void RaceRecords::GuardarFechaFinCarrera(int idCarrera, const QDateTime &fecha)
{
    const platform::SqlStatement s = SentenciaFechaFinCarrera(idCarrera, fecha);
    SqlExec(DB(), s.sql, s.values);
}

void RaceRecords::LeerFechasCarrera(int idCarrera, QDateTime &inicio, QDateTime &fin)
{
    // Both dates start as the present moment, so the caller gets valid ones even when the run has
    // no row or a column is empty.
    inicio = fin = QDateTime::currentDateTime();
    SqlQuery q(DB(), QStringLiteral("SELECT fecha, fecha_fin FROM CARRERA where carrera_id=:carrera"));
    q.Bind(QStringLiteral(":carrera"), idCarrera).Exec();
    if (!q.Next())
        return;
    // A date column holds 0 or nothing until its moment came: a run that started and never ended (the program
    // died in it) keeps its start.
    const auto fecha = [](const QVariant &v) {
        // A null column converts to 0 and gives an invalid date, which the checks below ignore.
        // With fecha set and fecha_fin at 0, inicio is the stored date and fin stays at now.
        return v.toDouble() > 0 ? platform::SqlDateFromValue(v) : QDateTime();
    };
    const QDateTime a = fecha(q.Value(0));
    const QDateTime b = fecha(q.Value(1));
    if (a.isValid())
        inicio = a;
    if (b.isValid())
        fin = b;
}

void RaceRecords::MarcarEntrenoEnviado(int idEntreno)
{
    // Declared outside the try so that the handler can still describe the query; it is null there
    // if building the query was what threw.
    std::unique_ptr<SqlQuery> q;
    try {
        q = std::make_unique<SqlQuery>(
            DB(), QStringLiteral("UPDATE RESULTADO_ENTRENAMIENTO set enviado='S' where carrera_id=:carrera"));
        q->Bind(QStringLiteral(":carrera"), idEntreno).Exec();
    } catch (const std::exception &e) {
        // The failure ends here in the log: the caller is not told, and the practice stays not
        // marked as sent.
        Log(manager::FormatW(QStringLiteral("ActualizaEntrenamientoEnviado(). Exception setting practice results as "
                                            "sent. sql. %s. DB: %s"),
                             {platform::ExceptionText(e), InfoConsulta(q.get())}),
            4);
    }
}

void RaceRecords::AnularMejorVueltaEntreno(const TCoche &coche)
{
    // The row is found by its time, so TiempoMejor must still hold the lap to be annulled when
    // this is called. Every practice result of that driver and class with the same milliseconds is
    // set to 0, which RecordCircuito does not count as a lap.
    SqlExec(DB(),
            QStringLiteral("UPDATE RESULTADO_ENTRENAMIENTO SET tiempo_mejor=0 WHERE tiempo_mejor=:ms AND carrera_id "
                           "IN (SELECT carrera_id FROM CARRERA WHERE piloto_id=:piloto AND clase=:clase)"),
            {{QStringLiteral(":ms"), qint64(TiempoAMs(coche.TiempoMejor))},
             {QStringLiteral(":piloto"), coche.IdPiloto},
             {QStringLiteral(":clase"), coche.Clase}});
}

void RaceRecords::EliminarEntreno(int idEntreno)
{
    const QSqlDatabase db = DB();
    platform::SqlTransaction t(db);
    const SqlBindings id{{QStringLiteral(":carrera"), idEntreno}};
    // Given the id of a race, this subquery is empty and none of the three deletions removes
    // anything.
    const QString soloEntreno =
        QStringLiteral(" carrera_id IN (SELECT carrera_id FROM CARRERA WHERE carrera_id=:carrera AND prueba_id IS NULL)");
    // Laps and results go before the run, because both are found through its CARRERA row; with
    // that row gone first they would stay behind.
    SqlExec(db, QStringLiteral("delete from vuelta where") + soloEntreno, id);
    SqlExec(db, QStringLiteral("delete from resultado_entrenamiento where") + soloEntreno, id);
    SqlExec(db, QStringLiteral("delete from carrera where carrera_id=:carrera AND prueba_id IS NULL"), id);
    t.Commit();
}

void RaceRecords::EliminarDatosCircuito(int idCircuito, const std::function<void(const QString &)> &progreso)
{
    const QSqlDatabase db = DB();
    const SqlBindings k{{QStringLiteral(":circuito"), idCircuito}};
    const QString entrenos =
        QStringLiteral("(select carrera_id from carrera where prueba_id is null and circuito_id=:circuito)");
    // The order matters: the first two steps find their rows through the practice runs that the
    // third deletes. Only then is the circuit cleared from the runs that remain, the races, which
    // keep their laps and results. Clearing it first would leave the practices impossible to find
    // by circuit.
    const struct {
        const char *texto;
        QString sql;
    } pasos[] = {
        {platform::N_("Borrando detalle de vueltas de entrenamientos"),
         QStringLiteral("DELETE FROM VUELTA where carrera_id in ") + entrenos},
        {platform::N_("Borrando resultados de entrenamientos"),
         QStringLiteral("DELETE FROM RESULTADO_ENTRENAMIENTO where carrera_id in ") + entrenos},
        {platform::N_("Borrando información de carreras de entrenamientos"),
         QStringLiteral("DELETE FROM CARRERA WHERE prueba_id is null and circuito_id=:circuito")},
        {platform::N_("Eliminando información de circuito en resultados de carreras"),
         QStringLiteral("UPDATE CARRERA set circuito_id=null WHERE circuito_id=:circuito")},
    };
    platform::SqlTransaction t(db);
    for (const auto &paso : pasos) {
        // The callback may be empty. It runs before its step and inside the open transaction, so
        // an exception from it skips the commit.
        if (progreso)
            progreso(platform::Translate(paso.texto));
        SqlExec(db, paso.sql, k);
    }
    t.Commit();
}

// The new holder and time replace the stored ones without any comparison; whether it is a record
// must be decided before the call.
platform::SqlStatement RaceRecords::SentenciaRecordCircuito(int idCircuito, const QString &titular, double tiempo)
{
    return {QStringLiteral("UPDATE CIRCUITO SET piloto_mejor_tiempo=:titular, mejor_tiempo=:ms WHERE "
                           "circuito_id=:circuito"),
            {{QStringLiteral(":titular"), titular},
             {QStringLiteral(":ms"), qint64(TiempoAMs(tiempo))},
             {QStringLiteral(":circuito"), idCircuito}}};
}

void RaceRecords::GuardarRecordCircuito(int idCircuito, const QString &titular, double tiempo)
{
    const platform::SqlStatement s = SentenciaRecordCircuito(idCircuito, titular, tiempo);
    SqlExec(DB(), s.sql, s.values);
}

int RaceRecords::VueltasEntrenamiento(int idPiloto, int idCircuito)
{
    SqlBindings valores{{QStringLiteral(":circuito"), idCircuito}};
    if (idPiloto >= 1)
        valores.append({QStringLiteral(":piloto"), idPiloto});
    // A practice run carries its driver in its own CARRERA row, so the condition goes on c and
    // needs no registration.
    return int(platform::SqlInteger(DB(),
                                    QStringLiteral("SELECT sum(r.vueltas) FROM RESULTADO_ENTRENAMIENTO r, carrera c "
                                                   "WHERE r.carrera_id=c.carrera_id and c.circuito_id=:circuito") +
                                        CondicionPiloto(idPiloto, QStringLiteral("c"), QStringLiteral(":piloto")),
                                    valores));
}

// Compares the race record with the practice record and returns the better one. With idPiloto
// below 1 the drivers are not told apart. When neither exists, fecha is invalid and tiempo is 0.
void RaceRecords::RecordCircuito(int idPiloto, int idCircuito, QDateTime &fecha, double &tiempo)
{
    const QSqlDatabase db = DB();
    const SqlBindings valores = ValoresRecord(idPiloto, idCircuito);
    // A best lap of 0 is no lap: it holds no record.
    const QString carreras =
        QStringLiteral("SELECT i.clase, c.fecha, tiempo_mejor FROM RESULTADO_CARRERA r, carrera c, inscripcion_prueba "
                       "i, (SELECT i2.clase, min(tiempo_mejor) as t FROM RESULTADO_CARRERA r2, INSCRIPCION_PRUEBA i2, "
                       "carrera c2 WHERE r2.carrera_id=c2.carrera_id and c2.circuito_id=:circuito") +
        CondicionPiloto(idPiloto, QStringLiteral("i2"), QStringLiteral(":piloto")) +
        QStringLiteral(" and r2.inscripcion_id=i2.inscripcion_id and r2.tiempo_mejor>0 GROUP BY i2.clase) x WHERE "
                       "r.inscripcion_id=i.inscripcion_id and i.clase=x.clase and r.carrera_id=c.carrera_id and "
                       "tiempo_mejor=x.t and c.circuito_id=:circuito2") +
        CondicionPiloto(idPiloto, QStringLiteral("i"), QStringLiteral(":piloto2")) + QStringLiteral(" ORDER BY c.fecha");
    // Same shape as the race query, but class and driver come from the run itself, where a race
    // takes them from the registration. The marker names are the same, so one set of values serves
    // both.
    const QString entrenos =
        QStringLiteral("SELECT c.clase, c.fecha, tiempo_mejor FROM RESULTADO_ENTRENAMIENTO r, carrera c, (SELECT "
                       "c2.clase, min(tiempo_mejor) as t FROM RESULTADO_ENTRENAMIENTO r2 inner join carrera c2 on "
                       "r2.carrera_id=c2.carrera_id WHERE c2.circuito_id=:circuito") +
        CondicionPiloto(idPiloto, QStringLiteral("c2"), QStringLiteral(":piloto")) +
        QStringLiteral(" and r2.tiempo_mejor>0 GROUP BY c2.clase) x WHERE r.carrera_id=c.carrera_id and "
                       "x.clase=c.clase and tiempo_mejor=x.t and c.circuito_id=:circuito2") +
        CondicionPiloto(idPiloto, QStringLiteral("c"), QStringLiteral(":piloto2")) + QStringLiteral(" ORDER BY c.FECHA");
    // Cleared first, since a missing race record leaves them untouched and the time of 0 is what
    // tells the comparison below that there was none.
    fecha = QDateTime();
    tiempo = 0;
    PrimerRecord(db, carreras, valores, fecha, tiempo);
    QDateTime fechaEntreno;
    double tiempoEntreno = 0;
    if (!PrimerRecord(db, entrenos, valores, fechaEntreno, tiempoEntreno))
        return;
    // Compared as whole milliseconds, the stored precision, so that equal laps are really equal
    // and the date can decide.
    const qint64 rt = TiempoAMs(tiempo), pt = TiempoAMs(tiempoEntreno);
    // A practice lap of 15150 beats a race lap of 15200. With both at 15200 the earlier date wins,
    // and on the same date the race keeps the record.
    if (rt == 0 || pt < rt || (pt == rt && fechaEntreno < fecha)) {
        fecha = fechaEntreno;
        tiempo = tiempoEntreno;
    }
}

}  // namespace timing
