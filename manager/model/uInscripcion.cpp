// Entries of a race meeting: loading, saving, lists and orderings.

#include "uInscripcion.h"

#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uDatosUtil.h"
#include "uLogGestor.h"
#include "uResultadoCarrera.h"

#include <QDebug>
#include <QHash>
#include <QSqlRecord>

namespace manager {

namespace {
const QString kInscripcion = QStringLiteral(":i");
}

// Grows the list with zeros up to the stage, so setting stage 3 to heat 2 on an entry without
// heats leaves 0, 0, 0, 2. A negative stage is ignored.
void TInscripcion::SetManga(int etapa, int manga)
{
    if (etapa < 0)
        return;
    while (int(mangas_.size()) <= etapa)
        mangas_.push_back(0);
    // The seats are kept at least as long as the heats, so a stage with a heat has a seat to read,
    // 0 until SetSlot fills it.
    while (int(slots_.size()) < int(mangas_.size()))
        slots_.push_back(0);
    mangas_[size_t(etapa)] = manga;
}

// Grows only the seats, never the heats. GrabarMangas walks the heats, so a seat reaches
// INSCRIPCION_MANGA only when SetManga has already made room for its stage.
void TInscripcion::SetSlot(int etapa, int slot)
{
    if (etapa < 0)
        return;
    while (int(slots_.size()) <= etapa)
        slots_.push_back(0);
    slots_[size_t(etapa)] = slot;
}

// A stage the entry does not hold reads as 0, the same as a stage it is out of, so callers can ask
// for any stage without checking the length first.
int TInscripcion::GetManga(int etapa) const
{
    return etapa >= 0 && etapa < int(mangas_.size()) ? mangas_[size_t(etapa)] : 0;
}

int TInscripcion::GetSlot(int etapa) const { return etapa >= 0 && etapa < int(slots_.size()) ? slots_[size_t(etapa)] : 0; }

QString TInscripcion::NombreConApodo() const { return manager::NombreConApodo(nombre, nick); }

// Shows stages 0 to 3 as heat/seat pairs; later stages do not appear, and a stage the entry does
// not hold reads 0/0.
QString TInscripcion::TextoDepuracion() const
{
    return QStringLiteral("Ins: %1; alias: %2; Q0/D0: %3/%4; Q1/D1: %5/%6; Q2/D2: %7/%8; Q3/D3: %9/%10")
        .arg(inscripcion_id)
        .arg(NombreConApodo())
        .arg(GetManga(0))
        .arg(GetSlot(0))
        .arg(GetManga(1))
        .arg(GetSlot(1))
        .arg(GetManga(2))
        .arg(GetSlot(2))
        .arg(GetManga(3))
        .arg(GetSlot(3));
}

namespace {

// The columns an entry is read from, in the order of TInscripcion::Columnas.
const char *const kColumnasInscripcion[] = {
    "nombre", "nombre_tts", "nick", "club", "shortname", "licencia", "motor", "chasis", "descripcion_grupo",
    "transponder_alias", "claseNombre", "inscripcion_id", "prueba_id", "piloto_id", "frecuencia", "f1", "f2", "f3",
    "ranking", "final", "posicion_final", "posicion_manga", "dorsal", "dorsal_final", "puntos", "posicion_manga_previa",
    "posicion_para_final", "posicion_salida", "grupo_campeonato_id", "clase", "es_equipo", "transponder", "color",
    "iso_pais"};

}  // namespace

// Turns the column names into positions once per query. The result holds for the rows of that
// query, so a loop over many rows can call this once and then LeerCampos on each row. The
// positions come out in the order of kColumnasInscripcion, which LeerCampos relies on.
TInscripcion::Columnas TInscripcion::ColumnasDe(platform::SqlQuery &q)
{
    // A name looked up on each row costs a copy of the row's record.
    const QSqlRecord registro = q.Raw().record();
    Columnas c;
    c.reserve(std::size(kColumnasInscripcion));
    for (const char *nombre : kColumnasInscripcion)
        c.push_back(registro.indexOf(QLatin1String(nombre)));
    return c;
}

// The path for a single row: it looks the columns up again and runs a separate query for the
// heats. For a whole meeting, ColumnasDe once, LeerCampos per row and one CargarMangasPrueba do
// the same with far fewer queries.
void TInscripcion::LeerRegistro(platform::SqlQuery &q, const QSqlDatabase &db)
{
    LeerCampos(q, ColumnasDe(q), db);
    CargarMangas(db);
}

// Reads the fields by counting, not by name: each call of texto or entero takes the next position
// in columnas. The assignments must therefore stay in the exact order of kColumnasInscripcion; a
// column added or moved in one place and not in the other shifts all the fields after it. A NULL
// number becomes 0 and a NULL text becomes empty. The heats are not read here.
void TInscripcion::LeerCampos(const platform::SqlQuery &q, const Columnas &columnas, const QSqlDatabase &db)
{
    size_t n = 0;
    auto valor = [&]() { return q.Value(columnas[n++]); };
    auto texto = [&]() { return valor().toString().trimmed(); };
    auto entero = [&]() { return valor().toInt(); };
    nombre = texto();
    nombre_tts = texto();
    nick = texto();
    club = texto();
    shortname = texto();
    licencia = texto();
    motor = texto();
    chasis = texto();
    descripcion_grupo = texto();
    transponder_alias = texto();
    claseNombre = texto();
    inscripcion_id = entero();
    prueba_id = entero();
    piloto_id = entero();
    frecuencia = entero();
    f1 = entero();
    f2 = entero();
    f3 = entero();
    ranking = entero();
    final = entero();
    posicion_final = entero();
    posicion_manga = entero();
    dorsal = entero();
    dorsal_final = entero();
    puntos = entero();
    posicion_manga_previa = entero();
    posicion_para_final = entero();
    posicion_salida = entero();
    grupo_campeonato_id = entero();
    clase = entero();
    es_equipo = entero() != 0;
    transponder = texto();
    const QString c = texto();
    // An entry without a colour gets 0 without parsing; 0 is also the default handed to the
    // parser.
    color = c.isEmpty() ? 0 : platform::StringToColor(c, 0);
    Pais = texto();
    // Has to follow the reads above, since it depends on es_equipo and piloto_id of this row.
    CargarEquipo(db);
}

// Reloads the entry from its inscripcion_id, which must be set; an entry not yet inserted is left
// alone. When no row is found the fields keep their values, and a database error is only logged,
// so the caller gets no sign of either.
void TInscripcion::Cargar(const QSqlDatabase &db)
{
    if (inscripcion_id == 0)
        return;
    try {
        platform::SqlQuery q(
            db, QStringLiteral("SELECT i.*, cl.nombre AS claseNombre, p.nombre, p.nick, p.club, p.licencia, p.nombre_tts, "
                               "p.color, p.shortname, p.es_equipo, p.iso_pais, p2.grupo_campeonato_id, p2.descripcion_grupo FROM "
                               "INSCRIPCION_PRUEBA i INNER JOIN PILOTO p ON i.piloto_id=p.piloto_id LEFT JOIN (SELECT "
                               "pg.piloto_id AS pid, pg.grupo_campeonato_id, g.descripcion AS descripcion_grupo FROM "
                               "PILOTO_GRUPO_CAMPEONATO pg INNER JOIN GRUPO_CAMPEONATO g ON "
                               "g.grupo_campeonato_id=pg.grupo_campeonato_id WHERE g.campeonato_id IN (SELECT "
                               "campeonato_id FROM PRUEBA px WHERE px.prueba_id=:p)) p2 ON p.piloto_id=p2.pid LEFT JOIN "
                               "CLASE cl ON i.clase=cl.clase_id WHERE i.inscripcion_id=:i"));
        // The meeting must be set before loading, because it picks the championship whose group is
        // read. The group and the class come through left joins: a driver without a group in that
        // championship still loads, with group 0 and an empty description.
        q.Bind(QStringLiteral(":p"), prueba_id).Bind(kInscripcion, inscripcion_id).Exec();
        if (q.Next())
            LeerRegistro(q, db);
    } catch (const std::exception &e) {
        qDebug().noquote() << "TInscripcion.Cargar:" << platform::ExceptionText(e);
    }
}

// The members are emptied first, so an entry that is no team, or whose load fails, ends with none
// instead of those of an earlier row.
void TInscripcion::CargarEquipo(const QSqlDatabase &db)
{
    Miembros.clear();
    if (!es_equipo)
        return;
    try {
        QSet<int> cadena;
        Miembros = uFrmCoche::CargarMiembrosEquipo(db, piloto_id, cadena);
    } catch (const std::exception &e) {
        qDebug().noquote() << "TInscripcion.CargarEquipo:" << platform::ExceptionText(e);
    }
}

void TInscripcion::AnotarManga(int etapa, int manga, int slot)
{
    // A row of heat 0 is a stage the entry is out of.
    if (manga <= 0)
        return;
    SetManga(etapa, manga);
    SetSlot(etapa, slot);
}

// Adds the stored heats to the entry one stage at a time; errors are logged and not passed on.
void TInscripcion::CargarMangas(const QSqlDatabase &db)
{
    if (inscripcion_id == 0)
        return;
    try {
        // The order matters when a stage has two rows: each one overwrites the last, so the row
        // with the highest id wins. CargarMangasPrueba orders its rows alike to give the same
        // result.
        platform::SqlQuery q(db, QStringLiteral("SELECT clasificatoria, manga, dorsal FROM INSCRIPCION_MANGA WHERE "
                                                "inscripcion_id=:i ORDER BY inscripcion_manga_id"));
        q.Bind(kInscripcion, inscripcion_id).Exec();
        while (q.Next())
            AnotarManga(q.Value(0).toInt(), q.Value(1).toInt(), q.Value(2).toInt());
    } catch (const std::exception &e) {
        qDebug().noquote() << "TInscripcion.CargarMangas:" << platform::ExceptionText(e);
    }
}

// Loads the heats of a whole meeting with one query and hands each row to its entry through a
// table of ids. Rows of entries that are not in the list are skipped. If an id appears twice in
// the list, only the last of those objects receives the heats.
void TInscripcion::CargarMangasPrueba(const QSqlDatabase &db, int pruebaId, const TListaInscripciones &inscripciones)
{
    QHash<int, TInscripcion *> porId;
    porId.reserve(inscripciones.size());
    for (TInscripcion *e : inscripciones)
        porId.insert(e->inscripcion_id, e);
    try {
        platform::SqlQuery q(db, QStringLiteral("SELECT m.inscripcion_id, m.clasificatoria, m.manga, m.dorsal FROM "
                                                "INSCRIPCION_MANGA m INNER JOIN INSCRIPCION_PRUEBA i ON "
                                                "i.inscripcion_id=m.inscripcion_id WHERE i.prueba_id=:p ORDER BY "
                                                "m.inscripcion_manga_id"));
        q.Bind(QStringLiteral(":p"), pruebaId).Exec();
        while (q.Next())
            if (TInscripcion *e = porId.value(q.Value(0).toInt()))
                e->AnotarManga(q.Value(1).toInt(), q.Value(2).toInt(), q.Value(3).toInt());
    } catch (const std::exception &e) {
        qDebug().noquote() << "TInscripcion.CargarMangasPrueba:" << platform::ExceptionText(e);
    }
}

// Reads the entry's number in a final into both the grid position and the final's race number, as
// the two share one column. A negative group searches without regard to the group, while 0 is a
// real group. When no valid value comes back, both fields stay as they were.
void TInscripcion::LeerDorsalFinal(const QSqlDatabase &db, int numFinal, int grupo)
{
    QString sql = QStringLiteral("SELECT dorsal FROM INSCRIPCION_FINAL WHERE final=:f AND inscripcion_id=:i");
    platform::SqlBindings b{{QStringLiteral(":f"), numFinal}, {kInscripcion, inscripcion_id}};
    if (grupo >= 0) {
        sql += QStringLiteral(" AND serie=:g");
        b.append({QStringLiteral(":g"), grupo});
    }
    const QVariant v = platform::SqlScalar(db, sql, b);
    if (v.isValid()) {
        posicion_salida = v.toInt();
        dorsal_final = v.toInt();
    }
}

void TInscripcion::Grabar(const QSqlDatabase &db) { Actualizar(db); }

TEscrituraInscripciones::TEscrituraInscripciones(const QSqlDatabase &db) : db_(db) {}

TEscrituraInscripciones::~TEscrituraInscripciones() = default;

// Creates the statement on first use and returns the same one afterwards. The text counts only
// while the slot is empty, so a slot must be given the same text on each call.
platform::SqlQuery &TEscrituraInscripciones::Consulta(std::unique_ptr<platform::SqlQuery> &q, const QString &sql)
{
    if (!q)
        q = std::make_unique<platform::SqlQuery>(db_, sql);
    return *q;
}

// For statements without a slot of their own: the text is the key, and looking it up creates an
// empty slot the first time.
platform::SqlQuery &TEscrituraInscripciones::Consulta(const QString &sql) { return Consulta(otras_[sql], sql); }

// Saves one entry by itself: the row, its heats and its group go in a single transaction. It can
// run inside a wider one, as it does when QuitarDeFinal or OrdenaClasificacion calls it. For a
// long list the overload taking a TEscrituraInscripciones is cheaper, since it reuses the
// statements.
void TInscripcion::Actualizar(const QSqlDatabase &db)
{
    if (inscripcion_id == 0) {
        Insertar(db);
        return;
    }
    TEscrituraInscripciones escritura(db);
    platform::SqlTransaction t(db);
    Actualizar(escritura);
    t.Commit();
}

// Opens no transaction when updating, so the caller holds one if the row, the heats and the group
// are to be saved together. An entry without an id goes to Insertar, which uses its own statements
// and transaction.
void TInscripcion::Actualizar(TEscrituraInscripciones &escritura)
{
    if (inscripcion_id == 0) {
        Insertar(escritura.DB());
        return;
    }
    platform::SqlQuery &q = escritura.Consulta(
        escritura.entrada_,
        QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET piloto_id=:piloto, transponder=:tr, frecuencia=:fr, ranking=:ra, final=:fi, "
                       "posicion_final=:pf, posicion_manga=:pm, dorsal=:do, dorsal_final=:df, puntos=:pu, f1=:f1, f2=:f2, "
                       "f3=:f3, posicion_manga_previa=:pmp, posicion_para_final=:ppf, posicion_salida=:ps, q0=:q0, "
                       "dorsalq0=:d0, q1=:q1, dorsalq1=:d1, q2=:q2, dorsalq2=:d2, q3=:q3, dorsalq3=:d3, q4=:q4, "
                       "dorsalq4=:d4, q5=:q5, dorsalq5=:d5, motor=:mo, chasis=:ch, transponder_alias=:al, clase=:cl "
                       "WHERE inscripcion_id=:i"));
    static const QString kEtapa[] = {QStringLiteral(":q0"), QStringLiteral(":q1"), QStringLiteral(":q2"),
                                     QStringLiteral(":q3"), QStringLiteral(":q4"), QStringLiteral(":q5")};
    static const QString kPuesto[] = {QStringLiteral(":d0"), QStringLiteral(":d1"), QStringLiteral(":d2"),
                                      QStringLiteral(":d3"), QStringLiteral(":d4"), QStringLiteral(":d5")};
    // The entry's row has columns for stages 0 to 5 only, and stages not held are written as 0.
    // Later stages are stored only in INSCRIPCION_MANGA, by GrabarMangas.
    for (int s = 0; s <= 5; ++s)
        q.Bind(kEtapa[s], GetManga(s)).Bind(kPuesto[s], GetSlot(s));
    q.Bind(QStringLiteral(":piloto"), piloto_id)
        .Bind(QStringLiteral(":tr"), transponder)
        .Bind(QStringLiteral(":fr"), frecuencia)
        .Bind(QStringLiteral(":ra"), ranking)
        .Bind(QStringLiteral(":fi"), final)
        .Bind(QStringLiteral(":pf"), posicion_final)
        .Bind(QStringLiteral(":pm"), posicion_manga)
        .Bind(QStringLiteral(":do"), dorsal)
        .Bind(QStringLiteral(":df"), dorsal_final)
        .Bind(QStringLiteral(":pu"), puntos)
        .Bind(QStringLiteral(":f1"), f1)
        .Bind(QStringLiteral(":f2"), f2)
        .Bind(QStringLiteral(":f3"), f3)
        .Bind(QStringLiteral(":pmp"), posicion_manga_previa)
        .Bind(QStringLiteral(":ppf"), posicion_para_final)
        .Bind(QStringLiteral(":ps"), posicion_salida)
        .Bind(QStringLiteral(":mo"), motor)
        .Bind(QStringLiteral(":ch"), chasis)
        .Bind(QStringLiteral(":al"), transponder_alias)
        .Bind(QStringLiteral(":cl"), clase)
        .Bind(kInscripcion, inscripcion_id)
        .Exec();
    GrabarMangas(escritura);
    GrabarGrupo(escritura);
}

