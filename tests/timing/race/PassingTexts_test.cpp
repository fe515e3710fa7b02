/*
 * Plays one fixed table of twelve passings through a race by laps and compares the texts that
 * result: the gaps read by speech, the diagnostic line logged for a passing, and the best-lap
 * phrases with their record dates. TextosPaso prepares the race, the tests feed Pasos to Paso in
 * order, and the texts come from TextoLocucion, registro and voz. Speech follows the global
 * pointer IdiomaLocucion while the log follows the interface language, so the two are switched
 * separately and both are put back in TearDown. The expected lists depend on the exact times in
 * the table.
 */
#include "RaceTestSupport.h"

#include "Translate.h"
#include "uIdiomas.h"

using namespace racetest;

namespace {

// Three cars in a race by laps; the third is lapped by the end.
struct PasoTabla {
    // The digit after the letter is the car's number; the best-lap test relies on this to find the
    // car.
    const char *tx;
    // Race time of the passing, not the time since the previous one, so the rows have to stay in
    // ascending order.
    std::int64_t ms;
};
// A car's first row is its departure and later rows close laps. Ana leaves at 1500 and passes at
// 12500, which makes a lap of 11000 ms. Her four laps take 11.0, 10.9, 10.8 and 10.8 s; Bea's
// three take 11.5, 11.5 and 11.7 s; Carla's two take 12.0 and 21.9 s. Changing a time alters
// several expected texts at once.
constexpr PasoTabla Pasos[] = {
    {"A1", 1500},  {"B2", 1800},  {"C3", 2100},  {"A1", 12500}, {"B2", 13300}, {"C3", 14100},
    {"A1", 23400}, {"B2", 24800}, {"A1", 34200}, {"C3", 36000}, {"B2", 36500}, {"A1", 45000},
};

class TextosPaso : public Carrera {
protected:
    void SetUp() override
    {
        Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
        Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
        Coche(3, QStringLiteral("C3"), QStringLiteral("Carla"));
        // The shortest lap in Pasos takes 10.8 s, so this minimum rejects none of them.
        c->ETiempoMinimoChange(5);
        Empezar(true, 30);
    }
    void TearDown() override
    {
        // Tests point this global at a TTTSlanguage on their own stack. It is cleared here so that
        // a later test does not read through a pointer to a destroyed object.
        IdiomaLocucion = nullptr;
        platform::SetLanguage(QStringLiteral("es"));
    }
    // What speech says of the gaps of the second and third cars to the car ahead and to the leader.
    QString TextosGaps() const
    {
        QStringList textos;
        for (int numero = 2; numero <= 3; ++numero) {
            const TCoche *coche = c->S.Config.Coches.BuscarPorNumero(numero);
            // The fourth argument selects the reference: 1 is the car ahead, 2 the leader. For the
            // car in second place both are the same car, so its two texts match.
            textos << coche->TextoLocucion(0, true, false, 1, false) << coche->TextoLocucion(0, true, false, 2, false);
        }
        return textos.join(QLatin1Char('|'));
    }
};

// Holds just the words that the gap texts use, with singular and plural set apart. The caller has
// to keep the returned object alive for as long as IdiomaLocucion points to it.
TTTSlanguage Ingles()
{
    TTTSlanguage ingles;
    ingles.Nombre = QStringLiteral("ENGLISH");
    ingles.PonerPalabra(PalabraVoz::vuelta, QStringLiteral("lap"));
    ingles.PonerPalabra(PalabraVoz::vueltas, QStringLiteral("laps"));
    ingles.PonerPalabra(PalabraVoz::segundo, QStringLiteral("second"));
    ingles.PonerPalabra(PalabraVoz::segundos, QStringLiteral("seconds"));
    ingles.PonerPalabra(PalabraVoz::minuto, QStringLiteral("minute"));
    ingles.PonerPalabra(PalabraVoz::minutos, QStringLiteral("minutes"));
    ingles.PonerPalabra(PalabraVoz::posicion, QStringLiteral("position"));
    return ingles;
}

}  // namespace

