/*
 * These tests check the JSON texts written for a single run and for a whole race against stored
 * results, golden files and jq queries. The fixture fills the database with entries and result
 * rows, and for runs with laps it also writes a race file and a lap file side by side. A
 * ResultadosPrueba view is then opened on that race, and selecting a node or calling a generator
 * produces the JSON. Most checks therefore depend on order: the data is stored first, the view is
 * opened or told to act next, and the output is read back from disk or from the returned text
 * last.
 */
#include "FicheroSerie.h"
#include "Jq.h"
#include "ModeloCarreraTestSupport.h"
#include "PruebaTestSupport.h"
#include "ResultadosPrueba.h"
#include "TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using manager::NodoCarrera;
using manager::ResultadosPrueba;
using manager::TSerie;
using testsupport::Jq;

// A file that cannot be opened yields a text holding its path instead of an empty string. A
// missing output and a missing golden file therefore still compare as different, and the failure
// message shows which one is absent.
QString Leer(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(fichero);
    return QString::fromUtf8(f.readAll());
}

QString Golden(const QString &nombre) { return Leer(QStringLiteral(KOLVAR_MEETING_FIXTURES "/") + nombre); }

// A lap line of a session lap file: car, name, lap, race time and lap time in ms.
QString LineaVuelta(int coche, int vuelta, qint64 total, qint64 tiempo)
{
    // Builds HH:MM:SS.mmm with zero padding, for example 196500 ms gives 00:03:16.500. The
    // divisions are integer ones, so each unit drops the remainder that the next smaller unit then
    // shows.
    auto hora = [](qint64 ms) {
        return QStringLiteral("%1:%2:%3.%4")
            .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    // The race time keeps its hours, while mid(3) cuts the leading "HH:" from the lap time, so
    // 61000 ms becomes 01:01.000. A lap of an hour or more would lose its hours here. The fields
    // are separated by tabs and the name is padded to 20 characters.
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\tA\tRnk 0\tN\t0")
        .arg(QString::number(coche), QStringLiteral("Coche").leftJustified(20), QString::number(vuelta), hora(total),
             hora(tiempo).mid(3));
}

class JsonCarreraTest : public testsupport::ModeloCarrera {
protected:
    // One row of RESULTADO_CARRERA, filled by position in the braces, so the order of the fields
    // matters to every caller. The heat goes in grupo and the leg in serie. Times are in
    // milliseconds, and the last two may be left out, which stores a mean and deviation of 0.
    struct Fila {
        int inscripcion, tipo, grupo, serie, posicion, vueltas;
        qint64 total, mejor, medio = 0, desviacion = 0;
    };
    void Grabar(const Fila &f)
    {
        platform::SqlExec(db(),
                          QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, posicion, "
                                         "numero_vueltas, tiempo_total, tiempo_mejor, tiempo_medio, desviacionstd) VALUES "
                                         "(:i, :t, :g, :n, :p, :v, :tt, :m, :me, :d)"),
                          {{QStringLiteral(":i"), f.inscripcion},
                           {QStringLiteral(":t"), f.tipo},
                           {QStringLiteral(":g"), f.grupo},
                           {QStringLiteral(":n"), f.serie},
                           {QStringLiteral(":p"), f.posicion},
                           {QStringLiteral(":v"), f.vueltas},
                           {QStringLiteral(":tt"), f.total},
                           {QStringLiteral(":m"), f.mejor},
                           {QStringLiteral(":me"), f.medio},
                           {QStringLiteral(":d"), f.desviacion}});
    }
    // Only the id is returned, so callers see the race through the database. That is why changes
    // made by ajustar are saved before returning: a view opened later by id would otherwise depend
    // on settings that were never stored.
    int NuevaPrueba(const std::function<void(manager::TPrueba &)> &ajustar = {})
    {
        auto p = Prueba(QStringLiteral("Open"));
        if (ajustar) {
            ajustar(*p);
            p->Grabar();
        }
        return p->prueba_id;
    }
    manager::TInscripcion *Entrada(int prueba, const QString &nombre, int manga, int slot)
    {
        // The transponder is derived from the entry's id, which exists only once the entry has
        // been created, so a second save is needed. Adding 100 to a unique id keeps the
        // transponders distinct within a test.
        auto *e = Inscribir(prueba, Piloto(nombre), 1, manga, slot);
        e->transponder = QString::number(100 + e->inscripcion_id);
        e->Grabar(db());
        return e;
    }
    std::unique_ptr<ResultadosPrueba> Abrir(int prueba)
    {
        // Each call builds a new view and loads it, so rows inserted before the call are part of
        // it. Nodes and runs reached through the view are used only while the view lives.
        auto r = std::make_unique<ResultadosPrueba>(*datos, prueba);
        r->Recargar();
        return r;
    }
    // The node of run `serie` of heat `manga` of the qualifying heats.
    static NodoCarrera *NodoSerie(const ResultadosPrueba &r, int manga, int serie)
    {
        return r.BuscarNodo([&](const NodoCarrera &n) {
            // SerieNodo is tested first because a node may hold no run. The type is compared as
            // well, since a final can have the same heat and run numbers as a qualifying run.
            return n.SerieNodo && n.SerieNodo->Manga.tipo_carrera == 0 && n.SerieNodo->Manga.numero == manga &&
                   n.SerieNodo->numero_carrera == serie;
        });
    }
    // Shows the run, which writes its file; the file's path.
    static QString Mostrar(ResultadosPrueba &r, NodoCarrera &nodo)
    {
        // The selection has to come first, because it is what writes the file. FicheroSerieJson
        // only works out the path, and another test relies on it leaving the disk untouched.
        r.Seleccionar(&nodo);
        return r.FicheroSerieJson(*nodo.SerieNodo);
    }
    // Text that is not valid JSON gives an empty object here, whose fields read as defaults such
    // as 0 or an empty string. Validity is therefore tested separately, through Jq.
    static QJsonObject Objeto(const QString &texto) { return QJsonDocument::fromJson(texto.toUtf8()).object(); }

    // A heat of three drivers: Ana (two best laps), Luis (best lap over a minute), Eva (no laps); the race file
    // also names an entry that was deleted.
    struct Manga {
        int prueba;
        manager::TInscripcion *ana, *luis, *eva;
    };
    Manga MangaConVueltas()
    {
        Manga m;
        m.prueba = NuevaPrueba();
        m.ana = Entrada(m.prueba, QStringLiteral("Ana"), 1, 1);
        m.luis = Entrada(m.prueba, QStringLiteral("Luis"), 1, 2);
        m.eva = Entrada(m.prueba, QStringLiteral("Eva"), 1, 3);
        // The mean and deviation match the laps written to the lap file, cut to whole
        // milliseconds. Ana's 59000, 61000 and 59000 add up to 179000, with a mean of 59666.67 and
        // a population deviation of 942.8, stored as 59666 and 942. Luis's 65000, 66000 and 65500
        // give 65500 and 408.
        Grabar({m.ana->inscripcion_id, 0, 1, 1, 1, 3, 179000, 59000, 59666, 942});
        Grabar({m.luis->inscripcion_id, 0, 1, 1, 2, 3, 196500, 65000, 65500, 408});
        Grabar({m.eva->inscripcion_id, 0, 1, 1, 3, 0, 0, 0});
        // A view is opened just to learn the run and the name of its race file. The run belongs to
        // this local view, so the file name is taken before the function ends.
        auto r = Abrir(m.prueba);
        const TSerie &serie = *NodoSerie(*r, 1, 1)->SerieNodo;
        const QString rcf = manager::NombreFicheroSerie(*r, manager::CarpetaPruebaCreada(r->Prueba()), serie);
        // Luis is listed before Ana although his car number is higher, so the order of the lines
        // is neither the car order nor the finishing order. Code that takes the grid or the result
        // from line order alone would be noticed.
        platform::SaveUnicodeLines(rcf, {QStringLiteral("race: Open"),
                                         QStringLiteral("car: 2 %1 0 0 Luis").arg(m.luis->inscripcion_id),
                                         QStringLiteral("car: 1 %1 0 0 Ana").arg(m.ana->inscripcion_id),
                                         QStringLiteral("car: 3 %1 0 0 Eva").arg(m.eva->inscripcion_id),
                                         QStringLiteral("car: 4 9999 0 0 Nadie")});
        GrabarVueltas(rcf, 1, 2);
        return m;
    }
    // The session lap file beside race file `rcf`: Ana's three laps as car `ana`, Luis's as car `luis`.
    static void GrabarVueltas(const QString &rcf, int ana, int luis)
    {
        // The last three characters of the path are replaced, so rcf must end in a three-letter
        // extension. Race times are running totals: Ana's second lap is 120000 - 59000 = 61000.
        // Each car starts with a lap 0 line, which is no real lap, and the cars' lines are
        // interleaved as in a live session. An existing lap file is replaced.
        platform::SaveTextLines(rcf.left(rcf.size() - 3) + QStringLiteral("dat"),
                                {LineaVuelta(ana, 0, 0, 0), LineaVuelta(luis, 0, 0, 0), LineaVuelta(ana, 1, 59000, 59000),
                                 LineaVuelta(luis, 1, 65000, 65000), LineaVuelta(ana, 2, 120000, 61000),
                                 LineaVuelta(luis, 2, 131000, 66000), LineaVuelta(ana, 3, 179000, 59000),
                                 LineaVuelta(luis, 3, 196500, 65500), QStringLiteral("-1")},
                                platform::TextEncoding::Utf8);
    }
};

