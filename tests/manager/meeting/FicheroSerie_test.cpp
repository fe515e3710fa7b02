/*
 * Checks the text files handed to the timing program for a run, for the registration session and
 * for free practice. Reunion or Carrera stores a race, Abrir loads it into a ResultadosPrueba, and
 * BuscarSerie picks a run by type, group number and leg. TFicheroSerie then turns the run into
 * lines or into a file, and Linea picks one line by its key. Entries and results have to be stored
 * before Abrir, which reads them. Writing a run also changes its row in CARRERA, so Escribir is
 * not a mere output step.
 */
#include "FicheroSerie.h"
#include "FicheroSesion.h"
#include "ManagerGlobal.h"
#include "PruebaTestSupport.h"
#include "SqlDate.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>

namespace {

using manager::ResultadosPrueba;
using manager::TFicheroSerie;
using manager::TSerie;

class FicheroSerieTest : public testsupport::PruebaVentana {
protected:
    // The fixture meeting: championship "Liga Norte" of class "Touring", race "Open de Primavera" with fixed GUIDs,
    // four entries in heat A and final A; leg 1 of heat A raced.
    int Reunion(const std::function<void(manager::TPrueba &)> &ajustar = {})
    {
        const int clase = int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO CLASE (nombre) VALUES ('Touring')")));
        // The class was inserted by plain SQL, so the shared class list is loaded again to include
        // it.
        timing::Clases.Cargar(db());
        manager::TCampeonato c;
        c.nombre = QStringLiteral("Liga Norte");
        c.clase_id = clase;
        // The GUIDs are fixed because they end up in files that are compared byte for byte; random
        // ones would differ from run to run.
        c.guid_code = QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"));
        c.Grabar(db());
        manager::TPrueba p(*datos, &c);
        p.nombre = QStringLiteral("Open de Primavera");
        p.guid_code = QUuid(QStringLiteral("{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}"));
        p.num_series_por_manga = 3;
        // The type beside a duration gives its unit: 0 is minutes, 1 is laps. The heats' 5 is
        // therefore written as 300 seconds and the finals' 15 as "15 laps".
        p.duracion_mangas = 5;
        p.tipo_duracion_mangas = 0;
        p.tipo_salida_mangas = 1;
        p.tiempo_entre_pilotos_mangas = 2;
        p.tiempo_max_lanzada_mangas = 15;
        p.inicio_automatico_mangas = 1;
        p.duracion_finales = 15;
        p.tipo_duracion_finales = 1;
        p.tipo_salida_final = 1;
        p.tiempo_entre_pilotos_finales = 10;
        p.tiempo_max_lanzada_finales = 20;
        p.tipo_clasificacion_final = 0;
        p.series_final = 1;
        p.tiempo_minimo_vuelta = 9;
        p.tiempo_max_ultima_vuelta = 30;
        p.duracion_entreno = 2;
        p.tipo_salida_entreno = 1;
        p.orden_salida_mangas = 0;
        p.Vueltas_rapidas_clasificacion_manga = 1;
        p.Vueltas_rapidas_clasificacion_final = 3;
        p.Vueltas_rapidas_metodo_final = 1;
        // The adjustment comes after the defaults, so it can override them, and before Grabar, so
        // it is in the database when Abrir loads the race.
        if (ajustar)
            ajustar(p);
        p.Grabar();
        // The entries differ on purpose in what they lack: Bob has no nick, transponder or
        // frequency, and Carla has a transponder but no nick. Changing a value here changes the
        // golden files.
        struct DatosPiloto {
            const char *nombre, *nick, *transponder;
            int frecuencia;
        } pilotos[] = {{"Ana Ruiz", "Anita", "101", 27}, {"Bob Lee", "", "", 0}, {"Carla Gil", "", "4102", 40},
                       {"Dani García", "Dani", "103", 35}};
        for (int i = 0; i < 4; ++i) {
            // The last three arguments are the stage (1 for the qualifying heats, 0 for
            // pre-qualifying), the heat and the starting place. All four go into heat 1, in places
            // 1 to 4.
            auto *e = Inscribir(p.prueba_id, Piloto(QString::fromUtf8(pilotos[i].nombre)), 1, 1, i + 1);
            platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nick=:n WHERE piloto_id=:p"),
                              {{QStringLiteral(":n"), QString::fromUtf8(pilotos[i].nick)}, {QStringLiteral(":p"), e->piloto_id}});
            e->transponder = QString::fromLatin1(pilotos[i].transponder);
            e->frecuencia = pilotos[i].frecuencia;
            // Race numbers run from 11 to 14 in the order of pilotos; Carla, at index 2, gets the
            // 13 that the practice test looks for.
            e->dorsal = 11 + i;
            e->final = 1;
            e->Grabar(db());
            e->InsertarFinal(db(), 1, 0, i + 1);
        }
        // Leg 1: Carla, Ana, Dani, Bob.
        const int orden[] = {2, 0, 3, 1};
        // Times are in milliseconds. First place gets 12 - 1 = 11 laps, a total of 301500, a best
        // lap of 21750 and number 41; fourth gets 8 laps, 306000, 22500 and 44. The best laps thus
        // rank the four as their places do.
        for (int pos = 1; pos <= 4; ++pos)
            Fila(inscripciones[size_t(orden[pos - 1])]->inscripcion_id, 1, pos, 12 - pos, 300000 + 1500 * pos, 21500 + 250 * pos, 40 + pos);
        return p.prueba_id;
    }
    void Fila(int inscripcion, int serie, int posicion, int vueltas, qint64 total, qint64 mejor, int corredor)
    {
        // Type 0 and group 1 are fixed, so the row belongs to heat A, and serie chooses the leg.
        // :m is used twice: the best time is stored as the average too.
        platform::SqlExec(db(),
                          QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, posicion, "
                                         "numero_vueltas, tiempo_total, tiempo_mejor, tiempo_medio, numero_corredor) VALUES "
                                         "(:i, 0, 1, :n, :p, :v, :t, :m, :m, :c)"),
                          {{QStringLiteral(":i"), inscripcion},
                           {QStringLiteral(":n"), serie},
                           {QStringLiteral(":p"), posicion},
                           {QStringLiteral(":v"), vueltas},
                           {QStringLiteral(":t"), total},
                           {QStringLiteral(":m"), mejor},
                           {QStringLiteral(":c"), corredor}});
    }
    std::unique_ptr<ResultadosPrueba> Abrir(int prueba)
    {
        // The constructor is followed by Recargar to load what is stored. The tests use the TSerie
        // pointers they get from the object only while they hold it.
        auto r = std::make_unique<ResultadosPrueba>(*datos, prueba);
        r->Recargar();
        return r;
    }
    // The file written for a run, with its name.
    QString Escribir(ResultadosPrueba &r, TSerie &serie)
    {
        // The name depends on the run and the race's format, so it is worked out from the loaded
        // race rather than given by the test.
        const QString ruta = manager::NombreFicheroSerie(r, folder.dir.path(), serie);
        TFicheroSerie(r).Escribir(serie, ruta);
        return ruta;
    }
    static QString Linea(const QStringList &lineas, const QString &clave)
    {
        for (const QString &l : lineas)
            if (l.startsWith(clave + QLatin1Char(':')))
                return l;
        // A null QString compares equal to an empty one, which lets the case table write "" for a
        // line that must be absent.
        return {};
    }
    // Compares with the golden file, or writes it when KOLVAR_UPDATE_GOLDEN is set.
    static void ComoOro(const QString &ruta)
    {
        QFile escrito(ruta);
        // ASSERT_ returns from the function it stands in, so this helper has to return void, and a
        // failure here does not stop the calling test.
        ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
        const QByteArray bytes = escrito.readAll();
        // The golden file has the same name as the written one. KOLVAR_MEETING_FIXTURES must be a
        // string literal, since it is joined with "/" at compile time.
        const QString oro = QStringLiteral(KOLVAR_MEETING_FIXTURES "/") + QFileInfo(ruta).fileName();
        if (qEnvironmentVariableIsSet("KOLVAR_UPDATE_GOLDEN")) {
            // f is destroyed at the end of this block, which flushes it before the file is opened
            // again below. In this mode the comparison reads back the bytes just written, so it
            // proves nothing about their content.
            QFile f(oro);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QFile esperado(oro);
        ASSERT_TRUE(esperado.open(QIODevice::ReadOnly)) << oro.toStdString();
        // The comparison is on raw bytes, so encoding and line ends count as well; the decoded
        // text just makes a failure readable.
        EXPECT_EQ(bytes, esperado.readAll()) << platform::DecodeText(bytes).toStdString();
    }
};