// Creates the row with final, positions, points and stage columns at 0, whatever the object holds.
// The heats are not written here; they need an Actualizar afterwards. An entry that already has an
// id is updated instead, so it is not inserted twice.
void TInscripcion::Insertar(const QSqlDatabase &db)
{
    if (inscripcion_id != 0) {
        Actualizar(db);
        return;
    }
    platform::SqlTransaction t(db);
    inscripcion_id = int(platform::SqlInsert(
        db,
        QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, frecuencia, f1, f2, f3, transponder, ranking, "
                       "motor, chasis, clase, transponder_alias, final, dorsal, dorsal_final, posicion_manga, "
                       "posicion_final, puntos, posicion_manga_previa, posicion_para_final, posicion_salida, q0, q1, q2, "
                       "q3, q4, q5, dorsalq0, dorsalq1, dorsalq2, dorsalq3, dorsalq4, dorsalq5) VALUES (:p, :piloto, "
                       ":fr, :f1, :f2, :f3, :tr, :ra, :mo, :ch, :cl, :al, 0, :do, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)"),
        {{QStringLiteral(":p"), prueba_id},
         {QStringLiteral(":piloto"), piloto_id},
         {QStringLiteral(":fr"), frecuencia},
         {QStringLiteral(":f1"), f1},
         {QStringLiteral(":f2"), f2},
         {QStringLiteral(":f3"), f3},
         {QStringLiteral(":tr"), transponder},
         {QStringLiteral(":ra"), ranking},
         {QStringLiteral(":mo"), motor},
         {QStringLiteral(":ch"), chasis},
         {QStringLiteral(":cl"), clase},
         {QStringLiteral(":al"), transponder_alias},
         {QStringLiteral(":do"), dorsal}}));
    try {
        TEscrituraInscripciones escritura(db);
        GrabarGrupo(escritura);
        t.Commit();
    } catch (...) {
        // The id was set before the group was saved. Going back to 0 makes a later attempt insert
        // the entry again instead of updating a row that was never committed.
        inscripcion_id = 0;
        throw;
    }
}