TEST_F(JsonCarreraTest, RunFileListsGridClassificationAndLaps)
{
    const Manga m = MangaConVueltas();
    auto r = Abrir(m.prueba);
    NodoCarrera *nodo = NodoSerie(*r, 1, 1);
    const QString fichero = Mostrar(*r, *nodo);
    EXPECT_EQ(QFileInfo(fichero).fileName(), QStringLiteral("%1.json").arg(nodo->SerieNodo->carrera_id));
    EXPECT_EQ(Leer(fichero), Golden(QStringLiteral("serie.json")));
    // Checked beside the golden file: the fastest lap by time, the laps of a driver without any, valid JSON.
    const QJsonObject o = Objeto(Leer(fichero));
    // Compared as text, "01:05.000" would sort before "59.000", so this value holds only if the
    // fastest lap is chosen by its time.
    EXPECT_EQ(o[QStringLiteral("bestlap")].toString(), QStringLiteral("59.000"));
    // Index 2 is Eva, third in the stored positions. She must still be listed, with an empty laps
    // array.
    EXPECT_EQ(o[QStringLiteral("classification")].toArray()[2].toObject()[QStringLiteral("laps")].toArray().size(), 0);
    EXPECT_FALSE(Jq(QStringLiteral("."), Leer(fichero)).startsWith(QStringLiteral("ERROR")));
}