TEST_F(FicheroSerieTest, TheSecondLegOfAHeatAndASingleFinalAsGoldenFiles)
{
    auto r = Abrir(Reunion());
    // Type 0 is a heat, 1 is group A and 2 is the leg. Leg 1 already has results in the fixture,
    // so this file is for a run with a raced leg before it.
    TSerie *manga = r->BuscarSerie(0, 1, 2);
    ASSERT_TRUE(manga);
    const QString rutaManga = Escribir(*r, *manga);
    EXPECT_EQ(QFileInfo(rutaManga).fileName(), QStringLiteral("Manga_A.Serie.2.rcf"));
    ComoOro(rutaManga);
    TSerie *final = r->BuscarSerie(1, 1, 1);
    ASSERT_TRUE(final);
    const QString rutaFinal = Escribir(*r, *final);
    // The fixture has one leg per final, so the name carries no "Serie" part, unlike the heat's.
    EXPECT_EQ(QFileInfo(rutaFinal).fileName(), QStringLiteral("Final_A.rcf"));
    ComoOro(rutaFinal);
    // Both are UTF-16LE with byte order mark and CR LF, as the timing program's own files.
    QFile f(rutaFinal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    // The length is given because the text holds zero bytes; without it the QByteArray would end
    // at the first one.
    EXPECT_TRUE(bytes.endsWith(QByteArray("\r\0\n\0", 4)));
    // The run was stamped: its row holds the duration it was written with.
    EXPECT_EQ(Count(QStringLiteral("SELECT duracion FROM CARRERA WHERE carrera_id=:c"), {{QStringLiteral(":c"), manga->carrera_id}}), 300);
}

// One line of a run's file for a setting of the fixture meeting.
struct CasoLinea {
    const char *nombre;
    // Applied to the race before it is saved. An empty lambda keeps the fixture's settings.
    std::function<void(manager::TPrueba &)> ajustar;
    // tipo is 0 for a heat and 1 for a final; the group is 1 in all cases.
    int tipo, pierna;
    const char *clave;
    const char *esperado;  // the whole line; empty: no such line
};

// Each row builds a meeting of its own. Minutes are written as seconds, so 5.5 gives 330. The
// GUID's first three fields come out with their bytes reversed, so 00112233-4455-6677 becomes
// 33221100 5544 7766, and the last eight bytes keep their order.
const CasoLinea kCasosLinea[] = {
    {"laps", [](manager::TPrueba &) {}, 1, 1, "duration", "duration: 15 laps"},
    {"5.5 minutes", [](manager::TPrueba &p) { p.duracion_mangas = 5.5; }, 0, 1, "duration", "duration: 330"},
    {"2.5 laps round to even",
     [](manager::TPrueba &p) {
         // A half goes to the even neighbour, so 2.5 gives 2 where ordinary rounding would give 3.
         p.duracion_mangas = 2.5;
         p.tipo_duracion_mangas = 1;
     },
     0, 1, "duration", "duration: 2 laps"},
    {"format 4, final 1",
     [](manager::TPrueba &p) {
         // The expected 360 is not the fixture's finals duration, which in minutes would give 15 *
         // 60 = 900: these format settings change where the duration comes from.
         p.formato_carrera = 4;
         p.formato_mangas = 1;
         p.tipo_duracion_finales = 0;
     },
     1, 1, "duration", "duration: 360"},
    {"minimum lap", [](manager::TPrueba &) {}, 0, 1, "min_lap_time", "min_lap_time: 9.000"},
    {"a final lists no classification", [](manager::TPrueba &) {}, 1, 1, "TQCount", ""},
    {"outside an event", [](manager::TPrueba &) {}, 0, 1, "eventoGuid", ""},
    {"outside an event, no run number", [](manager::TPrueba &) {}, 0, 1, "raceNum", ""},
    {"the final's staggered start", [](manager::TPrueba &) {}, 1, 1, "StartInterval", "StartInterval: 10"},
    {"the final's fast laps", [](manager::TPrueba &) {}, 1, 1, "BestLapMethod", "BestLapMethod: 1"},
    {"a heat starts by itself after practice", [](manager::TPrueba &) {}, 0, 2, "auto_start", "auto_start: 1"},
    {"the class", [](manager::TPrueba &) {}, 0, 1, "ClassName", "ClassName: Touring"},
    {"the championship's GUID in memory order", [](manager::TPrueba &) {}, 0, 1, "championshipGuid",
     "championshipGuid:33221100554477668899aabbccddeeff"},
};

// The parameter is an index into kCasosLinea. It says little in a failure report, so the test adds
// the row's name with SCOPED_TRACE.
class FicheroSerieLinea : public FicheroSerieTest, public ::testing::WithParamInterface<int> {};

TEST_P(FicheroSerieLinea, AsTheTimingProgramReadsIt)
{
    const CasoLinea &c = kCasosLinea[GetParam()];
    SCOPED_TRACE(c.nombre);
    auto r = Abrir(Reunion(c.ajustar));
    TSerie *s = r->BuscarSerie(c.tipo, 1, c.pierna);
    ASSERT_TRUE(s);
    const QStringList lineas = TFicheroSerie(*r).Lineas(*s);
    EXPECT_EQ(Linea(lineas, QString::fromLatin1(c.clave)), QString::fromUtf8(c.esperado));
}

// Range leaves out its end value, so the indexes run from 0 to the last row, and a row added to
// the table is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Casos, FicheroSerieLinea, ::testing::Range(0, int(std::size(kCasosLinea))));

TEST_F(FicheroSerieTest, AnEventRaceNamesItsEventAndTheRunsNumber)
{
    const int prueba = Reunion();
    manager::TEvento evento(*datos);
    evento.nombre = QStringLiteral("Fin de semana");
    evento.Pruebas.append({QStringLiteral("Open de Primavera"), prueba});
    evento.Grabar();
    auto r = Abrir(prueba);
    // All runs get number 7, hence "7/7" below. The update comes after Abrir and goes past the
    // loaded objects, so the number has to be read from the database later than that.
    platform::SqlExec(db(), QStringLiteral("UPDATE CARRERA SET numeracion=7"));
    TSerie *s = r->BuscarSerie(0, 1, 1);
    ASSERT_TRUE(s);
    const QStringList l = TFicheroSerie(*r).Lineas(*s);
    EXPECT_EQ(Linea(l, QStringLiteral("eventName")), QStringLiteral("eventName: Fin de semana"));
    // evento_id is read after Grabar, and GuidAHex gives the form used in the file.
    EXPECT_EQ(Linea(l, QStringLiteral("eventoGuid")), QStringLiteral("eventoGuid:") + manager::GuidAHex(evento.evento_id));
    EXPECT_EQ(Linea(l, QStringLiteral("raceNum")), QStringLiteral("raceNum:7/7"));
    // The order of these two lines matters too: raceNum has to come straight after eventoGuid.
    EXPECT_EQ(l.indexOf(Linea(l, QStringLiteral("raceNum"))), l.indexOf(Linea(l, QStringLiteral("eventoGuid"))) + 1);
}

// Handing a run over again to review it keeps the start it was raced at (the results page and the schedule read
// it); a run not raced yet takes the time it is handed over.
TEST_F(FicheroSerieTest, ARunAlreadyRacedKeepsItsStartWhenHandedOverAgain)
{
    auto r = Abrir(Reunion());
    // Leg 1 of heat A has results in the fixture and leg 2 has none.
    TSerie *corrida = r->BuscarSerie(0, 1, 1);
    TSerie *nueva = r->BuscarSerie(0, 1, 2);
    ASSERT_TRUE(corrida && nueva);
    const QDateTime inicio(QDate(2026, 3, 14), QTime(10, 0)), fin(QDate(2026, 3, 14), QTime(10, 6));
    // The start is set in the database behind the loaded run's back. After writing, both the row
    // and corrida->fecha have to hold it.
    platform::SqlExec(db(), QStringLiteral("UPDATE CARRERA SET fecha=:i, fecha_fin=:f WHERE carrera_id=:c"),
                      {{QStringLiteral(":i"), platform::SqlDateValue(inicio)},
                       {QStringLiteral(":f"), platform::SqlDateValue(fin)},
                       {QStringLiteral(":c"), corrida->carrera_id}});
    auto fecha = [this](int carrera) {
        return platform::SqlDateFromValue(
            Valor(QStringLiteral("SELECT fecha FROM CARRERA WHERE carrera_id=:c"), {{QStringLiteral(":c"), carrera}}));
    };
    // One second of slack keeps the check from failing if the stored start has lost its fraction
    // of a second.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    Escribir(*r, *corrida);
    Escribir(*r, *nueva);
    EXPECT_EQ(fecha(corrida->carrera_id).toSecsSinceEpoch(), inicio.toSecsSinceEpoch());
    EXPECT_EQ(corrida->fecha.toSecsSinceEpoch(), inicio.toSecsSinceEpoch());
    EXPECT_GE(fecha(nueva->carrera_id), antes);
}

TEST_F(FicheroSerieTest, TheClassificationListedIsCutAtMaxTQ)
{
    auto p = Carrera(QStringLiteral("Grande"));
    // The 150 entries fill 15 heats of ten: i = 149 lands in heat 15, place 10. The numbers are
    // padded to three digits, so names sort in entry order.
    for (int i = 0; i < 150; ++i)
        Inscribir(p->prueba_id, Piloto(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))), 1, 1 + i / 10, i % 10 + 1);
    auto r = Abrir(p->prueba_id);
    TSerie *s = r->BuscarSerie(0, 1, 1);
    ASSERT_TRUE(s);
    const QStringList l = TFicheroSerie(*r).Lineas(*s);
    EXPECT_EQ(Linea(l, QStringLiteral("TQCount")), QStringLiteral("TQCount: 100"));
    // The pattern needs "TQ: ", so the TQCount line is not counted. The cut applies to the
    // classification alone; cars still gives the ten of heat 1.
    EXPECT_EQ(l.filter(QRegularExpression(QStringLiteral("^TQ: "))).size(), 100);
    EXPECT_EQ(Linea(l, QStringLiteral("cars")), QStringLiteral("cars: 10"));
}

