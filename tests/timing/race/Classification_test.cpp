/*
 * Checks the standings from their order to what is shown and spoken of them: gaps, group colours,
 * row icons, best laps, records and the close of a race. Many cases write laps and times straight
 * into the cars and then refresh the standings, which reorder the session's own car list, so an
 * index into that list means a place and not a car number. Others feed passings and look at the
 * rows, the scoreboard or the alarms that result. The speech vocabulary, the program language and
 * the group gap are set outside the fixture's session, and the gap cases put the first two back
 * themselves. The last case closes the same crowded race in two ways and compares the outcomes.
 */
#include "RaceTestSupport.h"

#include "RaceListRows.h"
#include "Translate.h"
#include "uClases.h"
#include "uIdiomas.h"

#include <QMap>
#include <QRegularExpression>

using namespace racetest;

namespace {

class Clasificacion : public Carrera {
protected:
    // A car with its standings values set by hand.
    TCoche *ConDatos(int numero, int vueltas, double total, double mejor = 0)
    {
        // Car 3 gets transponder T3 and driver P3; the cases that feed passings build the same
        // names.
        TCoche *coche = Coche(numero, QStringLiteral("T%1").arg(numero), QStringLiteral("P%1").arg(numero));
        coche->Vueltas = vueltas;
        coche->TotalTiempo = total;
        coche->TiempoMejor = mejor;
        // A car with a total counts as having started. With a total of 0 the reference stays 0, so
        // a case that needs a started car without a time sets it by hand.
        coche->ReferenciaSalida = total > 0 ? S(1) : 0;
        return coche;
    }
    QList<int> OrdenActual() const
    {
        // Reads the numbers in list order, which is the standings order once they have been
        // refreshed.
        QList<int> orden;
        for (const TCoche *coche : c->S.Config.Coches)
            orden << coche->Numero;
        return orden;
    }
};

// One set of cars and the order expected of it. Cars are numbered from 1 as they are listed, and
// `orden` holds those numbers, first place first.
struct CasoOrden {
    const char *nombre;
    int modo;
    QList<std::array<double, 3>> coches;  // laps, total (s), best (s)
    QList<int> orden;
};

class Orden : public Clasificacion, public ::testing::WithParamInterface<CasoOrden> {};

TEST_P(Orden, FollowsTheModeRules)
{
    int n = 0;
    for (const auto &d : GetParam().coches)
        ConDatos(++n, int(d[0]), S(d[1]), S(d[2]));
    // No refresh follows, so changing the mode must by itself sort the list and renumber the
    // positions.
    c->CBClasificacionChange(GetParam().modo);
    EXPECT_EQ(OrdenActual(), GetParam().orden) << GetParam().nombre;
    // The position stored in each car has to agree with its place in the list, counted from 1.
    for (int i = 0; i < c->S.Config.Coches.size(); ++i)
        EXPECT_EQ(c->S.Config.Coches[i]->Posicion, i + 1);
}

// In "more laps first", cars 2 and 3 lead car 1 by 6 laps to 4, and 140 s puts car 3 ahead of car
// 2 although its best lap is slower. In the best time case, car 3 wins with 29 s despite having
// fewer laps, and car 1, whose best is 0, goes last rather than first.
INSTANTIATE_TEST_SUITE_P(
    Casos, Orden,
    ::testing::Values(CasoOrden{"same laps, a car without time after", 0, {{5, 0, 0}, {5, 190, 30}}, {2, 1}},
                      CasoOrden{"no laps, no totals: start position", 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {1, 2, 3}},
                      CasoOrden{"more laps first", 0, {{4, 100, 20}, {6, 150, 22}, {6, 140, 23}}, {3, 2, 1}},
                      CasoOrden{"best time: a car without best last", 1, {{3, 90, 0}, {3, 95, 31}, {2, 80, 29}},
                                {3, 2, 1}},
                      CasoOrden{"best time ties keep the start order", 1, {{1, 0, 0}, {1, 0, 0}}, {1, 2}}));

TEST_F(Clasificacion, LapGapsAreShownAndSpokenInTheLanguage)
{
    // Car 2 has the smaller total but is 20 - 18 = 2 laps down, so its gap is told in laps and not
    // in time.
    ConDatos(1, 20, S(600));
    ConDatos(2, 18, S(590));
    c->Clasificacion.ActualizarClasificacion();
    // The pointer is to the car itself, so it still serves after later refreshes.
    TCoche *segundo = c->S.Config.Coches[1];
    EXPECT_EQ(segundo->DiferenciaLider, QStringLiteral("+2 V"));
    EXPECT_EQ(segundo->DiferenciaAnterior, QStringLiteral("+2 V"));
    EXPECT_EQ(segundo->LecturaDiferenciaLider(), QStringLiteral("2 vueltas"));
    EXPECT_TRUE(c->S.Config.Coches[0]->DiferenciaLider.isEmpty());
    // The shown gap's lap letter follows the chosen language.
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("en_US")));
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(segundo->DiferenciaLider, QStringLiteral("+2 L"));
    EXPECT_EQ(segundo->DiferenciaAnterior, QStringLiteral("+2 L"));
    // Going back checks that the letter is made again each time and does not stay with the first
    // change.
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("es")));
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(segundo->DiferenciaLider, QStringLiteral("+2 V"));

    // This vocabulary has a name but no words, so the three Czech forms, for 1, for 2 and for 5,
    // cannot come from its entries.
    TTTSlanguage checo;
    checo.Nombre = QStringLiteral("CZECH");
    IdiomaLocucion = &checo;
    EXPECT_EQ(LecturaVueltasDiferencia(1), QStringLiteral("1 kolo"));
    EXPECT_EQ(LecturaVueltasDiferencia(2), QStringLiteral("2 kola"));
    EXPECT_EQ(LecturaVueltasDiferencia(5), QStringLiteral("5 kol"));
    TTTSlanguage ingles;
    ingles.Nombre = QStringLiteral("ENGLISH");
    // Here the words do come from the vocabulary, one for a single lap and one for several.
    ingles.PonerPalabra(PalabraVoz::vuelta, QStringLiteral("lap"));
    ingles.PonerPalabra(PalabraVoz::vueltas, QStringLiteral("laps"));
    IdiomaLocucion = &ingles;
    EXPECT_EQ(LecturaVueltasDiferencia(1), QStringLiteral("1 lap"));
    EXPECT_EQ(LecturaVueltasDiferencia(3), QStringLiteral("3 laps"));
    // The pointer leads to locals of this test, so it is cleared before they go. Cleared, it also
    // selects the reading by program language tested next.
    IdiomaLocucion = nullptr;
    // Without a speech vocabulary the gap is read in the program's language, in the form its count takes.
    const struct {
        const char *idioma;
        int vueltas;
        const char *lectura;
    } casos[] = {{"es", 1, "1 vuelta"},   {"es", 3, "3 vueltas"},  {"en_US", 1, "1 lap"}, {"en_US", 3, "3 laps"},
                 {"en_US", 5, "5 laps"},  {"cs_CZ", 1, "1 kolo"},  {"cs_CZ", 3, "3 kola"}, {"cs_CZ", 5, "5 kol"}};
    // Czech needs the counts 1, 3 and 5 because it has separate forms for one, for two to four and
    // for five or more; for English, 3 and 5 read alike.
    for (const auto &caso : casos) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(caso.idioma))) << caso.idioma;
        EXPECT_EQ(LecturaVueltasDiferencia(caso.vueltas), QString::fromUtf8(caso.lectura)) << caso.idioma;
    }
    // The language is not part of the fixture, so it is put back for the tests that follow.
    platform::SetLanguage(QStringLiteral("es"));
}

