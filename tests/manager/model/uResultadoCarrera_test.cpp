#include "uResultadoCarrera.h"

#include "DatosTestSupport.h"
#include "KolvarTest.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uLogGestor.h"

using namespace manager;

namespace {

double SegR(double s) { return s / 86400.0; }

}  // namespace

// A result edited by hand (or disqualified) replaces its row: the row stays the run's and the circuit's, so that
// what reads a run's results by the run's id (the lap summary, the timing program, best results) still finds it.
class ResultadoGuardado : public testsupport::ManagerDatabaseTest {};

TEST_F(ResultadoGuardado, AReplacedRowKeepsItsRunAndCircuit)
{
    platform::SqlExec(db(), QStringLiteral("INSERT INTO RESULTADO_CARRERA (carrera_id, circuito_id, inscripcion_id, tipo_carrera, "
                                           "grupo, numero_carrera, posicion, numero_vueltas) VALUES (57, 4, 9, 1, 2, 1, 5, 3)"));
    TResultadoCarrera r;
    r.inscripcion_id = 9;
    r.tipo_carrera = 1;
    r.grupo = 2;
    r.numero_carrera = 1;
    r.posicion = 1;
    r.numero_vueltas = 4;
    r.descalificado = true;
    r.Grabar(db());
    // A result that had no row yet belongs to no run.
    r.inscripcion_id = 10;
    r.Grabar(db());
    platform::SqlQuery q(db(), QStringLiteral("SELECT inscripcion_id, carrera_id, circuito_id, posicion, numero_vueltas, descalificado "
                                              "FROM RESULTADO_CARRERA ORDER BY inscripcion_id"));
    q.Exec();
    QStringList filas;
    while (q.Next())
        filas << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(q.Value(0).toString(), q.Value(1).toString(), q.Value(2).toString(), q.Value(3).toString(),
                          q.Value(4).toString(), q.Value(5).toString());
    EXPECT_EQ(filas, (QStringList{QStringLiteral("9|57|4|1|4|1"), QStringLiteral("10|||1|4|1")}));
}

TEST(ResultadoCarrera, OrdenarSeriesPutsRunsWithoutPositionLast)
{
    TResultadoCarrera r;
    r.PuntosSeries[1] = {0, 0};
    r.PuntosSeries[2] = {6, 3};
    r.PuntosSeries[3] = {10, 1};
    r.OrdenarSeries();
    EXPECT_EQ(r.puntos, 16);
    EXPECT_EQ(r.PuntosOrdenados[1].posicion, 1);
    EXPECT_EQ(r.PuntosOrdenados[2].posicion, 3);
    EXPECT_EQ(r.PuntosOrdenados[3].posicion, 0);
    EXPECT_EQ(r.PuntosOrdenados[1].puntos, 10);
}

TEST(ResultadoCarrera, MillisecondsRoundHalfUp)
{
    EXPECT_EQ(DiasAMs(SegR(61.2345)), 61235);
    EXPECT_EQ(DiasAMs(SegR(61.2344)), 61234);
    EXPECT_EQ(DiasAMs(MsADias(987654321)), 987654321);
}

TEST(ResultadoCarrera, Orderings)
{
    TResultadoCarrera a, b;
    a.numero_vueltas = b.numero_vueltas = 10;
    a.tramo = b.tramo = 2;
    a.tiempo_total = b.tiempo_total = SegR(300);
    a.tiempo_mejor = b.tiempo_mejor = SegR(28);
    EXPECT_EQ(CompararVueltas(a, b), 0);
    EXPECT_EQ(CompararVueltas(b, a), 0);

    // Disqualified with the fastest lap still after.
    a.descalificado = true;
    a.tiempo_mejor = SegR(20);
    EXPECT_GT(CompararMejorTiempo(a, b), 0);
    EXPECT_LT(CompararMejorTiempo(b, a), 0);

    // A best lap of 0 after one of 30 s.
    a.descalificado = false;
    a.tiempo_mejor = 0;
    b.tiempo_mejor = SegR(30);
    EXPECT_GT(CompararMejorTiempo(a, b), 0);
    EXPECT_LT(CompararMejorTiempo(b, a), 0);

    // Equal best lap: fewer laps first.
    a.tiempo_mejor = SegR(30);
    a.numero_vueltas = 9;
    EXPECT_LT(CompararMejorTiempo(a, b), 0);
    // Laps: more laps first, then higher section.
    EXPECT_GT(CompararVueltas(a, b), 0);
    a.numero_vueltas = 10;
    a.tramo = 3;
    EXPECT_LT(CompararVueltas(a, b), 0);
}

