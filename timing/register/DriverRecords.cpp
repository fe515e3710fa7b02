/*
 * Moves drivers, their transponders, pictures, team members and race registrations between the
 * database and the cars. A load fills a car and notes in its Guardado what counts as stored; a
 * save compares the car with that note, writes the columns that differ and renews the note, so a
 * column added to one side must be added to the other. Frequent statements are prepared once and
 * kept while the connection's driver stays the same. Between IniciarLote and TerminarLote many
 * cars share one transaction and one table from transponder codes to driver ids.
 */
#include "DriverRecords.h"

#include "Prompt.h"
#include "SqlQuery.h"
#include "StoredPicture.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "VclColor.h"
#include "uClases.h"
#include "uCoche.h"
#include "uGlobal.h"
#include "uLVLog.h"

#include <QBuffer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlDriver>

#include <algorithm>
#include <cmath>
#include <map>

using platform::SqlExec;
using platform::SqlQuery;

namespace timing {

namespace {

constexpr double SegundosDia = 86400.0;

QString Texto(const SqlQuery &q, const char *columna) { return q.Value(QLatin1String(columna)).toString(); }
QString Recortado(const SqlQuery &q, const char *columna) { return Texto(q, columna).trimmed(); }
bool EsNulo(const SqlQuery &q, const char *columna) { return q.Value(QLatin1String(columna)).isNull(); }
// A null column reads as 0, which the callers take as no time, no class or no frequency.
qint64 Entero(const SqlQuery &q, const char *columna) { return q.Value(QLatin1String(columna)).toLongLong(); }

// Keeps the bytes as stored beside the decoded image. An empty column gives a null image; bytes
// that cannot be decoded give a null image too, but stay in the record.
platform::StoredPicture Imagen(const SqlQuery &q, const char *columna)
{
    platform::StoredPicture p;
    p.bytes = q.Value(QLatin1String(columna)).toByteArray();
    p.image = p.bytes.isEmpty() ? QImage() : QImage::fromData(p.bytes);
    return p;
}

// Empty when the image cannot be encoded, as with a null image, and ValorImagen then turns that
// into a null column.
QByteArray Jpeg(const QImage &imagen)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!imagen.save(&buffer, "JPG"))
        return {};
    return bytes;
}

// No picture is a null column, as it always was.
QVariant ValorImagen(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
}

// Halves upward, as the drivers table always stored them.
qint64 AMs(double dias) { return qint64(std::floor(dias * MsPorDia + 0.5)); }
// Practice time is kept to the whole second: 90.6 s is stored as 91. Saves compare these rounded
// numbers and not the days, so a change too small to alter the stored number causes no write.
qint64 ASegundos(double dias) { return qint64(std::floor(dias * SegundosDia + 0.5)); }

// Without `mayusculas` the marker has to occur in the name letter for letter; with it, name and
// marker are both raised before they are compared.
bool MarcaReinicio(const QString &nombre, bool mayusculas)
{
    if (!mayusculas)
        return nombre.contains(ApellidoReinicioEntreno);
    // Only the letters a to z are raised, as the comparison always did.
    QString alto = nombre;
    for (QChar &c : alto)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return alto.contains(ApellidoReinicioEntreno.toUpper());
}

// The stored best lap, lap target and practice time of a driver row.
void LeerTiempos(const SqlQuery &q, TCoche &c)
{
    // The row holds whole milliseconds and the car days, so a stored 86400 becomes 0.001 days. The
    // practice time below is in seconds and has its own divisor.
    c.MejorPersonal = Entero(q, "mejortiempo") / MsPorDia;
    c.FechaMejorPersonal = Recortado(q, "fechamejortiempo");
    c.ObjetivoVuelta = Entero(q, "objetivo_vuelta") / MsPorDia;
    c.TiempoEntreno = Entero(q, "tiempo_entreno") / SegundosDia;
}

void LeerImagenes(const SqlQuery &q, TCoche &c, TColeccionCapas *capas)
{
    // Guardado keeps each picture as it was read while the car gets the same image to show; a
    // later save compares the two to tell whether the picture was replaced.
    c.Guardado.foto = Imagen(q, "foto");
    c.Guardado.bandera = Imagen(q, "bandera");
    c.Foto = c.Guardado.foto.image;
    c.Bandera = c.Guardado.bandera.image;
    c.CrearCapa(capas, c.Foto, c.CapaFoto);
    c.CrearCapa(capas, c.Bandera, c.CapaBandera);
}

// The columns the store writes, with their values, pictures apart: an update sets those that changed, an insert
// fills them all.
platform::SqlBindings ValoresPiloto(const TCoche &c)
{
    // The names are the table's columns: they go into the SQL as text and are the keys by which a
    // save compares values. The frequency fills two columns, frecuencia and f1. The best lap is
    // not here, as SentenciaMejorTiempo writes it on its own.
    return {
        {QStringLiteral("nombre"), c.NombrePiloto},
        {QStringLiteral("nick"), c.Nick},
        {QStringLiteral("club"), c.Club},
        {QStringLiteral("frecuencia"), c.Frecuencia},
        {QStringLiteral("color"), platform::ColorToString(c.Color)},
        {QStringLiteral("shortname"), c.Abreviatura},
        {QStringLiteral("f1"), c.Frecuencia},
        {QStringLiteral("licencia"), c.Licencia.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(c.Licencia)},
        // The speech name itself: what speech says may be "car 5" while the race calls cars by number.
        {QStringLiteral("nombre_tts"), c.NombreTTS},
        {QStringLiteral("es_equipo"), int(c.EsEquipo)},
        {QStringLiteral("objetivo_vuelta"), AMs(c.ObjetivoVuelta)},
        {QStringLiteral("tiempo_entreno"), ASegundos(c.TiempoEntreno)},
        {QStringLiteral("activo"), c.Activo ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("clase"), c.Clase},
        {QStringLiteral("transponder"), c.TransponderPropio()},
    };
}