TEST_F(Clasificacion, TimeGapsUseTheLapFormat)
{
    c->ETiempoMinimoChange(60);  // long laps: the full lap format
    ConDatos(1, 5, S(100));
    // Both cars have 5 laps, so the gap is 101.5 - 100 = 1.5 s; only its format changes between
    // the two checks.
    ConDatos(2, 5, S(101.5));
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(c->S.Config.Coches[1]->DiferenciaLider, QStringLiteral("+00:01.500"));
    c->ETiempoMinimoChange(10);  // short laps: seconds only
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(c->S.Config.Coches[1]->DiferenciaLider, QStringLiteral("+1.500"));
}

// A Le Mans race whose clock started with the first car's passing: that car's total is 0, so it ranks after the
// cars with a time, and a car without a time has no gap: never "+-".
TEST_F(Clasificacion, ACarWithoutATimeBehindTimedCarsShowsNoGap)
{
    TCoche *primero = ConDatos(1, 0, 0);
    // Unlike the cars ConDatos leaves at a total of 0, this one has started, so the missing gap
    // must come from the missing time.
    primero->ReferenciaSalida = S(0.001);
    ConDatos(2, 0, S(1.192), S(1.1));
    ConDatos(3, 0, S(2));
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(OrdenActual(), (QList<int>{2, 3, 1}));
    // The gap is 2 - 1.192 = 0.808 s, measured from car 2, which now leads.
    EXPECT_EQ(c->S.Config.Coches[1]->DiferenciaLider, QStringLiteral("+0.808"));
    EXPECT_TRUE(primero->DiferenciaLider.isEmpty()) << primero->DiferenciaLider.toStdString();
    EXPECT_TRUE(primero->DiferenciaAnterior.isEmpty()) << primero->DiferenciaAnterior.toStdString();
    EXPECT_TRUE(primero->LecturaDiferenciaLider().isEmpty());

    c->CBClasificacionChange(1);  // best time: the car without a best lap comes last, without a gap either
    // Only the malformed sign is ruled out here, since cars that do have a time may show a gap.
    for (const TCoche *coche : c->S.Config.Coches) {
        EXPECT_FALSE(coche->DiferenciaLider.contains(QStringLiteral("+-"))) << coche->Numero;
        EXPECT_FALSE(coche->DiferenciaAnterior.contains(QStringLiteral("+-"))) << coche->Numero;
    }
}