struct CasoHablado {
    bool ingles;
    // One entry per row of Pasos, each made of four texts joined by a bar: car 2 to the car ahead
    // and to the leader, then car 3 likewise.
    QStringList gaps;  // after each passing
};

// TextosPaso already derives from the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class GapsHablados : public TextosPaso, public ::testing::WithParamInterface<CasoHablado> {};

// After every passing speech reads each car's gaps as the standings left them.
TEST_P(GapsHablados, AfterEachPassing)
{
    TTTSlanguage ingles = Ingles();
    // Otherwise the pointer stays null, and speech falls back to its built-in Spanish words.
    if (GetParam().ingles)
        IdiomaLocucion = &ingles;
    QStringList gaps;
    for (const PasoTabla &p : Pasos) {
        Paso(QString::fromLatin1(p.tx), p.ms);
        // The texts are taken after every row and not just at the end, because a gap switches
        // between laps and seconds as the cars pass one after another.
        gaps << TextosGaps();
    }
    EXPECT_EQ(gaps, GetParam().gaps) << gaps.join(QLatin1Char('\n')).toStdString();
}

// Spoken gaps of the second and third cars after each passing: without a speech language, and in English.
const QStringList GapsSinIdioma = {
    "Puesto 2: Bea a |Puesto 2: Bea a |"
    "Puesto 3: Carla a |Puesto 3: Carla a ",
    "Puesto 2: Bea a |Puesto 2: Bea a |"
    "Puesto 3: Carla a |Puesto 3: Carla a ",
    "Puesto 2: Bea a |Puesto 2: Bea a |"
    "Puesto 3: Carla a |Puesto 3: Carla a ",
    "Puesto 2: Bea a 1 vuelta|Puesto 2: Bea a 1 vuelta|"
    "Puesto 3: Carla a |Puesto 3: Carla a 1 vuelta",
    "Puesto 2: Bea a |Puesto 2: Bea a |"
    "Puesto 3: Carla a 1 vuelta|Puesto 3: Carla a 1 vuelta",
    "Puesto 2: Bea a |Puesto 2: Bea a |"
    "Puesto 3: Carla a |Puesto 3: Carla a 1 segundo",
    "Puesto 2: Bea a 1 vuelta|Puesto 2: Bea a 1 vuelta|"
    "Puesto 3: Carla a |Puesto 3: Carla a 1 vuelta",
    "Puesto 2: Bea a 1 segundo|Puesto 2: Bea a 1 segundo|"
    "Puesto 3: Carla a 1 vuelta|Puesto 3: Carla a 1 vuelta",
    "Puesto 2: Bea a 1 vuelta|Puesto 2: Bea a 1 vuelta|"
    "Puesto 3: Carla a 1 vuelta|Puesto 3: Carla a 2 vueltas",
    "Puesto 2: Bea a 1 vuelta|Puesto 2: Bea a 1 vuelta|"
    "Puesto 3: Carla a 10 segundos|Puesto 3: Carla a 1 vuelta",
    "Puesto 2: Bea a 2 segundos|Puesto 2: Bea a 2 segundos|"
    "Puesto 3: Carla a 1 vuelta|Puesto 3: Carla a 1 vuelta",
    "Puesto 2: Bea a 1 vuelta|Puesto 2: Bea a 1 vuelta|"
    "Puesto 3: Carla a 1 vuelta|Puesto 3: Carla a 2 vueltas",
};
// Gaps compare laps first, then total times counted from each car's own departure, cut to whole
// seconds. After row 10 Carla has 33.9 s and Bea 23.0 s for two laps each, so 10.9 s is spoken as
// 10 seconds. After row 5 Bea is 0.5 s behind Ana, and a gap below one second leaves the text
// empty after the name. Each entry is two adjacent literals, so a comma belongs only after the
// second.
const QStringList GapsIngles = {
    "position 2 Bea a |position 2 Bea a |"
    "position 3 Carla a |position 3 Carla a ",
    "position 2 Bea a |position 2 Bea a |"
    "position 3 Carla a |position 3 Carla a ",
    "position 2 Bea a |position 2 Bea a |"
    "position 3 Carla a |position 3 Carla a ",
    "position 2 Bea a 1 lap|position 2 Bea a 1 lap|"
    "position 3 Carla a |position 3 Carla a 1 lap",
    "position 2 Bea a |position 2 Bea a |"
    "position 3 Carla a 1 lap|position 3 Carla a 1 lap",
    "position 2 Bea a |position 2 Bea a |"
    "position 3 Carla a |position 3 Carla a 1 second",
    "position 2 Bea a 1 lap|position 2 Bea a 1 lap|"
    "position 3 Carla a |position 3 Carla a 1 lap",
    "position 2 Bea a 1 second|position 2 Bea a 1 second|"
    "position 3 Carla a 1 lap|position 3 Carla a 1 lap",
    "position 2 Bea a 1 lap|position 2 Bea a 1 lap|"
    "position 3 Carla a 1 lap|position 3 Carla a 2 laps",
    "position 2 Bea a 1 lap|position 2 Bea a 1 lap|"
    "position 3 Carla a 10 seconds|position 3 Carla a 1 lap",
    "position 2 Bea a 2 seconds|position 2 Bea a 2 seconds|"
    "position 3 Carla a 1 lap|position 3 Carla a 1 lap",
    "position 2 Bea a 1 lap|position 2 Bea a 1 lap|"
    "position 3 Carla a 1 lap|position 3 Carla a 2 laps",
};