// Keeps a row per stage in INSCRIPCION_MANGA: it looks for the stage's row, then updates it or
// inserts a new one. Stages whose heat is 0 are written as well, so a heat cleared in memory also
// replaces the stored one. Rows are never deleted here.
void TInscripcion::GrabarMangas(TEscrituraInscripciones &escritura)
{
    for (int s = 0; s < int(mangas_.size()); ++s) {
        platform::SqlQuery &buscar = escritura.Consulta(
            escritura.mangaId_,
            QStringLiteral("SELECT inscripcion_manga_id FROM INSCRIPCION_MANGA WHERE inscripcion_id=:i AND clasificatoria=:s"));
        buscar.Bind(kInscripcion, inscripcion_id).Bind(QStringLiteral(":s"), s).Exec();
        const qint64 id = buscar.Next() ? buscar.Value(0).toLongLong() : 0;
        // Ends the search once the id is read, before the same table is written and before the
        // next stage runs this statement again.
        buscar.Finish();
        if (id > 0)
            escritura
                .Consulta(escritura.manga_, QStringLiteral("UPDATE INSCRIPCION_MANGA SET manga=:m, dorsal=:d WHERE inscripcion_manga_id=:id"))
                .Bind(QStringLiteral(":m"), GetManga(s))
                .Bind(QStringLiteral(":d"), GetSlot(s))
                .Bind(QStringLiteral(":id"), id)
                .Exec();
        else
            escritura
                .Consulta(escritura.nuevaManga_, QStringLiteral("INSERT INTO INSCRIPCION_MANGA (inscripcion_id, clasificatoria, manga, dorsal) "
                                                                "VALUES (:i, :s, :m, :d)"))
                .Bind(kInscripcion, inscripcion_id)
                .Bind(QStringLiteral(":s"), s)
                .Bind(QStringLiteral(":m"), GetManga(s))
                .Bind(QStringLiteral(":d"), GetSlot(s))
                .Exec();
    }
}