// Gap texts follow their values and the speech language from one refresh to the next, and a text written over
// them by anyone else is put right at the next refresh.
TEST_F(Clasificacion, GapTextsFollowTheirValuesTheLanguageAndForeignWrites)
{
    c->ETiempoMinimoChange(60);
    ConDatos(1, 20, S(600));
    TCoche *b = ConDatos(2, 18, S(590));
    // Cars 2 and 3 are both 2 laps behind the leader but level with each other, so car 3's gap to
    // the car ahead is a time: 592.5 - 590 = 2.5 s.
    TCoche *d = ConDatos(3, 18, S(592.5));
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(d->DiferenciaAnterior, QStringLiteral("+00:02.500"));
    const QString lecturaAnterior = d->LecturaDiferenciaAnterior();

    // The text and the value kept beside it are both overwritten while the totals stay the same,
    // so the refresh has to notice the change in the gap fields themselves.
    d->DiferenciaAnterior = QStringLiteral("x");
    d->ValorDiferenciaAnterior = {};
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(d->DiferenciaAnterior, QStringLiteral("+00:02.500"));
    EXPECT_EQ(d->LecturaDiferenciaAnterior(), lecturaAnterior);

    TTTSlanguage ingles;
    ingles.Nombre = QStringLiteral("ENGLISH");
    ingles.PonerPalabra(PalabraVoz::vuelta, QStringLiteral("lap"));
    ingles.PonerPalabra(PalabraVoz::vueltas, QStringLiteral("laps"));
    IdiomaLocucion = &ingles;
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(b->LecturaDiferenciaLider(), QStringLiteral("2 laps"));
    // The vocabulary object is the same and only a word in it differs, so comparing the pointer
    // would not be enough to see that the reading is out of date.
    ingles.PonerPalabra(PalabraVoz::vueltas, QStringLiteral("rounds"));
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(b->LecturaDiferenciaLider(), QStringLiteral("2 rounds"));
    // Without a vocabulary, the reading returns to the program's language.
    IdiomaLocucion = nullptr;
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(b->LecturaDiferenciaLider(), QStringLiteral("2 vueltas"));

    // A new total moves the gap to 593 - 590 = 3 s, and the spoken form must follow the shown one.
    d->TotalTiempo = S(593);
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_EQ(d->DiferenciaAnterior, QStringLiteral("+00:03.000"));
    EXPECT_EQ(d->LecturaDiferenciaAnterior(), TSesionCarrera::Lectura(S(3)));
}

// Cars given in standings order, with the colour expected at each place.
struct CasoGrupo {
    const char *nombre;
    QList<std::pair<int, double>> coches;  // laps, total (s)
    QList<std::uint32_t> colores;
};

class Grupos : public Clasificacion, public ::testing::WithParamInterface<CasoGrupo> {};

TEST_P(Grupos, CarsRunningCloseShareAColour)
{
    // Set outside the session: the widest gap, 3 s here, that still holds a group together.
    TiempoGrupoGap = S(3);
    int n = 0;
    for (const auto &[vueltas, total] : GetParam().coches)
        ConDatos(++n, vueltas, S(total));
    c->Clasificacion.ActualizarClasificacion();
    QList<std::uint32_t> colores;
    for (const TCoche *coche : c->S.Config.Coches)
        colores << coche->ColorGrupo;
    EXPECT_EQ(colores, GetParam().colores) << GetParam().nombre;
}

constexpr std::uint32_t G1 = ColoresGrupo[0];
constexpr std::uint32_t G2 = ColoresGrupo[1];
constexpr std::uint32_t W = ColorSinGrupo;

// A group is measured from its first car, not from the car just ahead: 102.9 is within 3 s of 100,
// while 103.2 is 3.2 s away and opens group 2 although only 0.3 s separates it from the car
// before. In the second case the leader keeps the first colour even when alone, and the lapped
// cars, 10 s apart, get none.
INSTANTIATE_TEST_SUITE_P(
    Casos, Grupos,
    ::testing::Values(CasoGrupo{"three within the gap, the next two start group 2",
                                {{10, 100}, {10, 101.5}, {10, 102.9}, {10, 103.2}, {10, 103.4}},
                                {G1, G1, G1, G2, G2}},
                      CasoGrupo{"a car a lap down and one 10 s behind it", {{10, 100}, {9, 90}, {9, 100}}, {G1, W, W}}));

