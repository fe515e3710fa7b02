// Laps in the database: VUELTA rows of a run, lap edits kept in step, and a driver's practice session.

#include "uListaVueltas.h"

#include "RaceSettings.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "TextEscape.h"
#include "Translate.h"
#include "uConfig.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uLVLog.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>

using platform::SqlExec;
using platform::SqlQuery;

namespace timing {

namespace {

// The three values that identify a lap row: run, driver and lap number, with driver 0 when the lap
// has no car. The order matters to BorrarBD, which overwrites the third entry by position to reach
// the next lap.
platform::SqlBindings Claves(int idCarrera, const TVueltaCorredor &v)
{
    return {{QStringLiteral(":carrera"), idCarrera},
            {QStringLiteral(":piloto"), v.Coche ? v.Coche->IdPiloto : 0},
            {QStringLiteral(":vuelta"), v.NumeroVuelta}};
}

bool DescartarPrimera(const TConfiguracion &config)
{
    // The window, when there is one, decides whether this is Le Mans; the value in the
    // configuration counts only when there is no window.
    const bool leMans = config.Servicios.ventana ? config.Servicios.ventana->LeMans() : config.lemans;
    return leMans && CountFirstLapLeMans;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// One lap

QString TVueltaCorredor::SentenciaInsertar()
{
    // The statement has no values in it, so one prepared query can be bound again for each lap
    // through BindInsertar. Each placeholder here needs an entry of the same name in
    // ValoresInsertar.
    return QStringLiteral(
        "INSERT INTO VUELTA (carrera_id, piloto_id, vuelta, tiempo_total, tiempo_vuelta, clasificacion, posicion, "
        "miembro_equipo) VALUES (:carrera, :piloto, :vuelta, :total, :tiempo, :clasificacion, :posicion, :miembro)");
}

// Times go in as whole milliseconds, which CargarBD turns back with MsATiempo. A lap without a car
// or without a team member stores 0 for that id, not NULL.
platform::SqlBindings TVueltaCorredor::ValoresInsertar(int idCarrera) const
{
    return {{QStringLiteral(":carrera"), idCarrera},
            {QStringLiteral(":piloto"), Coche ? Coche->IdPiloto : 0},
            {QStringLiteral(":vuelta"), NumeroVuelta},
            {QStringLiteral(":total"), qint64(TiempoAMs(TiempoTotal))},
            {QStringLiteral(":tiempo"), qint64(TiempoAMs(TiempoVuelta))},
            {QStringLiteral(":clasificacion"), int(Clasificacion)},
            {QStringLiteral(":posicion"), PosicionEnVuelta},
            {QStringLiteral(":miembro"), Miembro ? Miembro->IdPiloto : 0}};
}

void TVueltaCorredor::BindInsertar(SqlQuery &consulta, int idCarrera) const
{
    consulta.Bind(ValoresInsertar(idCarrera));
}

// Fills the lap from a VUELTA row, looking its car up in the list by driver id. The query must
// have selected all the columns read here by name.
void TVueltaCorredor::CargarBD(const QSqlQuery &fila, const TListaCoches &coches, bool descartarPrimera)
{
    const int idPiloto = fila.value(QStringLiteral("piloto_id")).toInt();
    Coche = coches.BuscarPorPiloto(idPiloto);
    // Thrown before any other field is filled, so a row whose driver is not among the cars gives
    // no half-loaded lap. TListaVueltas::CargarBD catches it, logs it and goes on with the next
    // row.
    if (!Coche)
        throw platform::Exception(manager::FormatW(QStringLiteral("car %d not found"), {idPiloto}));
    NumeroVuelta = fila.value(QStringLiteral("vuelta")).toInt();
    TiempoTotal = MsATiempo(fila.value(QStringLiteral("tiempo_total")).toLongLong());
    TiempoVuelta = MsATiempo(fila.value(QStringLiteral("tiempo_vuelta")).toLongLong());
    Clasificacion = std::uint8_t(fila.value(QStringLiteral("clasificacion")).toInt());
    PosicionEnVuelta = fila.value(QStringLiteral("posicion")).toInt();
    // Comes last because the lap's number, times and classification are in place by then; the team
    // member travels as an id, 0 meaning none was stored.
    Contar(descartarPrimera, fila.value(QStringLiteral("miembro_equipo")).toInt());
}

void TVueltaCorredor::InsertarBD(const QSqlDatabase &db, int idCarrera) const
{
    // The car's laps from N on move up by one through numbers no lap has, so that the key never collides.
    platform::SqlTransaction t(db);
    // Inserting lap 5 where 5 and 6 exist turns them into 100005 and 100006 here, and the next
    // statement brings them back as 6 and 7, leaving 5 free. Adding 1 directly could make lap 5
    // take number 6 while the old 6 still has it.
    SqlExec(db,
            QStringLiteral("UPDATE VUELTA SET vuelta=vuelta+100000 WHERE carrera_id=:carrera and piloto_id=:piloto "
                           "and vuelta>=:vuelta"),
            Claves(idCarrera, *this));
    // 99999 is the first step less one, so the net move is one up. The condition picks out just
    // the rows parked above, as long as real lap numbers stay below 99999.
    SqlExec(db,
            QStringLiteral("UPDATE VUELTA SET vuelta=vuelta-99999 WHERE carrera_id=:carrera and piloto_id=:piloto "
                           "and vuelta>=99999"),
            {{QStringLiteral(":carrera"), idCarrera}, {QStringLiteral(":piloto"), Coche ? Coche->IdPiloto : 0}});
    SqlQuery insertar(db, SentenciaInsertar());
    BindInsertar(insertar, idCarrera);
    insertar.Exec();
    t.Commit();
}

// Removes the lap and closes the gap it leaves, all in one transaction. With sumarASiguiente its
// time is added to the following lap, so that the driver's lap times still add up to the same sum.
void TVueltaCorredor::BorrarBD(const QSqlDatabase &db, int idCarrera, bool sumarASiguiente) const
{
    platform::SqlTransaction t(db);
    SqlExec(db, QStringLiteral("DELETE FROM VUELTA WHERE carrera_id=:carrera and piloto_id=:piloto and vuelta=:vuelta"),
            Claves(idCarrera, *this));
    // Done while the following lap still has its old number, N+1; after the renumbering below it
    // would be N. If lap 5 of 20 s is deleted and lap 6 took 21 s, lap 6 becomes 41 s and is then
    // renumbered 5. Only tiempo_vuelta changes, and deleting the last lap matches no row.
    if (sumarASiguiente) {
        platform::SqlBindings siguiente = Claves(idCarrera, *this);
        // Entry 2 is ":vuelta", by the order in which Claves builds its list.
        siguiente[2].second = NumeroVuelta + 1;
        siguiente.append({QStringLiteral(":tiempo"), qint64(TiempoAMs(TiempoVuelta))});
        SqlExec(db,
                QStringLiteral("UPDATE VUELTA set tiempo_vuelta=tiempo_vuelta + :tiempo WHERE carrera_id=:carrera and "
                               "piloto_id=:piloto and vuelta=:vuelta"),
                siguiente);
    }
    // The same two steps as in InsertarBD, but downwards: after deleting lap 5, lap 6 goes to
    // 100006 and then, less 100001, to 5. The second statement finds the parked rows by their
    // number alone, so real laps must stay below 100000.
    SqlExec(db,
            QStringLiteral("UPDATE VUELTA set vuelta=vuelta+100000 WHERE carrera_id=:carrera and piloto_id=:piloto "
                           "and vuelta>:vuelta"),
            Claves(idCarrera, *this));
    SqlExec(db,
            QStringLiteral("UPDATE VUELTA set vuelta=vuelta-100001 WHERE carrera_id=:carrera and piloto_id=:piloto "
                           "and vuelta>=100000"),
            {{QStringLiteral(":carrera"), idCarrera}, {QStringLiteral(":piloto"), Coche ? Coche->IdPiloto : 0}});
    t.Commit();
}

// Rewrites the times and the classification of a stored lap, found by its current number. The
// position and the team member in the row stay as they were, and a lap that has no row is not
// created.
void TVueltaCorredor::ActualizarBD(const QSqlDatabase &db, int idCarrera) const
{
    platform::SqlBindings valores = Claves(idCarrera, *this);
    valores.append({QStringLiteral(":total"), qint64(TiempoAMs(TiempoTotal))});
    valores.append({QStringLiteral(":tiempo"), qint64(TiempoAMs(TiempoVuelta))});
    valores.append({QStringLiteral(":clasificacion"), int(Clasificacion)});
    SqlExec(db,
            QStringLiteral("UPDATE VUELTA SET tiempo_total=:total, tiempo_vuelta=:tiempo, clasificacion=:clasificacion "
                           "WHERE carrera_id=:carrera and piloto_id=:piloto and vuelta=:vuelta"),
            valores);
}

// ---------------------------------------------------------------------------------------------------------------
// A run's laps

void GuardarVueltasAjusteBD(const QSqlDatabase &db, int idCarrera, const TCoche &coche)
{
    const platform::SqlBindings claves{{QStringLiteral(":carrera"), idCarrera},
                                       {QStringLiteral(":piloto"), coche.IdPiloto},
                                       {QStringLiteral(":vuelta"), NumeroFilaAjuste}};
    // The old row goes first in every case, so saving again never leaves two adjustment rows, and
    // an adjustment set back to 0 leaves none.
    SqlExec(db, QStringLiteral("DELETE FROM VUELTA WHERE carrera_id=:carrera and piloto_id=:piloto and vuelta=:vuelta"),
            claves);
    if (coche.VueltasAjuste == 0)
        return;
    platform::SqlBindings valores = claves;
    // The adjustment travels in the posicion column of a row with the reserved number
    // NumeroFilaAjuste, and TListaVueltas::CargarBD reads it back from there. The zero times and
    // the excluded classification mark it as no lap that was driven.
    valores.append({QStringLiteral(":ajuste"), coche.VueltasAjuste});
    valores.append({QStringLiteral(":excluida"), int(TVueltaCorredor::ClasificacionExcluida)});
    SqlExec(db,
            QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta, tiempo_total, tiempo_vuelta, "
                           "clasificacion, posicion, miembro_equipo) VALUES (:carrera, :piloto, :vuelta, 0, 0, "
                           ":excluida, :ajuste, 0)"),
            valores);
}

// Replaces the laps in memory with those of the current run. The query orders them by driver and
// lap number, so AgregarCargada receives each car's laps together and in rising order, and
// TerminarCarga runs once after the last one.
void TListaVueltas::CargarBD(TConfiguracion &config)
{
    SqlQuery consulta(config.BaseDatos(),
                      QStringLiteral("SELECT piloto_id, vuelta, tiempo_total, tiempo_vuelta, clasificacion, "
                                     "miembro_equipo, posicion FROM VUELTA WHERE carrera_id=:carrera "
                                     "order by piloto_id, vuelta"));
    consulta.Bind(QStringLiteral(":carrera"), config.run).Exec();
    // Worked out once before the loop, so that all the laps of one load are counted by the same
    // rule.
    const bool descartar = DescartarPrimera(config);
    Sustituir(config);
    while (consulta.Next()) {
        // The adjustment row must be taken out before a lap is built from it, or it would enter
        // the list as a lap with no time. When its driver has no car here, it is passed over
        // without a log entry.
        if (consulta.Raw().value(QStringLiteral("vuelta")).toInt() == NumeroFilaAjuste) {
            if (TCoche *coche = config.Coches.BuscarPorPiloto(consulta.Raw().value(QStringLiteral("piloto_id")).toInt()))
                coche->VueltasAjuste = consulta.Raw().value(QStringLiteral("posicion")).toInt();
            continue;
        }
        auto *vuelta = new TVueltaCorredor;
        try {
            vuelta->CargarBD(consulta.Raw(), config.Coches, descartar);
        } catch (const std::exception &e) {
            // Until AgregarCargada takes it, the lap belongs to this loop, so a row that fails to
            // load has to be freed here.
            delete vuelta;
            Log(platform::ExceptionText(e), 4);
            continue;
        }
        AgregarCargada(vuelta);
    }
    TerminarCarga(config);
}

// ---------------------------------------------------------------------------------------------------------------
// Practice sessions

int NuevaCarrera(const QSqlDatabase &db, int duracionSegundos, int idCircuito, const TCoche *coche,
                 const QString &descripcion, const QDateTime &fecha, int tipoClasificacion)
{
    // A typed null: piloto_id is NULL for a run without a car, and clase is NULL also when the
    // car's class is negative, so neither column gets a number that stands for nobody.
    const QVariant nulo(QMetaType::fromType<int>());
    const qint64 id = platform::SqlInsert(
        db,
        QStringLiteral("INSERT INTO CARRERA (piloto_id, transponder, duracion, circuito_id, tipo_duracion, "
                       "tipo_clasificacion, fecha, descripcion, clase) VALUES (:piloto, :transponder, :duracion, "
                       ":circuito, 0, :clasificacion, :fecha, :descripcion, :clase)"),
        {{QStringLiteral(":piloto"), coche ? QVariant(coche->IdPiloto) : nulo},
         {QStringLiteral(":transponder"), coche ? coche->Transponder : QString(QLatin1String(""))},
         {QStringLiteral(":duracion"), duracionSegundos},
         {QStringLiteral(":circuito"), idCircuito},
         {QStringLiteral(":clasificacion"), tipoClasificacion},
         {QStringLiteral(":fecha"), platform::SqlDateValue(fecha)},
         {QStringLiteral(":descripcion"), descripcion},
         {QStringLiteral(":clase"), coche && coche->Clase >= 0 ? QVariant(coche->Clase) : nulo}});
    return int(id);
}

// Stores a practice session as a run of its own with its result and laps, then queues it for
// upload if that is switched on. Returns the id of the new run.
int TListaVueltas::GuardarResultadoEntrenamiento(const TConfiguracion &config, TCoche &coche,
                                                 PracticeUploader::Completion completado,
                                                 const QDateTime &inicioSesion, double duracion)
{
    // The car's own practice time, when it has one, takes the place of the duration passed in.
    if (coche.TiempoEntreno > 0)
        duracion = coche.TiempoEntreno;
    // Durations are fractions of a day. They are rounded to whole seconds once, so that the run,
    // the result row and the uploaded text agree: 0.0034723 days is 300.007 s, stored as 300 and
    // written as 00:05:00.
    const qint64 segundos = std::llround(duracion * 86400.0);
    const QString textoDuracion = FormatearTiempo(QStringLiteral("hh:nn:ss"), segundos / 86400.0);
    const QString guid = DigestoAHex(NuevoGuid());
    const QDateTime ahora = QDateTime::currentDateTime();
    const QSqlDatabase db = config.BaseDatos();
    QString vueltas;
    int id = 0;
    {
        // The run, its result and its laps are stored together or not at all.
        platform::SqlTransaction t(db);
        // The run comes first because its id is the key under which the result and the laps are
        // stored. It carries the start of the session as its date, while the result row carries
        // the moment of saving.
        id = NuevaCarrera(db, int(segundos), IdCircuitoActual, &coche, coche.Nombre, inicioSesion,
                          config.classification);
        SqlExec(db,
                QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, duracion, vueltas, "
                               "tiempo_total, tiempo_mejor, vuelta_mejor, tiempo_medio, desviacionstd, fecha, "
                               "guid_code, enviado) VALUES (:carrera, :piloto, :duracion, :vueltas, :total, :mejor, "
                               ":vueltaMejor, :medio, :desviacion, :fecha, :guid, 'N')"),
                {{QStringLiteral(":carrera"), id},
                 {QStringLiteral(":piloto"), coche.IdPiloto},
                 {QStringLiteral(":duracion"), segundos / 86400.0},
                 {QStringLiteral(":vueltas"), coche.Vueltas},
                 {QStringLiteral(":total"), qint64(TiempoAMs(coche.TotalTiempo))},
                 {QStringLiteral(":mejor"), qint64(TiempoAMs(coche.TiempoMejor))},
                 {QStringLiteral(":vueltaMejor"), coche.VueltaMejor},
                 {QStringLiteral(":medio"), qint64(TiempoAMs(coche.TiempoMedio))},
                 {QStringLiteral(":desviacion"), qint64(TiempoAMs(coche.Desviacion))},
                 {QStringLiteral(":fecha"), platform::SqlDateValue(ahora)},
                 {QStringLiteral(":guid"), guid}});
        // Besides storing the laps, this call receives vueltas, the text that later goes into the
        // upload as its list of laps.
        config.GuardarVueltasCoche(id, coche, vueltas, true);
        t.Commit();
    }
    // The text goes into the JSON without quotes, so an empty one would leave "laps" with no value
    // and the whole message unreadable.
    if (vueltas.isEmpty())
        vueltas = QStringLiteral("[]");
    PracticeUploader *live = config.Servicios.live;
    // Only reached after the commit, so nothing is uploaded about a run that was not stored. The
    // guid is the one in the result row and ties the two together. Without an uploader, or with
    // practice uploads switched off, completado is not passed on.
    if (live && live->EnviarEntrenamientos()) {
        // The arguments follow the placeholders by position, so a field added to the text needs
        // its argument in the same place. The driver's name and nick are free text and are
        // escaped, since a quote in them would end the string early.
        const QString json = manager::FormatW(
            QStringLiteral("{ \"guid\": \"%s\", \"practiceId\": %d, \"date\": \"%s\", \"layoutId\": %d, "
                           "\"classificationType\": %d, \"duration\": \"%s\", \"racerId\": %d, \"racerName\": \"%s\", "
                           "\"racerNick\": \"%s\", \"lapcount\": %d, \"time\": \"%s\", \"meanTime\": %d, "
                           "\"bestTime\": %d, \"bestLap\": %d, \"consistency\": %s, \"laps\": %s}"),
            {guid, id, ahora.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), IdCircuitoActual,
             config.classification, textoDuracion, coche.IdPiloto, EscaparJSON(coche.NombrePiloto),
             EscaparJSON(coche.Nick), coche.Vueltas, FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), coche.TotalTiempo),
             TiempoAMs(coche.TiempoMedio), TiempoAMs(coche.TiempoMejor), coche.VueltaMejor,
             FloatAPunto(coche.Consistencia), vueltas});
        live->QueuePractice(id, guid, json.toUtf8(), std::move(completado));
        Log(json, 6);
    }
    return id;
}