TEST(ResultadoCarrera, DesviacionCombinadaPoolsLaps)
{
    TResultadoCarrera m, o;
    m.numero_vueltas = 10;
    m.tiempo_medio = SegR(30);
    m.desviacionstd = SegR(1);
    o.numero_vueltas = 1;
    o.tiempo_medio = SegR(50);
    DesviacionCombinada(m, o);
    EXPECT_DOUBLE_EQ(m.desviacionstd, SegR(1));

    // Two laps of 10 and 12 s merged with two of 20 and 22 s: the deviation of the four laps.
    m.numero_vueltas = 2;
    m.tiempo_medio = 11;
    m.desviacionstd = std::sqrt(2.0);
    o.numero_vueltas = 2;
    o.tiempo_medio = 21;
    o.desviacionstd = std::sqrt(2.0);
    DesviacionCombinada(m, o);
    // Sample deviation of 10, 12, 20, 22: mean 16, squares 36+16+16+36 = 104, / 3.
    EXPECT_NEAR(m.desviacionstd, std::sqrt(104.0 / 3.0), 1e-9);
}

TEST(ResultadoCarrera, BarajarGivesEveryPositionOnce)
{
    TListaClasificacion l;
    l.Add(std::make_unique<TResultadoCarrera>());
    l.Barajar();
    EXPECT_EQ(l[0]->posicion_salida, 1);
    EXPECT_EQ(l[0]->posicion, 1);

    std::mt19937 semilla(7);
    for (int i = 0; i < 5; ++i) {
        auto r = std::make_unique<TResultadoCarrera>();
        r->inscripcion_id = i + 10;
        l.Add(std::move(r));
    }
    l.Barajar(semilla);
    for (int i = 0; i < l.Count(); ++i)
        EXPECT_EQ(l[i]->posicion_salida, i + 1);
}

TEST(ResultadoCarrera, QuitarRepetidosKeepsTheFirst)
{
    TListaClasificacion l;
    for (int id : {3, 1, 3, 2, 1}) {
        auto r = std::make_unique<TResultadoCarrera>();
        r->inscripcion_id = id;
        r->numero_carrera = l.Count();
        l.Add(std::move(r));
    }
    QuitarRepetidos(l);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l[0]->numero_carrera, 0);
    EXPECT_EQ(l[1]->numero_carrera, 1);
    EXPECT_EQ(l[2]->inscripcion_id, 2);
    EXPECT_EQ(l.IndiceInscripcion(9), -1);
}

// The classification the manager writes to its debug log reads in the chosen language; names stay as they are.
TEST(ResultadoCarrera, LoggedClassificationFollowsTheChosenLanguage)
{
    QStringList lineas;
    FijarLogGestor([&](const QString &l) { lineas << l; });
    TListaClasificacion lista;
    lista.Titulo = QStringLiteral("Final A");
    auto r = std::make_unique<TResultadoCarrera>();
    r->inscripcion_id = 7;
    r->nombre = QStringLiteral("Ana");
    r->posicion_salida = 2;
    lista.Add(std::move(r));
    const std::pair<const char *, QStringList> casos[] = {
        {"en_US", {"Classification: Final A", "ix:0; entry:7: Ana; start: 2"}},
        {"es", {QStringLiteral("Clasificacion: Final A"), "ix:0; ins:7: Ana; salida: 2"}},
    };
    for (const auto &[idioma, esperadas] : casos) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(idioma)));
        lineas.clear();
        LogClasificacion(lista);
        EXPECT_EQ(lineas, esperadas) << idioma;
    }
    FijarLogGestor(nullptr);
    platform::SetLanguage(QStringLiteral("es"));
}