TEST_F(Clasificacion, GroupColoursAreRgbValuesInWindowsOrder)
{
    // Red sits in the lowest byte and blue in the third, so #FFEEDD is stored as DDEEFF.
    EXPECT_EQ(ColoresGrupo[0], 0x00DDEEFFu);  // #FFEEDD
    EXPECT_EQ(ColoresGrupo[5], 0x00DDFFEEu);  // #EEFFDD
}

TEST_F(Clasificacion, ACarLongOverdueShowsTheStoppedIcon)
{
    Empezar(false, S(600));
    TCoche *a = ConDatos(1, 3, S(60));
    a->TiempoMedio = S(20);
    // Last seen at 1 s and with a mean lap of 20 s, car 1 is nearly three laps overdue once the
    // clock has moved on a minute.
    a->UltimaDeteccion = S(1);
    ConDatos(2, 3, S(61))->TiempoMedio = S(20);
    // No refresh has run yet, so index 1 is still car 2. Its last detection is recent enough for
    // it to count as running.
    c->S.Config.Coches[1]->UltimaDeteccion = S(100);
    reloj.advanceMs(60000);
    c->Clasificacion.ActualizarClasificacion();
    EXPECT_TRUE(a->Parado());
    EXPECT_FALSE(c->S.Config.Coches[1]->Parado());
}

// A scoreboard that takes passing lines has every car's line at each passing; without one, only the rows a passing
// rewrites are told, and the cars whose rows kept their texts are not reached.
TEST_F(Clasificacion, TheScoreboardHasEveryCarsLineAtEachPassingWhenItTakesThem)
{
    for (int i = 1; i <= 4; ++i)
        Coche(i, QStringLiteral("T%1").arg(i), QStringLiteral("P%1").arg(i));
    Empezar(false, S(600));
    const auto paso = [this](int coche, int vuelta) {
        // Laps last 20 s and cars follow half a second apart: car 3 on lap index 2 passes at 1000
        // + 40000 + 1500 = 42500 ms.
        Paso(QStringLiteral("T%1").arg(coche), 1000 + 20000 * vuelta + 500 * coche);
    };
    for (int v = 0; v < 2; ++v)
        for (int i = 1; i <= 4; ++i)
            paso(i, v);
    // The last car's lap keeps it last: the rows ahead of it keep their texts.
    for (int i = 1; i <= 3; ++i)
        paso(i, 2);
    // Cleared just before car 4's passing, so that only the lines sent by this one are counted.
    pantallas.lineasScoreboard.clear();
    paso(4, 2);
    QList<int> tomadas = pantallas.lineasScoreboard;
    // A passing may send a line more than once and in no fixed order, so the lines are reduced to
    // the distinct car numbers.
    std::sort(tomadas.begin(), tomadas.end());
    tomadas.erase(std::unique(tomadas.begin(), tomadas.end()), tomadas.end());
    EXPECT_EQ(tomadas, (QList<int>{1, 2, 3, 4}));

    // From here on the scoreboard does not take passing lines.
    pantallas.tomaPasos = false;
    for (int i = 1; i <= 3; ++i)
        paso(i, 3);
    pantallas.lineasScoreboard.clear();
    paso(4, 3);
    // Car 4's row is rewritten because its own lap changed. Car 1 passed earlier and its texts
    // stay the same, so its line is not sent.
    EXPECT_TRUE(pantallas.lineasScoreboard.contains(4));
    EXPECT_FALSE(pantallas.lineasScoreboard.contains(1));
}

// A passing gives every row the icon the standings give its car, also to a row whose icon another command set
// since (the warning mark) and to a row made anew for the car. Each case is a race of its own.
struct CasoIconoFila {
    const char *nombre;
    bool filasNuevas;
    // Counted from 0, so the test adds 1 to get the car number: 1 here means car 2.
    int coche;  // whose row is looked at after car 3's passing
    int icono;
};

class IconoFila : public Clasificacion, public ::testing::WithParamInterface<CasoIconoFila> {};

TEST_P(IconoFila, APassingGivesEveryRowItsIcon)
{
    const CasoIconoFila &caso = GetParam();
    for (int i = 1; i <= 3; ++i)
        Coche(i, QStringLiteral("T%1").arg(i), QStringLiteral("P%1").arg(i));
    // A race of two laps: car 1 finishes, the others still run.
    Empezar(true, 2);
    for (int v = 0; v < 2; ++v)
        for (int i = 1; i <= 3; ++i)
            Paso(QStringLiteral("T%1").arg(i), 1000 + 20000 * v + 500 * i);
    // The first passing only starts the count, so this third one completes car 1's second lap and
    // its race.
    Paso(QStringLiteral("T1"), 41500);
    TCoche *coche = c->S.Config.Coches.BuscarPorNumero(caso.coche + 1);
    ASSERT_EQ(c->S.Config.Coches.BuscarPorNumero(1)->Finalizado, true);
    if (caso.filasNuevas) {
        c->Filas.VaciarListaCoches();
        c->Filas.AgregarCoches();
        // A new row begins without an icon, so whatever is found at the end was set by the
        // passing.
        ASSERT_EQ(coche->ItemLista->ImageIndex(), -1);
    } else {
        ASSERT_EQ(coche->ItemLista->ImageIndex(), caso.icono);
        // The icon was right until this mark replaced it, which shows that the next passing really
        // restores it.
        c->Filas.MarcarFilaCoche(coche, true);
    }
    // Car 3 passes, not the car under test, so the icon must reach rows other than the passing
    // car's own.
    Paso(QStringLiteral("T3"), 42500);
    ASSERT_NE(coche->ItemLista, nullptr);
    EXPECT_EQ(coche->ItemLista->ImageIndex(), caso.icono);
}