// Entries with race numbers: the timing program numbers their cars by them, not by their lines in the race file,
// so the lap file holds Ana as car 7 and Luis as car 8 while the race file lists them as cars 1 and 2.
TEST_F(JsonCarreraTest, LapsAreFoundByTheEntrysRaceNumber)
{
    const Manga m = MangaConVueltas();
    const std::pair<manager::TInscripcion *, int> dorsales[] = {{m.ana, 7}, {m.luis, 8}, {m.eva, 9}};
    // The race numbers are saved to the database before the view is opened, so that the view and
    // the lap lookup work with 7, 8 and 9.
    for (const auto &[e, dorsal] : dorsales) {
        e->dorsal = dorsal;
        e->Grabar(db());
    }
    auto r = Abrir(m.prueba);
    NodoCarrera *nodo = NodoSerie(*r, 1, 1);
    const QString rcf = manager::NombreFicheroSerie(*r, r->Prueba().Carpeta(), *nodo->SerieNodo);
    // Overwrites the lap file left by MangaConVueltas, which used cars 1 and 2. Those numbers no
    // longer occur in it, so a lookup by race file line would find no laps at all.
    GrabarVueltas(rcf, 7, 8);
    const QString texto = Leer(Mostrar(*r, *nodo));
    // Each driver's laps are joined into one string to compare them in order. Times under a minute
    // are written without minutes and longer ones with them, hence 59.000 beside 01:01.000. The
    // racerid is the driver's id, not that of the entry.
    EXPECT_EQ(Jq(QStringLiteral("[.classification[] | [.racerid, (.laps | map(.v) | join(\" \"))]]"), texto),
              QStringLiteral("[[%1,\"59.000 01:01.000 59.000\"],[%2,\"01:05.000 01:06.000 01:05.500\"],[%3,\"\"]]")
                  .arg(m.ana->piloto_id)
                  .arg(m.luis->piloto_id)
                  .arg(m.eva->piloto_id));
}