void TListaVueltas::GuardarEntrenamiento(const TConfiguracion &config, const QString &carpeta, TCoche &coche,
                                         PracticeUploader::Completion completado, const QDateTime &inicioSesion,
                                         double duracion)
{
    // Nothing is saved for a car without laps, or once both halves are done, so calling this again
    // is harmless.
    if (coche.Vueltas <= 0 || coche.EntrenoGuardado)
        return;
    if (coche.TiempoEntreno > 0)
        duracion = coche.TiempoEntreno;
    // Each half is done once. A database that fails does not cost the practice file; the failure is then
    // reported and the database half can be done again.
    std::exception_ptr error;
    if (!coche.ResultadoEntrenoGuardado) {
        try {
            // A car without a driver id has no database row to write; its database half still
            // counts as done, and only the practice file is made.
            if (coche.IdPiloto > 0)
                GuardarResultadoEntrenamiento(config, coche, std::move(completado), inicioSesion, duracion);
            coche.ResultadoEntrenoGuardado = true;
        } catch (const std::exception &e) {
            const QString texto =
                manager::FormatW(platform::Translate("Exception saving practice for car %d - %s. %s "),
                                 {coche.IdPiloto, coche.NombrePiloto, platform::ExceptionText(e)});
            LogCoche(&coche, texto, 4);
            // Kept rather than thrown at once, so that the file half below still runs; it is
            // rethrown at the end.
            error = std::make_exception_ptr(EResultadosNoGuardados(texto, &coche));
        }
    }
    if (!coche.FicheroEntrenoGuardado) {
        GuardarFicheroEntrenamiento(carpeta, coche, inicioSesion);
        // Set only once the file call has returned, so that an exception from it leaves the file
        // to be written next time.
        coche.FicheroEntrenoGuardado = true;
    }
    // If the database failed and the file was written, this stays false, and the next call skips
    // the file and tries only the database.
    coche.EntrenoGuardado = coche.ResultadoEntrenoGuardado && coche.FicheroEntrenoGuardado;
    if (error)
        std::rethrow_exception(error);
}

}  // namespace timing