// Makes the entry's group the driver's group in the championship. A group of 0 or less changes
// nothing, so this cannot take a driver out of a group. campeonato_id must be set beforehand;
// LeerCampos does not fill it.
void TInscripcion::GrabarGrupo(TEscrituraInscripciones &escritura)
{
    if (grupo_campeonato_id <= 0)
        return;
    platform::SqlQuery &buscar = escritura.Consulta(
        escritura.grupo_,
        QStringLiteral("SELECT g.grupo_campeonato_id FROM PILOTO_GRUPO_CAMPEONATO p, GRUPO_CAMPEONATO g WHERE "
                       "g.campeonato_id=:c AND g.grupo_campeonato_id=p.grupo_campeonato_id AND p.piloto_id=:p"));
    buscar.Bind(QStringLiteral(":c"), campeonato_id).Bind(QStringLiteral(":p"), piloto_id).Exec();
    const qint64 actual = buscar.Next() ? buscar.Value(0).toLongLong() : 0;
    buscar.Finish();
    // The search is limited to this championship, and the update names the old group as well as
    // the driver, so the driver's groups in other championships stay untouched.
    if (actual <= 0)
        escritura
            .Consulta(escritura.nuevoGrupo_,
                      QStringLiteral("INSERT INTO PILOTO_GRUPO_CAMPEONATO (grupo_campeonato_id, piloto_id) VALUES (:g, :p)"))
            .Bind(QStringLiteral(":g"), grupo_campeonato_id)
            .Bind(QStringLiteral(":p"), piloto_id)
            .Exec();
    else
        escritura
            .Consulta(escritura.cambioGrupo_, QStringLiteral("UPDATE PILOTO_GRUPO_CAMPEONATO SET grupo_campeonato_id=:g WHERE "
                                                             "grupo_campeonato_id=:o AND piloto_id=:p"))
            .Bind(QStringLiteral(":g"), grupo_campeonato_id)
            .Bind(QStringLiteral(":o"), actual)
            .Bind(QStringLiteral(":p"), piloto_id)
            .Exec();
}