// A run shown before it was raced gets its file; once its results change, showing it again writes it anew, and an
// unchanged run leaves its file alone.
TEST_F(JsonCarreraTest, ARunFileFollowsItsResults)
{
    const Manga m = MangaConVueltas();
    auto r = Abrir(m.prueba);
    NodoCarrera *nodo = NodoSerie(*r, 1, 1);
    // Launched: only blank rows.
    const QString resultados = QStringLiteral("UPDATE RESULTADO_CARRERA SET numero_vueltas=:v, tiempo_total=:v, tiempo_mejor=:v, "
                                              "tiempo_medio=:v, desviacionstd=:v WHERE inscripcion_id=:i");
    // Eva's row already holds zeros, so blanking Ana's and Luis's is enough to make the run look
    // unraced.
    for (const auto *e : {m.ana, m.luis})
        platform::SqlExec(db(), resultados, {{QStringLiteral(":v"), 0}, {QStringLiteral(":i"), e->inscripcion_id}});
    const QString fichero = Mostrar(*r, *nodo);
    EXPECT_EQ(Objeto(Leer(fichero))[QStringLiteral("lapcount")].toInt(), 0);

    // Raced: the timing program stored the results.
    platform::SqlExec(db(), QStringLiteral("DELETE FROM RESULTADO_CARRERA"));
    Grabar({m.ana->inscripcion_id, 0, 1, 1, 1, 3, 179000, 59000, 59666, 942});
    Grabar({m.luis->inscripcion_id, 0, 1, 1, 2, 3, 196500, 65000, 65500, 408});
    Grabar({m.eva->inscripcion_id, 0, 1, 1, 3, 0, 0, 0});
    // The node is already the selected one, so selecting it again must still compare the stored
    // results with the file. Skipping the work because the selection did not change would leave
    // the blank version on disk.
    r->Seleccionar(nodo);
    EXPECT_EQ(Leer(fichero), Golden(QStringLiteral("serie.json")));

    // Shown again unchanged: the file is not written.
    const QDateTime antes(QDate(2020, 1, 1), QTime(12, 0));
    {
        // ReadWrite opens the file without emptying it, and setFileTime needs an open file. The
        // inner block closes it before the run is shown again. Setting the time back to 2020 makes
        // any later write visible without waiting for the clock to move on.
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(antes, QFileDevice::FileModificationTime));
    }
    r->Seleccionar(nodo);
    EXPECT_EQ(QFileInfo(fichero).lastModified(), antes);

    // "Regenerar información de carrera" writes every file whatever it holds.
    platform::SaveTextLines(fichero, {QStringLiteral("kept")}, platform::TextEncoding::Utf8);
    // With nothing selected, the rewrite cannot come from showing the run. The placeholder text
    // must be replaced by the full content, the race file must exist too, and afterwards the
    // RegenerarJson flag is down and the selection still empty.
    r->Seleccionar(nullptr);
    r->RegenerarJsonCarrera();
    EXPECT_EQ(Leer(fichero), Golden(QStringLiteral("serie.json")));
    EXPECT_TRUE(QFileInfo::exists(QDir(r->Prueba().Carpeta()).filePath(QStringLiteral("race.%1.json").arg(m.prueba))));
    EXPECT_FALSE(r->RegenerarJson);
    EXPECT_EQ(r->Seleccionado(), nullptr);
}