// The case names become test names, for which GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Casos, IconoFila,
                         ::testing::Values(CasoIconoFila{"RowMarkedMeanwhile", false, 1, TFilaCoche::IconoMasRapido},
                                           CasoIconoFila{"RowsMadeAnew", true, 0, 1}),
                         [](const ::testing::TestParamInfo<CasoIconoFila> &info) { return info.param.nombre; });

TEST_F(Clasificacion, FastLapsValueIsTheMeanOfTheBestN)
{
    c->S.Config.BestLapCount = 3;
    c->S.Config.BestLapMethod = 1;
    c->CBClasificacionChange(1);
    TCoche *a = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    double total = 0;
    int n = 0;
    // The four laps are stored in the order driven, with lap numbers from 1 and a running total.
    for (double lap : {30.1, 29.8, 30.5, 29.9}) {
        auto *v = new TVueltaCorredor;
        v->Coche = a;
        v->NumeroVuelta = ++n;
        v->TiempoVuelta = S(lap);
        v->TiempoTotal = (total += S(lap));
        c->S.Vueltas.AgregarVuelta(v);
        a->Vueltas = n;
    }
    c->Clasificacion.CalcularVueltasRapidas(*a);
    // The three fastest are 29.8, 29.9 and 30.1, with a mean of about 29.933 s; 30.5 is left out.
    // The comparison has a tolerance because the mean is a rounded sum.
    EXPECT_NEAR(a->TiempoMejor * 86400, (29.8 + 29.9 + 30.1) / 3, 1e-9);
    EXPECT_EQ(a->VueltaMejor, 2);
    // Laps are indexed from 0: index 3 is the 29.9 lap, which counts towards the mean, and index 2
    // is the 30.5 lap, which does not.
    EXPECT_TRUE(c->Clasificacion.EsVueltaClasificatoria(c->S.Vueltas[3]));
    EXPECT_FALSE(c->Clasificacion.EsVueltaClasificatoria(c->S.Vueltas[2]));
    // Four laps cannot fill a mean of five, so the value becomes 0, meaning no time, instead of a
    // mean of fewer laps.
    c->S.Config.BestLapCount = 5;
    c->Clasificacion.CalcularVueltasRapidas(*a);
    EXPECT_EQ(a->TiempoMejor, 0);
}

struct CasoFila {
    int vueltas;
    int ajuste;
    const char *texto;
};

class FilaVueltas : public ::testing::TestWithParam<CasoFila> {};

TEST_P(FilaVueltas, ShowsAdjustments)
{
    // The row texts are made from the car alone, so no session is needed.
    TCoche coche;
    coche.Vueltas = GetParam().vueltas;
    coche.VueltasAjuste = GetParam().ajuste;
    coche.ReferenciaSalida = S(1);
    EXPECT_EQ(TextosCoche(coche)[std::size_t(ColumnaCoche::Vueltas)], QString::fromUtf8(GetParam().texto));
}

// The adjusted count comes first and the adjustment follows with its sign last: 5 + 2 gives 7(2+),
// 5 - 1 gives 4(1-), and an adjustment of 0 adds nothing.
INSTANTIATE_TEST_SUITE_P(Casos, FilaVueltas,
                         ::testing::Values(CasoFila{5, 2, "7(2+)"}, CasoFila{5, -1, "4(1-)"}, CasoFila{5, 0, "5"}));