TEST_F(FicheroSerieTest, FileNamesOfEveryKindOfRun)
{
    auto p = Carrera(QStringLiteral("Nombres"));
    auto r = Abrir(p->prueba_id);
    // numero becomes the letter, so 3 gives C. For type 2 the stage matters: with formato_mangas
    // 1, leg 2 of stage 1 is a "Preclasificacion" leg, while leg 3 in stage 2 is named "Serie.1",
    // as the count starts again. With Formato_final the leg number appears for final A but not for
    // final B, and with formato_carrera 2 final number 2 is named "Semifinal_A".
    struct Caso {
        int tipo, numero, pierna;
        std::function<void(manager::TPrueba &)> ajustar;
        int etapa;  // the stage list that holds a Qn heat
        const char *nombre;
    } casos[] = {
        {0, 1, 2, [](manager::TPrueba &) {}, 1, "Manga_A.Serie.2.rcf"},
        {4, 2, 1, [](manager::TPrueba &) {}, 0, "Preclasificacion_B.Serie.1.rcf"},
        {1, 1, 1, [](manager::TPrueba &) {}, -1, "Final_A.rcf"},
        {1, 1, 2, [](manager::TPrueba &x) { x.series_final = 2; }, -1, "Final_A.Serie.2.rcf"},
        {1, 1, 3, [](manager::TPrueba &x) { x.Formato_final = true; }, -1, "Final_A.Serie.3.rcf"},
        {1, 2, 1, [](manager::TPrueba &x) { x.Formato_final = true; }, -1, "Final_B.rcf"},
        {1, 2, 1, [](manager::TPrueba &x) { x.formato_carrera = 2; }, -1, "Semifinal_A.rcf"},
        {2, 1, 2, [](manager::TPrueba &x) { x.formato_mangas = 1; }, 1, "Manga_A.Preclasificacion.Serie.2.rcf"},
        {2, 1, 3, [](manager::TPrueba &x) { x.formato_mangas = 1; }, 2, "Manga_A.Serie.1.rcf"},
        {2, 3, 4, [](manager::TPrueba &x) { x.formato_mangas = 2; }, 4, "Manga_C.Serie.4.rcf"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        manager::TPrueba &prueba = r->Prueba();
        // The cases share one race object, so the fields they change are reset first; otherwise
        // series_final = 2 would carry over into the finals after it.
        prueba.series_final = 1;
        prueba.Formato_final = false;
        prueba.formato_carrera = c.tipo == 2 ? 1 : 0;
        prueba.formato_mangas = 0;
        c.ajustar(prueba);
        // Makes the stage lists before they are indexed below; the cases use indexes up to 4.
        r->AjustarEtapas(5);
        auto manga = std::make_unique<manager::TManga>(prueba, c.tipo, c.numero);
        TSerie *s = manga->AnadirSerie(c.pierna);
        if (c.etapa >= 0) {
            // The move hands over the pointer, not the TManga itself, so s stays valid. The clear
            // afterwards destroys the heat, and s must not be used past it.
            r->MangasEtapa[size_t(c.etapa)].push_back(std::move(manga));
            EXPECT_EQ(QFileInfo(manager::NombreFicheroSerie(*r, QStringLiteral("/d"), *s)).fileName(), QString::fromLatin1(c.nombre));
            r->MangasEtapa[size_t(c.etapa)].clear();
        } else {
            EXPECT_EQ(QFileInfo(manager::NombreFicheroSerie(*r, QStringLiteral("/d"), *s)).fileName(), QString::fromLatin1(c.nombre));
        }
    }
}

TEST_F(FicheroSerieTest, TheThirdLegOfATripleAFinalLeavesOutTheDoubleWinner)
{
    const int prueba = Reunion([](manager::TPrueba &p) {
        p.formato_carrera = 1;
        p.formato_mangas = 1;
        p.Formato_final = true;
    });
    const int ana = inscripciones[0]->inscripcion_id;
    // Ana wins legs 1 and 2 of final A. The rows go in before Abrir so that the loaded race knows
    // both wins.
    for (int serie : {1, 2})
        platform::SqlExec(db(), QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, "
                                               "posicion, numero_vueltas) VALUES (:i, 1, 1, :n, 1, 20)"),
                          {{QStringLiteral(":i"), ana}, {QStringLiteral(":n"), serie}});
    auto r = Abrir(prueba);
    TSerie *tercera = r->BuscarSerie(1, 1, 3);
    ASSERT_TRUE(tercera);
    const QStringList l = TFicheroSerie(*r).Lineas(*tercera);
    // The count stays at the four of the grid although three car lines follow. Ana held place 1,
    // so the first line starts at 2.
    EXPECT_EQ(Linea(l, QStringLiteral("cars")), QStringLiteral("cars: 4"));
    const QStringList coches = l.filter(QRegularExpression(QStringLiteral("^car: ")));
    ASSERT_EQ(coches.size(), 3);
    for (const QString &c : coches)
        EXPECT_FALSE(c.contains(QStringLiteral(" Anita"))) << c;
    // The others keep the places they hold in the grid.
    EXPECT_TRUE(coches.first().startsWith(QStringLiteral("car: 2 "))) << coches.first();
}