// Adds a row without looking for an existing one and leaves the object's own fields alone. The
// serie stored here is what LeerDorsalFinal and QuitarDeFinal later match as their group.
void TInscripcion::InsertarFinal(const QSqlDatabase &db, int numFinal, int serie, int dorsalFinal)
{
    platform::SqlExec(db,
                      QStringLiteral("INSERT INTO INSCRIPCION_FINAL (inscripcion_id, prueba_id, final, dorsal, serie) "
                                     "VALUES (:i, :p, :f, :d, :s)"),
                      {{kInscripcion, inscripcion_id},
                       {QStringLiteral(":p"), prueba_id},
                       {QStringLiteral(":f"), numFinal},
                       {QStringLiteral(":d"), dorsalFinal},
                       {QStringLiteral(":s"), serie}});
}

// Takes the entry out of a final together with its results there. A negative group removes it from
// all the groups of that final, any other value from that group only.
void TInscripcion::QuitarDeFinal(const QSqlDatabase &db, int numFinal, int grupo)
{
    platform::SqlTransaction t(db);
    const platform::SqlBindings b{{kInscripcion, inscripcion_id}, {QStringLiteral(":f"), numFinal}};
    if (grupo < 0) {
        platform::SqlExec(db, QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE inscripcion_id=:i AND tipo_carrera=1 AND grupo=:f"), b);
        platform::SqlExec(db, QStringLiteral("DELETE FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i AND final=:f"), b);
    } else {
        // A group of regrouped finals keeps its rows under its number and races its finals as run group + 1.
        platform::SqlExec(db,
                          QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE inscripcion_id=:i AND tipo_carrera=1 AND grupo=:f AND "
                                         "numero_carrera=:n"),
                          b + platform::SqlBindings{{QStringLiteral(":n"), grupo + 1}});
        // Here the group is stored as it is, while the results above use group + 1: for group 0,
        // the results of run 1 and the row with serie 0 go.
        platform::SqlExec(db, QStringLiteral("DELETE FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i AND final=:f AND serie=:g"),
                          b + platform::SqlBindings{{QStringLiteral(":g"), grupo}});
    }
    // Only when the entry's current final is the one removed. It runs after the deletes so that
    // MIN sees just the rows that remain: an entry in finals 2 and 3 taken out of 2 moves to 3. If
    // another group's row of the same final is left, the number can stay the same.
    if (numFinal == final) {
        // Only the first binding, the entry's id, is passed, because this query has no final to
        // bind.
        final = int(platform::SqlInteger(db, QStringLiteral("SELECT MIN(final) FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i"),
                                         {b[0]}));
        Actualizar(db);
    }
    t.Commit();
}