// The run's file from what is stored, whatever the page shows, and for a race that has no window.
TEST_F(JsonCarreraTest, ARunFileIsWrittenByItsIdWithOrWithoutTheRacesView)
{
    const Manga m = MangaConVueltas();
    auto r = Abrir(m.prueba);
    const int carreraId = NodoSerie(*r, 1, 1)->SerieNodo->carrera_id;
    // Only the path is asked for. Neither this call nor selecting the heats' classification may
    // create the file, which the assertion below confirms before the run is written by its id.
    const QString fichero = r->FicheroSerieJson(*NodoSerie(*r, 1, 1)->SerieNodo);
    r->Seleccionar(r->NodoDeLista(&r->ClasificacionMangas));
    ASSERT_FALSE(QFileInfo::exists(fichero));
    EXPECT_TRUE(r->GenerarJsonSerie(carreraId));
    EXPECT_EQ(Leer(fichero), Golden(QStringLiteral("serie.json")));
    // No run has this id, so the call must report failure instead of success.
    EXPECT_FALSE(r->GenerarJsonSerie(carreraId + 1000));

    // The first file is removed so that the next comparison cannot pass on what it left behind.
    // Then the view is destroyed, and the free function has to manage with the data and the two
    // ids alone.
    QFile::remove(fichero);
    r.reset();
    EXPECT_TRUE(manager::EscribirJsonSerie(*datos, m.prueba, carreraId));
    EXPECT_EQ(Leer(fichero), Golden(QStringLiteral("serie.json")));
    EXPECT_FALSE(manager::EscribirJsonSerie(*datos, m.prueba, carreraId + 1000));
}

// A result disqualified or edited by hand writes its run's file again, whatever the page shows.
TEST_F(JsonCarreraTest, AResultChangedByHandWritesItsRunsFile)
{
    const Manga m = MangaConVueltas();
    auto r = Abrir(m.prueba);
    testsupport::ServiciosFalsos servicios;
    r->FijarServicios(&servicios);
    const QString fichero = Mostrar(*r, *NodoSerie(*r, 1, 1));
    // Moves the page away from the run, so the later updates of its file cannot be explained by
    // the run being shown.
    r->Seleccionar(r->NodoDeLista(&r->ClasificacionMangas));
    // The file is read again on each call, so the same helper gives the state before and after a
    // change.
    const auto filas = [&] { return Objeto(Leer(fichero))[QStringLiteral("classification")].toArray(); };
    const auto vueltas = [&](const manager::TInscripcion *e) {
        for (const QJsonValue &f : filas())
            if (f.toObject()[QStringLiteral("racerid")].toInt() == e->piloto_id)
                return f.toObject()[QStringLiteral("lapcount")].toInt();
        // A driver missing from the classification gives -1, which keeps that case apart from a
        // driver listed with 0 laps.
        return -1;
    };
    ASSERT_EQ(filas().first().toObject()[QStringLiteral("racerid")].toInt(), m.ana->piloto_id);

    // Ana drops from first to last, behind even Eva, who has no laps. The order becomes Luis, Eva,
    // Ana, and only Ana is marked.
    ASSERT_TRUE(r->CambiarDescalificacion(m.ana->inscripcion_id, *NodoSerie(*r, 1, 1)->SerieNodo));
    EXPECT_EQ(filas().first().toObject()[QStringLiteral("racerid")].toInt(), m.luis->piloto_id);
    EXPECT_EQ(Jq(QStringLiteral("[.classification[] | [.racerid, .disqualified]]"), Leer(fichero)),
              QStringLiteral("[[%1,false],[%2,false],[%3,true]]").arg(m.luis->piloto_id).arg(m.eva->piloto_id).arg(m.ana->piloto_id));

    // Eva's laps typed in.
    ASSERT_EQ(vueltas(m.eva), 0);
    // Stands in for the user's input in the edit dialog. The time is a fraction of a day here,
    // unlike the milliseconds of the inserted rows: 240 seconds over 86400 is four minutes, or one
    // minute for each of the four laps.
    servicios.editarResultado = [](manager::TResultadoCarrera &resultado) {
        resultado.numero_vueltas = 4;
        resultado.tiempo_total = 240.0 / 86400;  // days
    };
    ASSERT_TRUE(r->EditarResultado(*m.eva, *NodoSerie(*r, 1, 1)->SerieNodo));
    EXPECT_EQ(vueltas(m.eva), 4);
}

