// The JSON files of the results site: one per shown run ("<carrera_id>.json") and one of the whole race meeting
// ("race.<prueba_id>.json").

#include "ResultadosPrueba.h"

#include "ClasificacionVueltas.h"
#include "FicheroSerie.h"
#include "ManagerGlobal.h"
#include "SqlQuery.h"
#include "TextEscape.h"
#include "TextFile.h"
#include "uCampeonato.h"
#include "uClasificacion.h"
#include "uDatos.h"
#include "uLogGestor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace manager {

using platform::SqlQuery;

namespace {

// The quotes are part of the result, so the templates below leave them out around a text
// placeholder. An empty text gives "" and not null.
QString Texto(const QString &texto) { return QLatin1Char('"') + timing::EscaparJSON(texto) + QLatin1Char('"'); }

// The second blank-separated field of a text; empty when there is none.
QString SegundoCampo(const QString &texto)
{
    // Empty parts are skipped, so a run of blanks counts as one separator: "7  123 x" gives "123".
    const QStringList campos = texto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return campos.size() > 1 ? campos[1].trimmed() : QString();
}

// (1 - deviation / mean) x 100 with two decimals and a fixed ".", or nothing without a deviation and a mean.
std::optional<QString> TextoConsistenciaJson(const TResultadoCarrera &r)
{
    // A single lap, or laps all of equal time, has no deviation and so gets no figure. Callers
    // choose what to write then: JsonSerie puts "-", JsonFilas a bare null. A mean of 20 s with a
    // deviation of 0.5 s gives "97.50%".
    if (r.desviacionstd > 0 && r.tiempo_medio > 0)
        return QString::number(Consistencia(r), 'f', 2) + QLatin1Char('%');
    return std::nullopt;
}

// The mode in which a run's laps are ranked and its time differences worded. Type 1 takes the
// finals' mode and type 4 the fixed mode 1, the same that JsonPrueba uses for the prequalifying;
// other types take the heats' mode.
int TipoClasificacionLaps(const TPrueba &p, int tipoCarrera)
{
    if (tipoCarrera == 1)
        return p.tipo_clasificacion_final;
    if (tipoCarrera == 4)
        return 1;
    return p.tipo_clasificacion_mangas;
}

}  // namespace

// Gives the race's folder, making it and its missing parents first. The result is empty when the
// race has none, and callers must check that before they build a path from it.
QString CarpetaPruebaCreada(const TPrueba &prueba)
{
    const QString carpeta = prueba.Carpeta();
    if (!carpeta.isEmpty())
        QDir().mkpath(carpeta);
    return carpeta;
}

// Asking for the name also creates the folder. The id is the whole file name, so the caller has to
// rule out a run without an id or a race without a folder beforehand.
QString ResultadosPrueba::FicheroSerieJson(const TSerie &serie) const
{
    const QString carpeta = CarpetaPruebaCreada(*prueba_);
    return QDir(carpeta).filePath(QString::number(serie.carrera_id) + QStringLiteral(".json"));
}

namespace {

// One car of the grid: the number it runs under and the entry it belongs to.
struct CocheParrilla {
    int numero = 0;
    int inscripcionId = 0;
};

// The car lines of a run's race file ("car: <number> <entry id> ..."), in line order; none when the file is missing.
std::vector<CocheParrilla> LeerParrilla(const QString &fichero)
{
    std::vector<CocheParrilla> coches;
    // A run without a race file is an ordinary case and leaves no line in the log; a file that
    // exists but can't be read is logged below. Both give an empty grid.
    if (!QFileInfo::exists(fichero))
        return coches;
    QStringList lineas;
    try {
        lineas = platform::LoadTextLines(fichero);
    } catch (const std::exception &e) {
        LogGestor(QStringLiteral("ParrillaSerie: ") + QString::fromUtf8(e.what()));
        return coches;
    }
    for (const QString &linea : lineas) {
        // The prefix with its blank is five characters long, which is what mid(5) cuts: "car: 7
        // 123" leaves "7 123", so number 7 and entry 123.
        if (!linea.startsWith(QStringLiteral("car: ")))
            continue;
        const QString resto = linea.mid(5);
        bool ok = false;
        // The entry id decides whether the line counts: a missing or non-numeric one drops the
        // line, while a number that can't be read becomes 0 and the car stays.
        const int inscripcionId = SegundoCampo(resto).toInt(&ok);
        if (ok)
            coches.push_back({resto.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toInt(), inscripcionId});
    }
    return coches;
}

}  // namespace

