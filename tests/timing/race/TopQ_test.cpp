/*
 * Runs the race program's classification code and checks what it does to the TopQ list, the stored
 * best result of each driver. The TopQ fixture puts a recording display in S.Pantallas and makes
 * entries by feeding text lines to the reader in S.Config, so they start as they would from a race
 * file. Some tests run passings through a whole session. Others set a car's figures by hand and
 * call one step of Clasificacion. The tests then compare an entry's laps, times and mark, the
 * order of the list, or the car row that an entry points to.
 */
#include "RaceTestSupport.h"

#include "RaceListRows.h"

#include <QTime>

using namespace racetest;

namespace {

// What the TopQ display was given.
struct PantallasTopQ : Pantallas {
    int mostrado = 0;
    // Address of the list last shown, not a copy: it lets a test check that the display was handed
    // the list in S.Config itself. It is valid only as long as that list lives.
    const TListaCoches *lista = nullptr;
    int paginacion = 0;
    void MostrarTop10(const TListaCoches &topQ) override
    {
        ++mostrado;
        lista = &topQ;
    }
    void IniciarPaginacionMonitor() override { ++paginacion; }
    int entreno = 0;  // refreshes of the practice top list
    void ActualizarTopQEntreno() override { ++entreno; }
};

// A stored TopQ result: laps, total and best (seconds), the mark of its line.
struct Guardado {
    int vueltas;
    double total;
    // Zero stands for no best lap yet, not for an unbeatable one.
    double mejor;
    const char *marca;
};

class TopQ : public Carrera {
protected:
    TopQ() { c->S.Pantallas = &top; }

    // Writes seconds as the race file does: 150 gives "00:02:30.000". Rounding before the cast
    // keeps a value such as 24.999999 from losing a millisecond. The result must stay below 24
    // hours, since QTime has no valid time beyond that.
    static QString Tiempo(double segundos)
    {
        const QTime t = QTime::fromMSecsSinceStartOfDay(int(std::lround(segundos * 1000)));
        return t.toString(QStringLiteral("hh:mm:ss.zzz"));
    }
    // A TopQ line of the race file for the driver `idPiloto`; the drivers racing here are marked as the reader
    // marks them.
    TCoche *Entrada(int idPiloto, const Guardado &g)
    {
        // The fields are separated by tabs and read by position, so the empty ones have to stay.
        // %1 appears twice, and one arg(idPiloto) fills both the name and the fifth field. The
        // last call fills %3, %4 and %5 together.
        c->S.Config.LeerLineaTQ(QStringLiteral("Driver %1\t%2\t%3\t%4\t%1\t\t0\t0\t\t%5")
                                    .arg(idPiloto)
                                    .arg(g.vueltas)
                                    .arg(Tiempo(g.total), Tiempo(g.mejor), QString::fromLatin1(g.marca)));
        // Runs again after each line, over the cars that exist by then; the tests make a driver's
        // car before its entry.
        c->S.Config.MarcarCochesTQ();
        // Relies on the reader appending the new entry at the end. The list holds pointers, so a
        // test can keep this one while later calls add entries or sort the list.
        return c->S.Config.CochesTQ.last();
    }
    QList<int> Pilotos() const
    {
        QList<int> ids;
        for (const TCoche *e : c->S.Config.CochesTQ)
            ids << e->IdPiloto;
        return ids;
    }
    // Cars and entries hold times as fractions of a day in a double. Comparing whole milliseconds
    // avoids rounding noise: 85 s is 85/86400 of a day and comes back as 85000.
    static std::int64_t Ms(double dias) { return TiempoAMs(dias); }

