// The driver register's SQL.

#include "RegistroPilotos.h"

#include "Exception.h"
#include "Prompt.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "uInscripcion.h"
#include "uPrueba.h"

#include <algorithm>
#include <optional>

namespace manager {

using platform::SqlExec;

namespace {

// Bound as the driver's id both in the UPDATE and in the licence check. The other parameters of
// the UPDATE are named after their columns, so no written column may be called "id".
const QString kId = QStringLiteral(":id");

// A licence blank after trimming is stored as NULL, so that the unique key leaves it out.
QVariant ValorLicencia(const QString &licencia)
{
    // Only the test trims; a licence that is not blank is stored exactly as typed, which is also
    // how LicenciaUnica compares it.
    return licencia.trimmed().isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(licencia);
}

// The columns written for a driver, with their values. A new row gets every column; a stored row's pictures only
// when they changed, so that the bytes it holds stay as they are.
platform::SqlBindings ColumnasPiloto(const uFrmCoche::TCoche &c, const OpcionesGrabarPiloto &o, bool nueva)
{
    // The names are bare column names that serve twice: as they are in the SQL text, and with a
    // colon in front as parameters (see Marcadas). They must stay fixed literals, since they are
    // joined into the statement unquoted.
    platform::SqlBindings v{
        {QStringLiteral("nombre"), c.Nombre},
        {QStringLiteral("nombre_tts"), c.NombreTTS},
        {QStringLiteral("nick"), c.Nick},
        {QStringLiteral("club"), c.Club},
        {QStringLiteral("shortname"), c.Abreviado},
        {QStringLiteral("color"), platform::ColorToString(c.Color)},
        {QStringLiteral("licencia"), ValorLicencia(c.Licencia)},
        {QStringLiteral("es_equipo"), int(c.EsEquipo)},
        {QStringLiteral("iso_pais"), c.IsoPais},
        {QStringLiteral("activo"), c.Activo ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("clase"), c.Clase},
    };
    if (nueva || uFrmCoche::ImagenCambiada(c.Bandera, c.BanderaGuardada))
        v.append({QStringLiteral("bandera"), uFrmCoche::BytesImagen(c.Bandera, c.BanderaGuardada)});
    if (nueva || uFrmCoche::ImagenCambiada(c.Foto, c.FotoGuardada))
        v.append({QStringLiteral("foto"), uFrmCoche::BytesImagen(c.Foto, c.FotoGuardada)});
    // With an option off the columns are left out of the statement altogether, so the row keeps
    // its stored values instead of being overwritten by those of the record. InsertarPiloto passes
    // default options, which are all on.
    if (o.transponder)
        v << platform::SqlBindings{{QStringLiteral("transponder"), c.Transponder},
                                   {QStringLiteral("frecuencia"), c.Frecuencia},
                                   {QStringLiteral("f1"), c.F1},
                                   {QStringLiteral("f2"), c.F2},
                                   {QStringLiteral("f3"), c.F3}};
    if (o.ranking)
        v.append({QStringLiteral("ranking"), c.Ranking});
    return v;
}

// After a write the record's pictures are what its row holds.
void ImagenesGrabadas(uFrmCoche::TCoche &c, const platform::SqlBindings &columnas)
{
    // Goes by the columns really written: a picture left out of the UPDATE keeps its earlier saved
    // state, which still matches the row. Call it only after the commit, or the record would take
    // pictures for stored that were rolled back.
    for (const auto &[columna, valor] : columnas) {
        if (columna == QLatin1String("foto"))
            c.FotoGuardada = {valor.toByteArray(), c.Foto};
        else if (columna == QLatin1String("bandera"))
            c.BanderaGuardada = {valor.toByteArray(), c.Bandera};
    }
}

// Turns column names into parameter names, "nombre" into ":nombre", so that the same list gives
// both the SQL text and its values.
platform::SqlBindings Marcadas(const platform::SqlBindings &columnas)
{
    platform::SqlBindings b;
    for (const auto &[columna, valor] : columnas)
        b.append({QLatin1Char(':') + columna, valor});
    return b;
}

// Fields of the register's list with the expression that gives each.
struct CampoLista {
    // campo is the alias in the SELECT and the name a sort order may use; expresion is the SQL
    // behind it, which may be a subquery, as for claseNombre.
    QString campo, expresion;
};

// The order here is the order of the result columns. BuscarPilotos reads them by index, 0 to 10,
// so a field added, removed or moved here needs the same change there.
const std::vector<CampoLista> &CamposLista()
{
    static const std::vector<CampoLista> campos{
        {QStringLiteral("piloto_id"), QStringLiteral("p.piloto_id")},
        {QStringLiteral("shortname"), QStringLiteral("p.shortname")},
        {QStringLiteral("nombre"), QStringLiteral("p.nombre")},
        {QStringLiteral("nick"), QStringLiteral("p.nick")},
        {QStringLiteral("grupo"), QStringLiteral("p2.grupo")},
        {QStringLiteral("club"), QStringLiteral("p.club")},
        {QStringLiteral("transponder"), QStringLiteral("p.transponder")},
        {QStringLiteral("ranking"), QStringLiteral("p.ranking")},
        {QStringLiteral("claseNombre"), QStringLiteral("(SELECT nombre FROM CLASE WHERE clase_id=p.clase)")},
        {QStringLiteral("licencia"), QStringLiteral("p.licencia")},
        {QStringLiteral("activo"), QStringLiteral("p.activo")},
    };
    return campos;
}

}  // namespace

// Derived from CamposLista so that the names accepted for sorting can't drift from the selected
// columns. The list is built on the first call and the same object is returned afterwards.
const QStringList &CamposRegistro()
{
    static const QStringList campos = [] {
        QStringList l;
        for (const CampoLista &c : CamposLista())
            l << c.campo;
        return l;
    }();
    return campos;
}

// Builds the statement and its bound values together without running it. Each optional filter adds
// its condition and its value in the same branch, so that no parameter is left without a value and
// no value without a parameter.
ConsultaRegistro ConsultaRegistroPilotos(const FiltroRegistro &filtro, const QString &orden)
{
    ConsultaRegistro c;
    QStringList columnas;
    for (const CampoLista &campo : CamposLista())
        columnas << campo.expresion + QStringLiteral(" AS ") + campo.campo;
    // The championship is filtered inside the joined subquery, not in the outer WHERE: there it
    // would drop the drivers without a group in that championship, whom the LEFT JOIN keeps with a
    // null grupo.
    c.sql = QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) +
            QStringLiteral(" FROM PILOTO p LEFT JOIN (SELECT pg.piloto_id AS pid, pg.grupo_campeonato_id, "
                           "g.descripcion AS grupo FROM PILOTO_GRUPO_CAMPEONATO pg INNER JOIN GRUPO_CAMPEONATO g ON "
                           "g.grupo_campeonato_id=pg.grupo_campeonato_id WHERE g.campeonato_id=:campeonato) p2 ON "
                           "p.piloto_id=p2.pid");
    c.valores.append({QStringLiteral(":campeonato"), filtro.campeonatoInscripcion});
    QStringList condiciones;
    // Outside entry mode the race is 0, and neither the condition nor its parameter is added.
    if (filtro.pruebaInscripcion > 0) {
        condiciones << QStringLiteral("NOT p.piloto_id IN (SELECT piloto_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:prueba)");
        c.valores.append({QStringLiteral(":prueba"), filtro.pruebaInscripcion});
    }
    if (!filtro.nombre.isEmpty()) {
        // GLOB tells accented letters and case apart, so the column passes through SIN_ACENTOS and
        // the typed text through PatronSinAcentos before they meet. The stars at both ends let the
        // text match anywhere in the name or nick.
        condiciones << QStringLiteral("((SIN_ACENTOS(p.nombre) GLOB :patron) OR (SIN_ACENTOS(p.nick) GLOB :patron))");
        c.valores.append({QStringLiteral(":patron"),
                          QString(QLatin1Char('*') + PatronSinAcentos(filtro.nombre) + QLatin1Char('*'))});
    }
    if (!filtro.transponder.isEmpty()) {
        // EXISTS rather than a join, so that a driver with several rows in TRANSPONDER_PILOTO is
        // still listed once.
        condiciones << QStringLiteral("((p.transponder=:tx) OR EXISTS (SELECT 1 FROM TRANSPONDER_PILOTO tp WHERE "
                                      "tp.piloto_id=p.piloto_id AND tp.transponder=:tx))");
        c.valores.append({QStringLiteral(":tx"), filtro.transponder});
    }
    if (filtro.soloActivos)
        condiciones << QStringLiteral("(p.activo='S')");
    // The conditions are joined with AND, so one that contains an OR must bring its own
    // parentheses, as the two above do.
    if (!condiciones.isEmpty())
        c.sql += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    // Only a field of the list and a direction ever reach the statement.
    const QStringList partes = orden.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The fallback order is by name, ascending. It stands when the order is empty, names an
    // unknown field or has more than two words.
    QString campo = QStringLiteral("nombre"), sentido;
    // The iterators come from separate calls to CamposRegistro and can be compared only because
    // each call returns the same static list.
    const auto elegido = std::find_if(CamposRegistro().begin(), CamposRegistro().end(), [&partes](const QString &f) {
        return !partes.isEmpty() && f.compare(partes[0], Qt::CaseInsensitive) == 0;
    });
    if (partes.size() <= 2 && elegido != CamposRegistro().end()) {
        // Takes the spelling from the list, not from the caller. "NICK desc" gives "ORDER BY nick
        // COLLATE NOMBRES DESC"; an unknown second word, as in "nick foo", keeps the field and
        // sorts ascending.
        campo = *elegido;
        if (partes.size() == 2 && partes[1].compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0)
            sentido = QStringLiteral(" DESC");
        else if (partes.size() == 2 && partes[1].compare(QStringLiteral("ASC"), Qt::CaseInsensitive) == 0)
            sentido = QStringLiteral(" ASC");
    }
    // The field is the alias of the SELECT, so claseNombre sorts by the class name its subquery
    // gives. In SQLite a collation affects only text, so integer values of ranking or piloto_id
    // still sort as numbers.
    c.sql += QStringLiteral(" ORDER BY ") + campo + QStringLiteral(" COLLATE NOMBRES") + sentido;
    return c;
}

