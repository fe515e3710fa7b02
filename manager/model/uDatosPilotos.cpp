// The data module's SQL of the driver register: deleting, transponders, rankings, the driver report and the CSV
// export of the register.

#include "uDatos.h"
#include "FileDialogs.h"

#include "CocheGrafico.h"
#include "CursorEspera.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "SqlDate.h"
#include "SqlModelo.h"
#include "Translate.h"
#include "uFormatW.h"
#include "uInformePiloto.h"

#include <QFileInfo>
#include <QSet>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace manager {

namespace {

// Reads and maintains the driver register (PILOTO) and what other tables say about a driver:
// transponders, teams, event entries and rankings. Rankings live both on the driver and on each
// entry, and methods here move them from the register to the entries or summarise the entries of a
// championship. The driver report and the CSV export gather their rows in memory before producing
// output. Interactive methods show the dialogs and then hand over to overloads or helpers that do
// the work. The CSV import is delegated to a replaceable importer object, with a default one
// standing in until another is set.
const QString kPiloto = QStringLiteral(":piloto");
const QString kPruebaPil = QStringLiteral(":prueba");

// The double semicolon is the separator Qt expects between filters of a file dialog. Export and
// import share this list.
QString FiltroCSV()
{
    return platform::Translate("Archivos CSV (*.csv)") + QStringLiteral(";;") + platform::Translate("Archivos de texto (*.txt)") +
           QStringLiteral(";;") + platform::Translate("Todos los archivos (*)");
}

// A text field of the CSV file: between double quotes, inner quotes doubled.
QString CampoCSV(const QString &texto)
{
    // Works on a copy because replace edits the string in place. A text such as Ana "Rayo" comes
    // out as "Ana ""Rayo""", which a CSV reader turns back into the original.
    QString t = texto;
    return QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Milliseconds as seconds with three decimals, "." and no thousands separator whatever the locale.
QString SegundosCSV(const QVariant &ms) { return QString::number(ms.toLongLong() / 1000.0, 'f', 3); }

}  // namespace

// Returns true only when the driver has really been deleted; both a refusal and a No from the user
// give false. A single event entry is enough to refuse, so past results never lose their driver.
bool TDatos::EliminarPiloto(int pilotoId, const QString &titulo)
{
    // A driver who cannot go is told so at once: asking first would offer a choice that does not exist.
    if (NumInscripcionesPiloto(pilotoId) > 0) {
        platform::ShowError(FormatW(platform::Translate("No se puede eliminar al piloto %d - %s mientras figuren datos de "
                                                        "su participación en campeonatos."),
                                    {pilotoId, titulo}));
        return false;
    }
    const auto respuesta =
        platform::Prompt(platform::PromptKind::Warning,
                         FormatW(platform::Translate("¿Desea eliminar al piloto %d - %s de la base de datos?"), {pilotoId, titulo}),
                         {platform::Button::Yes, platform::Button::No});
    if (respuesta == platform::Button::No)
        return false;
    // A new driver could get the id back: nothing of this one may stay behind.
    SqlTransaction t(DB());
    SqlExec(DB(), QStringLiteral("DELETE FROM TRANSPONDER_PILOTO WHERE piloto_id=:piloto"), {{kPiloto, pilotoId}});
    // Teams are rows of PILOTO too, so the id may appear on either side: as the team or as one of
    // its members. Both kinds of link go.
    SqlExec(DB(), QStringLiteral("DELETE FROM PILOTO_EQUIPO WHERE id_equipo=:piloto OR id_miembro=:piloto"), {{kPiloto, pilotoId}});
    SqlExec(DB(), QStringLiteral("DELETE FROM PILOTO WHERE piloto_id=:piloto"), {{kPiloto, pilotoId}});
    t.Commit();
    return true;
}

// Counts the entries of the driver over all events and championships. EliminarPiloto relies on it
// to decide whether the driver may go.
int TDatos::NumInscripcionesPiloto(int pilotoId)
{
    return int(SqlInteger(DB(), QStringLiteral("SELECT COUNT(piloto_id) FROM INSCRIPCION_PRUEBA WHERE piloto_id=:piloto"),
                          {{kPiloto, pilotoId}}));
}

bool TDatos::ExistePiloto(int pilotoId)
{
    return SqlInteger(DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE piloto_id=:piloto"), {{kPiloto, pilotoId}}) > 0;
}

// Builds a car from the register data of the driver, and the caller owns it. An unknown id gives
// nullptr, so the result has to be tested before use.
std::unique_ptr<TCoche> TDatos::LeerCochePiloto(int pilotoId)
{
    SqlQuery q(DB(), QStringLiteral("SELECT nombre, nick, club, transponder, frecuencia FROM PILOTO WHERE piloto_id=:piloto"));
    q.Bind(kPiloto, pilotoId).Exec();
    if (!q.Next())
        return nullptr;
    auto coche = std::make_unique<TCoche>();
    coche->Nombre = q.Value(0).toString();
    coche->SetNick(q.Value(1).toString());
    coche->Club = q.Value(2).toString();
    coche->Transponder = q.Value(3).toString().trimmed();
    coche->Frecuencia = q.Value(4).toInt();
    return coche;
}

// Records a transponder for a driver in two places. It becomes the main one in PILOTO only if that
// field is empty or NULL, so an existing main transponder is never replaced, and it joins the list
// in TRANSPONDER_PILOTO.
void TDatos::AnadirTransponderPiloto(int pilotoId, const QString &transponder)
{
    const platform::SqlBindings b{{kPiloto, pilotoId}, {QStringLiteral(":tx"), transponder}};
    // Each step stands on its own: a failure of one does not stop the next.
    try {
        SqlExec(DB(), QStringLiteral("UPDATE PILOTO SET transponder=:tx WHERE piloto_id=:piloto AND "
                                     "(transponder='' OR transponder IS NULL)"),
                b);
    } catch (const std::exception &) {
    }
    try {
        // The count keeps the list free of duplicates: calling again with the same transponder
        // adds no second row.
        if (SqlInteger(DB(), QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id=:piloto AND transponder=:tx"), b) <= 0)
            SqlExec(DB(), QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion) VALUES (:piloto, :tx, '')"), b);
    } catch (const std::exception &) {
    }
}

// Trimmed text of the description; a NULL in the column comes back as an empty string.
QString TDatos::DescripcionTransponder(int pilotoId, const QString &transponder)
{
    const QVariant d = platform::SqlScalar(DB(), QStringLiteral("SELECT descripcion FROM TRANSPONDER_PILOTO WHERE piloto_id=:piloto AND transponder=:tx"),
                                           {{kPiloto, pilotoId}, {QStringLiteral(":tx"), transponder}});
    return TrimW(d.toString());
}

// Finds the lowest transponder number from 1 to 255 not yet in use, or 0 if all are taken. The
// arguments set where to look: pruebaId 0 means the whole register, numero 0 the whole event, and
// otherwise one final or one heat. With 1, 2 and 4 in use the answer is 3.
int TDatos::TransponderLibre(int pruebaId, int numero, bool esFinal)
{
    QString sql;
    // Both values are bound whichever query is chosen, although the register query names neither
    // and the whole-event query only :prueba.
    platform::SqlBindings b{{kPruebaPil, pruebaId}, {QStringLiteral(":n"), numero}};
    if (pruebaId == 0)
        sql = QStringLiteral("SELECT DISTINCT transponder FROM PILOTO WHERE NOT transponder IN ('','0')");
    else if (numero == 0)
        sql = QStringLiteral("SELECT DISTINCT transponder FROM INSCRIPCION_PRUEBA WHERE NOT transponder IN ('','0') AND prueba_id=:prueba");
    else if (esFinal)
        sql = QStringLiteral("SELECT DISTINCT i.transponder FROM INSCRIPCION_PRUEBA i, INSCRIPCION_FINAL f WHERE NOT "
                             "i.transponder IN ('','0') AND i.inscripcion_id=f.inscripcion_id AND i.prueba_id=f.prueba_id "
                             "AND i.prueba_id=:prueba AND f.final=:n");
    else
        // The heat of an entry lives in INSCRIPCION_MANGA: the qualifying stage's rows.
        sql = QStringLiteral("SELECT DISTINCT i.transponder FROM INSCRIPCION_PRUEBA i INNER JOIN INSCRIPCION_MANGA m ON "
                             "i.inscripcion_id=m.inscripcion_id WHERE NOT i.transponder IN ('','0') AND i.prueba_id=:prueba "
                             "AND m.clasificatoria=1 AND m.manga=:n");
    SqlQuery q(DB(), sql + QStringLiteral(" ORDER BY 1"));
    q.Bind(b).Exec();
    // Transponders are text in the database, so they are trimmed and compared with the number
    // written as text. Empty, '0' and NULL values were already left out by the NOT IN condition of
    // the queries.
    QSet<QString> usados;
    while (q.Next())
        usados.insert(q.Value(0).toString().trimmed());
    for (int i = 1; i <= 255; ++i)
        if (!usados.contains(QString::number(i)))
            return i;
    return 0;
}

// Tells whether the driver already has an entry in this event, whatever its heat or final.
bool TDatos::PilotoInscrito(int pruebaId, int pilotoId)
{
    return SqlInteger(DB(), QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:prueba AND piloto_id=:piloto"),
                      {{kPruebaPil, pruebaId}, {kPiloto, pilotoId}}) > 0;
}

// Changes the register only. Entries keep their own ranking until CopiarRankingPilotos fills in
// those that are still 0.
void TDatos::GrabarRankingPiloto(int pilotoId, int ranking)
{
    SqlExec(DB(), QStringLiteral("UPDATE PILOTO SET ranking=:r WHERE piloto_id=:piloto"), {{QStringLiteral(":r"), ranking}, {kPiloto, pilotoId}});
}

// Gives entries the ranking their driver has in the register. An entry with a ranking other than 0
// is left alone, so values already set for the event survive. An empty list means all the entries
// of the event, not none.
void TDatos::CopiarRankingPilotos(int pruebaId, const QList<int> &inscripciones)
{
    // Without the EXISTS condition, an entry whose driver is not in the register would get NULL,
    // because the inner SELECT would find no row.
    const QString sql = QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET ranking=(SELECT p.ranking FROM PILOTO p WHERE "
                                       "p.piloto_id=INSCRIPCION_PRUEBA.piloto_id) WHERE prueba_id=:prueba AND ranking=0 AND "
                                       "EXISTS (SELECT 1 FROM PILOTO p WHERE p.piloto_id=INSCRIPCION_PRUEBA.piloto_id)");
    if (inscripciones.isEmpty()) {
        SqlExec(DB(), sql, {{kPruebaPil, pruebaId}});
        return;
    }
    SqlTransaction t(DB());
    // The condition on the entry id is added to the one on the event, so an id from another event
    // changes nothing.
    for (int id : inscripciones)
        SqlExec(DB(), sql + QStringLiteral(" AND inscripcion_id=:i"), {{kPruebaPil, pruebaId}, {QStringLiteral(":i"), id}});
    t.Commit();
}

// Ranking the driver had in the latest event of the championship that he entered, by event date.
// Later events he did not enter play no part, as they have no entry row.
int TDatos::RankingUltimaPrueba(int campeonatoId, int pilotoId)
{
    return int(SqlInteger(DB(), QStringLiteral("SELECT i.ranking FROM INSCRIPCION_PRUEBA i, PRUEBA pru WHERE "
                                               "i.prueba_id=pru.prueba_id AND pru.campeonato_id=:c AND i.piloto_id=:piloto "
                                               "ORDER BY pru.fecha DESC LIMIT 1"),
                          {{QStringLiteral(":c"), campeonatoId}, {kPiloto, pilotoId}}));
}

// Sums and averages the best points of a driver in a championship, leaving out the event
// pruebaExcluida. Results go into media and suma, which are 0 if nothing counts.
void TDatos::RankingMedioCampeonato(int campeonatoId, int pruebaExcluida, int pilotoId, int &media, int &suma)
{
    media = 0;
    suma = 0;
    // If the championship is not found both stay 0, the loop below reads no rows and the two
    // results remain 0.
    int cuentan = 0, descartadas = 0;
    SqlQuery c(DB(), QStringLiteral("SELECT num_pruebas, num_pruebas_descartar FROM CAMPEONATO WHERE campeonato_id=:c"));
    c.Bind(QStringLiteral(":c"), campeonatoId).Exec();
    if (c.Next()) {
        cuentan = c.Value(0).toInt();
        descartadas = c.Value(1).toInt();
    }
    SqlQuery q(DB(), QStringLiteral("SELECT i.puntos FROM INSCRIPCION_PRUEBA i, PRUEBA p WHERE p.campeonato_id=:c AND "
                                    "i.prueba_id=p.prueba_id AND i.prueba_id<>:x AND i.piloto_id=:piloto ORDER BY i.puntos DESC"));
    q.Bind({{QStringLiteral(":c"), campeonatoId}, {QStringLiteral(":x"), pruebaExcluida}, {kPiloto, pilotoId}}).Exec();
    int contadas = 0;
    // Points come in descending order, so stopping after cuentan - descartadas rows drops the
    // lowest ones. With 6 events and 2 discards, four rows are read: 10, 9, 8 and 0 give suma 27.
    for (int leidas = 0; leidas < cuentan - descartadas && q.Next(); ++leidas) {
        const int puntos = q.Value(0).toInt();
        // An event with 0 points uses up one of the rows read but does not enter the average: in
        // the same example contadas is 3, so media is 9 rather than 7.
        if (puntos > 0) {
            suma += puntos;
            ++contadas;
        }
    }
    if (contadas > 0)
        media = int(std::floor(double(suma) / contadas + 0.5));
}

// Wraps the document in a TInformePiloto and passes it to the overload below, which writes the
// report.
void TDatos::InformePiloto(const QString &pilotoId, const QString &titulo, QTextDocument &documento, int campeonatoId)
{
    TInformePiloto informe(documento);
    InformePiloto(pilotoId, titulo, informe, campeonatoId);
}

// Writes the title, then the events of the driver grouped by championship, highest championship id
// first and by date within each. The headings and lines of championship campeonatoId are
// highlighted.
void TDatos::InformePiloto(const QString &pilotoId, const QString &titulo, TInformePiloto &informe, int campeonatoId)
{
    CursorEspera espera;
    informe.Titulo(titulo);
    SqlQuery q(DB(), QStringLiteral("SELECT l.nombre AS clase, c.campeonato_id, c.nombre AS campeonato, p.nombre AS prueba, "
                                    "p.fecha AS fecha, i.posicion_final AS posicion, i.puntos FROM CLASE l, CAMPEONATO c, "
                                    "PRUEBA p, INSCRIPCION_PRUEBA i WHERE c.clase_id=l.clase_id AND "
                                    "c.campeonato_id=p.campeonato_id AND p.prueba_id=i.prueba_id AND i.piloto_id=:piloto "
                                    "ORDER BY c.campeonato_id DESC, c.nombre, p.fecha"));
    q.Bind(kPiloto, pilotoId).Exec();
    // The braces that fill a Fila go by position, so the order here must match them. Points come
    // before position, the reverse of the query, and as both are int a swap would compile without
    // complaint.
    struct Fila {
        QString clase, campeonato, prueba;
        bool resaltar;
        int puntos, posicion;
        QDate fecha;
    };
    // Read whole first: the race column is as wide as the longest name, which the headings need before the lines.
    std::vector<Fila> filas;
    int ancho = 0;
    while (q.Next()) {
        filas.push_back({q.Value(0).toString().trimmed(), q.Value(2).toString().trimmed(), q.Value(3).toString().trimmed(),
                         q.Value(1).toInt() == campeonatoId, q.Value(6).toInt(), q.Value(5).toInt(),
                         platform::SqlDateFromValue(q.Value(4)).date()});
        // Measured on the trimmed name, the same text that LineaCarrera later writes.
        ancho = std::max(ancho, TInformePiloto::Celdas(filas.back().prueba));
    }
    // Leaves before the headings: a driver without entries gets just the title and this line.
    if (filas.empty()) {
        informe.Linea(platform::Translate("No hay registro de participación en campeonatos"));
        return;
    }
    informe.AnchoPrueba(ancho);
    for (size_t i = 0; i < filas.size(); ++i) {
        const Fila &f = filas[i];
        // A new heading starts when the championship name differs from that of the previous row,
        // which works because the query keeps the rows of a championship together. The blank line
        // goes between blocks, so not before the first.
        if (i == 0 || f.campeonato != filas[i - 1].campeonato) {
            if (i > 0)
                informe.LineaEnBlanco();
            informe.Cabecera(f.resaltar, f.clase + QStringLiteral(" - ") + f.campeonato);
        }
        informe.LineaCarrera(f.resaltar, f.prueba, f.puntos, f.posicion, f.fecha);
    }
}

// Asks for the file name and exports to it; cancelling the dialog gives an empty name and ends
// here. Exceptions from the export are shown to the user and go no further.
void TDatos::ExportarPilotosCSV()
{
    QString fichero = platform::SaveFileName(nullptr, QString(), QString(), FiltroCSV());
    if (fichero.isEmpty())
        return;
    // A name typed without an extension gets .csv, so pilotos becomes pilotos.csv, while
    // pilotos.txt stays as typed.
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".csv");
    try {
        ExportarPilotosCSV(fichero);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

// Writes the register to the given file, one line per driver under a header, and returns the
// number of drivers written. A database error is reported, after which the lines gathered so far
// are still saved and counted.
int TDatos::ExportarPilotosCSV(const QString &fichero)
{
    constexpr int kGrupos = 10;
    // The extra transponder columns appear only if at least one driver has a row in
    // TRANSPONDER_PILOTO. The decision is taken once for the whole file, so that all lines have as
    // many columns as the header.
    const bool conGrupos =
        SqlInteger(DB(), QStringLiteral("SELECT MAX(cnt) FROM (SELECT COUNT(*) AS cnt FROM TRANSPONDER_PILOTO GROUP BY piloto_id)")) >= 1;
    QStringList lineas;
    QString cabecera = QStringLiteral("id,full_name,last_name,club,tx,f1,f2,f3,nick,ranking,iso_country,best_time,"
                                      "best_time_date,license,tts_name,team,laptime_target,color,shortname,active,class");
    if (conGrupos)
        for (int n = 1; n <= kGrupos; ++n)
            cabecera += QStringLiteral(",tx%1,desc%1,class%1").arg(n);
    lineas << cabecera;
    // Starts at 1 for the header and grows with each finished driver, to place a failure in the
    // error message.
    int contador = 1;
    try {
        SqlQuery q(DB(), QStringLiteral("SELECT piloto_id, nombre, club, transponder, f1, f2, f3, nick, ranking, iso_pais, "
                                        "mejorTiempo, fechaMejorTiempo, licencia, nombre_tts, es_equipo, objetivo_vuelta, "
                                        "color, shortname, activo, clase FROM PILOTO"));
        q.Exec();
        SqlQuery tx(DB(), QStringLiteral("SELECT transponder, descripcion, clase FROM TRANSPONDER_PILOTO WHERE piloto_id=:piloto"));
        while (q.Next()) {
            // Three ways to write a column: texto trims it, crudo keeps its spaces, and entero
            // writes a whole number, so NULL becomes 0.
            auto texto = [&q](int c) { return CampoCSV(q.Value(c).toString().trimmed()); };
            auto crudo = [&q](int c) { return CampoCSV(q.Value(c).toString()); };
            auto entero = [&q](int c) { return QString::number(q.Value(c).toLongLong()); };
            // These 21 fields must follow the order of the header above. The third, last_name, is
            // always an empty quoted text, as the register holds the full name in one column.
            // Times go from milliseconds to seconds: 8421 is written as 8.421.
            QStringList campos{entero(0), texto(1), QStringLiteral("\"\""), texto(2), crudo(3), entero(4), entero(5),
                               entero(6), texto(7), entero(8), q.Value(9).toString(), SegundosCSV(q.Value(10)),
                               crudo(11), texto(12), texto(13), CampoCSV(entero(14)), SegundosCSV(q.Value(15)),
                               crudo(16), texto(17), q.Value(18).toString(), entero(19)};
            QString linea = campos.join(QLatin1Char(','));
            if (conGrupos) {
                // The query is prepared once outside the loop and run again for each driver with a
                // new id.
                tx.Bind(kPiloto, q.Value(0)).Exec();
                int n = 0;
                for (; n < kGrupos && tx.Next(); ++n)
                    linea += QLatin1Char(',') + CampoCSV(tx.Value(0).toString().trimmed()) + QLatin1Char(',') +
                             CampoCSV(tx.Value(1).toString().trimmed()) + QLatin1Char(',') +
                             QString::number(tx.Value(2).toLongLong());
                tx.Finish();
                // Pads up to ten groups: a driver with 2 transponders gets 8 empty groups of three
                // columns. Transponders beyond the tenth are not exported.
                for (; n < kGrupos; ++n)
                    linea += QStringLiteral(",,,");
            }
            lineas << linea;
            ++contador;
        }
    } catch (const std::exception &e) {
        platform::ShowError(FormatW(QStringLiteral("Exception saving racer table on line: %d. %s"), {contador, platform::ExceptionText(e)}));
    }
    GrabarFicheroLista(fichero, lineas);
    // The header is not a driver, hence the - 1.
    return int(lineas.size()) - 1;
}

// Asks the importer whether it is available before opening the dialog, so the user is not made to
// pick a file that nothing could read.
void TDatos::ImportarPilotosCSV()
{
    if (!ImportadorPilotos().Disponible())
        return;
    const QString fichero = platform::OpenFileName(nullptr, QString(), QString(), FiltroCSV());
    if (!fichero.isEmpty())
        ImportadorPilotos().Importar(fichero);
}

// Keeps the bare pointer, so the importer has to stay alive for as long as it is set here. Passing
// nullptr goes back to the default one.
void TDatos::FijarImportadorPilotos(TImportadorPilotos *importador) { importador_ = importador; }

// Always gives a usable reference, so callers need no null test. The default object is created on
// first use and shared by all TDatos instances.
TImportadorPilotos &TDatos::ImportadorPilotos() const
{
    static TImportadorPilotos ninguno;
    return importador_ ? *importador_ : ninguno;
}

}  // namespace manager