TEST_F(JsonCarreraTest, RaceFileMatchesGolden)
{
    const int p = NuevaPrueba([](manager::TPrueba &x) { x.num_series_por_manga = 2; });
    auto *ana = Entrada(p, QStringLiteral("Ana"), 1, 1);
    auto *luis = Entrada(p, QStringLiteral("Luis"), 1, 2);
    auto *eva = Entrada(p, QStringLiteral("Eva"), 2, 1);
    // Two legs of qualifying; Luis raced twice in leg 1 (moved between heats): his better row stays.
    Grabar({ana->inscripcion_id, 0, 1, 1, 1, 10, 400000, 38000, 40000, 2000});
    // This row, 9 laps in heat 1, is the one that counts for Luis in leg 1. His 8 laps in heat 2
    // below are the worse result.
    Grabar({luis->inscripcion_id, 0, 1, 1, 2, 9, 401000, 39000, 44555, 0});
    Grabar({eva->inscripcion_id, 0, 2, 1, 1, 10, 399000, 37500, 39900, 1000});
    Grabar({luis->inscripcion_id, 0, 2, 1, 2, 8, 402000, 39500, 50250, 0});
    Grabar({ana->inscripcion_id, 0, 1, 2, 2, 9, 400500, 38500, 44500, 0});
    Grabar({luis->inscripcion_id, 0, 1, 2, 1, 10, 398000, 37000, 39800, 500});
    auto r = Abrir(p);
    r->GenerarJsonPrueba();
    const QString fichero = QDir(r->Prueba().Carpeta()).filePath(QStringLiteral("race.%1.json").arg(p));
    EXPECT_EQ(Leer(fichero), Golden(QStringLiteral("race.json")));
    // Leg 1 has two runs and four rows but only three classified drivers, because Luis is counted
    // once. The first value is 0 for a race created without a championship.
    EXPECT_EQ(Jq(QStringLiteral("[.championashipid, (.qualify.rounds[0].runs | length), (.qualify.rounds[0].classification | length)]"),
                 Leer(fichero)),
              QStringLiteral("[0,2,3]"));
}

TEST_F(JsonCarreraTest, ConsistencyUsesAFixedPointOrNull)
{
    const int p = NuevaPrueba();
    auto *ana = Entrada(p, QStringLiteral("Ana"), 1, 1);
    auto *luis = Entrada(p, QStringLiteral("Luis"), 1, 2);
    // Consistency is one minus deviation over mean: 2000 / 40000 is 5%, which gives 95.00% with
    // two decimals. Luis's deviation of 0 must give null, not a perfect 100%.
    Grabar({ana->inscripcion_id, 0, 1, 1, 1, 10, 400000, 38000, 40000, 2000});
    Grabar({luis->inscripcion_id, 0, 1, 1, 2, 9, 401000, 39000, 44555, 0});
    auto r = Abrir(p);
    const QString texto = r->JsonPrueba();
    EXPECT_EQ(Jq(QStringLiteral("[.qualify.rounds[0].classification[].consistency]"), texto),
              QStringLiteral("[\"95.00%\",null]"));
}