// The registration's columns the race window writes back.
platform::SqlBindings ValoresInscripcion(const TCoche &c)
{
    // Kept apart from the driver's columns because the same transponder and class are stored in
    // two tables, and each table has its own note of what it holds.
    return {{QStringLiteral("transponder"), c.TransponderPropio()},
            {QStringLiteral("transponder_alias"), c.TransponderAlias},
            {QStringLiteral("clase"), c.Clase}};
}

// A column given twice keeps its last value.
QHash<QString, QVariant> Columnas(const platform::SqlBindings &valores)
{
    QHash<QString, QVariant> columnas;
    for (const auto &[columna, valor] : valores)
        columnas.insert(columna, valor);
    return columnas;
}

// The car's driver row and transponders are what a load has just read or a save has just written.
void RecordarPiloto(TCoche &c)
{
    // Tells whose row the values below belong to: a save uses them only while this id is still the
    // car's.
    c.Guardado.idPiloto = c.IdPiloto;
    // Taken from the car and not from the row, so what the load itself altered does not count as a
    // change. A class id that is no longer known, for example, is shown as 0 and noted as 0, and a
    // save leaves the row's class alone.
    c.Guardado.piloto = Columnas(ValoresPiloto(c));
    c.Guardado.transponders = c.Transponders;
}

void RecordarInscripcion(TCoche &c)
{
    // The id ties the note to one registration, as RecordarPiloto does with the driver.
    c.Guardado.idInscripcion = c.IdInscripcion;
    c.Guardado.inscripcion = Columnas(ValoresInscripcion(c));
}

// The columns whose value is not the one the row holds; all of them while the row's values are unknown.
platform::SqlBindings Cambiadas(const platform::SqlBindings &valores, const QHash<QString, QVariant> &guardados,
                                bool conocidos)
{
    if (!conocidos)
        return valores;
    platform::SqlBindings cambiadas;
    // A column missing from the note counts as changed. With club noted as "A" and now "B", and
    // the rest equal, only club is returned.
    for (const auto &v : valores)
        if (const auto it = guardados.constFind(v.first); it == guardados.constEnd() || *it != v.second)
            cambiadas.append(v);
    return cambiadas;
}

// The pictures a save stores and what the row holds of them afterwards.
struct ImagenesGuardadas {
    platform::StoredPicture foto, bandera;
};

// Appends the pictures that are no longer the ones read from the row (every picture of a new row).
ImagenesGuardadas AgregarImagenes(const TCoche &c, bool conocidas, bool nueva, platform::SqlBindings &valores)
{
    ImagenesGuardadas r;
    // For a row that has not been read both records stay empty, and the car's pictures are
    // compared with no picture at all.
    if (conocidas) {
        r.foto = c.Guardado.foto;
        r.bandera = c.Guardado.bandera;
    }
    const auto agregar = [&](const char *columna, const QImage &imagen, platform::StoredPicture &guardada) {
        // A new row writes both columns even when the car has no picture; an update skips a
        // picture that is the one read.
        if (!nueva && !platform::PictureChanged(imagen, guardada))
            return;
        // The right side is worked out first, so PictureBytes still sees the old record before the
        // new one takes its place.
        guardada = {platform::PictureBytes(imagen, guardada, Jpeg), imagen};
        valores.append({QLatin1String(columna), ValorImagen(guardada.bytes)});
    };
    agregar("bandera", c.Bandera, r.bandera);
    agregar("foto", c.Foto, r.foto);
    return r;
}

// "a=:a, b=:b" and the values bound to those marks.
QString Asignaciones(const platform::SqlBindings &valores, platform::SqlBindings &marcas)
{
    QStringList asignaciones;
    // The marks are added to `marcas` without clearing it, so the caller can append the one of its
    // WHERE clause; that mark's name must differ from the columns set here.
    for (const auto &[columna, valor] : valores) {
        asignaciones << columna + QStringLiteral("=:") + columna;
        marcas.append({QLatin1Char(':') + columna, valor});
    }
    return asignaciones.join(QStringLiteral(", "));
}

// Ends the run of a kept statement on leaving: a statement stopped inside its rows holds SQLite's read lock.
class FinConsulta {
public:
    // Holds a reference, so the statement must outlive the guard. The loads also call Finish by
    // hand as soon as they have read the row; the guard covers the early returns and the
    // exceptions.
    explicit FinConsulta(SqlQuery &q) : q_(q) {}
    ~FinConsulta() { q_.Finish(); }
    FinConsulta(const FinConsulta &) = delete;
    FinConsulta &operator=(const FinConsulta &) = delete;

private:
    SqlQuery &q_;
};

}  // namespace

// The statements Consulta keeps, by their SQL text. They belong to one connection's driver and are
// dropped together when it changes.
struct DriverRecords::Preparadas {
    // A QPointer turns null when the driver is destroyed, so a new driver created at the same
    // address is not taken for the old one.
    QPointer<QSqlDriver> driver;  // the connection's driver they were prepared on
    std::map<QString, std::unique_ptr<SqlQuery>> consultas;
};

// What a batch shares among its cars. The transaction stays null until the first store, and
// `leido` says whether the table of codes matches the database; whoever changes codes must amend
// the table or clear the flag.
struct DriverRecords::Lote {
    std::unique_ptr<platform::SqlTransaction> transaccion;
    // By transponder code, the ids of the drivers that have it as their own or as an extra,
    // ascending and without repeats.
    QHash<QString, QList<int>> porTransponder;
    bool leido = false;
    bool sinTransaccion = false;  // it could not be opened: each driver is stored on its own
    int nivel = 0;                // batches opened inside one another
};