// Removes the entry from the four tables in one transaction. The driver's own record and
// championship group remain, and the object keeps its inscripcion_id.
void TInscripcion::Eliminar(const QSqlDatabase &db)
{
    platform::SqlTransaction t(db);
    for (const char *tabla : {"INSCRIPCION_PRUEBA", "RESULTADO_CARRERA", "INSCRIPCION_FINAL", "INSCRIPCION_MANGA"})
        platform::SqlExec(db, QStringLiteral("DELETE FROM ") + QLatin1String(tabla) + QStringLiteral(" WHERE inscripcion_id=:i"),
                          {{kInscripcion, inscripcion_id}});
    t.Commit();
}

// Goes through the list from the start and returns the first match, or null when the id is not
// there, so callers must check the result.
TInscripcion *TListaInscripciones::Buscar(int inscripcionId) const
{
    for (TInscripcion *i : *this)
        if (i->inscripcion_id == inscripcionId)
            return i;
    return nullptr;
}

// Negative when a starts ahead of b. An entry whose grid position is still 0 sorts before those
// with positions from 1 up.
int CompararPosicionSalida(const TInscripcion *a, const TInscripcion *b) { return a->posicion_salida - b->posicion_salida; }

int CompararNombreInscripcion(const TInscripcion *a, const TInscripcion *b)
{
    return platform::CompareNames(a->nombre, b->nombre);
}