// Finals merged by the points of their runs, after a protest: Luis, first over the line, disqualified. The finals'
// entries carry the race points the standings take (stored by the finals classification), a round's rows the points
// of the run, which a disqualified run does not score; the qualifying entries carry their own points only when the
// heats are merged by points. Every row says whether it is disqualified.
TEST_F(JsonCarreraTest, EachStageCarriesItsOwnPointsAndMarksADisqualification)
{
    // Creates a points table and returns its id. Positions start at 1, since the counter is raised
    // before it is used, and the first value names the table, which keeps the two tables apart.
    auto tabla = [this](std::initializer_list<int> puntos) {
        const int id = datos->CrearPuntuacion(QStringLiteral("Tabla %1").arg(*puntos.begin()), int(puntos.size()));
        int posicion = 0;
        for (int p : puntos)
            datos->GrabarPuntosPosicion(id, ++posicion, p);
        return id;
    };
    const int finales = tabla({160, 150, 140});
    const int mangas = tabla({10, 8, 6});
    // The heats are merged by points only in the second pass, with the value 2. Everything else
    // stays the same, so the two passes isolate the effect on the qualifying points.
    for (const int seriesMangas : {0, 2}) {
        SCOPED_TRACE(seriesMangas);
        const int p = NuevaPrueba([&](manager::TPrueba &x) {
            x.series_final = 1;
            x.series_final_puntuan = 1;
            x.tipo_clasificacion_series_finales = 2;
            x.puntuacion_series_finales = finales;
            x.num_series_por_manga = 1;
            x.series_mangas_puntuan = 1;
            x.tipo_clasificacion_series_mangas = seriesMangas;
            x.puntuacion_series_mangas = mangas;
        });
        // Luis has the most laps in the final, 21, yet is stored third with 0 points because of
        // his disqualification. The points of 20, 0 and 18 appear in neither table, apart from the
        // zero, so they can only come from the entry.
        const struct {
            const char *nombre;
            int vueltasManga, vueltasFinal, posicionFinal, puntos;
            bool descalificado;
        } pilotos[] = {{"Ana", 10, 20, 1, 20, false}, {"Luis", 9, 21, 3, 0, true}, {"Eva", 8, 19, 2, 18, false}};
        QStringList esperado(3), ronda(3);
        for (const auto &x : pilotos) {
            // The pass number is added to the name, giving Ana0 and Ana2, so each pass works with
            // its own drivers.
            auto *e = Entrada(p, QString::fromLatin1(x.nombre) + QString::number(seriesMangas), 1, 1);
            e->final = 1;
            e->puntos = x.puntos;
            e->Grabar(db());
            e->InsertarFinal(db(), 1, 0, x.posicionFinal);
            // The qualifying position follows from the laps: 11 - 10 = 1 for Ana, 2 for Luis with
            // 9 and 3 for Eva with 8.
            Grabar({e->inscripcion_id, 0, 1, 1, 11 - x.vueltasManga, x.vueltasManga, 400000, 38000});
            Grabar({e->inscripcion_id, 1, 1, 1, x.posicionFinal, x.vueltasFinal, 400000, 38000});
            // Only the row of the final (type 1) is marked. Luis's qualifying row stays as it was,
            // which the last check of the loop depends on.
            platform::SqlExec(db(), QStringLiteral("UPDATE RESULTADO_CARRERA SET descalificado=:d WHERE inscripcion_id=:i AND tipo_carrera=1"),
                              {{QStringLiteral(":d"), int(x.descalificado)}, {QStringLiteral(":i"), e->inscripcion_id}});
            esperado[x.posicionFinal - 1] = QStringLiteral("[%1,%2,%3]").arg(e->piloto_id).arg(x.puntos).arg(x.descalificado ? "true" : "false");
            // The formula repeats the finals table: 170 - 10 * position gives 160, 150 and 140.
            // Luis would score 140 for third place but gets 0. Indexing by position - 1 puts the
            // expected rows in finishing order, not in the order of the pilotos array.
            ronda[x.posicionFinal - 1] = QStringLiteral("[%1,%2,%3]")
                                             .arg(e->piloto_id)
                                             .arg(x.descalificado ? 0 : 170 - 10 * x.posicionFinal)
                                             .arg(x.descalificado ? "true" : "false");
        }
        const QString texto = Abrir(p)->JsonPrueba();
        EXPECT_EQ(Jq(QStringLiteral("[.mains.classification[] | [.racerid, .points, .disqualified]]"), texto),
                  QLatin1Char('[') + esperado.join(QLatin1Char(',')) + QLatin1Char(']'));
        EXPECT_EQ(Jq(QStringLiteral("[.mains.rounds[0].classification[] | [.racerid, .points, .disqualified]]"), texto),
                  QLatin1Char('[') + ronda.join(QLatin1Char(',')) + QLatin1Char(']'));
        // The heats' table gives 10, 8 and 6 when they are merged by points. In the other mode the
        // points must be 0, even though the same table is assigned to the race.
        EXPECT_EQ(Jq(QStringLiteral("[.qualify.classification[].points]"), texto),
                  seriesMangas == 2 ? QStringLiteral("[10,8,6]") : QStringLiteral("[0,0,0]"));
        EXPECT_EQ(Jq(QStringLiteral("[.qualify.classification[].disqualified]"), texto), QStringLiteral("[false,false,false]"));
    }
}