TEST_F(Clasificacion, RowsOfTheLeaderHaveNoGapsAndRowlessCarsSendNothing)
{
    TCoche *a = ConDatos(1, 5, S(100), S(19.5));
    // A leftover gap is planted on purpose: the row of the car in position 1 must leave it out.
    a->DiferenciaLider = QStringLiteral("+9");
    a->Posicion = 1;
    const TextosFila t = TextosCoche(*a);
    EXPECT_TRUE(t[std::size_t(ColumnaCoche::Gap)].isEmpty());
    EXPECT_TRUE(t[std::size_t(ColumnaCoche::Intervalo)].isEmpty());
    EXPECT_EQ(t[std::size_t(ColumnaCoche::Mejor)], QStringLiteral("19.500 (00)"));
    EXPECT_EQ(t[std::size_t(ColumnaCoche::Pos)], QStringLiteral("1"));

    TCoche sinFila;
    pantallas.scoreboard = 0;
    // A car with no row in the list is passed over, so the scoreboard count stays at 0 until a car
    // with a row is updated.
    c->Filas.ActualizaCoche(&sinFila, true);
    EXPECT_EQ(pantallas.scoreboard, 0);
    c->Filas.ActualizaCoche(a, true);
    EXPECT_EQ(pantallas.scoreboard, 1);
    // Removing a car that has no row must leave the other car's row in place.
    c->Filas.EliminarCocheLista(&sinFila);
    EXPECT_EQ(c->Filas.Count(), 1);
    c->Filas.EliminarCocheLista(a);
    EXPECT_EQ(c->Filas.Count(), 0);
    // The car's pointer to its row is cleared along with the row, so it does not point to
    // something that is gone.
    EXPECT_EQ(a->ItemLista, nullptr);
}

TEST(FilaNueva, StartsWithPlaceholders)
{
    TCoche coche;
    coche.SetNombre(QStringLiteral("Ana"));
    // The caller hands in the text for an empty time, which the last lap column shows until there
    // is a lap.
    const TextosFila t = TextosFilaNueva(coche, QStringLiteral("-.---"));
    EXPECT_EQ(t[std::size_t(ColumnaCoche::Pos)], QStringLiteral("-"));
    EXPECT_EQ(t[std::size_t(ColumnaCoche::Ultima)], QStringLiteral("-.---"));
    EXPECT_EQ(t[std::size_t(ColumnaCoche::Est)], QStringLiteral("0"));
    EXPECT_EQ(t[std::size_t(ColumnaCoche::Piloto)], QStringLiteral("Ana"));
}

class Mejores : public Carrera {
protected:
    TCoche *Vuelta(double lap)
    {
        // Takes the first car in the list, so a car has to be added before this is called. The lap
        // is written straight into the car, without a passing.
        TCoche *a = c->S.Config.Coches.first();
        a->Vueltas = 1;
        a->UltimaVuelta = S(lap);
        a->TiempoMejor = S(lap);
        return a;
    }
};

TEST_F(Mejores, FirstLapIsTheSessionsFastestAndATrackRecordWithAnEmptyClassRecord)
{
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    TClase clase;
    clase.clase_id = 5;
    clase.nombre = QStringLiteral("GT");
    Ajustes.Voz.Textos.RecordPista = QStringLiteral("Récord %s %s {{CLASS}}");
    TCoche *a = Vuelta(20.5);
    a->Clase = 5;
    QString texto;
    // The alarm goes in as 1 and MejorTiempo replaces it with the one that suits the lap.
    int alarma = 1;
    c->Mejores.MejorTiempo(a, texto, &clase, alarma);
    EXPECT_EQ(alarma, 11);
    EXPECT_EQ(c->S.CocheVueltaRapida, a);
    EXPECT_EQ(c->S.RecordsPista.Count(), 1);
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Récord Ana "))) << texto.toStdString();
    // No placeholder may be left over to be spoken, however its letters are cased.
    EXPECT_FALSE(texto.contains(QStringLiteral("{{"), Qt::CaseInsensitive));
    // The lap has also become the class's best time, which is what the next car is measured
    // against.
    EXPECT_EQ(TiempoAMs(clase.MejorTiempo), 20500);
    // A slower lap of another car in the class is no track record any more.
    TCoche *b = Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
    b->Clase = 5;
    // 21 s is slower than the class record of 20.5 s just set, so the alarm falls from 11 to 12.
    b->UltimaVuelta = b->TiempoMejor = S(21);
    alarma = 1;
    texto.clear();
    c->Mejores.MejorTiempo(b, texto, &clase, alarma);
    EXPECT_EQ(alarma, 12);
}

// The driver's earlier best in seconds, whether the personal record alarm is on, and the alarm
// expected.
struct CasoPersonal {
    double mejorPersonal;
    bool alarmaRecord;
    int alarma;
};

class Personal : public Mejores, public ::testing::WithParamInterface<CasoPersonal> {};

TEST_P(Personal, ALapThatBeatsOnlyTheDriversBest)
{
    VueltaInicioLectura = 1;
    Ajustes.Alarmas[taRecordPersonal].Enabled = GetParam().alarmaRecord;
    TCoche *a = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
    // Ana's lap will be 22000 - 2000 = 20 s: it beats an earlier best of 21 but not one of 19.
    a->MejorPersonal = S(GetParam().mejorPersonal);
    Empezar(false, S(600));
    Paso(QStringLiteral("B2"), 1000);
    // Bea's lap is 19 s, so Ana's 20 s cannot be the session's fastest and only her own best is in
    // question.
    Paso(QStringLiteral("B2"), 20000);  // Bea holds the session's fastest lap
    Paso(QStringLiteral("A1"), 2000);
    // Drops the alarms of the earlier passings, so that the last one belongs to Ana's lap.
    sonido.alarmas.clear();
    Paso(QStringLiteral("A1"), 22000);
    EXPECT_EQ(sonido.alarmas.last(), GetParam().alarma);
}