// Only the connection's name is kept; DB() looks the connection up at each use, so it may be
// closed and opened again in between.
DriverRecords::DriverRecords(QString conexion) : conexion_(std::move(conexion)) {}

DriverRecords::~DriverRecords()
{
    // Batches may still be open inside one another: each call closes one level, and the outermost
    // one commits what was stored.
    while (lote_)
        TerminarLote();
}

void DriverRecords::IniciarLote()
{
    // Only the count grows for an inner batch. After two starts the first TerminarLote takes the
    // level from 1 to 0 and the second one ends the batch, so the calls must come in pairs.
    if (lote_)
        ++lote_->nivel;
    else
        lote_ = std::make_unique<Lote>();
}

void DriverRecords::TerminarLote()
{
    if (!lote_)
        return;
    if (lote_->nivel > 0) {
        --lote_->nivel;
        return;
    }
    // Taken out of the member first, so the batch is over even when the commit fails, and the
    // destructor's loop comes to an end.
    std::unique_ptr<Lote> lote = std::move(lote_);
    // No driver was stored within the batch, or its transaction could not be opened: there is
    // nothing to commit.
    if (!lote->transaccion)
        return;
    try {
        // A failure is shown and not thrown, which also lets the destructor call this method.
        lote->transaccion->Commit();
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

// Ids of the drivers that have the code as their own or as an extra. Within a batch the first call
// reads the codes of the whole field at once and later calls only look them up; outside a batch
// each call asks the database.
QList<int> DriverRecords::PilotosConTransponder(const QString &transponder)
{
    QList<int> pilotos;
    if (lote_ && !lote_->leido) {
        lote_->porTransponder.clear();
        // Extra codes whose driver no longer exists are left out, as in the single query below.
        SqlQuery q(DB(), QStringLiteral("SELECT piloto_id, Transponder FROM PILOTO WHERE Transponder IS NOT NULL UNION "
                                        "SELECT tp.piloto_id, tp.transponder FROM TRANSPONDER_PILOTO tp WHERE EXISTS "
                                        "(SELECT 1 FROM PILOTO p WHERE p.piloto_id=tp.piloto_id) ORDER BY 1"));
        q.Exec();
        while (q.Next()) {
            QList<int> &ids = lote_->porTransponder[q.Value(1).toString()];
            // The rows come ordered by id, so a driver met twice under one code is the last one in
            // the list, and comparing with that one is enough.
            if (const int id = q.Value(0).toInt(); ids.isEmpty() || ids.last() != id)
                ids << id;
        }
        lote_->leido = true;
    }
    // A code nobody has gives an empty list. The text must match exactly, so callers pass it as
    // the table holds it.
    if (lote_)
        return lote_->porTransponder.value(transponder);
    // The order of these ids is not fixed. BuscarPilotoTransponder uses the first one only when it
    // is the only one.
    SqlQuery &ids = Consulta(QStringLiteral("SELECT piloto_id FROM PILOTO p WHERE (Transponder=:tx) OR exists "
                                            "(select 1 from transponder_piloto tp where "
                                            "tp.piloto_id=p.piloto_id and tp.transponder=:tx2)"),
                             {{QStringLiteral(":tx"), transponder}, {QStringLiteral(":tx2"), transponder}});
    FinConsulta fin(ids);
    while (ids.Next())
        pilotos << ids.Value(0).toInt();
    return pilotos;
}

// A driver just stored joins the batch's table under the codes the database now holds for it.
void DriverRecords::AnotarTransponders(int idPiloto)
{
    // With the table not read yet there is nothing to amend: the next search reads the new driver
    // along with the rest.
    if (!lote_ || !lote_->leido)
        return;
    SqlQuery &q = Consulta(QStringLiteral("SELECT Transponder FROM PILOTO WHERE piloto_id=:id AND Transponder IS NOT "
                                          "NULL UNION SELECT transponder FROM TRANSPONDER_PILOTO WHERE piloto_id=:id2"),
                           {{QStringLiteral(":id"), idPiloto}, {QStringLiteral(":id2"), idPiloto}});
    FinConsulta fin(q);
    while (q.Next()) {
        QList<int> &ids = lote_->porTransponder[q.Value(0).toString()];
        if (!ids.contains(idPiloto)) {
            ids << idPiloto;
            // Keeps the ids ascending, as the full read leaves them.
            std::sort(ids.begin(), ids.end());
        }
    }
}

QSqlDatabase DriverRecords::DB() const
{
    // The false keeps the lookup from opening a closed connection; a statement run on it then
    // fails and the error goes to the caller.
    return QSqlDatabase::database(conexion_, false);
}

// Binds and runs the kept statement for this SQL text, preparing it the first time, and returns it
// before its first row. Values must be bound and not written into the text, or each value would
// leave a statement of its own in the map. The statement is shared: calling again with the same
// text runs it anew under whoever still reads it, so a caller reads its rows before starting work
// that may come back here.
SqlQuery &DriverRecords::Consulta(const QString &sql, const platform::SqlBindings &valores)
{
    const QSqlDatabase db = DB();
    if (!preparadas_)
        preparadas_ = std::make_shared<Preparadas>();
    Preparadas &p = *preparadas_;
    // A connection opened again has a driver of its own: what was prepared on the old one is gone.
    if (!p.driver || p.driver != db.driver()) {
        p.consultas.clear();
        p.driver = db.driver();
    }
    std::unique_ptr<SqlQuery> &q = p.consultas[sql];
    if (q) {
        try {
            // Running again with new values skips the preparation. An SqlError here drops the
            // statement and gives it one more try, freshly prepared.
            q->Bind(valores).Exec();
            return *q;
        } catch (const platform::SqlError &) {
            // Closed and opened again on the same driver: prepared anew below.
            q.reset();
        }
    }
    // Goes into the map only after it has run: when it fails the error reaches the caller, the
    // map's entry stays null and the next call prepares it again.
    auto nueva = std::make_unique<SqlQuery>(db, sql);
    nueva->Bind(valores).Exec();
    q = std::move(nueva);
    return *q;
}

// ---------------------------------------------------------------------------------------------------------------
// Loading

void DriverRecords::CargarPiloto(TCoche &coche, int idPiloto)
{
    CargarPiloto(coche, idPiloto, true);
}

// Loads the driver's row over the car. A missing row leaves IdPiloto at 0 and the car without a
// class, yet the best laps are still asked for. `conMiembros` is false when the driver is himself
// being loaded as a team's member, which ends the recursion at one level.
void DriverRecords::CargarPiloto(TCoche &coche, int idPiloto, bool conMiembros)
{
    try {
        coche.IdInscripcion = 0;
        // Emptied before anything is read, so a load that stops halfway does not leave the note of
        // another driver on this car.
        coche.Guardado = {};
        SqlQuery &q = Consulta(QStringLiteral("SELECT * FROM PILOTO WHERE piloto_id=:id"), {{QStringLiteral(":id"), idPiloto}});
        FinConsulta fin(q);
        int clase = 0;
        if (!q.Next()) {
            coche.IdPiloto = 0;
        } else {
            coche.IdPiloto = idPiloto;
            coche.SetNick(Texto(q, "nick"));
            coche.SetNombre(Texto(q, "nombre"));
            coche.SetNombreTTS(Texto(q, "nombre_tts"));
            coche.Color = platform::StringToColor(Texto(q, "color"), 0);
            // A null column leaves the abbreviation the car already has.
            if (!EsNulo(q, "shortname"))
                coche.Abreviatura = Texto(q, "shortname");
            coche.Club = Texto(q, "club");
            coche.Licencia = Texto(q, "licencia");
            LeerTiempos(q, coche);
            coche.EsEquipo = Entero(q, "es_equipo") != 0;
            LeerImagenes(q, coche, Capas);
            // Here the marker must match letter for letter; the loads by registration and by
            // transponder ignore the case of a to z.
            coche.PeticionReset = MarcaReinicio(coche.NombrePiloto, false);
            coche.Activo = Texto(q, "activo") != QLatin1String("N");
            // A code the car already carries in the race wins over the one of the row, and the
            // same goes for the frequency below. Only a car without them takes the driver's.
            if (coche.Transponder.isEmpty())
                coche.Transponder = Recortado(q, "transponder");
            if (coche.Frecuencia == 0)
                coche.Frecuencia = int(Entero(q, "frecuencia"));
            clase = int(Entero(q, "clase"));
        }
        // Ends the read at once: the steps below run statements and callbacks of their own, which
        // should not wait on an open one.
        q.Finish();
        AsignarClase(coche, clase);
        if (CargarMejoresDeCoche)
            CargarMejoresDeCoche(coche);
        // The order matters: the note copies the list of transponders, so that list is loaded
        // first.
        if (coche.IdPiloto != 0) {
            CargarTransponders(&coche);
            RecordarPiloto(coche);
        }
    } catch (const std::exception &) {
        // A load that fails keeps what the car already holds.
        return;
    }
    // Outside the try, and reached only when the load went through.
    if (conMiembros)
        CargarMiembrosEquipo(coche);
}

void DriverRecords::CargarPilotoInscripcion(TCoche &coche, int idInscripcion)
{
    // 0 means the car has no registration; it keeps everything it has, its note included.
    if (idInscripcion == 0)
        return;
    try {
        coche.Guardado = {};
        // Transponder, frequency and class are not among the columns named from PILOTO, so reading
        // them by name gives the registration's values out of i.*, as it does for the ids.
        SqlQuery &q = Consulta(QStringLiteral(
                                   "SELECT p.nombre, p.nombre_tts, p.nick, p.club, p.mejortiempo, p.color, p.shortname, "
                                   "p.fechamejortiempo, p.licencia, p.foto, p.bandera, p.es_equipo, p.objetivo_vuelta, "
                                   "p.activo, p.tiempo_entreno, i.* FROM INSCRIPCION_PRUEBA i, PILOTO p "
                                   "WHERE i.piloto_id=p.piloto_id and inscripcion_id=:id"),
                               {{QStringLiteral(":id"), idInscripcion}});
        FinConsulta fin(q);
        if (!q.Next()) {
            // No such registration, or its driver is gone: the car is left without a driver and
            // its other fields stay as they were.
            coche.IdPiloto = 0;
            return;
        }
        coche.IdPiloto = int(Entero(q, "piloto_id"));
        coche.IdInscripcion = idInscripcion;
        // The registration's race number identifies the car in lap lines; without one the line's number does.
        if (!EsNulo(q, "dorsal") && Entero(q, "dorsal") > 0)
            coche.Numero = int(Entero(q, "dorsal"));
        // Taken after the number is settled, so both agree whether it came from the registration
        // or was already in the car.
        coche.Dorsal = coche.Numero;
        coche.SetNombreTTS(Texto(q, "nombre_tts"));
        coche.SetNick(Texto(q, "nick"));
        coche.SetNombre(Recortado(q, "nombre"));
        coche.Club = Texto(q, "club");
        coche.Color = platform::StringToColor(Texto(q, "color"), 0);
        if (!EsNulo(q, "shortname"))
            coche.Abreviatura = Texto(q, "shortname");
        coche.Licencia = Texto(q, "licencia");
        coche.Transponder = Recortado(q, "transponder");
        coche.Frecuencia = int(Entero(q, "frecuencia"));
        LeerTiempos(q, coche);
        coche.EsEquipo = Entero(q, "es_equipo") != 0;
        LeerImagenes(q, coche, Capas);
        coche.PeticionReset = MarcaReinicio(coche.NombrePiloto, true);
        coche.Activo = Texto(q, "activo") != QLatin1String("N");
        coche.TransponderAlias = Recortado(q, "transponder_alias");
        AsignarClase(coche, int(Entero(q, "clase")));
        q.Finish();
        CargarTransponders(&coche);
        // The driver's own transponder, frequency and class stay in his row while the car keeps those of the
        // registration: a save writes what changed since.
        RecordarPiloto(coche);
        // Two notes are made from the same car, one for each table: GuardarPiloto compares with
        // the first and UpdateTxRegistration_CM with the second.
        RecordarInscripcion(coche);
        if (CargarMejoresDeCoche)
            CargarMejoresDeCoche(coche);
        CargarMiembrosEquipo(coche);
    } catch (const std::exception &) {
        // A load that fails keeps what the car already holds.
    }
}

// Finds the driver of a code seen on the track and leaves the answer in IdPiloto: 0 when nobody
// has the code, -1 when it does not point to one free driver, otherwise the driver's id with his
// data loaded.
void DriverRecords::BuscarPilotoTransponder(TListaCoches &lista, TCoche &coche, const QString &transponder)
{
    // Set before the search, so the car carries the code whatever the search finds.
    coche.Transponder = transponder;
    coche.IdInscripcion = 0;
    coche.Guardado = {};
    try {
        const QList<int> pilotos = PilotosConTransponder(transponder);
        if (pilotos.isEmpty()) {
            // With 0 here a later GuardarPiloto stores the car as a new driver, under the name
            // given below or the one it had.
            coche.IdPiloto = 0;
            // A car that has a name keeps it: the race file's name is the one a new driver is stored with.
            if (coche.Nombre.isEmpty()) {
                coche.Nombre = platform::Translate("<Nuevo>") + QStringLiteral(" TX=") + transponder;
                coche.NombreTTS = platform::Translate("Desconocido");
            }
            return;
        }
        const int id = pilotos.first();
        bool enCarrera = false;
        // The car itself is skipped, so repeating the search for a car that already has this
        // driver does not count as a clash.
        for (const TCoche *otro : lista)
            enCarrera = enCarrera || (otro != &coche && otro->IdPiloto == id);
        // Several drivers have the code, or its only driver is already in another car of the race.
        // Unlike with an unknown code, the name is replaced even when the car had one, so the list
        // shows the code to be sorted out.
        if (pilotos.size() > 1 || enCarrera) {
            coche.IdPiloto = -1;
            coche.Nombre = QStringLiteral("TX=") + transponder;
            coche.NombreTTS = QStringLiteral("Transpónder ") + transponder;
            return;
        }
        coche.IdPiloto = id;
        SqlQuery &q = Consulta(QStringLiteral("SELECT * FROM PILOTO WHERE piloto_id=:id"), {{QStringLiteral(":id"), id}});
        FinConsulta fin(q);
        if (!q.Next())
            return;
        // Only the names depend on this test; licence, club, colour and the rest come from the row
        // in either case. What the car holds when RecordarPiloto runs counts as stored, so a name
        // kept from the race file is not written to the driver by that alone.
        if (coche.Nombre.isEmpty()) {
            coche.SetNick(Texto(q, "nick"));
            coche.SetNombre(Texto(q, "nombre"));
            coche.SetNombreTTS(Texto(q, "nombre_tts"));
        }
        coche.Licencia = Texto(q, "licencia");
        coche.Club = Texto(q, "club");
        coche.Color = platform::StringToColor(Recortado(q, "color"), 0);
        if (!EsNulo(q, "shortname"))
            coche.Abreviatura = Recortado(q, "shortname");
        LeerTiempos(q, coche);
        if (coche.Frecuencia == 0)
            coche.Frecuencia = int(Entero(q, "frecuencia"));
        LeerImagenes(q, coche, Capas);
        coche.PeticionReset = MarcaReinicio(coche.NombrePiloto, true);
        coche.EsEquipo = Entero(q, "es_equipo") != 0;
        coche.Activo = Texto(q, "activo") != QLatin1String("N");
        AsignarClase(coche, int(Entero(q, "clase")));
        q.Finish();
        // The car shows and stores the driver's whole list: one it lacked would be emptied by its next save.
        CargarTransponders(&coche);
        RecordarPiloto(coche);
        if (CargarMejoresDeCoche)
            CargarMejoresDeCoche(coche);
    } catch (const std::exception &) {
        // The car keeps what was set.
    }
}

void DriverRecords::CargarTransponders(TCoche *coche)
{
    if (!coche)
        return;
    // Cleared before the read, so codes of a former driver do not stay. The rows are looked up by
    // the car's IdPiloto, which must be set by then.
    coche->Transponders.clear();
    SqlQuery &q = Consulta(QStringLiteral("SELECT transponder, descripcion, clase FROM TRANSPONDER_PILOTO "
                                          "WHERE piloto_id=:id"),
                           {{QStringLiteral(":id"), coche->IdPiloto}});
    FinConsulta fin(q);
    while (q.Next())
        coche->AgregarTransponder(Texto(q, "transponder"), Texto(q, "descripcion"), int(Entero(q, "clase")));
}

void DriverRecords::CargarMiembrosEquipo(TCoche &equipo)
{
    // Does nothing for a single driver, so the loads call it without asking first.
    if (!equipo.EsEquipo)
        return;
    // Read first: loading a member runs statements of its own.
    QList<QPair<int, QString>> filas;
    {
        // The braces end this statement before the loop below loads the members one by one.
        SqlQuery &q = Consulta(QStringLiteral("SELECT * FROM PILOTO_EQUIPO WHERE id_equipo=:id"),
                               {{QStringLiteral(":id"), equipo.IdPiloto}});
        FinConsulta fin(q);
        while (q.Next())
            filas.append({int(Entero(q, "id_miembro")), Recortado(q, "transponder")});
    }
    for (const auto &[idMiembro, transponder] : filas) {
        // Owned here until it joins the team, so a member skipped below is freed with the pointer.
        auto miembro = std::make_unique<TCoche>();
        // Members are drivers, not teams: their own members are not loaded.
        CargarPiloto(*miembro, idMiembro, false);
        // The team's row names a driver who no longer exists: he is left out and the others are
        // still loaded.
        if (miembro->IdPiloto == 0)
            continue;
        miembro->CocheEquipo = &equipo;
        miembro->Transponder = transponder;
        // He drives the team with the team row's transponder; his own stays in his row unless it is changed.
        miembro->Guardado.piloto.insert(QStringLiteral("transponder"), transponder);
        miembro->Numero = equipo.Numero;
        // From here on the pointer lives in the team's list and is no longer freed by this loop.
        TCoche *m = miembro.release();
        equipo.Miembros.append(m);
        // The first member loaded becomes the current driver unless the team already has one. The
        // callback, when set, makes the change in place of the plain assignment.
        if (!equipo.PilotoActual) {
            if (CambiarPiloto)
                CambiarPiloto(equipo, *m);
            else
                equipo.SetPilotoActual(m);
        }
    }
}

void DriverRecords::AsignarClase(TCoche &coche, int idClase) const
{
    // Id 0 means no class even if the table has an entry for it. An id that is not found ends the
    // same way, with the car's class set to 0.
    if (const TClase *clase = Clases.BuscarClase(idClase); clase && idClase != 0) {
        coche.Clase = clase->clase_id;
        coche.SetClase(clase->nombre);
        coche.OrdenClase = clase->orden;
        return;
    }
    coche.Clase = 0;
    coche.SetClase(QString());
    // The largest int, so no class has a greater order than a car without one.
    coche.OrdenClase = 0x7FFFFFFF;
}

// ---------------------------------------------------------------------------------------------------------------
// Storing

void DriverRecords::GuardarPiloto(TCoche &coche)
{
    // A batch's transaction opens with its first write: one that only reads never takes the write lock.
    if (lote_ && !lote_->transaccion && !lote_->sinTransaccion) {
        // A transaction that cannot be opened is logged once and not tried again for each car of
        // the batch: from then on each driver is stored in a transaction of his own.
        try {
            lote_->transaccion = std::make_unique<platform::SqlTransaction>(DB());
        } catch (const std::exception &e) {
            lote_->sinTransaccion = true;
            Log(platform::Translate("Drivers of the race file stored one by one: ") + platform::ExceptionText(e), 4);
        }
    }
    try {
        // Only an id above 0 names a row to update; 0 and -1, as BuscarPilotoTransponder leaves
        // them, insert a new driver.
        if (coche.IdPiloto > 0)
            ActualizarPiloto(coche);
        else
            InsertarPiloto(coche);
    } catch (const std::exception &e) {
        // The error is shown and goes no further, so a caller storing several cars goes on to the
        // next one.
        platform::ShowError(platform::ExceptionText(e));
    }
}

// Writes what differs from the note: first the columns and pictures of the row, then the list of
// transponders, and after the commit the note is renewed. When the note is of another driver all
// the columns are written, except a lent transponder.
void DriverRecords::ActualizarPiloto(TCoche &coche)
{
    const QSqlDatabase db = DB();
    // The row and its transponders change together or not at all.
    platform::SqlTransaction t(db);
    const bool conocidos = coche.Guardado.idPiloto == coche.IdPiloto;
    platform::SqlBindings valores = ValoresPiloto(coche);
    // A transponder lent for this race leaves the driver's own one in the table.
    if (coche.TransponderTemporal)
        valores.removeIf([](const auto &v) { return v.first == QLatin1String("transponder"); });
    valores = Cambiadas(valores, coche.Guardado.piloto, conocidos);
    // Starts from the old note and takes over only what is about to be written. A lent transponder
    // is in neither step, so the note never claims the row holds it, and a later save of the
    // driver's own code still compares correctly.
    QHash<QString, QVariant> guardados = conocidos ? coche.Guardado.piloto : QHash<QString, QVariant>();
    guardados.insert(Columnas(valores));
    // Comes after the note's columns are copied because it appends the pictures to the same list,
    // and those are noted apart with their bytes.
    const ImagenesGuardadas imagenes = AgregarImagenes(coche, conocidos, false, valores);
    // With nothing changed the SET list would be empty, which is no valid statement.
    if (!valores.isEmpty()) {
        platform::SqlBindings marcas;
        const QString sql = QStringLiteral("UPDATE PILOTO SET ") + Asignaciones(valores, marcas) +
                            QStringLiteral(" WHERE piloto_id=:piloto_id");
        marcas.append({QStringLiteral(":piloto_id"), coche.IdPiloto});
        SqlExec(db, sql, marcas);
    }
    // The extra codes are a table of their own and are compared as a whole: one altered
    // description is enough to go through the list again.
    if (!conocidos || coche.Transponders != coche.Guardado.transponders)
        GuardarTransponders(coche);
    t.Commit();
    // Renewed only after the commit: when a step before it throws, the old note stays and the next
    // save finds the same differences again.
    coche.Guardado.idPiloto = coche.IdPiloto;
    coche.Guardado.piloto = guardados;
    coche.Guardado.transponders = coche.Transponders;
    coche.Guardado.foto = imagenes.foto;
    coche.Guardado.bandera = imagenes.bandera;
    // Codes may have left the driver: the batch reads its table again.
    if (lote_)
        lote_->leido = false;
}

// Stores a car without a row as a new driver with all its columns, then its extra transponders
// under the new id.
void DriverRecords::InsertarPiloto(TCoche &coche)
{
    const QSqlDatabase db = DB();
    platform::SqlTransaction t(db);
    platform::SqlBindings valores = ValoresPiloto(coche);
    const QHash<QString, QVariant> guardados = Columnas(valores);
    // The flags say that nothing is known of the row and that it is new, so both picture columns
    // are written.
    const ImagenesGuardadas imagenes = AgregarImagenes(coche, false, true, valores);
    QStringList columnas, marcas;
    platform::SqlBindings bindings;
    // One pass fills the columns and their marks, which keeps the two lists in the same order:
    // "nombre, nick" goes with ":nombre, :nick".
    for (const auto &[columna, valor] : valores) {
        columnas << columna;
        marcas << QLatin1Char(':') + columna;
        bindings.append({marcas.last(), valor});
    }
    // The new row's own id, never the highest id, which another program may have just added.
    const qint64 id = platform::SqlInsert(db,
                                          QStringLiteral("INSERT INTO PILOTO (") + columnas.join(QStringLiteral(", ")) +
                                              QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) +
                                              QLatin1Char(')'),
                                          bindings);
    const int anterior = coche.IdPiloto;
    // Set before the commit because GuardarTransponders stores the codes under the car's id.
    coche.IdPiloto = int(id);
    try {
        GuardarTransponders(coche);
        t.Commit();
    } catch (...) {
        // The row did not come to stay, so the old id returns; with the new one the next save
        // would update a row that is not there.
        coche.IdPiloto = anterior;
        throw;
    }
    coche.Guardado.idPiloto = coche.IdPiloto;
    coche.Guardado.piloto = guardados;
    coche.Guardado.transponders = coche.Transponders;
    coche.Guardado.foto = imagenes.foto;
    coche.Guardado.bandera = imagenes.bandera;
    // A new driver only adds codes, so the batch's table is amended in place. An update may also
    // take codes away, which is why it has the table read again.
    AnotarTransponders(coche.IdPiloto);
}

// Makes the table match the car's list in three steps: deletes the driver's codes that are not in
// it, updates those that are and inserts those missing. The caller opens the transaction that
// holds them together.
void DriverRecords::GuardarTransponders(const TCoche &coche)
{
    const QSqlDatabase db = DB();
    const QStringList codigos = coche.CodigosTransponders();
    platform::SqlBindings borrar{{QStringLiteral(":id"), coche.IdPiloto}};
    QString sql = QStringLiteral("DELETE FROM TRANSPONDER_PILOTO WHERE piloto_id=:id");
    // For codes 12 and 34 the delete ends in "AND NOT transponder IN (:t0, :t1)". With an empty
    // list the condition is left off and the driver's extra codes are all deleted.
    if (!codigos.isEmpty()) {
        QStringList marcas;
        for (qsizetype i = 0; i < codigos.size(); ++i) {
            marcas << QStringLiteral(":t%1").arg(i);
            borrar.append({marcas.last(), codigos[i]});
        }
        sql += QStringLiteral(" AND NOT transponder IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    SqlExec(db, sql, borrar);
    // Both statements are prepared once before the loop and only bound again for each code.
    SqlQuery actualizar(db, QStringLiteral("UPDATE TRANSPONDER_PILOTO SET descripcion=:descripcion, clase=:clase "
                                           "WHERE piloto_id=:id AND transponder=:transponder"));
    SqlQuery insertar(db, QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) "
                                         "SELECT :id, :transponder, :descripcion, :clase WHERE NOT EXISTS (SELECT 1 "
                                         "FROM TRANSPONDER_PILOTO WHERE piloto_id=:id2 AND transponder=:transponder2)"));
    for (const TTransponderExtra &t : coche.Transponders) {
        // For a code not in the table this changes nothing and the insert adds it; for one already
        // there the insert's NOT EXISTS holds it back. A code listed twice therefore ends as one
        // row with the later description and class.
        actualizar.Bind(QStringLiteral(":descripcion"), t.descripcion)
            .Bind(QStringLiteral(":clase"), t.clase)
            .Bind(QStringLiteral(":id"), coche.IdPiloto)
            .Bind(QStringLiteral(":transponder"), t.codigo)
            .Exec();
        insertar.Bind(QStringLiteral(":id"), coche.IdPiloto)
            .Bind(QStringLiteral(":transponder"), t.codigo)
            .Bind(QStringLiteral(":descripcion"), t.descripcion)
            .Bind(QStringLiteral(":clase"), t.clase)
            .Bind(QStringLiteral(":id2"), coche.IdPiloto)
            .Bind(QStringLiteral(":transponder2"), t.codigo)
            .Exec();
    }
}

// Only builds the statement, so it can be run here or handed on together with others.
platform::SqlStatement DriverRecords::SentenciaMejorTiempo(const TCoche &coche)
{
    // The date follows the rounded time: with 0 ms there is no best lap, and the car's date is
    // left aside.
    const qint64 ms = AMs(coche.MejorPersonal);
    return {QStringLiteral("UPDATE PILOTO SET MejorTiempo=:ms, FechaMejorTiempo=:fecha WHERE piloto_id=:id"),
            {{QStringLiteral(":ms"), ms},
             {QStringLiteral(":fecha"), ms == 0 ? QString(QLatin1String("")) : coche.FechaMejorPersonal},
             {QStringLiteral(":id"), coche.IdPiloto}}};
}

void DriverRecords::GuardarMejorTiempo(const TCoche &coche)
{
    const platform::SqlStatement s = SentenciaMejorTiempo(coche);
    // Errors go to the caller here, unlike in GuardarPiloto. The car's note needs no renewal, as
    // it does not include the best lap.
    SqlExec(DB(), s.sql, s.values);
}

void DriverRecords::UpdateTxRegistration_CM(TCoche *coche)
{
    Log(QStringLiteral("UpdateTxRegistration_CM. Start"), 6);
    // A car without a registration has no row to write to, so the call ends without an error.
    if (!coche || coche->IdInscripcion == 0) {
        Log(QStringLiteral("UpdateTxRegistration_CM. Exit on c=nil / c.inscription=0"), 6);
        return;
    }
    // Only what changed since the registration was read: a class of -1 the car shows as none stays -1.
    const bool conocidos = coche->Guardado.idInscripcion == coche->IdInscripcion;
    const platform::SqlBindings valores =
        Cambiadas(ValoresInscripcion(*coche), coche->Guardado.inscripcion, conocidos);
    // The statement is skipped when transponder, alias and class are as noted. A failing one
    // throws before the note below is touched, so the next call tries the same columns again.
    if (!valores.isEmpty()) {
        platform::SqlBindings marcas;
        const QString sql = QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET ") + Asignaciones(valores, marcas) +
                            QStringLiteral(" WHERE inscripcion_id=:id");
        marcas.append({QStringLiteral(":id"), coche->IdInscripcion});
        SqlExec(DB(), sql, marcas);
    }
    QHash<QString, QVariant> guardados = conocidos ? coche->Guardado.inscripcion : QHash<QString, QVariant>();
    guardados.insert(Columnas(valores));
    coche->Guardado.idInscripcion = coche->IdInscripcion;
    coche->Guardado.inscripcion = guardados;
    Log(QStringLiteral("UpdateTxRegistration_CM. DB Update done"), 6);
}

void DriverRecords::InsertarInscripcion(TCoche &coche, int idPrueba)
{
    const QSqlDatabase db = DB();
    platform::SqlTransaction t(db);
    // A driver has one registration per meeting: when it exists the car takes its id and nothing
    // is written. Its values were not read and so are not noted; unless the note is already of
    // that registration, the next UpdateTxRegistration_CM writes its three columns.
    const QVariant existente = platform::SqlScalar(
        db, QStringLiteral("Select inscripcion_id as id from INSCRIPCION_PRUEBA where prueba_id=:prueba and "
                           "piloto_id=:piloto"),
        {{QStringLiteral(":prueba"), idPrueba}, {QStringLiteral(":piloto"), coche.IdPiloto}});
    if (existente.isValid()) {
        coche.IdInscripcion = existente.toInt();
        return;
    }
    // Places, points, heat and grid columns start at 0 and dorsal at null, so a load keeps the
    // car's own number until one is given.
    const qint64 id = platform::SqlInsert(
        db,
        QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, frecuencia, transponder, "
                       "transponder_alias, final, dorsal, dorsal_final, posicion_manga, posicion_final, puntos, "
                       "posicion_manga_previa, posicion_para_final, posicion_salida, q0, q1, q2, q3, q4, q5, "
                       "dorsalq0, dorsalq1, dorsalq2, dorsalq3, dorsalq4, dorsalq5, clase) values (:prueba, :piloto, "
                       ":frecuencia, :transponder, :alias, 0, null, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                       "0, 0, 0, :clase)"),
        {{QStringLiteral(":prueba"), idPrueba},
         {QStringLiteral(":piloto"), coche.IdPiloto},
         {QStringLiteral(":frecuencia"), coche.Frecuencia},
         {QStringLiteral(":transponder"), coche.TransponderPropio()},
         {QStringLiteral(":alias"), coche.TransponderAlias},
         {QStringLiteral(":clase"), coche.Clase}});
    t.Commit();
    // Given to the car only after the commit, so a failed insert leaves it with the id it had.
    coche.IdInscripcion = int(id);
    RecordarInscripcion(coche);
}