// ---- the files of the registration session and of free practice ----

TEST_F(FicheroSerieTest, TheRegistrationSessionNamesTheRaceItsLimitsChampionshipAndClass)
{
    auto r = Abrir(Reunion());
    const manager::TPrueba &p = r->Prueba();
    // The whole list is compared, so the order of the lines is checked as well. StartInterval is 0
    // here although the meeting has 2 for heats and 10 for finals. The class name is the caller's
    // argument, while ClassId comes from the race.
    EXPECT_EQ(manager::LineasInscripcionDeteccion(p, QStringLiteral("Touring")),
              (QStringList{QStringLiteral("description: Open de Primavera - INSCRIPCIONES"), QStringLiteral("manager: KOLGEST"),
                           QStringLiteral("race: %1").arg(p.prueba_id), QStringLiteral("registration: 1"),
                           QStringLiteral("StartInterval: 0"), QStringLiteral("TimeToFinish: 30"),
                           QStringLiteral("min_lap_time: 9.000"),
                           QStringLiteral("championshipGuid:33221100554477668899aabbccddeeff"),
                           QStringLiteral("ClassName: Touring"), QStringLiteral("ClassId: %1").arg(p.clase_id)}));

    // A race without championship: the null GUID.
    auto suelta = Carrera(QStringLiteral("Suelta"));
    // A GUID has 16 bytes, so the null one is written as 32 zeros; the line is not left out.
    EXPECT_EQ(Linea(manager::LineasInscripcionDeteccion(*suelta, QString()), QStringLiteral("championshipGuid")),
              QStringLiteral("championshipGuid:") + QString(32, QLatin1Char('0')));
}