// The grid as driver ids parted by commas, in the race file's order, ready to go between the
// brackets of "grid". Cars whose entry is not in this race are left out.
QString ResultadosPrueba::ParrillaSerie(const TSerie &serie) const
{
    QStringList ids;
    for (const CocheParrilla &c : LeerParrilla(NombreFicheroSerie(*this, prueba_->Carpeta(), serie)))
        if (const TInscripcion *e = Inscripciones.Buscar(c.inscripcionId))
            ids << QString::number(e->piloto_id);
    return ids.join(QLatin1Char(','));
}

// Builds the run's JSON from two sources: the result rows in `filas` give order, totals and
// differences, and the lap file gives the laps. They meet through the row's entry, whose car
// number finds the car in the lap file.
QString ResultadosPrueba::JsonSerie(const TSerie &serie, const TListaClasificacion &filas) const
{
    const TPrueba &p = *prueba_;
    // The laps of every car of the session lap file, ranked lap by lap as the run is classified.
    const QString ficheroSerie = NombreFicheroSerie(*this, p.Carpeta(), serie);
    // Swaps the last three characters, so the race file's name must end in a three-letter
    // extension; the lap file has the same name with "dat".
    const QString ficheroVueltas = ficheroSerie.left(ficheroSerie.size() - 3) + QStringLiteral("dat");
    TListaCoches coches;
    TClasificacionVueltas vueltas;
    // A lap file that fails to load is logged and the run is still written, because the
    // classification comes from `filas`; only the lap lists suffer.
    try {
        vueltas.Cargar(ficheroVueltas, &coches);
    } catch (const std::exception &e) {
        LogGestor(QStringLiteral("JsonSerie: ") + QString::fromUtf8(e.what()));
    }
    vueltas.Ordenar(TipoClasificacionLaps(p, serie.Manga.tipo_carrera));

    // The timing program numbers a car by its entry's race number; an entry without one keeps the number of its
    // line in the race file.
    const std::vector<CocheParrilla> parrilla = LeerParrilla(ficheroSerie);
    auto numeroCoche = [&parrilla](const TInscripcion &e) {
        if (e.dorsal > 0)
            return e.dorsal;
        for (const CocheParrilla &c : parrilla)
            if (c.inscripcionId == e.inscripcion_id)
                return c.numero;
        // Neither a race number nor a line in the grid: the lookup then goes on with 0, and an
        // unknown car gets an empty lap list.
        return 0;
    };
    auto vueltasCoche = [&coches](int numero) {
        QStringList laps;
        const TCoche *coche = coches.BuscarCoche(numero);
        if (!coche)
            return laps;
        // Times are compared in whole milliseconds, so tiny differences in the stored values don't
        // hide the best lap. Two laps equal to the millisecond are both flagged, and without a
        // best time no lap is.
        const std::int64_t mejor = DiasAMs(coche->MejorVuelta);
        for (const TVueltaCorredor *v : coche->ListaVueltas) {
            // Entries numbered below 1 are not written, so the list holds laps from number 1 on.
            if (v->NumeroVuelta < 1)
                continue;
            laps << QStringLiteral("{ \"v\": %1, \"p\": %2, \"t\": %3, \"b\": %4 }")
                        .arg(Texto(TiempoATexto(v->TiempoVuelta)))
                        .arg(v->Rango)
                        .arg(Texto(TiempoATexto(v->TiempoTotal)))
                        .arg(mejor > 0 && DiasAMs(v->TiempoVuelta) == mejor ? 1 : 0);
        }
        return laps;
    };

    // The highest lap count of all rows, which need not be the first row's.
    int vueltasMax = 0;
    // Points into `filas`. On equal times the row higher in the classification keeps the fastest
    // lap, as only a shorter time replaces it.
    const TResultadoCarrera *masRapido = nullptr;
    QStringList clasificacion;
    for (int i = 0; i < filas.Count(); ++i) {
        const TResultadoCarrera &r = *filas[i];
        vueltasMax = std::max(vueltasMax, r.numero_vueltas);
        // The fastest lap by its time; a driver without laps holds none.
        if (r.numero_vueltas > 0 && r.tiempo_mejor > 0 && (!masRapido || DiasAMs(r.tiempo_mejor) < DiasAMs(masRapido->tiempo_mejor)))
            masRapido = &r;
        const TInscripcion *e = Inscripciones.Buscar(r.inscripcion_id);
        // Read inside the loop so that an empty list never touches row 0; it then gives a
        // "lapcount" of 0, an empty "bestlap" and an empty classification.
        const TResultadoCarrera &lider = *filas[0];
        const TResultadoCarrera &anterior = *filas[std::max(i - 1, 0)];
        const int modo = TipoClasificacionLaps(p, serie.Manga.tipo_carrera);
        // A row whose entry is not found still appears, without laps and with the driver id of the
        // row itself. JsonFilas leaves such rows out.
        const QStringList laps = e ? vueltasCoche(numeroCoche(*e)) : QStringList();
        // "gap" is measured to the leader and "diff" to the row before, both empty for the first
        // row. The texts go in through one arg call after the numbers, so a "%" inside them, as in
        // the consistency, is not taken for a placeholder.
        clasificacion << QStringLiteral("{ \"pos\": %1, \"points\": 0, \"racerid\": %2, \"lapcount\": %3, \"time\": %4, "
                                        "\"gap\": %5, \"diff\": %6, \"best\": %7, \"mean\": %8, \"consistency\": %9, "
                                        "\"disqualified\": %10, \"laps\": [%11] }")
                             .arg(i + 1)
                             .arg(e ? e->piloto_id : r.piloto_id)
                             .arg(r.numero_vueltas)
                             .arg(Texto(TiempoATexto(r.tiempo_total)),
                                  Texto(i == 0 ? QString() : TextoDiferencia(modo, r, lider)),
                                  Texto(i == 0 ? QString() : TextoDiferencia(modo, r, anterior)),
                                  Texto(TiempoATexto(r.tiempo_mejor)), Texto(TiempoATexto(r.tiempo_medio)),
                                  Texto(TextoConsistenciaJson(r).value_or(QStringLiteral("-"))),
                                  r.descalificado ? QStringLiteral("true") : QStringLiteral("false"), laps.join(QLatin1Char(',')));
    }
    return QStringLiteral("{ \"name\": %1, \"lapcount\": %2, \"bestlap\": %3, \"start\": \"N/A\", \"finish\": \"N/A\", "
                          "\"grid\": [%4], \"classification\": [%5] }")
        .arg(Texto(serie.Nombre()))
        .arg(vueltasMax)
        .arg(Texto(masRapido ? TiempoATexto(masRapido->tiempo_mejor) : QString()), ParrillaSerie(serie),
             clasificacion.join(QLatin1Char(',')));
}