INSTANTIATE_TEST_SUITE_P(Idiomas, GapsHablados,
                         ::testing::Values(CasoHablado{false, GapsSinIdioma}, CasoHablado{true, GapsIngles}));

// The spoken gaps are in the speech language chosen when speech reads them, with no refresh in between.
TEST_F(TextosPaso, SpokenGapsFollowTheLanguageChosenSinceTheLastPassing)
{
    for (const PasoTabla &p : Pasos)
        Paso(QString::fromLatin1(p.tx), p.ms);
    const TCoche *tercero = c->S.Config.Coches.BuscarPorNumero(3);
    const TCoche *segundo = c->S.Config.Coches.BuscarPorNumero(2);
    EXPECT_EQ(tercero->TextoLocucion(0, true, false, 2, false), QStringLiteral("Puesto 3: Carla a 2 vueltas"));
    TTTSlanguage ingles = Ingles();
    // No passing follows this switch, so a text stored during the last passing would still be in
    // Spanish and fail the next check.
    IdiomaLocucion = &ingles;
    EXPECT_EQ(tercero->TextoLocucion(0, true, false, 2, false), QStringLiteral("position 3 Carla a 2 laps"));
    EXPECT_EQ(segundo->TextoLocucion(0, true, false, 1, false), QStringLiteral("position 2 Bea a 1 lap"));
    // Changing a word in the object already in use must show in the next text, which proves that
    // words are looked up on each call and not copied when the language is chosen.
    ingles.PonerPalabra(PalabraVoz::vueltas, QStringLiteral("rounds"));
    EXPECT_EQ(tercero->TextoLocucion(0, true, false, 2, false), QStringLiteral("position 3 Carla a 2 rounds"));
}

struct CasoRegistro {
    const char *idioma;
    QStringList lineas;  // the diagnostic lines of passings 1, 4, 10 and 12
};

class LineasRegistro : public TextosPaso, public ::testing::WithParamInterface<CasoRegistro> {};