// 20 s beats 21 and gives alarm 12 when the personal record alarm is on, or 2 when it is off.
// Against 19 there is no record, so it is 2 even with the alarm on.
INSTANTIATE_TEST_SUITE_P(Casos, Personal,
                         ::testing::Values(CasoPersonal{21, true, 12}, CasoPersonal{21, false, 2},
                                           CasoPersonal{19, true, 2}));

TEST_F(Mejores, ClassPlaceholderIsTheClassInPracticeAndEmptyInRaces)
{
    Ajustes.Voz.Textos.MejorVuelta = QStringLiteral("Vuelta rápida {{Class}}");
    Ajustes.Voz.Textos.RecordPersonalOn = false;
    TClase clase;
    clase.nombre = QStringLiteral("GT");
    clase.voz = QStringLiteral("ge te");
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    for (const bool practica : {true, false}) {
        c->S.Entrenamiento = practica;
        c->S.EntrenamientoPorPiloto = false;
        // Both fastest laps are cleared in each round; otherwise the second 20 s lap would only
        // equal the first.
        c->S.TiempoVueltaRapida = 0;
        clase.VueltaRapidaSesion = 0;
        TCoche *a = Vuelta(20);
        // An earlier best of 10 s keeps the lap from being a personal record as well.
        a->MejorPersonal = S(10);
        QString texto;
        int alarma = 1;
        c->Mejores.MejorTiempo(a, texto, &clase, alarma);
        EXPECT_EQ(alarma, 4);
        // The class is spoken from `voz`, not `nombre`. In a race the placeholder becomes empty,
        // and the spaces on either side of it both remain.
        EXPECT_TRUE(texto.startsWith(practica ? QStringLiteral("Vuelta rápida ge te Ana ")
                                              : QStringLiteral("Vuelta rápida  Ana ")))
            << texto.toStdString();
    }
}

TEST_F(Mejores, BestOfThreeClassificationSpeaksNoBestLap)
{
    // The standings rank by the mean of three laps here, so a single fast lap has nothing to
    // announce.
    c->S.Config.BestLapCount = 3;
    c->CBClasificacionChange(1);
    TClase clase;
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    TCoche *a = Vuelta(20);
    QString texto;
    int alarma = 1;
    c->Mejores.MejorTiempo(a, texto, &clase, alarma);
    EXPECT_TRUE(texto.isEmpty());
}

TEST_F(Mejores, ARaceLapRankedFourthIsNeitherSpokenNorStored)
{
    Ajustes.Voz.Textos.TTSRecordTQ = true;
    VueltaInicioLectura = 1;
    // Three laps of 20, 21 and 22 s are already on the list.
    for (int i = 1; i <= 3; ++i)
        c->S.RecordsSesion.AgregarNuevo(QStringLiteral("P%1").arg(i), i, 0, 10 + i, S(19 + i));
    TCoche *a = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    a->Vueltas = 2;
    // 25 s would come fourth, so the list stays at three and nothing is said.
    c->Mejores.ComprobarPuestoVueltaRapida(*a, S(25));
    EXPECT_EQ(c->S.RecordsSesion.Count(), 3);
    EXPECT_TRUE(voz.frases.isEmpty());
    // 20.5 s falls between 20 and 21, so it is stored and announced as second.
    c->Mejores.ComprobarPuestoVueltaRapida(*a, S(20.5));
    EXPECT_EQ(c->S.RecordsSesion.Count(), 4);
    EXPECT_EQ(voz.frases, QStringList{QStringLiteral("Puesto 2 en vuelta rápida")});
}

// A race by time whose many cars are all still running when it is closed: some totals pass the end and are cut to
// it, and laps, cut totals and best laps tie, so that only the start order tells cars apart.
class CierreDeMuchos : public Clasificacion {
public:
    // GoogleTest leaves this method to be defined. The empty one lets a plain TEST create the
    // fixture as an ordinary object, which it does twice per mode to compare two races.
    void TestBody() override {}

    struct Resultado {
        QList<int> orden;
        QStringList filas;  // position, total, gaps and state of every car in standings order
        QList<int> finalizados;
        QStringList registro;  // the log lines, sorted: their interleaving differs, not their text
        QList<int> alarmas;
        // Tells whether the data held a full tie, so that the comparison cannot pass without
        // testing one.
        bool empates = false;
        QMap<QString, int> puestos;  // the place in each car's summary line, by log prefix ("2|name")
    };