TEST_F(JsonCarreraTest, NamesWithQuotesBackslashesAndControlCharactersStayValidJson)
{
    // Combines a quote, a backslash, the control character 1 and a tab. JSON does not allow any of
    // them unescaped inside a string.
    const QString raro = QStringLiteral("Ana \"la\" \\ R\x01\tx");
    const Manga m = MangaConVueltas();
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nombre=:n, Nick=:n, Club=:n WHERE piloto_id=:p"),
                      {{QStringLiteral(":n"), raro}, {QStringLiteral(":p"), m.ana->piloto_id}});
    auto r = Abrir(m.prueba);
    const QString serie = Leer(Mostrar(*r, *NodoSerie(*r, 1, 1)));
    EXPECT_FALSE(Jq(QStringLiteral("."), serie).startsWith(QStringLiteral("ERROR"))) << serie.toStdString();
    const QString prueba = r->JsonPrueba();
    // Parsing must give back exactly the stored name, so dropping or replacing the awkward
    // characters would fail even if the JSON were valid.
    EXPECT_EQ(Objeto(prueba)[QStringLiteral("racers")].toArray()[0].toObject()[QStringLiteral("name")].toString(), raro);
    EXPECT_FALSE(Jq(QStringLiteral("."), prueba).startsWith(QStringLiteral("ERROR")));
}

TEST_F(JsonCarreraTest, ARaceWithoutGuidIsSavedBeforeItsFileIsWritten)
{
    const int p = NuevaPrueba();
    platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET guid_code=NULL WHERE prueba_id=:p"), {{QStringLiteral(":p"), p}});
    auto r = Abrir(p);
    // Confirms that the loaded race really lacks its code. Without this, the later check could
    // pass without anything having been generated.
    ASSERT_TRUE(r->Prueba().guid_code.isNull());
    r->GenerarJsonPrueba();
    EXPECT_FALSE(r->Prueba().guid_code.isNull());
    // Looks at the stored row as well, because a code set only in memory would be lost and could
    // differ the next time the file is written.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM PRUEBA WHERE prueba_id=:p AND guid_code IS NOT NULL"),
                    {{QStringLiteral(":p"), p}}),
              1);
}

TEST_F(JsonCarreraTest, NextRunAfterAFinishedHeat)
{
    const int p = NuevaPrueba([](manager::TPrueba &x) { x.num_series_por_manga = 3; });
    // One driver in each heat is enough for heats 1 to 3 to have runs, with three legs each.
    for (int manga = 1; manga <= 3; ++manga)
        Entrada(p, QStringLiteral("P%1").arg(manga), manga, 1);
    auto r = Abrir(p);
    struct Caso {
        // Within a leg the heats run from the highest number down to 1, then the next leg starts
        // again at the highest. So 3/1 is followed by 2/1 and 1/1 by 3/2. After 1/3, the last run,
        // there is none, written as 0/0.
        int manga, serie, siguienteManga, siguienteSerie;
    } casos[] = {{3, 1, 2, 1}, {2, 1, 1, 1}, {1, 1, 3, 2}, {3, 2, 2, 2}, {1, 2, 3, 3}, {1, 3, 0, 0}};
    for (const Caso &c : casos) {
        const TSerie *s = r->SiguienteSerie(0, c.manga, c.serie);
        const QString obtenido = s ? QStringLiteral("%1/%2").arg(s->Manga.numero).arg(s->numero_carrera) : QStringLiteral("0/0");
        EXPECT_EQ(obtenido, QStringLiteral("%1/%2").arg(c.siguienteManga).arg(c.siguienteSerie))
            << "after heat " << c.manga << " leg " << c.serie;
    }
    // Heat 4 does not exist, so there is no run to continue from and the result is null, not the
    // first run.
    EXPECT_EQ(r->SiguienteSerie(0, 4, 1), nullptr);
}

}  // namespace