TEST_F(FicheroSerieTest, PracticeListsTheQualifyingClassificationOnceHeatsHaveRun)
{
    auto r = Abrir(Reunion([](manager::TPrueba &p) { p.tipo_clasificacion_mangas = 1; }));
    // One raced leg of one heat is enough for the qualifying heats to be the source.
    EXPECT_EQ(manager::FuenteEntreno(*r), manager::TFuenteEntreno::Mangas);
    const QStringList l = manager::LineasEntreno(*r);
    ASSERT_GE(l.size(), 9);
    // These nine lines come before the list, so the TQ lines start at index 9.
    EXPECT_EQ(l.mid(0, 9), (QStringList{QStringLiteral("description: Open de Primavera"), QStringLiteral("lemans: 0"),
                                        QStringLiteral("manager: KOLGEST"), QStringLiteral("TimeToFinish: 30"),
                                        QStringLiteral("classification: 1"), QStringLiteral("duration: 0"),
                                        QStringLiteral("min_lap_time: 9.000"), QStringLiteral("auto_start: 0"),
                                        QStringLiteral("TQCount: 4")}));
    const QStringList tq = l.mid(9);
    ASSERT_EQ(tq.size(), 4);
    // By best time: Carla's 21.75 s leads.
    const QStringList carla = tq[0].mid(4).split(QLatin1Char('\t'));
    // mid(4) has removed "TQ: ", and the rest is split at tabs. Carla's 11 laps and 21.750 are the
    // values Reunion stored for first place, the milliseconds now shown as seconds.
    ASSERT_EQ(carla.size(), 9) << tq[0].toStdString();
    EXPECT_EQ(carla[0], QStringLiteral("Carla Gil"));
    EXPECT_EQ(carla[1], QStringLiteral("11"));
    EXPECT_EQ(carla[3], QStringLiteral("21.750"));
    EXPECT_EQ(carla[6], QStringLiteral("0")) << "the seventh field is always 0";
    EXPECT_EQ(carla[7], QStringLiteral("13")) << "her race number";
    EXPECT_EQ(carla[8], QStringLiteral("L-Carla Gil"));
}