    PantallasTopQ top;
};

// ---------------------------------------------------------------------------------------------------------------
// End of race: the laps rule only when the race classifies by laps.

struct CasoCierre {
    const char *nombre;
    // 0 classifies by laps, 1 by best lap.
    int modo;
    Guardado guardado;
    // What the entry shows after the race: laps, total and best (ms), mark.
    int vueltas;
    // Milliseconds, while the stored result above is in seconds: a total of 60 stored there and
    // kept is expected here as 60000.
    std::int64_t total;
    std::int64_t mejor;
    const char *marca;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const CasoCierre &k, std::ostream *os) { *os << k.nombre; }

class Cierre : public TopQ, public ::testing::WithParamInterface<CasoCierre> {};

// The car of driver 101 starts at 1 s and runs 3 laps of 30, 25 and 30 s: 85 s in all, best 25 s.
TEST_P(Cierre, TheEntryShowsWhatTheRaceGaveItByItsClassification)
{
    const CasoCierre &k = GetParam();
    Coche(1, QStringLiteral("T1"), QStringLiteral("Ana"));
    TCoche *e = Entrada(101, k.guardado);
    c->CBClasificacionChange(k.modo);
    Empezar(false, S(600));
    for (const std::int64_t ms : {1000, 31000, 56000, 86000})
        Paso(QStringLiteral("T1"), ms);
    c->Preparacion.IniciarDetenerCarrera(false);
    ASSERT_FALSE(c->S.CarreraIniciada());
    // Proves that the TopQ step ran. Without this check, the cases that expect the stored result
    // to stay would also pass if the end of the race did nothing.
    ASSERT_TRUE(registro.Contiene(QStringLiteral("6|End of race: compute TopQ")));
    EXPECT_EQ(e->Vueltas, k.vueltas) << k.nombre;
    EXPECT_EQ(Ms(e->TotalTiempo), k.total) << k.nombre;
    EXPECT_EQ(Ms(e->TiempoMejor), k.mejor) << k.nombre;
    EXPECT_EQ(e->Marca, QString::fromLatin1(k.marca)) << k.nombre;
    EXPECT_GE(top.paginacion, 1) << "the monitor pages the results";
}

// By laps, the result and the best are judged apart: against 2 laps in 60 s with best 24, the
// car's 3 laps in 85 s replace laps and total, yet the best stays 24000 because 25 s is slower. By
// best lap, laps and total stay as stored: against 10 laps in 300 s with best 26, only the best
// changes, to 25000. "R" marks an entry that took something from this race; otherwise the stored
// "Q" stays.
INSTANTIATE_TEST_SUITE_P(
    Casos, Cierre,
    ::testing::Values(
        CasoCierre{"laps: more laps than stored take the car's result", 0, {2, 60, 24, "Q"}, 3, 85000, 24000, "R"},
        CasoCierre{"laps: fewer laps than stored keep the stored result", 0, {10, 300, 24, "Q"}, 10, 300000, 24000,
                   "Q"},
        CasoCierre{"laps: same laps in less time take the car's", 0, {3, 90, 24, "Q"}, 3, 85000, 24000, "R"},
        CasoCierre{"laps: same laps in more time keep the stored", 0, {3, 80, 24, "Q"}, 3, 80000, 24000, "Q"},
        CasoCierre{"best lap: an older best keeps its laps and mark", 1, {2, 60, 24, "Q"}, 2, 60000, 24000, "Q"},
        CasoCierre{"best lap: a best improved here keeps its R", 1, {10, 300, 26, "Q"}, 10, 300000, 25000, "R"}));

// A practice keeps the TopQ list as it is; each personal best refreshes the practice top list.
TEST_F(TopQ, APracticeLeavesTheTopQListAlone)
{
    Coche(1, QStringLiteral("T1"), QStringLiteral("Ana"));
    TCoche *e = Entrada(101, {2, 60, 24, "Q"});
    c->S.FicheroCarrera = carpeta.file(QStringLiteral("sin-fichero"));
    c->Preparacion.PrepararCarrera(true, false, false);
    Segundo();
    // Passings in a session that never started would leave the list alone too, and the checks
    // below would prove nothing.
    ASSERT_TRUE(c->S.CarreraIniciada());
    for (const std::int64_t ms : {1000, 31000, 56000, 86000})
        Paso(QStringLiteral("T1"), ms);
    // The laps are 30, 25 and 30 s: the first is a best because there was none, the second
    // improves it and the third does not.
    EXPECT_EQ(top.entreno, 2) << "bests of 30 and 25 s";
    c->Preparacion.IniciarDetenerCarrera(false);
    ASSERT_FALSE(c->S.CarreraIniciada());
    // The same text that the race test above requires in the log, here required to be absent. If
    // the message changes, both must change, or this check passes without testing anything.
    EXPECT_FALSE(registro.Contiene(QStringLiteral("6|End of race: compute TopQ")));
    EXPECT_EQ(c->S.Config.CochesTQ.size(), 1);
    // By laps, the car's 3 laps would have beaten the stored 2, so an unchanged entry shows that
    // the practice did not touch it.
    EXPECT_EQ(e->Vueltas, 2);
    EXPECT_EQ(Ms(e->TiempoMejor), 24000);
    EXPECT_EQ(e->Marca, QStringLiteral("Q"));
}

// ---------------------------------------------------------------------------------------------------------------
// After a passing.

struct CasoPaso {
    const char *nombre;
    int modo;
    Guardado guardado;
    // The car: estimated laps and time (s), laps, total and best (s), finished, stopped.
    int estimadas;
    double estimado;
    int vueltas;
    double total;
    double mejor;
    // Either flag makes the update use the car's real laps and total instead of the estimated
    // ones. The cases give the estimate and the real figures different values, so that using the
    // wrong pair shows.
    bool finalizado;
    bool parado;
    // The entry afterwards: laps, total and best (ms), mark.
    int vueltasE;
    std::int64_t totalE;
    std::int64_t mejorE;
    const char *marca;
};

void PrintTo(const CasoPaso &k, std::ostream *os) { *os << k.nombre; }

class DespuesDePaso : public TopQ, public ::testing::WithParamInterface<CasoPaso> {};

// No race runs here: the car's figures are set by hand and a single update is called, so each case
// controls exactly what is compared.
TEST_P(DespuesDePaso, TheDriversEntryFollowsTheRulesOfTheMode)
{
    const CasoPaso &k = GetParam();
    TCoche *coche = Coche(1, QStringLiteral("T1"), QStringLiteral("Ana"));
    Coche(2, QStringLiteral("T2"), QStringLiteral("Bea"));
    TCoche *e = Entrada(101, k.guardado);
    // A second driver's entry, so that the update has to find the right one by driver.
    Entrada(102, {5, 150, 27, ""});
    c->S.Param.Clasificacion = k.modo;
    coche->VueltasEstimadas = k.estimadas;
    coche->TiempoEstimado = S(k.estimado);
    coche->Vueltas = k.vueltas;
    coche->TotalTiempo = S(k.total);
    coche->TiempoMejor = S(k.mejor);
    coche->Finalizado = k.finalizado;
    coche->MarcarParado(k.parado);
    ASSERT_EQ(coche->Parado(), k.parado);
    // Counted just before the call, so that anything shown during the preparation does not matter.
    // The list has to be shown exactly once, even in the cases where the entry keeps its result.
    const int antes = top.mostrado;
    c->Clasificacion.ActualizarTopQCoche(*coche);
    EXPECT_EQ(e->Vueltas, k.vueltasE) << k.nombre;
    EXPECT_EQ(Ms(e->TotalTiempo), k.totalE) << k.nombre;
    EXPECT_EQ(Ms(e->TiempoMejor), k.mejorE) << k.nombre;
    EXPECT_EQ(e->Marca, QString::fromLatin1(k.marca)) << k.nombre;
    EXPECT_EQ(top.mostrado, antes + 1) << k.nombre;
    EXPECT_EQ(top.lista, &c->S.Config.CochesTQ);
    EXPECT_EQ(c->S.Config.CochesTQ.size(), 2) << "the driver has one entry";
}

// By laps, a running car counts with its estimate: 3 laps done but 6 estimated in 170 s beat the
// stored 5 in 150 s, giving 6 and 170000. Once finished, the estimate of 9 in 270 s is ignored and
// the real 6 in 175 s count. By best lap, zero means none on both sides: a car without a best does
// not replace 24 s, and a stored zero gives way to 25 s.
INSTANTIATE_TEST_SUITE_P(
    Casos, DespuesDePaso,
    ::testing::Values(
        CasoPaso{"best lap: a better best", 1, {5, 150, 26, "Q"}, 0, 0, 3, 80, 25, false, false, 5, 150000, 25000, "R"},
        CasoPaso{"best lap: a worse best", 1, {5, 150, 24, "Q"}, 0, 0, 3, 80, 25, false, false, 5, 150000, 24000, "Q"},
        CasoPaso{"best lap: no best yet", 1, {5, 150, 24, "Q"}, 0, 0, 1, 30, 0, false, false, 5, 150000, 24000, "Q"},
        CasoPaso{"best lap: a stored entry without best", 1, {5, 150, 0, "Q"}, 0, 0, 3, 80, 25, false, false, 5,
                 150000, 25000, "R"},
        CasoPaso{"laps, running: more estimated laps", 0, {5, 150, 24, "Q"}, 6, 170, 3, 80, 25, false, false, 6,
                 170000, 24000, "R"},
        CasoPaso{"laps, running: same laps, less time", 0, {5, 150, 24, "Q"}, 5, 140, 3, 80, 25, false, false, 5,
                 140000, 24000, "R"},
        CasoPaso{"laps, running: fewer estimated laps", 0, {5, 150, 24, "Q"}, 4, 120, 3, 80, 25, false, false, 5,
                 150000, 24000, "Q"},
        CasoPaso{"laps, finished: more laps", 0, {5, 150, 24, "Q"}, 9, 270, 6, 175, 25, true, false, 6, 175000,
                 24000, "R"},
        CasoPaso{"laps, finished: fewer laps", 0, {5, 150, 24, "Q"}, 9, 270, 4, 120, 25, true, false, 5, 150000,
                 24000, "Q"},
        CasoPaso{"laps, stopped: same laps, less time", 0, {5, 150, 24, "Q"}, 9, 270, 5, 140, 25, false, true, 5,
                 140000, 24000, "R"}));

TEST_F(TopQ, ACarWithoutAnEntryIsAddedAndTheListSorted)
{
    TCoche *a = Coche(1, QStringLiteral("T1"), QStringLiteral("Ana"));
    TCoche *b = Coche(2, QStringLiteral("T2"), QStringLiteral("Bea"));
    c->S.Param.Clasificacion = 0;
    // Only the estimate is set, and the new entry must show these 4 laps.
    a->VueltasEstimadas = 4;
    a->TiempoEstimado = S(100);
    c->Clasificacion.ActualizarTopQCoche(*a);
    ASSERT_EQ(Pilotos(), QList<int>{101}) << "the first car of an empty list";
    EXPECT_TRUE(a->EnTQ);
    EXPECT_EQ(c->S.Config.CochesTQ[0]->Vueltas, 4);
    b->VueltasEstimadas = 5;
    b->TiempoEstimado = S(120);
    c->Clasificacion.ActualizarTopQCoche(*b);
    EXPECT_EQ(Pilotos(), (QList<int>{102, 101})) << "more laps first";
    EXPECT_TRUE(b->EnTQ);
    EXPECT_EQ(top.mostrado, 2);
    // Car and entry share one row object here, so whoever frees the row must also see to the
    // entry. The FilasTopQ tests below check that.
    EXPECT_EQ(c->S.Config.CochesTQ[0]->ItemLista, b->ItemLista) << "the entry shows the car's row";
}

// ---------------------------------------------------------------------------------------------------------------
// Orders and the reset at preparation.

struct CasoOrdenTopQ {
    const char *nombre;
    int modo;
    QList<std::array<double, 3>> entradas;  // laps, total (s), best (s); driver ids 1, 2, ...
    QList<int> orden;
};

void PrintTo(const CasoOrdenTopQ &k, std::ostream *os) { *os << k.nombre; }

class OrdenTopQ : public TopQ, public ::testing::WithParamInterface<CasoOrdenTopQ> {};

TEST_P(OrdenTopQ, FollowsTheMode)
{
    int id = 0;
    for (const auto &d : GetParam().entradas) {
        // Built by hand instead of through Entrada, so that the ids follow the position in the
        // case and the three sort keys hold just what the case gives.
        auto *e = new TCoche;
        e->IdPiloto = ++id;
        e->Vueltas = int(d[0]);
        e->TotalTiempo = S(d[1]);
        e->TiempoMejor = S(d[2]);
        c->S.Config.CochesTQ.append(e);
    }
    // The order comes from this argument alone; the test leaves Param.Clasificacion unset.
    c->Clasificacion.OrdenarTopQ(GetParam().modo == 1);
    EXPECT_EQ(Pilotos(), GetParam().orden) << GetParam().nombre;
}

// Each expected order differs from the order of insertion, so a sort that does nothing fails every
// case. Zero again means none and goes last: with 5 laps each, a total of 150 s comes before a
// total of 0, and a best of 26 s before a best of 0.
INSTANTIATE_TEST_SUITE_P(
    Casos, OrdenTopQ,
    ::testing::Values(CasoOrdenTopQ{"laps: more laps first", 0, {{4, 100, 20}, {6, 160, 22}, {5, 120, 21}}, {2, 3, 1}},
                      CasoOrdenTopQ{"laps: same laps, less time first", 0, {{5, 130, 20}, {5, 120, 22}}, {2, 1}},
                      CasoOrdenTopQ{"laps: same laps, no time last", 0, {{5, 0, 20}, {5, 150, 22}}, {2, 1}},
                      CasoOrdenTopQ{"best: smaller best first", 1, {{9, 100, 25}, {3, 160, 22}}, {2, 1}},
                      CasoOrdenTopQ{"best: no best last", 1, {{9, 100, 0}, {3, 160, 26}}, {2, 1}},
                      CasoOrdenTopQ{"best: same best, less total first", 1, {{9, 200, 22}, {3, 160, 22}}, {2, 1}},
                      CasoOrdenTopQ{"best: same best and total, an entry with laps first", 1,
                                    {{0, 100, 22}, {3, 100, 22}},
                                    {2, 1}}));

TEST_F(TopQ, PreparingASessionRestoresTheStoredResults)
{
    Coche(1, QStringLiteral("T1"), QStringLiteral("Ana"));
    TCoche *e1 = Entrada(101, {5, 150, 24, "Q"});
    TCoche *e2 = Entrada(102, {6, 170, 26, ""});
    // Leaves the entry as a race would. The values read from the line have to survive this, since
    // the restore must bring back 5 laps, 150 s and "Q".
    e1->Vueltas = 7;
    e1->TotalTiempo = S(180);
    e1->Marca = QStringLiteral("R");
    for (const int modo : {0, 1}) {
        c->S.Param.Clasificacion = modo;
        const int antes = top.mostrado;
        c->Clasificacion.RestaurarTopQ();
        EXPECT_EQ(e1->Vueltas, 5);
        EXPECT_EQ(Ms(e1->TotalTiempo), 150000);
        EXPECT_EQ(e1->Marca, QStringLiteral("Q"));
        EXPECT_EQ(e2->Marca, QString());
        // By best lap, 24 s goes before 26 s. By laps, 102 leads with 6 against the restored 5.
        // Sorting before restoring would still see the 7 laps and put 101 first, so this also
        // checks the order of the two steps.
        EXPECT_EQ(Pilotos(), modo == 1 ? (QList<int>{101, 102}) : (QList<int>{102, 101})) << modo;
        EXPECT_EQ(top.mostrado, antes + 1);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// A car that stops in a race by laps.

struct CasoParado {
    const char *nombre;
    int modo;
    int vueltas;
    double total;
    int vueltasE;
    const char *marca;
};

void PrintTo(const CasoParado &k, std::ostream *os) { *os << k.nombre; }

class ParadoTopQ : public TopQ, public ::testing::WithParamInterface<CasoParado> {};

TEST_P(ParadoTopQ, ItsEntryTakesTheBetterResultOnlyByLaps)
{
    const CasoParado &k = GetParam();
    Empezar(false, S(600));
    TCoche *a = Coche(1, QStringLiteral("T1"), QStringLiteral("Ana"));
    TCoche *e = Entrada(101, {5, 150, 24, "Q"});
    // A mark that neither the reader nor a race gives. It tells an entry reset to its stored
    // result, which goes back to "Q", from one that was not touched, which keeps "x".
    e->Marca = QStringLiteral("x");  // what the entry showed before
    c->S.Param.Clasificacion = k.modo;
    a->Vueltas = k.vueltas;
    a->TotalTiempo = S(k.total);
    a->ReferenciaSalida = S(1);
    a->TiempoMedio = S(20);
    a->UltimaDeteccion = S(1);
    // The car was last detected at 1 s and averages 20 s a lap. Another 60 s without a passing,
    // three average laps, is enough for the next update to take it as stopped.
    reloj.advanceMs(60000);
    c->Clasificacion.ActualizarClasificacion();
    ASSERT_TRUE(a->Parado());
    EXPECT_EQ(e->Vueltas, k.vueltasE) << k.nombre;
    EXPECT_EQ(e->Marca, QString::fromLatin1(k.marca)) << k.nombre;
}

INSTANTIATE_TEST_SUITE_P(Casos, ParadoTopQ,
                         ::testing::Values(CasoParado{"laps: more laps", 0, 6, 40, 6, "R"},
                                           CasoParado{"laps: same laps, less time", 0, 5, 40, 5, "R"},
                                           CasoParado{"laps: fewer laps", 0, 4, 40, 5, "Q"},
                                           CasoParado{"best lap: untouched", 1, 6, 40, 5, "x"}));

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// The car rows an entry shows, as the rows are freed.

// Reads every entry as the monitor's TopQ panel paints it: the stopped colour and the row's texts.
struct PantallasQueLeen : PantallasTopQ {
    QStringList leidos;
    void MostrarTop10(const TListaCoches &topQ) override
    {
        PantallasTopQ::MostrarTop10(topQ);
        // Keeps only the latest showing, so the size of the list equals the number of entries
        // shown.
        leidos.clear();
        // Reading the text through ItemLista is the point: an entry still holding a freed row
        // would be caught using it here.
        for (const TCoche *e : topQ)
            leidos << (e->ItemLista ? e->ItemLista->Texto(ColumnaCoche::Vueltas) : QString::number(e->Vueltas)) +
                          (!e->Finalizado && e->Parado() ? QStringLiteral(" parado") : QString());
    }
};

// The cases pass lambdas without captures, which convert to this plain function pointer;
// everything they need must come through c.
struct CasoFilas {
    const char *nombre;
    // What frees rows once the race is over.
    void (*liberar)(TCarrera &c);
};

void PrintTo(const CasoFilas &k, std::ostream *os) { *os << k.nombre; }

class FilasTopQ : public TopQ, public ::testing::WithParamInterface<CasoFilas> {
protected:
    // Runs after the constructor of TopQ and replaces its display, so in these tests the calls
    // reach lectora and its own counters, not top.
    FilasTopQ() { c->S.Pantallas = &lectora; }
    PantallasQueLeen lectora;
};

// A race of the timing program's own gives its drivers TopQ entries that show their car rows. Then the session goes
// on (a practice, a car deleted, the definition shown again) and the options are applied: the TopQ list is shown.
TEST_P(FilasTopQ, AnEntryNeverShowsAFreedRow)
{
    Coche(1, QStringLiteral("T1"), QStringLiteral("Ana"));
    Coche(2, QStringLiteral("T2"), QStringLiteral("Bea"));
    Empezar(false, S(600));
    // Whole seconds belong to T1 and the others to T2, so each car gets its start and one lap. No
    // entry is read from a file: both come from the race.
    for (const std::int64_t ms : {1000, 1500, 31000, 32500})
        Paso(ms % 1000 ? QStringLiteral("T2") : QStringLiteral("T1"), ms);
    ASSERT_EQ(Pilotos().size(), 2);
    ASSERT_NE(c->S.Config.CochesTQ[0]->ItemLista, nullptr) << "the entry shows its car's row";
    c->Preparacion.IniciarDetenerCarrera(false);
    ASSERT_FALSE(c->S.CarreraIniciada());
    GetParam().liberar(*c);
    // The rows that belong to cars still present. The check below only compares addresses, so it
    // never reads through a row that may be gone. An entry without a row is fine.
    QList<const TFilaCoche *> vivas;
    for (const TCoche *coche : c->S.Config.Coches)
        vivas << coche->ItemLista;
    for (const TCoche *e : c->S.Config.CochesTQ)
        EXPECT_TRUE(!e->ItemLista || vivas.contains(e->ItemLista)) << GetParam().nombre << ": driver " << e->IdPiloto;
    c->Clasificacion.ActualizarTopQ();
    EXPECT_EQ(lectora.leidos.size(), 2) << "the race's results stay in the list";
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FilasTopQ,
    ::testing::Values(CasoFilas{"a car deleted in the practice after the race",
                                [](TCarrera &c) {
                                    c.Preparacion.PrepararCarrera(true, false, false);
                                    TCoche *coche = c.S.Config.Coches[0];
                                    // This only takes the car out of the race; the object is still
                                    // the caller's to delete.
                                    c.Procesador.EliminarCoche(*coche);
                                    delete coche;
                                }},
                      CasoFilas{"the car rows made again", [](TCarrera &c) {
                                    c.Filas.VaciarListaCoches();
                                    c.Filas.AgregarCoches();
                                }}));
