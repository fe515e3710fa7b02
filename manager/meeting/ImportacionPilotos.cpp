/*
 * Takes the rows of a drivers' file into the driver register and, when a race is given, enters
 * those drivers in it. The decision for a row is kept in its Id: "X" means ignore it, a positive
 * number means that driver, and anything else a driver still to be found or created. The duplicate
 * check and the candidate search help to settle the Ids beforehand. The import then works through
 * the rows in batches, each row in a transaction of its own, and writes the ids it used back into
 * the rows. Check and import build their keys with the same functions, so they agree on which rows
 * are equal.
 */
#include "ImportacionPilotos.h"

#include "Exception.h"
#include "CocheGrafico.h"
#include "RegistroPilotos.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "TextFile.h"
#include "Translate.h"
#include "VclColor.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "uInscripcion.h"
#include "uPrueba.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QSet>

namespace manager {

using platform::Translate;

namespace {

// Rows are stored in batches. One transaction for a whole file would leave nothing half-done, but 20000 new
// drivers hold the write lock for minutes, and the timing program's laps wait for it; a batch holds it at most
// about a second. After a commit the lock stays free for a while: the timing program retries its queued writes
// every 200 ms without waiting, and a writer that waits polls every 100 ms, so a batch begun at once would keep
// them out for the whole import. A run that ended half-way is completed by running the file again: the rows it
// stored find their drivers.
constexpr int FilasPorCommit = 200;
// Tested after a row is done, so one slow row can carry a batch past this limit.
constexpr int MsPorCommit = 1000;
// Longer than the 200 ms between two retries of the timing program, so that a retry falls within
// each pause.
constexpr int MsEntreLotes = 250;

const QString kPiloto = QStringLiteral(":piloto");
const QString kTx = QStringLiteral(":tx");

// Quotes inside the text are doubled, so that neither a comma nor a quote in a name ends the field
// early: 5" becomes "5""".
QString Entrecomillado(QString texto)
{
    texto.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

// Stores the row's transponder groups: each group's transponder with its description and class; then the driver's
// other transponders go, except his main one and the row's own.
void GrabarGrupos(const QSqlDatabase &db, int pilotoId, const TFilaImportacion &fila)
{
    // Collects the transponders to keep. A group without one is passed over and protects nothing
    // from the delete below.
    QStringList codigos;
    for (const TGrupoTransponder &g : fila.Grupos) {
        if (g.transponder.isEmpty())
            continue;
        codigos << g.transponder;
        const platform::SqlBindings b{{kPiloto, pilotoId},
                                      {kTx, g.transponder},
                                      {QStringLiteral(":d"), g.descripcion},
                                      {QStringLiteral(":c"), g.claseId.toInt()}};
        // The pair is looked up first, so that importing the same file again updates the
        // description and class instead of adding a second row.
        if (platform::SqlInteger(db, QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id=:piloto AND transponder=:tx"),
                                 {{kPiloto, pilotoId}, {kTx, g.transponder}}) == 1)
            platform::SqlExec(db, QStringLiteral("UPDATE TRANSPONDER_PILOTO SET descripcion=:d, clase=:c WHERE piloto_id=:piloto AND transponder=:tx"), b);
        else
            platform::SqlExec(db, QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES (:piloto, :tx, :d, :c)"), b);
    }
    // Groups that name no transponder delete nothing: the driver's stored ones stay.
    if (codigos.isEmpty())
        return;
    // Read from the register, because the row may name a different transponder or none.
    const QString principal = platform::SqlScalar(db, QStringLiteral("SELECT transponder FROM PILOTO WHERE piloto_id=:piloto"),
                                                  {{kPiloto, pilotoId}})
                                  .toString()
                                  .trimmed();
    for (const QString &propio : {principal, fila.Tx.trimmed()})
        if (!propio.isEmpty())
            codigos << propio;
    QStringList marcas;
    platform::SqlBindings b{{kPiloto, pilotoId}};
    // One placeholder for each code, so three codes give NOT IN (:t0, :t1, :t2). A code that is
    // listed twice does not change the result.
    for (int i = 0; i < codigos.size(); ++i) {
        marcas << QStringLiteral(":t%1").arg(i);
        b.append({marcas.last(), codigos[i]});
    }
    platform::SqlExec(db, QStringLiteral("DELETE FROM TRANSPONDER_PILOTO WHERE piloto_id=:piloto AND transponder NOT IN (") +
                              marcas.join(QStringLiteral(", ")) + QLatin1Char(')'),
                      b);
}

// The separator is a control character, which keeps the parts from running together: "ab" with "c"
// and "a" with "bc" give different keys. Case and inner blanks count here, unlike in ClaveNombre.
QString ClaveDatos(const QString &nombre, const QString &nick, const QString &club, const QString &tx)
{
    return QStringList{nombre, nick, club, tx}.join(QChar(0x1f));
}
QString ClaveDatos(const TFilaImportacion &f) { return ClaveDatos(NombreCompleto(f), f.Nick, f.Club, f.Tx.trimmed()); }
// Runs of blanks shrink to one and case is folded, so "  Ana   LOPEZ " and "ana lopez" share a
// key. Accents still tell two names apart.
QString ClaveNombre(const QString &nombre) { return nombre.simplified().toCaseFolded(); }

// Stores a driver made from the row and returns his id, which is read from the record after
// GrabarPiloto has saved it. Number texts that cannot be read become 0.
int NuevoPiloto(TRegistroPilotos &registro, const TFilaImportacion &fila, int clase)
{
    uFrmCoche::TCoche c;
    c.Nombre = NombreCompleto(fila);
    c.Nick = fila.Nick;
    c.Club = fila.Club;
    c.Transponder = fila.Tx.trimmed();
    c.F1 = fila.F1.toInt();
    c.F2 = fila.F2.toInt();
    c.F3 = fila.F3.toInt();
    c.Frecuencia = c.F1;
    c.Ranking = fila.Ranking.toInt();
    c.IsoPais = fila.Pais;
    c.Licencia = fila.Licencia;
    c.NombreTTS = fila.Voz;
    c.EsEquipo = fila.Equipo.toInt() != 0;
    // Black is the fallback for a colour text that cannot be read.
    c.Color = platform::StringToColor(fila.Color, platform::clBlack);
    c.Abreviado = fila.Abreviado;
    c.Clase = clase;
    c.NombreClase = NombreClaseDe(c.Clase);
    c.Activo = true;
    registro.GrabarPiloto(c);
    return c.Id;
}

// A new entry of the race for the row's driver; its id.
int Inscribir(TDatos &datos, const TPrueba &prueba, const TFilaImportacion &fila, int pilotoId, int clase)
{
    TInscripcion e;
    e.prueba_id = prueba.prueba_id;
    e.campeonato_id = prueba.campeonato_id;
    e.piloto_id = pilotoId;
    e.dorsal = datos.SiguienteDorsal(prueba.prueba_id);
    e.transponder = fila.Tx.trimmed();
    // A row without a transponder is entered with the one stored for the driver; it stays empty
    // when no car is found for him.
    if (e.transponder.isEmpty())
        if (const auto coche = datos.LeerCochePiloto(pilotoId))
            e.transponder = coche->Transponder;
    e.f1 = fila.F1.toInt();
    e.f2 = fila.F2.toInt();
    e.f3 = fila.F3.toInt();
    e.frecuencia = e.f1;
    // A ranking in the file wins, even if it is 0. Without one, a championship race asks
    // RankingUltimaPrueba for it, and a race outside a championship leaves the entry's initial
    // value.
    if (!fila.Ranking.isEmpty())
        e.ranking = fila.Ranking.toInt();
    else if (prueba.campeonato_id > 0)
        e.ranking = datos.RankingUltimaPrueba(prueba.campeonato_id, pilotoId);
    e.grupo_campeonato_id = datos.GrupoDePiloto(prueba.campeonato_id, pilotoId);
    e.clase = clase;
    e.claseNombre = NombreClaseDe(e.clase);
    // Has to run before the return, since a new entry has its id only once it is stored.
    e.Actualizar(datos.DB());
    return e.inscripcion_id;
}

}  // namespace

TRegistroImportacion::TRegistroImportacion(const QSqlDatabase &db)
{
    platform::SqlQuery q(db, QStringLiteral("SELECT piloto_id, nombre, nick, club, transponder FROM PILOTO ORDER BY piloto_id DESC"));
    q.Exec();
    // Read from the highest id down: the lowest id of equal drivers stays.
    while (q.Next()) {
        // An insert replaces the value already held under its key: with equal drivers 9 and 4, 9
        // goes in first and 4 then takes its place.
        const int id = q.Value(0).toInt();
        porDatos_.insert(ClaveDatos(q.Value(1).toString(), q.Value(2).toString(), q.Value(3).toString(), q.Value(4).toString()), id);
        porNombre_.insert(ClaveNombre(q.Value(1).toString()), id);
    }
}

// Returns 0 when no known driver has the same name, nick, club and transponder.
int TRegistroImportacion::PorDatos(const TFilaImportacion &fila) const { return porDatos_.value(ClaveDatos(fila), 0); }

int TRegistroImportacion::PorNombre(const TFilaImportacion &fila) const
{
    return porNombre_.value(ClaveNombre(NombreCompleto(fila)), 0);
}

// Makes a driver created during the import known to the rows after it, so that a repeated row
// finds him instead of creating another. Call it once the row's transaction is committed, or later
// rows could find a driver who was undone.
void TRegistroImportacion::Anadir(const TFilaImportacion &fila, int id)
{
    porDatos_.insert(ClaveDatos(fila), id);
    porNombre_.insert(ClaveNombre(NombreCompleto(fila)), id);
}

// Returns one notice for each row, in the same order, so that the caller can match them by index.
// A repeated row points back to the first line like it; that first line is not marked for the
// repeat.
QList<TAvisoDuplicado> BuscarDuplicados(const QList<TFilaImportacion> &filas, const TRegistroImportacion &registro)
{
    QList<TAvisoDuplicado> avisos;
    avisos.reserve(filas.size());
    // The first line of each driver, of each new row's data and of each new row's name.
    QHash<int, int> porPiloto;
    QHash<QString, int> porDatos, porNombre;
    for (const TFilaImportacion &f : filas) {
        TAvisoDuplicado a;
        // An ignored row gets an empty notice and is not recorded, so no later line points at it.
        if (f.Id == QLatin1String("X")) {
            avisos << a;
            continue;
        }
        // Rows with a driver are compared by his id alone and among themselves. Their names and
        // data are not recorded, so a new row is not checked against them.
        if (const int piloto = f.Id.toInt(); piloto > 0) {
            if (const auto primera = porPiloto.constFind(piloto); primera != porPiloto.cend())
                a = {TAvisoDuplicado::MismoPiloto, *primera};
            else
                porPiloto.insert(piloto, f.numero);
            avisos << a;
            continue;
        }
        const QString datos = ClaveDatos(f), nombre = ClaveNombre(NombreCompleto(f));
        // The tests run from the strongest match to the weakest and the first hit wins: equal data
        // in the file, equal data in the register, equal name in the file, equal name in the
        // register.
        if (const auto primera = porDatos.constFind(datos); primera != porDatos.cend())
            a = {TAvisoDuplicado::MismosDatos, *primera};
        else if (const int id = registro.PorDatos(f); id > 0)
            a = {TAvisoDuplicado::RegistroDatos, id};
        else if (const auto mismoNombre = porNombre.constFind(nombre); mismoNombre != porNombre.cend())
            a = {TAvisoDuplicado::MismoNombre, *mismoNombre};
        else if (const int conNombre = registro.PorNombre(f); conNombre > 0)
            a = {TAvisoDuplicado::RegistroNombre, conNombre};
        porDatos.insert(datos, porDatos.value(datos, f.numero));
        porNombre.insert(nombre, porNombre.value(nombre, f.numero));
        avisos << a;
    }
    return avisos;
}

// The reference is a line number for repeats within the file and a driver's id for matches in the
// register, which is why the texts differ.
QString TextoAvisoCorto(const TAvisoDuplicado &a)
{
    switch (a.tipo) {
    case TAvisoDuplicado::MismoPiloto:
    case TAvisoDuplicado::MismosDatos:
        return FormatW(Translate("Repetida: línea %d"), {a.referencia});
    case TAvisoDuplicado::MismoNombre:
        return FormatW(Translate("Nombre repetido: línea %d"), {a.referencia});
    case TAvisoDuplicado::RegistroDatos:
        return FormatW(Translate("En el registro: piloto %d"), {a.referencia});
    case TAvisoDuplicado::RegistroNombre:
        return FormatW(Translate("Nombre en el registro: piloto %d"), {a.referencia});
    case TAvisoDuplicado::Ninguno:
        break;
    }
    return {};
}

// conPrueba changes only the texts for repeated lines, where a race adds that the driver is
// entered once. The other texts hold with or without a race, and no notice gives an empty text.
QString TextoAviso(const TAvisoDuplicado &a, bool conPrueba)
{
    switch (a.tipo) {
    case TAvisoDuplicado::MismoPiloto:
        return FormatW(conPrueba ? Translate("Mismo piloto que la línea %d: se inscribe una sola vez")
                                 : Translate("Mismo piloto que la línea %d: se registra una sola vez"),
                       {a.referencia});
    case TAvisoDuplicado::MismosDatos:
        return FormatW(conPrueba ? Translate("Repite la línea %d: se da de alta un solo piloto y se inscribe una sola vez")
                                 : Translate("Repite la línea %d: se da de alta un solo piloto"),
                       {a.referencia});
    case TAvisoDuplicado::MismoNombre:
        return FormatW(Translate("Mismo nombre que la línea %d con otros datos: se dará de alta otro piloto con ese "
                                 "nombre salvo que se asigne o se ignore"),
                       {a.referencia});
    case TAvisoDuplicado::RegistroDatos:
        return FormatW(Translate("Igual que el piloto %d del registro: se usa ese piloto y no se da de alta otro"),
                       {a.referencia});
    case TAvisoDuplicado::RegistroNombre:
        return FormatW(Translate("El piloto %d del registro tiene ese nombre con otros datos: se dará de alta otro "
                                 "piloto salvo que se asigne o se ignore"),
                       {a.referencia});
    case TAvisoDuplicado::Ninguno:
        break;
    }
    return {};
}

int ClaseDeFila(const TFilaImportacion &fila, int claseSinClase)
{
    const int propia = fila.ClaseId.toInt();
    // The row's own class wins, and a default below 0 counts as none: class 5 stays 5 whatever the
    // default is, while no class with a default of -1 gives 0.
    return propia > 0 ? propia : std::max(claseSinClase, 0);
}

QSet<int> IdsPilotos(const QSqlDatabase &db)
{
    platform::SqlQuery q(db, QStringLiteral("SELECT piloto_id FROM PILOTO"));
    q.Exec();
    QSet<int> ids;
    while (q.Next())
        ids.insert(q.Value(0).toInt());
    return ids;
}

QString NombreCompleto(const TFilaImportacion &fila)
{
    // Trimming also removes the joining blank when the first name or the surname is empty.
    return QString(fila.Nombre + QLatin1Char(' ') + fila.Apellidos).trimmed();
}

// Searches in one of three ways: by the typed text when porNombre is set, by id when the row
// already has a driver, else by whatever the row has in common with a stored driver. The drivers
// in asignados are left out only in the last way.
std::vector<TCandidatoImportacion> BuscarCandidatos(const QSqlDatabase &db, const TFilaImportacion &fila, bool porNombre,
                                                    const QString &texto, const QList<int> &asignados)
{
    QStringList condiciones;
    platform::SqlBindings valores;
    auto porTexto = [&](const QString &t) {
        // Numbered by the count of values bound so far, which keeps the markers distinct: after
        // the transponder, the first name gets :n1 and the surname :n2.
        const QString marca = QStringLiteral(":n%1").arg(valores.size());
        condiciones << QStringLiteral("(SIN_ACENTOS(nombre) GLOB ") + marca + QStringLiteral(" OR SIN_ACENTOS(nick) GLOB ") + marca + QLatin1Char(')');
        // The asterisks let the text match anywhere in the name or nick. PatronSinAcentos has to
        // treat accents as SIN_ACENTOS does for the column, or accented names would not be found.
        valores.append({marca, QString(QLatin1Char('*') + PatronSinAcentos(t) + QLatin1Char('*'))});
    };
    QString where;
    if (porNombre) {
        // An empty text adds no condition, so the whole register is listed.
        if (!texto.isEmpty())
            porTexto(texto);
        where = condiciones.join(QString());
    } else if (fila.Id.toInt() > 0) {
        where = QStringLiteral("piloto_id=:id");
        valores.append({QStringLiteral(":id"), fila.Id.toInt()});
    } else {
        // A transponder of "0" is not searched for, as it would bring up every driver stored with
        // 0.
        if (fila.Tx != QLatin1String("0")) {
            condiciones << QStringLiteral("transponder=:tx");
            valores.append({kTx, fila.Tx});
        }
        if (!fila.Nombre.isEmpty())
            porTexto(fila.Nombre);
        if (!fila.Apellidos.isEmpty())
            porTexto(fila.Apellidos);
        where = condiciones.join(QStringLiteral(" OR "));
        if (!asignados.isEmpty()) {
            QStringList marcas;
            for (int i = 0; i < asignados.size(); ++i) {
                marcas << QStringLiteral(":a%1").arg(i);
                valores.append({marcas.last(), asignados[i]});
            }
            // The brackets around the OR list are needed because AND binds tighter: without them
            // the exclusion would apply to the last condition alone.
            const QString fuera = QStringLiteral("NOT piloto_id IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
            where = where.isEmpty() ? fuera : QLatin1Char('(') + where + QStringLiteral(") AND ") + fuera;
        }
    }
    QString sql = QStringLiteral("SELECT piloto_id, nombre, nick, club, transponder, ranking, f1, f2, f3, iso_pais, clase FROM PILOTO");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // NOMBRES, like SIN_ACENTOS above, is not built into SQL. The connection must have both
    // registered, or the statement fails.
    sql += QStringLiteral(" ORDER BY nombre COLLATE NOMBRES");
    platform::SqlQuery q(db, sql);
    q.Bind(valores).Exec();
    std::vector<TCandidatoImportacion> r;
    while (q.Next()) {
        TCandidatoImportacion c;
        c.id = q.Value(0).toInt();
        c.nombre = q.Value(1).toString();
        c.nick = q.Value(2).toString();
        c.club = q.Value(3).toString();
        c.tx = q.Value(4).toString().trimmed();
        c.ranking = q.Value(5).toInt();
        c.f1 = q.Value(6).toInt();
        c.f2 = q.Value(7).toInt();
        c.f3 = q.Value(8).toInt();
        c.pais = q.Value(9).toString();
        c.claseId = q.Value(10).toInt();
        c.clase = NombreClaseDe(c.claseId);
        r.push_back(std::move(c));
    }
    return r;
}

namespace {

QString NombrePilotoRegistrado(const QSqlDatabase &db, int pilotoId)
{
    return platform::SqlScalar(db, QStringLiteral("SELECT nombre FROM PILOTO WHERE piloto_id=:p"),
                               {{QStringLiteral(":p"), pilotoId}})
        .toString();
}

}  // namespace

// Works through the rows in order and returns the counts and the report. A row that fails is
// undone alone and reported, and the import goes on. A failure outside a row's own steps, such as
// in a batch commit or the progress callback, undoes the open batch and is thrown on. Without
// prueba the drivers are registered but not entered.
TResultadoImportacion ProcesarImportacion(TDatos &datos, QList<TFilaImportacion> &filas, const TPrueba *prueba,
                                          const std::function<void(int)> &progreso, int claseSinClase)
{
    TResultadoImportacion r;
    r.registros = int(filas.size());
    const QSqlDatabase db = datos.DB();
    TRegistroPilotos registro(datos);
    TRegistroImportacion porFila(db);
    // The ids as the caller gave them, needed to put rows back when their changes are undone.
    QStringList idsAntes;
    for (const TFilaImportacion &f : std::as_const(filas))
        idsAntes << f.Id;
    auto lote = std::make_unique<platform::SqlTransaction>(db);
    QElapsedTimer reloj;
    reloj.start();
    // inicioLote is the index of the first row in the open batch; the rows before it are already
    // committed.
    int inicioLote = 0, enLote = 0;
    try {
        for (int i = 0; i < filas.size(); ++i) {
            if (progreso)
                progreso(i);
            TFilaImportacion &fila = filas[i];
            // The continue also skips the batch test at the end of the loop, so ignored rows do
            // not count towards a batch.
            if (fila.Id == QLatin1String("X")) {
                ++r.ignoradas;
                r.informe << Translate("Línea %1: %2 -->  ignorada.").arg(QString::number(fila.numero), NombreCompleto(fila));
                continue;
            }
            try {
                // Nested in the batch: if a step below throws before the commit, this row's
                // changes go and the batch's other rows stay.
                platform::SqlTransaction t(db);
                int pilotoId = fila.Id.toInt();
                // Taken before the id is filled in, to tell a driver assigned beforehand from one
                // found by equal data. A row of the second kind counts neither as joined nor as
                // new.
                const bool unida = pilotoId > 0;
                bool alta = false;
                const int clase = ClaseDeFila(fila, claseSinClase);
                if (pilotoId <= 0) {
                    // A run that ended half-way (a kill, a crash, a failure) stored this row already.
                    pilotoId = porFila.PorDatos(fila);
                    if (pilotoId <= 0) {
                        pilotoId = NuevoPiloto(registro, fila, clase);
                        alta = true;
                    }
                    // The row now shows the driver it was given, found or new; the handler below
                    // takes the id back if a later step fails.
                    fila.Id = QString::number(pilotoId);
                }
                // Gives a class to a known driver who has none and never replaces an existing one.
                // A new driver already got his when he was created.
                if (clase > 0 && !alta)
                    platform::SqlExec(db, QStringLiteral("UPDATE PILOTO SET clase=:c WHERE piloto_id=:piloto AND "
                                                         "(clase IS NULL OR clase<=0)"),
                                      {{QStringLiteral(":c"), clase}, {kPiloto, pilotoId}});
                if (!fila.Tx.trimmed().isEmpty())
                    datos.AnadirTransponderPiloto(pilotoId, fila.Tx.trimmed());
                if (!fila.Grupos.isEmpty()) {
                    // A failed group statement leaves the groups as they were and the row goes on.
                    try {
                        platform::SqlTransaction g(db);
                        GrabarGrupos(db, pilotoId, fila);
                        g.Commit();
                    } catch (const std::exception &) {
                    }
                }
                int inscripcion = 0;
                if (prueba) {
                    // This also catches a line repeated in the file: its second copy finds the
                    // same driver through PorDatos and is reported instead of entered again.
                    if (datos.PilotoInscrito(prueba->prueba_id, pilotoId))
                        r.informe << FormatW(Translate("El piloto %s: %s -->  No añadido porque ya está inscrito."),
                                             {fila.Id, NombreCompleto(fila)});
                    else
                        inscripcion = Inscribir(datos, *prueba, fila, pilotoId, clase);
                }
                t.Commit();
                // The counts are raised after the commit, so that a failed row does not appear in
                // them.
                if (unida) {
                    ++r.unidas;
                    r.informe << Translate("Línea %1: %2 -->  unida al piloto registrado %3 (id %4).")
                                     .arg(QString::number(fila.numero), NombreCompleto(fila),
                                          NombrePilotoRegistrado(db, pilotoId), QString::number(pilotoId));
                }
                if (alta) {
                    porFila.Anadir(fila, pilotoId);
                    ++r.altas;
                }
                if (inscripcion > 0)
                    ++r.inscripciones;
            } catch (const std::exception &e) {
                // Without this the row would keep the id of a driver whose creation was just
                // undone.
                fila.Id = idsAntes[i];
                r.informe << FormatW(prueba ? Translate("Excepcion al inscribir piloto %s: %s") : Translate("Excepcion al registrar piloto %s: %s"),
                                     {NombreCompleto(fila), platform::ExceptionText(e)});
            }
            // Failed rows count too. If the rows are quick, 450 of them are committed after 200
            // and after 400, and the last 50 after the loop.
            if (++enLote >= FilasPorCommit || reloj.elapsed() >= MsPorCommit) {
                lote->Commit();
                // Moved on right after the commit, so that a failure in opening the next batch
                // does not reset the ids of rows already stored.
                inicioLote = i + 1;
                enLote = 0;
                // The pause must lie between the commit and the next transaction, since the write
                // lock is free only there.
                QThread::msleep(MsEntreLotes);
                lote = std::make_unique<platform::SqlTransaction>(db);
                reloj.restart();
            }
        }
        // Runs inside the last batch, so a failure here undoes that batch as well.
        if (prueba)
            datos.CopiarRankingPilotos(prueba->prueba_id);
        lote->Commit();
    } catch (...) {
        // The open batch is undone: its rows keep the drivers they had; those of the batches stored keep theirs.
        lote.reset();
        // Only the open batch goes back: after a commit at 400 and a failure at index 430, the
        // rows from index 400 on get their old ids, and the first 400 keep theirs.
        for (int i = inicioLote; i < filas.size(); ++i)
            filas[i].Id = idsAntes[i];
        // The counts and the report do not reach the caller in this case; the ids left in the rows
        // are what shows how far the import got.
        throw;
    }
    r.informe << QString();
    r.informe << Translate("Unidas a pilotos registrados: %1; ignoradas: %2")
                     .arg(QString::number(r.unidas), QString::number(r.ignoradas));
    if (prueba)
        r.informe << FormatW(Translate("Total registros: %d; Pilotos dados de alta: %d; Total Inscripciones: %d"),
                             {r.registros, r.altas, r.inscripciones});
    else
        r.informe << FormatW(Translate("Total registros: %d; Pilotos dados de alta: %d"), {r.registros, r.altas});
    return r;
}

// Gives one row as a line of comma-separated fields, whose order is the format. The class is
// written by its name, not by its id.
QString LineaCSVImportacion(const TFilaImportacion &f)
{
    const QString coma(QLatin1Char(','));
    return QStringList{f.Id,
                       Entrecomillado(f.Nombre),
                       Entrecomillado(f.Apellidos),
                       Entrecomillado(f.Nick),
                       Entrecomillado(f.Club),
                       f.Tx,
                       f.Ranking,
                       f.F1,
                       Entrecomillado(f.F2),
                       f.F3,
                       Entrecomillado(f.Pais),
                       Entrecomillado(f.Licencia),
                       Entrecomillado(f.Voz),
                       Entrecomillado(f.Equipo),
                       Entrecomillado(f.Color),
                       Entrecomillado(f.Abreviado),
                       NombreClaseDe(f.ClaseId.toInt())}
        .join(coma);
}

}  // namespace manager