    Resultado Cerrar(int modo, bool juntos)
    {
        constexpr int n = 90;
        for (int i = 1; i <= n; ++i)
            Coche(i, QStringLiteral("T%1").arg(i), QStringLiteral("P%1").arg(i));
        c->S.Param.TiempoTerminar = S(5);
        Empezar(false, S(300));
        c->CBClasificacionChange(modo);
        for (int i = 0; i < n; ++i) {
            TCoche *coche = c->S.Config.Coches[i];
            // Laps run from 10 to 13, totals from 285 to 324 s and bests from 20 to 22 s. The
            // pattern repeats only after 120 cars, so the full ties among these 90 come from
            // cutting totals: cars 13 and 25 both have 10 laps and a best of 20 s, and their 321 s
            // and 317 s become equal at the end of the race.
            coche->Vueltas = 10 + (i * 7) % 4;
            coche->TotalTiempo = S(285 + (i * 13) % 40);
            coche->TiempoMejor = S(20 + (i * 5) % 3);
            coche->ReferenciaSalida = S(1);
        }
        c->Clasificacion.ActualizarClasificacion();
        // Well past the 300 s race and its 5 s to finish, so the cars are all due to be closed.
        reloj.advanceMs(400000);
        // Keeps only the lines written by the close itself.
        registro.lineas.clear();
        if (juntos) {
            c->Comprobaciones.FinalizarCochesPendientes(true, c->S.LeerTiempoCarrera());
        } else {
            // A copy of the list, so that a reordering of the standings during the loop cannot
            // make it skip a car or meet one twice.
            const TListaCoches coches = c->S.Config.Coches;
            for (TCoche *coche : coches)
                c->Comprobaciones.FinalizarCoche(*coche, false, 0);
        }
        Resultado r;
        const TListaCoches &cs = c->S.Config.Coches;
        // Equal cars stand next to each other after sorting, so comparing neighbours is enough.
        // Laps are ignored in mode 1, where they do not decide the order.
        for (int i = 1; i < cs.size(); ++i)
            r.empates = r.empates || ((modo == 1 || cs[i]->Vueltas == cs[i - 1]->Vueltas) &&
                                      cs[i]->TotalTiempo == cs[i - 1]->TotalTiempo &&
                                      cs[i]->TiempoMejor == cs[i - 1]->TiempoMejor);
        for (const TCoche *coche : cs) {
            r.orden << coche->Numero;
            // The total is written in whole milliseconds, which makes the rows comparable as text.
            r.filas << QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(coche->Posicion)
                           .arg(qRound64(coche->TotalTiempo * 86400000.0))
                           .arg(coche->DiferenciaLider, coche->DiferenciaAnterior)
                           .arg(coche->Finalizado)
                           .arg(coche->TerminoAntes);
        }
        r.finalizados = salidas.finalizados;
        // Each car's summary line, its place aside: finishing one by one logs the place a car held while the cars
        // after it were still running; finishing them together logs the final one.
        static const QRegularExpression puesto(QStringLiteral("; Pos: (\\d+);"));
        for (const QString &linea : registro.lineas) {
            const QRegularExpressionMatch m = puesto.match(linea);
            // The key is the part of the line before the first semicolon, and the place is taken
            // out only after it has been noted.
            if (m.hasMatch())
                r.puestos[linea.section(QLatin1Char(';'), 0, 0)] = m.captured(1).toInt();
            r.registro << QString(linea).replace(puesto, QStringLiteral(";"));
        }
        r.registro.sort();
        r.alarmas = sonido.alarmas;
        // This is an expectation and not an assertion because GoogleTest's fatal checks cannot be
        // used in a function that returns a value.
        EXPECT_EQ(c->S.CochesFinalizados, n);
        return r;
    }
};

TEST(CierreDeSesion, FinishingEveryCarAtOnceGivesTheStandingsOfFinishingThemOneByOne)
{
    for (int modo : {0, 1}) {
        SCOPED_TRACE(modo);
        CierreDeMuchos uno, todos;
        const auto aUno = uno.Cerrar(modo, false);
        const auto juntos = todos.Cerrar(modo, true);
        EXPECT_EQ(juntos.orden, aUno.orden);
        EXPECT_EQ(juntos.filas, aUno.filas);
        EXPECT_EQ(juntos.finalizados, aUno.finalizados);
        EXPECT_EQ(juntos.registro, aUno.registro);
        EXPECT_EQ(juntos.alarmas, aUno.alarmas);
        EXPECT_TRUE(juntos.empates) << "the fixture must leave cars that only the start order separates";
        // Finished together, every car's summary gives its place in the final standings.
        for (int i = 0; i < juntos.orden.size(); ++i)
            EXPECT_EQ(juntos.puestos.value(QStringLiteral("2|P%1").arg(juntos.orden[i])), i + 1) << juntos.orden[i];
    }
}

}  // namespace
