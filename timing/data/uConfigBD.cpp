// The hand-back of a run's laps and results to the shared database.

#include "uConfig.h"

#include "RaceSettings.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "SqlWriteQueue.h"
#include "Translate.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uLVLog.h"
#include "uListaVueltas.h"

#include <QDir>

#include <cmath>

using platform::SqlQuery;

namespace timing {

namespace {

// The run's results of this stage, heat and leg among the meeting's entries; a final's among the entries of that
// final only.
const QString BorrarResultadosFinal = QStringLiteral(
    "DELETE FROM RESULTADO_CARRERA WHERE inscripcion_id IN (SELECT inscripcion_id FROM INSCRIPCION_FINAL "
    "WHERE Final=:grupoFinal AND prueba_id=:prueba) AND tipo_carrera=:tipo AND grupo=:grupo AND "
    "numero_carrera=:numero");
// Used for every run whose final is not 1. It has no :grupoFinal placeholder, so
// SentenciasResultados adds that value only for the other deletion.
const QString BorrarResultadosManga = QStringLiteral(
    "DELETE FROM RESULTADO_CARRERA WHERE inscripcion_id IN (SELECT inscripcion_id FROM INSCRIPCION_PRUEBA "
    "WHERE prueba_id=:prueba) AND tipo_carrera=:tipo AND grupo=:grupo AND numero_carrera=:numero");
const QString ActualizarCarrera = QStringLiteral(
    "UPDATE CARRERA SET circuito_id=:circuito, tipo_duracion=:tipo, duracion=:duracion WHERE carrera_id=:carrera");
// The placeholder names must match those bound in SentenciasResultados. GuardarResultadosEn
// prepares this text once and binds each car's values to it, while the queue gets it as one
// statement per car.
const QString InsertarResultado = QStringLiteral(
    "INSERT INTO RESULTADO_CARRERA (carrera_id, inscripcion_id, tipo_carrera, numero_carrera, grupo, posicion, "
    "numero_vueltas, tiempo_total, tiempo_medio, tiempo_mejor, vuelta_mejor, posicion_salida, desviacionstd, "
    "descalificado) VALUES (:carrera, :inscripcion, :tipo, :numero, :grupo, :posicion, :vueltas, :total, :medio, "
    ":mejor, :vueltaMejor, :salida, :desviacion, 0)");

qint64 Ms(double t) { return TiempoAMs(t); }

// The car's laps under the run; their JSON texts too when asked.
void InsertarVueltas(SqlQuery &insertar, int idCarrera, const TCoche &coche, QStringList *json)
{
    for (const TVueltaCorredor *v : coche.ListaVueltas) {
        // A lap without a number is no lap: it is never stored (and would collide with the next one).
        if (v->NumeroVuelta == 0)
            continue;
        v->BindInsertar(insertar, idCarrera);
        insertar.Exec();
        if (json)
            *json << QString::fromUtf8(v->JSON());
    }
}

}  // namespace

QSqlDatabase TConfiguracion::BaseDatos() const
{
    // The false keeps Qt from opening the connection here: a closed one is handed back closed, and
    // opening it stays with whoever registered it under that name.
    return QSqlDatabase::database(Servicios.conexion, false);
}

void TConfiguracion::BorrarVueltas(int idCarrera)
{
    const QString sql = QStringLiteral("DELETE FROM VUELTA WHERE carrera_id=:carrera");
    const platform::SqlBindings valores{{QStringLiteral(":carrera"), idCarrera == -1 ? run : idCarrera}};
    // In the queue, so that it comes after the laps of the session it clears and before those of the next.
    if (Servicios.escrituras)
        Servicios.escrituras->Write(sql, valores);
    else
        platform::SqlExec(BaseDatos(), sql, valores);
}

void TConfiguracion::VaciarEscrituras() const
{
    // Callers run this before they begin their own transaction. They delete the run's rows and
    // write them anew, so a queued write carried out afterwards would act on the new rows instead
    // of the old ones. Without a queue nothing can be waiting.
    if (!Servicios.escrituras || Servicios.escrituras->Flush())
        return;
    // The count selects the singular or plural text and fills %1. A folder from FullFolder selects
    // the full-disk message instead of the busy one; there the first arg still replaces %1
    // although %2 stands earlier in the sentence, because arg fills the lowest-numbered marker
    // first.
    const int pendientes = Servicios.escrituras->Pending();
    const QString discoLleno = Servicios.escrituras->FullFolder();
    throw platform::Exception(
        discoLleno.isEmpty()
            ? platform::TrPlural("La base de datos está ocupada: otro programa la tiene bloqueada para escribir y %1 "
                                 "escritura de la carrera sigue en espera",
                                 "La base de datos está ocupada: otro programa la tiene bloqueada para escribir y %1 "
                                 "escrituras de la carrera siguen en espera",
                                 pendientes)
                  .arg(pendientes)
            : platform::TrPlural("El disco de %2 está lleno: %1 escritura de la carrera sigue en espera hasta que haya "
                                 "sitio",
                                 "El disco de %2 está lleno: %1 escrituras de la carrera siguen en espera hasta que "
                                 "haya sitio",
                                 pendientes)
                  .arg(pendientes)
                  .arg(QDir::toNativeSeparators(discoLleno)));
}

void TConfiguracion::GuardarVueltasCoche(int idCarrera, TCoche &coche, QString &json, bool entrenamiento) const
{
    // Cleared before the early return, so that a practice whose laps are not kept leaves an empty
    // text. A stored practice without laps gives "[]" instead, and a race leaves the text empty as
    // well. No transaction is opened here and the driver is not checked: both are up to the
    // caller.
    json.clear();
    if (entrenamiento && !GrabarVueltasEntrenamiento)
        return;
    SqlQuery insertar(BaseDatos(), TVueltaCorredor::SentenciaInsertar());
    QStringList vueltas;
    InsertarVueltas(insertar, idCarrera, coche, entrenamiento ? &vueltas : nullptr);
    if (entrenamiento)
        json = QLatin1Char('[') + vueltas.join(QLatin1Char(',')) + QLatin1Char(']');
}

void TConfiguracion::GuardarVueltasEn(const QSqlDatabase &db, int idCarrera)
{
    // Runs inside the caller's transaction, so the old laps are gone for good only once that
    // commits. The run number must already be resolved: -1 is not translated here.
    platform::SqlExec(db, QStringLiteral("DELETE FROM VUELTA WHERE carrera_id=:carrera"),
                      {{QStringLiteral(":carrera"), idCarrera}});
    // One prepared insert for the whole run: a run of 60 cars x 1000 laps is stored in a fraction of a second.
    SqlQuery insertar(db, TVueltaCorredor::SentenciaInsertar());
    for (TCoche *coche : Coches) {
        // A car without a registered driver gets no new rows, yet the deletion above was for the
        // whole run, so rows stored for it earlier go too.
        if (coche->IdPiloto <= 0)
            continue;
        // Covers the laps and their adjustment alike. Whatever fails is logged against the car and
        // rethrown as EResultadosNoGuardados, which leaves the loop and the caller's function
        // before its Commit.
        try {
            InsertarVueltas(insertar, idCarrera, *coche, nullptr);
            GuardarVueltasAjusteBD(db, idCarrera, *coche);
        } catch (const std::exception &e) {
            const QString texto = manager::FormatW(platform::Translate("Exception saving laps for car %d - %s. %s "),
                                                   {coche->IdPiloto, coche->NombrePiloto, platform::ExceptionText(e)});
            LogCoche(coche, texto, 4);
            throw EResultadosNoGuardados(texto, coche);
        }
    }
}

std::vector<platform::SqlStatement> TConfiguracion::SentenciasResultados(std::vector<const TCoche *> *coches) const
{
    // In a final, heat serves twice: as the group of the result rows and as the number of the
    // final whose entries are looked up in INSCRIPCION_FINAL.
    const bool esFinal = final == 1;
    platform::SqlBindings borrar{{QStringLiteral(":prueba"), race},
                                 {QStringLiteral(":tipo"), final},
                                 {QStringLiteral(":grupo"), heat},
                                 {QStringLiteral(":numero"), leg}};
    if (esFinal)
        borrar.append({QStringLiteral(":grupoFinal"), heat});
    // A laps race stores its number of laps, a time race whole seconds. The duration is a fraction
    // of a day: five minutes held as 0.0034722 gives 299.998, which rounds to 300 where a plain
    // cast would store 299.
    const QVariant duracion = ModoDuracion != 0 ? QVariant(VueltasDuracion)
                                                : QVariant(qint64(std::llround(duration * 86400.0)));
    // The order matters: the deletion must come before the inserts, and the inserts must stay
    // last, since GuardarResultadosEn finds them by counting back from the end. A new statement
    // for the run as a whole belongs in this initial list.
    std::vector<platform::SqlStatement> sentencias{
        {esFinal ? BorrarResultadosFinal : BorrarResultadosManga, borrar},
        {ActualizarCarrera,
         {{QStringLiteral(":circuito"), IdCircuitoActual},
          {QStringLiteral(":tipo"), ModoDuracion},
          {QStringLiteral(":duracion"), duracion},
          {QStringLiteral(":carrera"), run}}}};
    // The index counts the skipped cars too, because it stands in for a missing position. With
    // Posicion 0, the third car of the list is stored as 3 even when the second has no registered
    // driver.
    for (qsizetype i = 0; i < Coches.size(); ++i) {
        const TCoche *c = Coches[i];
        if (c->IdPiloto <= 0)
            continue;
        sentencias.push_back({InsertarResultado,
                              {{QStringLiteral(":carrera"), run},
                               {QStringLiteral(":inscripcion"), c->IdInscripcion},
                               {QStringLiteral(":tipo"), final},
                               {QStringLiteral(":numero"), leg},
                               {QStringLiteral(":grupo"), heat},
                               {QStringLiteral(":posicion"), c->Posicion != 0 ? c->Posicion : int(i + 1)},
                               {QStringLiteral(":vueltas"), c->NumVueltas()},
                               {QStringLiteral(":total"), Ms(c->TotalTiempo)},
                               {QStringLiteral(":medio"), Ms(c->TiempoMedio)},
                               {QStringLiteral(":mejor"), Ms(c->TiempoMejor)},
                               {QStringLiteral(":vueltaMejor"), c->VueltaMejor},
                               {QStringLiteral(":salida"), c->PosicionSalida},
                               {QStringLiteral(":desviacion"), Ms(c->Desviacion)}}});
        // Pushed together with its insert, so that both lists keep the same order and a failing
        // row can be traced to its car.
        if (coches)
            coches->push_back(c);
    }
    return sentencias;
}

void TConfiguracion::GuardarResultadosEn(const QSqlDatabase &db)
{
    std::vector<const TCoche *> coches;
    // With 10 registered cars there are 12 statements, so primero is 2 and statement 5 belongs to
    // coches[3]. With no registered car only the first two run.
    const std::vector<platform::SqlStatement> sentencias = SentenciasResultados(&coches);
    // The deletion and the run's parameters, then one insert per car.
    const std::size_t primero = sentencias.size() - coches.size();
    for (std::size_t i = 0; i < primero; ++i)
        platform::SqlExec(db, sentencias[i].sql, sentencias[i].values);
    SqlQuery insertar(db, InsertarResultado);
    for (std::size_t i = primero; i < sentencias.size(); ++i) {
        const TCoche *c = coches[i - primero];
        try {
            insertar.Bind(sentencias[i].values).Exec();
        } catch (const std::exception &e) {
            const QString texto =
                platform::Translate("Exception saving results to Dorvane: ") + platform::ExceptionText(e);
            LogCoche(c, texto, 4);
            throw EResultadosNoGuardados(texto, c);
        }
    }
}

void TConfiguracion::AvisarGestor()
{
    // The window is optional; without one the results are stored and nobody is told.
    if (EnviaClasiKOLGEST && Servicios.ventana)
        Servicios.ventana->EnviarActualizacionPrincipal();
}

void TConfiguracion::GuardarVueltas(int idCarrera)
{
    VaciarEscrituras();
    const QSqlDatabase db = BaseDatos();
    platform::SqlTransaction transaccion(db);
    GuardarVueltasEn(db, idCarrera == -1 ? run : idCarrera);
    transaccion.Commit();
}

void TConfiguracion::GuardarResultadosGestor()
{
    if (!EsGestor())
        return;
    // The statements carry the values of this moment, so later changes to the cars do not alter a
    // write that is still waiting. The callback copies the setting and the window pointer rather
    // than this object; the window must therefore still exist when it runs. No car list is asked
    // for, as only the direct path below names the car of a failing row.
    if (Servicios.escrituras) {
        // Saved after every lap of a final: it waits in the queue behind the laps rather than for the lock. The
        // manager hears of it once it is stored.
        Servicios.escrituras->Write(SentenciasResultados(nullptr), [enviar = EnviaClasiKOLGEST, ventana = Servicios.ventana] {
            if (enviar && ventana)
                ventana->EnviarActualizacionPrincipal();
        });
        return;
    }
    const QSqlDatabase db = BaseDatos();
    platform::SqlTransaction transaccion(db);
    GuardarResultadosEn(db);
    transaccion.Commit();
    AvisarGestor();
}

void TConfiguracion::GuardarVueltasYResultados(int idCarrera)
{
    // The queue is emptied first, then laps and results share one transaction: a result row that
    // fails also undoes the laps already replaced. An own session stores its laps only.
    VaciarEscrituras();
    const QSqlDatabase db = BaseDatos();
    platform::SqlTransaction transaccion(db);
    GuardarVueltasEn(db, idCarrera == -1 ? run : idCarrera);
    if (EsGestor())
        GuardarResultadosEn(db);
    transaccion.Commit();
    // Reached only when Commit did not throw, so the manager is never sent to read results that
    // were not stored.
    if (EsGestor())
        AvisarGestor();
}

}  // namespace timing