TEST_F(FicheroSerieTest, PracticeBeforeTheQualifyingHeatsListsThePreQualifyingRound)
{
    auto p = Carrera(QStringLiteral("Previa"));
    // Entries in pre-qualifying heat A only; its results give the practice's top list.
    for (int i = 0; i < 3; ++i) {
        auto *e = Inscribir(p->prueba_id, Piloto(QStringLiteral("P%1").arg(i)), 0, 1, i + 1);
        // The results run against the entry order: P2, the last entered, gets place 1, 12 laps and
        // 20000 ms, while P0 gets place 3, 10 laps and 22000 ms. A list left in entry order would
        // therefore fail below. Type 4 is pre-qualifying.
        platform::SqlExec(db(),
                          QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, "
                                         "posicion, numero_vueltas, tiempo_total, tiempo_mejor) VALUES (:i, 4, 1, 1, :p, :v, "
                                         "300000, :m)"),
                          {{QStringLiteral(":i"), e->inscripcion_id},
                           {QStringLiteral(":p"), 3 - i},
                           {QStringLiteral(":v"), 10 + i},
                           {QStringLiteral(":m"), 20000 + 1000 * (2 - i)}});
    }
    auto r = Abrir(p->prueba_id);
    // Nothing is stored for the qualifying heats, so the first stage is the source.
    EXPECT_EQ(manager::FuenteEntreno(*r), manager::TFuenteEntreno::PrimeraEtapa);
    const QStringList l = manager::LineasEntreno(*r);
    EXPECT_EQ(Linea(l, QStringLiteral("classification")), QStringLiteral("classification: 1"));
    EXPECT_EQ(Linea(l, QStringLiteral("TQCount")), QStringLiteral("TQCount: 3"));
    const QStringList tq = l.filter(QRegularExpression(QStringLiteral("^TQ: ")));
    ASSERT_EQ(tq.size(), 3);
    EXPECT_TRUE(tq[0].startsWith(QStringLiteral("TQ: P2\t12\t"))) << tq[0].toStdString();
}

TEST_F(FicheroSerieTest, PracticeCutsItsTopListAtMaxTQ)
{
    auto p = Carrera(QStringLiteral("Grande"));
    for (int i = 0; i < 150; ++i)
        Inscribir(p->prueba_id, Piloto(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))), 1, 1 + i / 10, i % 10 + 1);
    auto r = Abrir(p->prueba_id);
    const QStringList l = manager::LineasEntreno(*r);
    // The test stores no results, yet the list is filled from the entries and then cut from 150 to
    // 100, as in a run's file.
    EXPECT_EQ(Linea(l, QStringLiteral("TQCount")), QStringLiteral("TQCount: 100"));
    EXPECT_EQ(l.filter(QRegularExpression(QStringLiteral("^TQ: "))).size(), 100);
}

}  // namespace