// Each passing logs its car's diagnostic line in the interface language.
TEST_P(LineasRegistro, OfEveryPassing)
{
    // The language has to be set before the passings, because registro keeps finished lines that a
    // later switch would not translate.
    ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(GetParam().idioma)));
    for (const PasoTabla &p : Pasos)
        Paso(QString::fromLatin1(p.tx), p.ms);
    QStringList lineas;
    for (const QString &linea : registro.lineas)
        if (linea.startsWith(QLatin1String("2|")) && linea.contains(QLatin1String("; Num: ")))
            lineas << linea;
    // One line per passing is required before the indexing below; with fewer, lineas[11] would
    // reach past the end of the list.
    ASSERT_EQ(lineas.size(), std::size(Pasos)) << lineas.join(QLatin1Char('\n')).toStdString();
    // Indexes count from 0, so these are passings 1, 4, 10 and 12.
    EXPECT_EQ(QStringList({lineas[0], lineas[3], lineas[9], lineas[11]}), GetParam().lineas);
}

// The first passing's line, the first lap's, the lapped car's and the last passing's: in English, and in Spanish.
const QStringList LineasIngles = {
    QStringLiteral("2|Ana; Num: 01; Tx: [A1]; Pos: 01; Laps: 00; Adj.: 00; ; Total: 00:00:00.000; Best: 00:00.000 "
                   "(v 00); Last: 00:00.000; Stop&Go: 0; Pace: 0L/00:00.000; Best result: 0L/00:00.000; Best Pace: "
                   "0L/00:00.000;Best lap record: 00:00.000; LapRecordPeriod: 00:00.000; Class: No registrada; "),
    QStringLiteral("2|Ana; Num: 01; Tx: [A1]; Pos: 01; Laps: 01; Adj.: 00; ; Total: 00:00:11.000; Best: 00:11.000 "
                   "(v 01); Last: 00:11.000; Stop&Go: 0; Pace: 30L/05:30.000; Best result: 0L/00:00.000; Best "
                   "Pace: 30L/05:30.000;Best lap record: 00:11.000; LapRecordPeriod: 00:11.000; Class: No "
                   "registrada; "),
    QStringLiteral("2|Carla; Num: 03; Tx: [C3]; Pos: 03; Laps: 02; Adj.: 00; ; Total: 00:00:33.900; Best: "
                   "00:12.000 (v 01); Last: 00:21.900; Stop&Go: 0; Pace: 30L/08:28.500; Best result: 0L/00:00.000; "
                   "Best Pace: 30L/06:00.000;Best lap record: 00:12.000; LapRecordPeriod: 00:12.000; Class: No "
                   "registrada; "),
    QStringLiteral("2|Ana; Num: 01; Tx: [A1]; Pos: 01; Laps: 04; Adj.: 00; ; Total: 00:00:43.500; Best: 00:10.800 "
                   "(v 03); Last: 00:10.800; Stop&Go: 0; Pace: 30L/05:26.250; Best result: 0L/00:00.000; Best "
                   "Pace: 30L/05:26.250;Best lap record: 00:10.800; LapRecordPeriod: 00:10.800; Class: No "
                   "registrada; "),
};
const QStringList LineasEspanol = {
    QStringLiteral("2|Ana; Num: 01; Tx: [A1]; Pos: 01; Vueltas: 00; Ajuste: 00; ; Total: 00:00:00.000; Mejor: "
                   "00:00.000 (v 00); Última: 00:00.000; Stop&Go: 0; Ritmo: 0V/00:00.000; Mejor resultado: "
                   "0L/00:00.000; Mejor ritmo: 0L/00:00.000;Récord de vuelta: 00:00.000; Récord del periodo: "
                   "00:00.000; Clase: No registrada; "),
    QStringLiteral("2|Ana; Num: 01; Tx: [A1]; Pos: 01; Vueltas: 01; Ajuste: 00; ; Total: 00:00:11.000; Mejor: "
                   "00:11.000 (v 01); Última: 00:11.000; Stop&Go: 0; Ritmo: 30V/05:30.000; Mejor resultado: "
                   "0L/00:00.000; Mejor ritmo: 30L/05:30.000;Récord de vuelta: 00:11.000; Récord del periodo: "
                   "00:11.000; Clase: No registrada; "),
    QStringLiteral("2|Carla; Num: 03; Tx: [C3]; Pos: 03; Vueltas: 02; Ajuste: 00; ; Total: 00:00:33.900; Mejor: "
                   "00:12.000 (v 01); Última: 00:21.900; Stop&Go: 0; Ritmo: 30V/08:28.500; Mejor resultado: "
                   "0L/00:00.000; Mejor ritmo: 30L/06:00.000;Récord de vuelta: 00:12.000; Récord del periodo: "
                   "00:12.000; Clase: No registrada; "),
    QStringLiteral("2|Ana; Num: 01; Tx: [A1]; Pos: 01; Vueltas: 04; Ajuste: 00; ; Total: 00:00:43.500; Mejor: "
                   "00:10.800 (v 03); Última: 00:10.800; Stop&Go: 0; Ritmo: 30V/05:26.250; Mejor resultado: "
                   "0L/00:00.000; Mejor ritmo: 30L/05:26.250;Récord de vuelta: 00:10.800; Récord del periodo: "
                   "00:10.800; Clase: No registrada; "),
};