// Errors are logged and go no further, so a file that can't be written doesn't stop the caller's
// work on the run.
void ResultadosPrueba::GenerarJsonSerie(TSerie &serie, const TListaClasificacion &filas)
{
    // Must precede the file name: with an empty folder the path would be relative and the file
    // would land in the program's working directory.
    if (serie.carrera_id <= 0 || prueba_->Carpeta().isEmpty())
        return;
    const QString fichero = FicheroSerieJson(serie);
    try {
        // Written again whenever the run's results say something else; an unchanged run leaves its file alone.
        const QByteArray texto = JsonSerie(serie, filas).toUtf8();
        // With RegenerarJson set, the comparison is skipped and the file is written anyway. A file
        // that doesn't exist fails to open and so is written too.
        if (!RegenerarJson) {
            // Lives only inside this block, so the old file is closed before the write opens the
            // same path.
            QFile actual(fichero);
            if (actual.open(QIODevice::ReadOnly) && actual.readAll() == texto)
                return;
        }
        GrabarFicheroUTF8(fichero, QString::fromUtf8(texto));
    } catch (const std::exception &e) {
        LogGestor(QStringLiteral("GenerarJsonSerie: ") + QString::fromUtf8(e.what()));
    }
}

// Works on a ResultadosPrueba of its own, which has to be reloaded before the run is looked up by
// its id.
bool EscribirJsonSerie(TDatos &datos, int pruebaId, int carreraId)
{
    ResultadosPrueba resultados(datos, pruebaId);
    resultados.Recargar();
    return resultados.GenerarJsonSerie(carreraId);
}