// Puts the list in the order of the classification and then stores each entry's place as its seat
// in the stage. The sort picks the lowest classification index among the entries left and swaps it
// into place: indexes 2, 0, 1 become 0, 2, 1 and then 0, 1, 2. The caller's list itself is
// reordered.
void OrdenaClasificacion(TListaInscripciones &lista, const TListaClasificacion &clasificacion, int etapa,
                         const QSqlDatabase &db)
{
    LogGestor(platform::Translate("OrdenaClasificacion: %1").arg(clasificacion.Titulo));
    LogClasificacion(clasificacion);
    for (int i = 0; i < lista.size(); ++i) {
        int candidato = i;
        int minimo = clasificacion.IndiceInscripcion(lista[i]->inscripcion_id);
        LogGestor(platform::Translate("index: %1; min: %2; %3; ").arg(i).arg(minimo).arg(lista[i]->TextoDepuracion()));
        for (int j = i + 1; j < lista.size(); ++j) {
            const int clave = clasificacion.IndiceInscripcion(lista[j]->inscripcion_id);
            LogGestor(platform::Translate("index2: %1; ixInscripcion: %2; ").arg(j).arg(clave));
            // On equal indexes the earlier entry stays the candidate, yet the swaps can still
            // change the order of equals: A and B with index 1 followed by C with 0 end as C, B,
            // A.
            if (clave < minimo) {
                LogGestor(platform::Translate("i2 < minimo. SWAP"));
                minimo = clave;
                candidato = j;
            }
        }
        lista.swapItemsAt(i, candidato);
    }
    LogGestor(platform::Translate("Graba dorsales"));
    // One transaction around the whole list, so the new seats are committed together; the one each
    // Grabar opens runs inside it.
    platform::SqlTransaction t(db);
    for (int i = 0; i < lista.size(); ++i) {
        LogGestor(QStringLiteral("ix: %1; %2").arg(i + 1).arg(lista[i]->TextoDepuracion()));
        // Seats count from 1, so the first of the classification gets seat 1.
        lista[i]->SetSlot(etapa, i + 1);
        lista[i]->Grabar(db);
    }
    t.Commit();
    LogClasificacion(clasificacion);
}

}  // namespace manager