std::vector<FilaRegistro> BuscarPilotos(const QSqlDatabase &db, const FiltroRegistro &filtro, const QString &orden)
{
    const ConsultaRegistro c = ConsultaRegistroPilotos(filtro, orden);
    platform::SqlQuery q(db, c.sql);
    q.Bind(c.valores).Exec();
    std::vector<FilaRegistro> filas;
    while (q.Next()) {
        FilaRegistro f;
        // The indexes follow CamposLista. Null columns, such as the group of a driver without one,
        // become empty texts.
        f.id = q.Value(0).toInt();
        f.abreviado = q.Value(1).toString();
        f.nombre = q.Value(2).toString();
        f.nick = q.Value(3).toString();
        f.grupo = q.Value(4).toString();
        f.club = q.Value(5).toString();
        f.transponder = q.Value(6).toString();
        f.ranking = q.Value(7).toInt();
        f.clase = q.Value(8).toString();
        f.licencia = q.Value(9).toString();
        f.activo = q.Value(10).toString();
        filas.push_back(std::move(f));
    }
    return filas;
}

// From "nick ASC" or plain "nick", a click on nick gives "nick DESC", and the next one "nick ASC"
// again. A click on another field starts at ascending, whatever the direction was.
QString OrdenTrasClic(const QString &actual, const QString &campo)
{
    const QStringList partes = actual.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool mismo = !partes.isEmpty() && partes[0].compare(campo, Qt::CaseInsensitive) == 0;
    const bool descendente = partes.size() == 2 && partes[1].compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
    return campo + (mismo && !descendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
}

// ---------------------------------------------------------------------------------------------------------------

TRegistroPilotos::TRegistroPilotos(TDatos &datos) : datos_(datos) {}

QSqlDatabase TRegistroPilotos::DB() const { return datos_.DB(); }

// The record in memory is brought up to date only after the commit, so a failed write leaves it as
// it was and the call can be repeated.
void TRegistroPilotos::GrabarPiloto(uFrmCoche::TCoche &coche, OpcionesGrabarPiloto opciones)
{
    if (coche.Id == 0) {
        // A record without an id is always stored in full: the options are not passed on.
        InsertarPiloto(coche);
        return;
    }
    const QSqlDatabase db = DB();
    const platform::SqlBindings columnas = ColumnasPiloto(coche, opciones, false);
    QStringList asignaciones;
    for (const auto &c : columnas)
        asignaciones << c.first + QStringLiteral("=:") + c.first;
    platform::SqlBindings valores = Marcadas(columnas);
    // The id is added after the assignments are built from columnas, so it reaches the WHERE
    // clause but is never itself assigned.
    valores.append({kId, coche.Id});
    platform::SqlTransaction t(db);
    SqlExec(db, QStringLiteral("UPDATE PILOTO SET ") + asignaciones.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE piloto_id=:id"),
            valores);
    // Inside the transaction, so that the driver's row and his transponder list change together or
    // not at all.
    if (opciones.transponders)
        uFrmCoche::GuardarTransponders(db, coche.Id, coche.Transponders);
    t.Commit();
    ImagenesGrabadas(coche, columnas);
    // Runs after the commit: if adding the club throws, the driver is stored all the same. A blank
    // club is not added.
    if (!coche.Club.trimmed().isEmpty())
        datos_.AnadirClub(coche.Club);
}

void TRegistroPilotos::InsertarPiloto(uFrmCoche::TCoche &coche)
{
    const QSqlDatabase db = DB();
    const platform::SqlBindings columnas = ColumnasPiloto(coche, {}, true);
    QStringList nombres;
    for (const auto &c : columnas)
        nombres << c.first;
    platform::SqlTransaction t(db);
    // The column list and the parameter list come from the same names in the same order: "(nombre,
    // nick) VALUES (:nombre, :nick)". The first colon stands in the literal and the others in the
    // separator. The id is needed at once for the transponder rows.
    const int id = int(platform::SqlInsert(db,
                                           QStringLiteral("INSERT INTO PILOTO (") + nombres.join(QStringLiteral(", ")) +
                                               QStringLiteral(") VALUES (:") + nombres.join(QStringLiteral(", :")) +
                                               QLatin1Char(')'),
                                           Marcadas(columnas)));
    uFrmCoche::GuardarTransponders(db, id, coche.Transponders);
    t.Commit();
    // Set only after the commit. Were it set earlier, a failed insert would leave an id without a
    // row, and the next GrabarPiloto would try an UPDATE instead of inserting.
    coche.Id = id;
    ImagenesGrabadas(coche, columnas);
    if (!coche.Club.trimmed().isEmpty())
        datos_.AnadirClub(coche.Club);
}

bool TRegistroPilotos::LicenciaUnica(int idPiloto, const QString &licencia) const
{
    // Blank licences are stored as NULL and may repeat, so they need no query.
    if (licencia.trimmed().isEmpty())
        return true;
    return platform::SqlInteger(DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE piloto_id<>:id AND licencia=:lic"),
                                {{kId, idPiloto}, {QStringLiteral(":lic"), licencia}}) == 0;
}

// The transponder belongs to the pair of team and member, so one driver can have a different one
// in each team.
void TRegistroPilotos::InsertarMiembro(int idEquipo, int idMiembro, const QString &transponder)
{
    SqlExec(DB(), QStringLiteral("INSERT INTO PILOTO_EQUIPO (id_equipo, id_miembro, transponder) VALUES (:e, :m, :tx)"),
            {{QStringLiteral(":e"), idEquipo}, {QStringLiteral(":m"), idMiembro}, {QStringLiteral(":tx"), transponder}});
}

// Changes a row that already exists; for a pair without one the UPDATE matches nothing, so the
// member must have been inserted first.
void TRegistroPilotos::GrabarTransponderMiembro(int idEquipo, int idMiembro, const QString &transponder)
{
    SqlExec(DB(), QStringLiteral("UPDATE PILOTO_EQUIPO SET transponder=:tx WHERE id_equipo=:e AND id_miembro=:m"),
            {{QStringLiteral(":e"), idEquipo}, {QStringLiteral(":m"), idMiembro}, {QStringLiteral(":tx"), transponder}});
}

void TRegistroPilotos::BorrarMiembro(int idEquipo, int idMiembro)
{
    SqlExec(DB(), QStringLiteral("DELETE FROM PILOTO_EQUIPO WHERE id_equipo=:e AND id_miembro=:m"),
            {{QStringLiteral(":e"), idEquipo}, {QStringLiteral(":m"), idMiembro}});
}

// Raising negatives to 0 makes an entry with -1 match a race with 0. An entry of class 3 does not
// match a race with 0, so a driver with a class is asked about even when the race has none.
bool ClaseDeLaPrueba(const TInscripcion &e, const TPrueba &prueba)
{
    // 0 and -1 both mean no class.
    return std::max(e.clase, 0) == std::max(prueba.clase_id, 0);
}

// The question appears only when the classes differ, and any answer other than Yes refuses the
// entry.
bool AceptarClaseInscripcion(const TInscripcion &e, const TPrueba &prueba)
{
    return ClaseDeLaPrueba(e, prueba) ||
           platform::Prompt(platform::PromptKind::Warning,
                            FormatW(platform::Translate("La clase del piloto (%s/%s) no está definida o no se corresponde "
                                                        "con la de la prueba (%s). ¿Desea inscribirlo de todas formas?"),
                                    {e.nombre, e.claseNombre, NombreClaseDe(prueba.clase_id)}),
                            {platform::Button::Yes, platform::Button::No}) == platform::Button::Yes;
}

TRegistroPilotos::Resultado TRegistroPilotos::InscribirPiloto(const TPrueba &prueba, int idPiloto, QString *nombrePiloto)
{
    // One id gives exactly one result, so front() is always there. With a single id a failed entry
    // is thrown to the caller instead of being shown.
    return InscribirPilotos(prueba, {idPiloto}, nombrePiloto).front();
}

// Works in three steps: load the drivers and note those of another class, ask about these, then
// write the entries that remain. All questions come before the first write. resultados, entradas
// and ids share their indexes, and an empty entradas[i] means that driver is skipped.
std::vector<TRegistroPilotos::Resultado> TRegistroPilotos::InscribirPilotos(const TPrueba &prueba, const QList<int> &ids,
                                                                            QString *ultimoNombre)
{
    const QSqlDatabase db = DB();
    // Omitido is the starting value, so it stays for a driver who can't be loaded, is turned down
    // in the class question or fails while being written.
    std::vector<Resultado> resultados(size_t(ids.size()), Resultado::Omitido);
    std::vector<std::optional<TInscripcion>> entradas(size_t(ids.size()));
    QList<size_t> otraClase;
    for (size_t i = 0; i < entradas.size(); ++i) {
        uFrmCoche::TCoche piloto;
        if (!piloto.Cargar(db, ids[qsizetype(i)]))
            continue;
        // The entry gets its own copy of the driver's data for this race; the ranking may still be
        // replaced before it is written.
        TInscripcion e;
        e.prueba_id = prueba.prueba_id;
        e.campeonato_id = prueba.campeonato_id;
        e.piloto_id = piloto.Id;
        e.nombre = piloto.Nombre;
        e.transponder = piloto.Transponder.trimmed();
        e.frecuencia = piloto.Frecuencia;
        e.f1 = piloto.F1;
        e.f2 = piloto.F2;
        e.f3 = piloto.F3;
        e.ranking = piloto.Ranking;
        e.licencia = piloto.Licencia;
        e.clase = piloto.Clase;
        e.claseNombre = piloto.NombreClase;
        e.grupo_campeonato_id = datos_.GrupoDePiloto(prueba.campeonato_id, piloto.Id);
        // Only loaded drivers get here, so each index in otraClase has a filled entry that the
        // code below can dereference.
        if (!ClaseDeLaPrueba(e, prueba))
            otraClase << i;
        entradas[i] = std::move(e);
    }
    // One question for all the drivers of another class: a season's import must not ask once per driver.
    if (otraClase.size() == 1) {
        // A single driver gets the question that names him and his class, the same one
        // AceptarClaseInscripcion asks elsewhere.
        if (!AceptarClaseInscripcion(*entradas[otraClase.front()], prueba))
            entradas[otraClase.front()].reset();
    } else if (otraClase.size() > 1) {
        constexpr int kMaxNombres = 15;
        QStringList nombres;
        for (size_t i : std::as_const(otraClase)) {
            // Keeps the question to a readable height: 17 drivers give 15 names and "... y 2 más",
            // while exactly 15 give no extra line.
            if (nombres.size() == kMaxNombres) {
                nombres << FormatW(platform::Translate("... y %d más"), {int(otraClase.size()) - kMaxNombres});
                break;
            }
            const TInscripcion &e = *entradas[i];
            nombres << QStringLiteral("%1 (%2)").arg(e.nombre, e.claseNombre.isEmpty() ? platform::Translate("sin clase") : e.claseNombre);
        }
        const bool todos =
            platform::Prompt(platform::PromptKind::Warning,
                             FormatW(platform::TranslatePlural(
                                         "La clase de %d piloto no está definida o no se corresponde con la de la prueba "
                                         "(%s):\n\n%s\n\n¿Desea inscribirlo de todas formas? (No: solo se inscriben "
                                         "los demás)",
                                         "La clase de %d pilotos no está definida o no se corresponde con la de la prueba "
                                         "(%s):\n\n%s\n\n¿Desea inscribirlos de todas formas? (No: solo se inscriben "
                                         "los demás)",
                                         qint64(otraClase.size())),
                                     {int(otraClase.size()), NombreClaseDe(prueba.clase_id), nombres.join(QLatin1Char('\n'))}),
                             {platform::Button::Yes, platform::Button::No}) == platform::Button::Yes;
        // A No empties only the entries of another class; the drivers of the race's class are
        // still entered.
        if (!todos)
            for (size_t i : std::as_const(otraClase))
                entradas[i].reset();
    }
    QStringList yaInscritos;
    for (size_t i = 0; i < entradas.size(); ++i) {
        if (!entradas[i])
            continue;
        TInscripcion &e = *entradas[i];
        try {
            // Only a ranking above 0 replaces the one from the register; otherwise the driver
            // keeps the value copied above.
            if (const int ranking = datos_.RankingUltimaPrueba(prueba.campeonato_id, e.piloto_id); ranking > 0)
                e.ranking = ranking;
            // Set before the check for an existing entry, so it also names a driver who was
            // already entered, but not one who was skipped.
            if (ultimoNombre)
                *ultimoNombre = e.nombre;
            if (datos_.PilotoInscrito(prueba.prueba_id, e.piloto_id)) {
                yaInscritos << e.nombre;
                resultados[i] = Resultado::YaInscrito;
                continue;
            }
            // Asked for just before each write, not in the first loop, so that the entries written
            // earlier in this run already count for the next number.
            e.dorsal = datos_.SiguienteDorsal(prueba.prueba_id);
            e.Actualizar(db);
            resultados[i] = Resultado::Inscrito;
        } catch (const std::exception &ex) {
            // A lone failure goes to the caller. In a longer list it is shown with the driver's
            // name and the loop goes on; entries already written are not undone here.
            if (ids.size() == 1)
                throw;
            platform::ShowError(e.nombre + QStringLiteral(": ") + platform::ExceptionText(ex));
        }
    }
    // The warning waits until the loop is over, so that drivers already entered are named in one
    // message instead of interrupting the run one by one.
    if (yaInscritos.size() == 1)
        platform::ShowWarning(platform::Translate("Ese piloto ya está inscrito"));
    else if (yaInscritos.size() > 1)
        platform::ShowWarning(platform::Translate("Estos pilotos ya están inscritos:") + QLatin1Char('\n') +
                              yaInscritos.join(QLatin1Char('\n')));
    return resultados;
}

}  // namespace manager