INSTANTIATE_TEST_SUITE_P(Idiomas, LineasRegistro,
                         ::testing::Values(CasoRegistro{"en_US", LineasIngles}, CasoRegistro{"es", LineasEspanol}));

// What speech says of best laps at each passing, and the dates of the car's records.
TEST_F(TextosPaso, BestLapSpeechAndRecordDatesOfEachPassing)
{
    // With this value the very first lap of a car is already announced, as the fourth expected
    // entry shows.
    VueltaInicioLectura = 1;
    QStringList pasos;
    for (const PasoTabla &p : Pasos) {
        // Emptied before each passing, so that the phrases collected below belong to that passing
        // alone.
        voz.frases.clear();
        Paso(QString::fromLatin1(p.tx), p.ms);
        // Turns the digit of the transponder into the car number, B2 into 2. This works only for
        // numbers of one digit.
        const TCoche *coche = c->S.Config.Coches.BuscarPorNumero(p.tx[1] - '0');
        pasos << voz.frases.join(QLatin1Char('+')) + QLatin1Char('|') + coche->FechaMejorPersonal +
                     QLatin1Char('|') + coche->FechaMejorPeriodo;
    }
    // The first three rows are departures, with nothing spoken and no dates. Row 4 is the fastest
    // lap of the race and Ana's own best, so both are announced; Bea's 11.5 s in row 5 is only her
    // own best. Row 8 repeats 11.5 s and row 12 repeats 10.8 s: an equal lap is not spoken and
    // leaves the dates alone. Seconds are cut, so 10.9 s is read as 10. Dates run about two
    // seconds ahead of race time: 12.5 s is stamped 10:00:14.
    const QStringList esperados = {
        "||",
        "||",
        "||",
        "VUELTA RÁPIDA: . Record personal:  Ana 11 segundos|2026-05-01 10:00:14|2026-05-01 10:00:14",
        ". Record personal:  Bea 11 segundos|2026-05-01 10:00:15|2026-05-01 10:00:15",
        ". Record personal:  Carla 12 segundos|2026-05-01 10:00:16|2026-05-01 10:00:16",
        "VUELTA RÁPIDA: . Record personal:  Ana 10 segundos|2026-05-01 10:00:25|2026-05-01 10:00:25",
        "|2026-05-01 10:00:15|2026-05-01 10:00:15",
        "VUELTA RÁPIDA: . Record personal:  Ana 10 segundos|2026-05-01 10:00:36|2026-05-01 10:00:36",
        "|2026-05-01 10:00:16|2026-05-01 10:00:16",
        "|2026-05-01 10:00:15|2026-05-01 10:00:15",
        "|2026-05-01 10:00:36|2026-05-01 10:00:36",
    };
    EXPECT_EQ(pasos, esperados) << pasos.join(QLatin1Char('\n')).toStdString();
}