void DriverRecords::ListaPilotos(QStringList &lista)
{
    lista.clear();
    SqlQuery q(DB(), QStringLiteral("SELECT nombre, nick, piloto_id FROM PILOTO order by nombre"));
    q.Exec();
    while (q.Next()) {
        const QString nombre = Texto(q, "nombre");
        const QString nick = Texto(q, "nick");
        // The list goes in pairs, a text at an even index and the driver's id right after it, so a
        // reader steps by two. The nick is added in brackets only when it says something the name
        // does not.
        lista << (!nick.isEmpty() && nick != nombre ? nombre + QStringLiteral(" (") + nick + QLatin1Char(')')
                                                    : nombre);
        lista << QString::number(Entero(q, "piloto_id"));
    }
}

int DriverRecords::TransponderLibre()
{
    // Extra transponders count as taken too, and codes that are not numbers take no number.
    SqlQuery q(DB(), QStringLiteral("SELECT transponder FROM PILOTO UNION SELECT transponder FROM TRANSPONDER_PILOTO"));
    q.Exec();
    QSet<int> usados;
    while (q.Next()) {
        bool ok = false;
        // A null or a code with letters fails to convert and is passed over, while " 7 " counts as
        // 7.
        const int n = q.Value(0).toString().trimmed().toInt(&ok);
        if (ok)
            usados.insert(n);
    }
    // The lowest free number wins: with 1, 2 and 4 taken the answer is 3. 0 says that 1 to 255 are
    // all in use.
    for (int n = 1; n <= 255; ++n)
        if (!usados.contains(n))
            return n;
    return 0;
}

int DriverRecords::NumeroInscripciones(int idPiloto)
{
    // Counts the driver's registrations over all meetings, the same count that makes
    // EliminarPilotos refuse a driver when it is above 0.
    return int(platform::SqlInteger(DB(), QStringLiteral("SELECT Count(piloto_id) from INSCRIPCION_PRUEBA where "
                                                         "piloto_id=:id"),
                                    {{QStringLiteral(":id"), idPiloto}}));
}

}  // namespace timing