// ---- the race meeting ----

QString ResultadosPrueba::JsonFilas(const TListaClasificacion &lista, int modo, bool finales, int ronda,
                                    const TListaClasificacion *general, PuntosJson tipoPuntos) const
{
    // Serves both a stage's whole classification, called with round 0 and no `general`, and a
    // single round. Differences are measured between consecutive rows, so `lista` must arrive
    // already ranked.
    const TPrueba &p = *prueba_;
    QStringList filas;
    const TResultadoCarrera *primero = nullptr;
    const TResultadoCarrera *anterior = nullptr;
    int grupoActual = 0;
    for (int i = 0; i < lista.Count(); ++i) {
        const TResultadoCarrera &r = *lista[i];
        // In the finals the comparison starts afresh when the group changes, which needs the rows
        // of a group to be together. With groups 1, 1, 2 the third row has empty differences,
        // though its "pos" is still 3.
        const bool nuevoGrupo = i == 0 || (finales && r.grupo != grupoActual);
        if (nuevoGrupo) {
            grupoActual = r.grupo;
            primero = &r;
            anterior = &r;
        }
        const TInscripcion *e = Inscripciones.Buscar(r.inscripcion_id);
        // A row without entry is skipped but keeps its place in the count, so "pos" can jump from
        // 2 to 4. If it opens a group, the next row is still measured against it.
        if (!e)
            continue;
        int puntos = 0;
        switch (tipoPuntos) {
        case PuntosJson::Ninguno: break;
        case PuntosJson::Resultado: puntos = r.puntos; break;
        case PuntosJson::Prueba: puntos = e->puntos; break;
        case PuntosJson::Series:
            // Rounds count from 1, and the limit keeps the index inside the array when the race
            // has more finals than it holds. A round without a position adds nothing: points 1 and
            // 2 with a third round unplaced give 3.
            for (int k = 1; k <= std::min(p.series_final, MaxSeriesPuntuan); ++k)
                if (r.PuntosSeries[size_t(k)].posicion > 0)
                    puntos += r.PuntosSeries[size_t(k)].puntos;
            break;
        }
        // Becomes "qualify": 1 when the driver has a position for this round in the general
        // classification. Calls with round 0 leave it at 0.
        int cuenta = 0;
        if (general && ronda >= 1 && ronda <= MaxSeriesPuntuan)
            if (const TResultadoCarrera *g = BuscarResultado(*general, r.inscripcion_id))
                cuenta = g->PuntosSeries[size_t(ronda)].posicion > 0 ? 1 : 0;
        const std::optional<QString> consistencia = TextoConsistenciaJson(r);
        // "gap" is measured to the row before and "diff" to the first row of the group, or of the
        // list outside the finals.
        filas << QStringLiteral("{\"pos\":%1,\"points\":%2,\"group\":%3,\"round\":%4,\"racerid\":%5,\"qualify\":%6,"
                                "\"lapcount\":%7,\"mean\":%8,\"time\":%9,\"gap\":%10,\"diff\":%11,\"best\":%12,"
                                "\"consistency\":%13,\"disqualified\":%14}")
                     .arg(i + 1)
                     .arg(puntos)
                     .arg(r.grupo)
                     .arg(r.numero_carrera)
                     .arg(e->piloto_id)
                     .arg(cuenta)
                     .arg(r.numero_vueltas)
                     .arg(Texto(TiempoATexto(r.tiempo_medio)), Texto(TiempoATexto(r.tiempo_total)),
                          Texto(&r == anterior ? QString() : TextoDiferencia(modo, r, *anterior)),
                          Texto(&r == primero ? QString() : TextoDiferencia(modo, r, *primero)),
                          Texto(TiempoATexto(r.tiempo_mejor)),
                          consistencia ? Texto(*consistencia) : QStringLiteral("null"),
                          r.descalificado ? QStringLiteral("true") : QStringLiteral("false"));
        anterior = &r;
    }
    return QLatin1Char('[') + filas.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Reads all results of one run type at once, cuts them into rounds and ranks each separately.
// `general` must already be loaded, since the "qualify" flags come from it. A round without
// results doesn't appear.
QString ResultadosPrueba::JsonRondas(int tipoCarrera, int etapa, int modo, const TListaClasificacion &general)
{
    QStringList rondas;
    try {
        SqlQuery q(datos_.DB(),
                   QStringLiteral("SELECT p.piloto_id, p.nombre, p.nick, r.*, 0 as puntos FROM (INSCRIPCION_PRUEBA i "
                                  "INNER JOIN PILOTO P on i.piloto_id=p.piloto_id ) INNER JOIN RESULTADO_CARRERA r ON "
                                  "i.inscripcion_id=r.inscripcion_id WHERE i.prueba_id=:prueba and tipo_carrera=:tipo "
                                  "ORDER BY numero_carrera, grupo, posicion"));
        q.Bind(QStringLiteral(":prueba"), prueba_->prueba_id).Bind(QStringLiteral(":tipo"), tipoCarrera).Exec();
        std::vector<TListaClasificacion> porRonda;
        std::vector<int> numeros;
        while (q.Next()) {
            auto r = std::make_unique<TResultadoCarrera>();
            r->LeerRegistro(q);
            // Relies on the query's order by numero_carrera: a new list starts when the number
            // changes, so unsorted rows would split a round in several. `numeros` and `porRonda`
            // grow together and share their index.
            if (numeros.empty() || numeros.back() != r->numero_carrera) {
                numeros.push_back(r->numero_carrera);
                porRonda.emplace_back();
            }
            porRonda.back().Add(std::move(r));
        }
        // Ends the first statement before the loop below runs others on the same connection.
        q.Finish();
        for (size_t i = 0; i < porRonda.size(); ++i) {
            TListaClasificacion &lista = porRonda[i];
            Clasificar(lista, etapa);
            QuitarRepetidos(lista);
            QStringList series;
            // The run ids of the round, by group; they are also the names of the files written by
            // GenerarJsonSerie, so a reader can go from round to run.
            SqlQuery c(datos_.DB(), QStringLiteral("SELECT carrera_id FROM CARRERA WHERE prueba_id=:prueba AND "
                                                   "tipo_carrera=:tipo AND numero_carrera=:numero ORDER BY grupo"));
            c.Bind(QStringLiteral(":prueba"), prueba_->prueba_id)
                .Bind(QStringLiteral(":tipo"), tipoCarrera)
                .Bind(QStringLiteral(":numero"), numeros[i])
                .Exec();
            while (c.Next())
                series << QString::number(c.Value(0).toInt());
            rondas << QStringLiteral("{\"number\":%1,\"classification\":%2,\"runs\":[%3]}")
                          .arg(numeros[i])
                          .arg(JsonFilas(lista, modo, tipoCarrera == 1, numeros[i], &general,
                                         tipoCarrera == 1 ? PuntosJson::Series : PuntosJson::Resultado),
                               series.join(QStringLiteral(", ")));
        }
    } catch (const std::exception &e) {
        LogGestor(QStringLiteral("GenerarJsonPrueba: ") + QString::fromUtf8(e.what()));
        // One failure drops the rounds already built as well, and the rest of the race's file is
        // still made.
        return QStringLiteral("[]");
    }
    return QLatin1Char('[') + rondas.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Reloads the object's own stage lists as it goes, so it isn't const. Each stage is loaded before
// its rows and rounds are written, because both read that list.
QString ResultadosPrueba::JsonPrueba()
{
    const TPrueba &p = *prueba_;
    // Names appear only here; the classifications refer to a driver by "racerid", which matches
    // this "id".
    QStringList pilotos;
    for (const TInscripcion *e : Inscripciones)
        pilotos << QStringLiteral("{\"id\":%1,\"name\":%2,\"alias\":%3,\"club\":%4}")
                       .arg(e->piloto_id)
                       .arg(Texto(e->nombre), Texto(e->nick), Texto(e->club));

    auto booleano = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };

    TListaClasificacion &premangas = *ListasEtapa.at(0);
    CargarClasificacion(&premangas, EtapaPremangas);
    const QString prequalify = QStringLiteral("{\"points\":false,\"classification\":%1,\"classificationType\":1,\"rounds\":%2}")
                                   .arg(JsonFilas(premangas, 1, false, 0, nullptr, PuntosJson::Ninguno),
                                        JsonRondas(4, EtapaPremangas, 1, premangas));

    CargarClasificacion(&ClasificacionMangas, EtapaMangas);
    const int modoMangas = p.tipo_clasificacion_mangas;
    // Only a merge by points gives the heats' results points of their own: the others hold the race's.
    const bool porPuntosMangas = p.tipo_clasificacion_series_mangas == 2 && !ModoSlot();
    // The rounds come from runs of type 2 in the Q format and of type 0 otherwise.
    const QString qualify =
        QStringLiteral("{\"points\":%1,\"classification\":%2,\"classificationType\":%3,\"rounds\":%4}")
            .arg(booleano(p.tipo_clasificacion_series_mangas == 2),
                 JsonFilas(ClasificacionMangas, modoMangas, false, 0, nullptr,
                           porPuntosMangas ? PuntosJson::Resultado : PuntosJson::Ninguno))
            .arg(modoMangas)
            .arg(JsonRondas(EsFormatoQ() ? 2 : 0, EtapaMangas, modoMangas, ClasificacionMangas));

    CargarClasificacion(&ClasificacionFinales, EtapaFinales);
    const int modoFinales = p.tipo_clasificacion_final;
    // The points here are those of the entry and not of the result row, and the rows restart their
    // differences in each group.
    const QString mains =
        QStringLiteral("{\"points\":%1,\"tripleA\":%2,\"classification\":%3,\"classificationType\":%4,\"rounds\":%5}")
            .arg(booleano(p.tipo_clasificacion_series_finales == 2), booleano(p.Formato_final == 1),
                 JsonFilas(ClasificacionFinales, modoFinales, true, 0, nullptr, PuntosJson::Prueba))
            .arg(modoFinales)
            .arg(JsonRondas(1, EtapaFinales, modoFinales, ClasificacionFinales));

    // "championashipid" is spelt as the results service reads it: the key is theirs, not a typo to mend here.
    return QStringLiteral("{\"eventid\":%1,\"championashipid\":%2,\"class\":%3,\"racers\":[%4],\"prequalify\":%5,"
                          "\"qualify\":%6,\"mains\":%7}")
        .arg(p.prueba_id)
        .arg(std::max(p.campeonato_id, 0))
        .arg(Texto(NombreClaseDe(p.clase_id)), pilotos.join(QLatin1Char(',')), prequalify, qualify, mains);
}

// Unlike GenerarJsonSerie, errors reach the caller, a race without a folder included, and the file
// is written without comparing it with the old one.
void ResultadosPrueba::GenerarJsonPrueba(const QString &fichero)
{
    TPrueba &p = *prueba_;
    if (p.guid_code.isNull())
        p.Grabar();
    // A name given by the caller is used as it stands, and then the race needs no folder.
    QString destino = fichero;
    if (destino.isEmpty()) {
        const QString carpeta = CarpetaPruebaCreada(p);
        if (carpeta.isEmpty())
            throw platform::Exception(QStringLiteral("The race has no folder"));
        destino = QDir(carpeta).filePath(QStringLiteral("race.%1.json").arg(p.prueba_id));
    }
    GrabarFicheroUTF8(destino, JsonPrueba() + QStringLiteral("\r\n"));
}

}  // namespace manager
