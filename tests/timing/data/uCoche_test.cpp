/*
 * Exercises the race state of a car, from its passes and laps to its best times, estimates,
 * consistency, names and finish, and then the comparisons and searches over several cars. Laps
 * reach a car in three ways: ProcesarPaso works from pass times, AnadirVuelta takes the figures of
 * a stored lap, and AgregarVueltaLista takes lap objects and keeps pointers to them. Times are
 * written in seconds and converted by S() before they reach the car. Some tests change global
 * settings or a global pointer, and put them back before they end so that later tests are not
 * affected.
 */
#include "KolvarTest.h"
#include "RaceDataTestSupport.h"

#include "RaceSettings.h"
#include "uCoche.h"
#include "uIdiomas.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uListaVueltas.h"

#include <cmath>
#include <ostream>

using namespace timing;
using namespace racedatatest;

namespace {

// Passed as the number of race laps when the race runs by time: it is the largest int, so no car
// gets to it. A race by laps passes its real number, such as 20.
constexpr int PorTiempo = 0x7FFFFFFF;

// A lap of the car, kept by the test (the session list would own it).
struct Vueltas {
    // The cars hold plain pointers to these laps. Each lap is allocated on its own, so its address
    // stays the same when the vector grows.
    std::vector<std::unique_ptr<TVueltaCorredor>> propias;

    TVueltaCorredor *Nueva(TCoche &coche, int numero, double segundos, bool excluida = false)
    {
        auto v = std::make_unique<TVueltaCorredor>();
        v->Coche = &coche;
        v->NumeroVuelta = numero;
        v->TiempoVuelta = S(segundos);
        // The total is figured as if all laps so far had taken this long: lap 3 at 39 s gets 117
        // s, whatever laps 1 and 2 were.
        v->TiempoTotal = S(segundos * numero);
        v->SetExcluida(excluida);
        propias.push_back(std::move(v));
        return propias.back().get();
    }
};

// The smallest row a car can be attached to. It remembers the icon index it was given, so a test
// can read back what the car did to its row.
class FilaPrueba : public TFilaCoche {
public:
    int imagen = 0;
    int ImageIndex() const override { return imagen; }
    void SetImageIndex(int i) override { imagen = i; }
    QString Texto(ColumnaCoche) const override { return QString(); }
};

}  // namespace

TEST(CocheProcesarPaso, FirstPassOnlyStartsTheCar)
{
    TCoche c;
    // The last two arguments are the lap time and the time of the pass. The start is taken from
    // the pass, 12.5 s, and the 12 s are not counted as a lap.
    c.ProcesarPaso(PorTiempo, 3, false, S(300), S(12), S(12.5));
    EXPECT_EQ(c.Vueltas, 0);
    EXPECT_DOUBLE_EQ(c.HoraSalida, S(12.5));
    EXPECT_EQ(c.UltimoPasoMs, 12500);
}

TEST(CocheProcesarPaso, PassAtOrBeforeTheStartChangesOnlyThePassTime)
{
    TCoche c;
    c.ProcesarPaso(PorTiempo, 3, false, S(300), 0, S(10));
    c.ProcesarPaso(PorTiempo, 3, false, S(300), S(20), S(30));
    const double total = c.TotalTiempo;
    // The car started at 10 s, so the loop tries a pass exactly at the start and one 2 s before
    // it. The one lap and its total must survive both.
    for (double paso : {10.0, 8.0}) {
        c.ProcesarPaso(PorTiempo, 3, false, S(300), S(1), S(paso));
        EXPECT_DOUBLE_EQ(c.TotalTiempo, total) << paso;
        EXPECT_EQ(c.Vueltas, 1);
        EXPECT_EQ(c.UltimoPasoMs, int(paso * 1000));
    }
}

TEST(CocheProcesarPaso, PassTimeRoundsToTheNearestMillisecond)
{
    TCoche c;
    // Just below a whole millisecond, as a sum of day fractions often is.
    c.ProcesarPaso(PorTiempo, 3, false, S(300), 0, Ms(12345) - 1e-13);
    // Cutting off the fraction instead of rounding would give 12344.
    EXPECT_EQ(c.UltimoPasoMs, 12345);
}

TEST(CocheProcesarPaso, DiscardFirstDividesByOneLapLess)
{
    // Five laps of 20 s make 100 s. With the first lap discarded the total stays 100 s but is
    // divided by 4, which gives 25 s. A single discarded lap leaves nothing to divide by, and the
    // mean is 0.
    const struct {
        int vueltas;
        bool descartar;
        double media;
    } casos[] = {{1, true, 0}, {1, false, 20}, {5, true, 25}, {5, false, 20}};
    for (const auto &caso : casos) {
        TCoche c;
        c.ProcesarPaso(PorTiempo, 3, caso.descartar, S(3000), 0, S(100));
        for (int i = 1; i <= caso.vueltas; ++i)
            c.ProcesarPaso(PorTiempo, 3, caso.descartar, S(3000), S(20), S(100 + 20 * i));
        EXPECT_NEAR(c.TiempoMedio, S(caso.media), 1e-12) << caso.vueltas << caso.descartar;
    }
}

TEST(CocheProcesarPaso, LapsRaceEstimatesTheRaceLapsAndTheirTime)
{
    TCoche c;
    c.ProcesarPaso(20, 3, false, S(3600), 0, S(10));
    c.ProcesarPaso(20, 3, false, S(3600), S(30), S(40));
    c.ProcesarPaso(20, 3, false, S(3600), S(28), S(68));
    // 18 laps left at a mean of 29 s after 58 s.
    EXPECT_EQ(c.VueltasEstimadas, 20);
    // The car has run 58 s in two laps, and 58 + 18 * 29 = 580.
    EXPECT_NEAR(c.TiempoEstimado, S(580), 1e-12);
    EXPECT_TRUE(c.MejoraEstimacion);
    EXPECT_EQ(c.MejorEstimacionVueltas, 20);
}

TEST(CocheProcesarPaso, TimeRaceEstimatesTheLapsThatFitTheRemainingTime)
{
    TCoche c;
    c.ProcesarPaso(PorTiempo, 3, false, S(300), 0, S(10));
    c.ProcesarPaso(PorTiempo, 3, false, S(300), S(40), S(50));
    // 260 s remain at a mean of 40 s: 6 whole laps and the one that crosses the end.
    EXPECT_EQ(c.VueltasEstimadas, 8);
    // One lap of 40 s is done and 7 more are expected, which gives 320 s. That is past the 300 s
    // of the race because the last lap is finished after time runs out.
    EXPECT_NEAR(c.TiempoEstimado, S(40 + 7 * 40), 1e-12);
}

TEST(CocheAnadirVuelta, StoredLapsKeepTheBestAndTheMean)
{
    const struct {
        bool descartar;
        double media;
    } casos[] = {{false, 20}, {true, 19}};
    for (const auto &caso : casos) {
        TCoche c;
        c.AnadirVuelta(caso.descartar, false, S(24), S(24));
        // The excluded lap is the fastest on purpose. It still counts as a lap and its 10 s stay
        // in the total, but the best remains the 24 s of lap 1.
        c.AnadirVuelta(caso.descartar, true, S(10), S(34));
        c.AnadirVuelta(caso.descartar, false, S(26), S(60));
        EXPECT_DOUBLE_EQ(c.ReferenciaSalida, 0);
        EXPECT_EQ(c.Vueltas, 3);
        EXPECT_DOUBLE_EQ(c.TiempoMejor, S(24)) << "an excluded lap is never the best";
        EXPECT_EQ(c.VueltaMejor, 1);
        // The final total of 60 s is divided by all 3 laps, the excluded one among them, or by 2
        // when the first is discarded: 20 s or 30 s.
        EXPECT_NEAR(c.TiempoMedio, caso.descartar ? S(60.0 / 2) : S(60.0 / 3), 1e-12);
    }
}

TEST(CocheAnadirVuelta, DiscardFirstWithOneLapGivesNoMean)
{
    TCoche c;
    c.AnadirVuelta(true, false, S(24), S(30));
    // The first stored lap tells when the car started: a total of 30 s less a lap of 24 s leaves 6
    // s.
    EXPECT_DOUBLE_EQ(c.ReferenciaSalida, S(6));
    EXPECT_DOUBLE_EQ(c.TiempoMedio, 0);
}

TEST(CocheListas, BestOfThreeConsecutiveEvaluatesEveryRunOnce)
{
    for (bool conExcluida : {false, true}) {
        TCoche c;
        Vueltas v;
        // As these tests use the rules, the values are the mode (1 ranks by best laps), the number
        // of laps, the method (0 adds the laps up, 1 takes their mean) and whether the laps must
        // be consecutive.
        const ReglasClasificacion reglas{1, 3, 0, true};
        int n = 0;
        for (double t : {40.0, 41.0, 39.0, 50.0, 30.0}) {
            c.AgregarVueltaLista(v.Nueva(c, ++n, t), reglas);
            if (conExcluida && n == 3)
                c.AgregarVueltaLista(v.Nueva(c, ++n, 5, true), reglas);  // skipped, not a break
        }
        // Runs 40+41+39 = 120, 41+39+50 = 130, 39+50+30 = 119: the last is the best.
        EXPECT_NEAR(c.TiempoMejor, S(119), 1e-12) << conExcluida;
        EXPECT_NEAR(c.MejorConsecutivas, S(119), 1e-12);
        // A run is known by its first lap. The excluded lap takes number 4, so the best run is
        // then laps 3, 5 and 6 and still starts at 3. Had its 5 s been counted, 41 + 39 + 5 = 85
        // would have won.
        EXPECT_EQ(c.VueltaMejor, 3);
        ASSERT_EQ(c.MejoresVueltas.size(), 3);
        EXPECT_EQ(c.MejoresVueltas.first()->NumeroVuelta, 3);
        EXPECT_EQ(c.ListaVueltas.size(), conExcluida ? 6 : 5);
    }
}

TEST(CocheListas, MeanMethodDividesTheRunByItsLaps)
{
    TCoche c;
    Vueltas v;
    const ReglasClasificacion reglas{1, 2, 1, true};
    c.AgregarVueltaLista(v.Nueva(c, 1, 40), reglas);
    c.AgregarVueltaLista(v.Nueva(c, 2, 42), reglas);
    // 40 + 42 = 82 s over 2 laps gives 41 s. The sum method would have left 82 s here.
    EXPECT_NEAR(c.TiempoMejor, S(41), 1e-12);
}

TEST(CocheListas, BestLapsAreSortedWithExcludedLapsLast)
{
    TCoche c;
    Vueltas v;
    const ReglasClasificacion reglas{1, 3, 0, false};
    c.AgregarVueltaLista(v.Nueva(c, 1, 30, true), reglas);
    c.AgregarVueltaLista(v.Nueva(c, 2, 45), reglas);
    c.AgregarVueltaLista(v.Nueva(c, 3, 41), reglas);
    QList<int> orden;
    for (const TVueltaCorredor *x : c.MejoresVueltas)
        orden << x->NumeroVuelta;
    // Lap 1 has the lowest time, 30 s, but goes last because it is excluded. The other two are
    // ordered by time, 41 s before 45 s.
    EXPECT_EQ(orden, (QList<int>{3, 2, 1}));
}

TEST(CocheListas, BestLapsFollowARuleChangeWithTheLapsBeforeIt)
{
    // Laps counted under a race by laps, or by best runs, and then the best three laps by time are asked for.
    for (const ReglasClasificacion antes : {ReglasClasificacion{0, 1, 0, false}, ReglasClasificacion{1, 2, 0, true}}) {
        TCoche c;
        Vueltas v;
        int n = 0;
        for (double t : {40.0, 38.0, 41.0})
            c.AgregarVueltaLista(v.Nueva(c, ++n, t), antes);
        c.AgregarVueltaLista(v.Nueva(c, ++n, 39, true), antes);
        const ReglasClasificacion tres{1, 3, 0, false};
        // The first lap under the new rules has to bring the four earlier laps into the sorted
        // list as well, not just itself.
        c.AgregarVueltaLista(v.Nueva(c, ++n, 37), tres);
        c.AgregarVueltaLista(v.Nueva(c, ++n, 42), tres);
        QList<int> orden;
        for (const TVueltaCorredor *x : c.MejoresVueltas)
            orden << x->NumeroVuelta;
        // By time the laps are 37, 38, 40, 41 and 42 s, which are numbers 5, 2, 1, 3 and 6. Lap 4,
        // excluded at 39 s, closes the list.
        EXPECT_EQ(orden, (QList<int>{5, 2, 1, 3, 6, 4})) << antes.modo;
    }
}

TEST(CocheListas, RemovedLapsLeaveTheOpenRuns)
{
    TCoche c;
    Vueltas v;
    const ReglasClasificacion reglas{1, 3, 0, true};
    TVueltaCorredor *primera = v.Nueva(c, 1, 40);
    c.AgregarVueltaLista(primera, reglas);
    c.QuitarVuelta(primera);
    // The open runs hold pointers to laps. One that kept a removed lap would go on adding its time
    // to later runs.
    for (const auto &ventana : c.VentanasConsecutivas)
        EXPECT_FALSE(ventana.contains(primera));
    EXPECT_TRUE(c.ListaVueltas.isEmpty());
}

TEST(CocheMejorVuelta, EveryLapExcludedLeavesNoBest)
{
    TCoche c;
    Vueltas v;
    // The laps go straight into the list, past AgregarVueltaLista, so nothing has worked out a
    // best yet. The 40 s set by hand stand for an old best that the recalculation must wipe.
    c.ListaVueltas << v.Nueva(c, 1, 40, true) << v.Nueva(c, 2, 41, true);
    c.TiempoMejor = S(40);
    c.RecalcularMejorVuelta();
    EXPECT_DOUBLE_EQ(c.TiempoMejor, 0);
    EXPECT_EQ(c.VueltaMejor, 0);
    c.ListaVueltas << v.Nueva(c, 3, 43) << v.Nueva(c, 4, 42);
    // Laps 1 and 2 are faster at 40 and 41 s but excluded, so the best is the 42 s of lap 4.
    c.RecalcularMejorVuelta();
    EXPECT_DOUBLE_EQ(c.TiempoMejor, S(42));
    EXPECT_EQ(c.VueltaMejor, 4);
}

TEST(CocheMediaUltimas, CoversTheNewLapAndTheOnesBefore)
{
    TCoche c;
    Vueltas v;
    for (int i = 1; i <= 4; ++i)
        c.ListaVueltas << v.Nueva(c, i, 10 * i);
    // The list holds four laps while the car already counts five: the newest is known only through
    // UltimaVuelta. A window of 3 therefore takes 50 s from there and 40 and 30 s from the list.
    c.Vueltas = 5;
    c.UltimaVuelta = S(50);
    c.CalcularMediaUltimas(3);
    EXPECT_NEAR(c.MediaUltimas, S((30 + 40 + 50) / 3.0), 1e-12);
    c.MediaUltimas = 0;
    // A window of no laps must not lead to a division by zero.
    c.CalcularMediaUltimas(0);
    EXPECT_DOUBLE_EQ(c.MediaUltimas, 0);
}

TEST(CocheConsistencia, SampleDeviationOfTheLaps)
{
    TCoche c;
    Vueltas v;
    c.ListaVueltas << v.Nueva(c, 1, 10) << v.Nueva(c, 2, 12);
    // The mean is set by hand because laps added straight to the list do not update it, and the
    // deviation is measured from it.
    c.TiempoMedio = S(11);
    c.CalcularConsistencia();
    EXPECT_DOUBLE_EQ(c.Consistencia, 100) << "fewer than 3 laps";
    c.ListaVueltas << v.Nueva(c, 3, 14);
    c.TiempoMedio = S(12);
    c.CalcularConsistencia();
    // Laps of 10, 12 and 14 s are off the mean by 2, 0 and 2 s. The squares add up to 8, divided
    // by 3 - 1 that is 4, and the root is 2 s.
    EXPECT_NEAR(c.Desviacion, S(2), 1e-12);
    EXPECT_NEAR(c.Consistencia, (1 - 2.0 / 12) * 100, 1e-9);
}

namespace {

// The deviation and consistency summed over every lap, as the row shows them.
struct ConsistenciaVista {
    // Kept as the text on screen, so two ways of summing may differ in digits that are never shown
    // and still count as equal.
    QString desviacion, consistencia;
    bool operator==(const ConsistenciaVista &) const = default;
};

ConsistenciaVista Vista(double desviacion, double consistencia)
{
    return {TiempoATexto(3, desviacion), manager::FormatW(QStringLiteral("%.2n%%"), {consistencia})};
}

// The reference for the running sums: it goes through the whole list each time. Distances are
// taken from the car's own TiempoMedio, not from the mean of the listed laps, so both ways start
// from the same mean.
ConsistenciaVista VistaDirecta(const TCoche &c)
{
    const qsizetype n = c.ListaVueltas.size();
    // Too few laps, or no mean to divide by, count as no deviation and full consistency.
    if (n < 3 || c.TiempoMedio == 0)
        return Vista(0, 100);
    double suma = 0;
    for (const TVueltaCorredor *v : c.ListaVueltas)
        suma += (v->TiempoVuelta - c.TiempoMedio) * (v->TiempoVuelta - c.TiempoMedio);
    const double d = std::sqrt(suma / double(n - 1));
    return Vista(d, (1 - d / c.TiempoMedio) * 100);
}

// GoogleTest finds this function through the type of its argument, so it has to stay in the
// namespace of ConsistenciaVista. A failure then prints the two texts instead of raw bytes.
void PrintTo(const ConsistenciaVista &v, std::ostream *os)
{
    *os << v.desviacion.toStdString() << ' ' << v.consistencia.toStdString();
}

// A step on a car's laps. Only Anadir, Corregir and Recalcular compute the consistency.
struct PasoVueltas {
    // Values are given in the order of the fields, so a removal is written {Quitar, 0, 1}: the 0
    // fills segundos and the 1 is the index, counted from 0, which removes the second lap.
    enum Que { Anadir, Cargar, AnadirMejores, Quitar, Corregir, Vaciar, Recalcular, Intercambiar } que;
    double segundos = 0;  // Anadir, Cargar, AnadirMejores, Corregir
    int indice = 0;       // Quitar, Corregir: the lap's index in the list
};

// A car and the laps it is given step by step.
struct CocheConVueltas {
    TCoche c, otro;
    Vueltas v;
    // Goes on counting after removals and after the car is emptied, so two laps created by the
    // Anadir steps do not share a number.
    int numero = 0;
    double suma = 0;  // of the car's laps

    void Aplicar(const PasoVueltas &p)
    {
        const ReglasClasificacion porVueltas;
        const ReglasClasificacion mejores{1, 3, 0, true};
        switch (p.que) {
        case PasoVueltas::Anadir:
        case PasoVueltas::Cargar:
        case PasoVueltas::AnadirMejores: {
            TVueltaCorredor *vuelta = v.Nueva(c, ++numero, p.segundos);
            // The race's mean is never quite the laps' own: the first pass comes after the start.
            c.Vueltas = int(c.ListaVueltas.size()) + 1;
            suma += vuelta->TiempoVuelta;
            // With laps of 30 and 32 s this gives 30.7 s after the first and 62.7 / 2 = 31.35 s
            // after the second.
            c.TiempoMedio = (suma + S(0.7)) / c.Vueltas;
            // The lap count and the mean are set before this call because the consistency is
            // computed inside it from that mean. The last argument asks for that computation, and
            // only Anadir does so.
            c.AgregarVueltaLista(vuelta, p.que == PasoVueltas::AnadirMejores ? mejores : porVueltas,
                                 p.que == PasoVueltas::Anadir);
            break;
        }
        case PasoVueltas::Quitar:
            c.QuitarVuelta(c.ListaVueltas[p.indice]);
            c.Vueltas = int(c.ListaVueltas.size());
            // Added up again from the laps that are left, so no rounding remains from the one
            // taken out. The car keeps its old mean until the next lap is added.
            suma = Suma();
            break;
        case PasoVueltas::Corregir:
            // The time is changed directly in the lap, without the car noticing. The call below
            // has to bring everything derived from it up to date.
            c.ListaVueltas[p.indice]->TiempoVuelta = S(p.segundos);
            suma = Suma();
            c.RecalcularTrasCorreccion(c.NumVueltas());
            break;
        case PasoVueltas::Vaciar:
            c.VaciarVueltas();
            suma = 0;
            break;
        case PasoVueltas::Recalcular: c.CalcularConsistencia(); break;
        case PasoVueltas::Intercambiar: {
            // The other car's laps come in, this car's laps go to it.
            for (int i = 1; i <= 4; ++i)
                otro.AgregarVueltaLista(v.Nueva(otro, i, 40 + i * 1.5), {});
            // The four laps of 41.5, 43, 44.5 and 46 s average 43.75 s. The mean is set slightly
            // off that, as it is for the laps added above.
            otro.TiempoMedio = S(44);
            otro.Vueltas = 4;
            // The lists change places, so the sum is then taken from the laps that came in. Sums
            // still belonging to the old list would show up in the next Anadir.
            c.Asignar(otro, true);
            suma = Suma();
            break;
        }
        }
    }

    double Suma() const
    {
        double s = 0;
        for (const TVueltaCorredor *l : c.ListaVueltas)
            s += l->TiempoVuelta;
        return s;
    }
};

}  // namespace

// Each passing adds its lap to the car's running sums; removals, corrections, reloads, laps counted under other
// rules and swapped lists are summed again. After every step that computes, the row shows what summing every lap
// shows.
TEST(ConsistenciaIncremental, EqualsTheSumOfEveryLap)
{
    using P = PasoVueltas;
    // Each case leaves the running sums out of step with the list in its own way and then adds
    // more laps. In the last case the square of 3600 s is near 13 million beside about 9 for the
    // other laps, so rounding left behind by its removal could reach the shown figures.
    const struct {
        const char *nombre;
        std::vector<PasoVueltas> pasos;
    } casos[] = {
        {"steady laps", {{P::Anadir, 30.1}, {P::Anadir, 29.8}, {P::Anadir, 30.4}, {P::Anadir, 31.9}, {P::Anadir, 29.5}}},
        {"a lap removed, then more",
         {{P::Anadir, 30}, {P::Anadir, 32}, {P::Anadir, 35}, {P::Anadir, 29}, {P::Quitar, 0, 1}, {P::Anadir, 31},
          {P::Quitar, 0, 3}, {P::Anadir, 30.5}, {P::Anadir, 30.7}}},
        {"the last lap removed, then one added",
         {{P::Anadir, 20}, {P::Anadir, 21}, {P::Anadir, 26}, {P::Quitar, 0, 2}, {P::Anadir, 26}, {P::Anadir, 22}}},
        {"corrected laps",
         {{P::Anadir, 30}, {P::Anadir, 60}, {P::Anadir, 31}, {P::Corregir, 30, 1}, {P::Anadir, 29},
          {P::Corregir, 15, 3}, {P::Anadir, 30}}},
        {"a reload",
         {{P::Anadir, 30}, {P::Anadir, 33}, {P::Anadir, 28}, {P::Vaciar}, {P::Cargar, 40}, {P::Cargar, 41},
          {P::Cargar, 47}, {P::Cargar, 39}, {P::Recalcular}, {P::Anadir, 40}, {P::Anadir, 42}}},
        {"laps counted under other rules",
         {{P::Anadir, 30}, {P::Anadir, 31}, {P::AnadirMejores, 25}, {P::AnadirMejores, 44}, {P::Anadir, 30},
          {P::Anadir, 32}}},
        {"a cleared car races again",
         {{P::Anadir, 30}, {P::Anadir, 31}, {P::Anadir, 38}, {P::Vaciar}, {P::Anadir, 50}, {P::Anadir, 52},
          {P::Anadir, 51}, {P::Anadir, 49}}},
        {"lists swapped with another car",
         {{P::Anadir, 30}, {P::Anadir, 31}, {P::Anadir, 33}, {P::Intercambiar}, {P::Anadir, 45}, {P::Anadir, 41}}},
        {"one very slow lap among fast ones",
         {{P::Anadir, 3.001}, {P::Anadir, 3.002}, {P::Anadir, 3600}, {P::Anadir, 3.003}, {P::Anadir, 3.001},
          {P::Quitar, 0, 2}, {P::Anadir, 3.002}}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        CocheConVueltas coche;
        const TCoche &c = coche.c;
        for (std::size_t i = 0; i < caso.pasos.size(); ++i) {
            const PasoVueltas &p = caso.pasos[i];
            coche.Aplicar(p);
            // After the other steps the car still shows the figures of an earlier list, so there
            // is nothing to compare yet.
            if (p.que == P::Anadir || p.que == P::Corregir || p.que == P::Recalcular) {
                EXPECT_EQ(Vista(c.Desviacion, c.Consistencia), VistaDirecta(c)) << "step " << i;
            }
        }
    }
}

// A day's race: lap times in whole milliseconds around 30 s, a long stop now and then. The running sums keep the
// shown figures of summing every lap, and their values to far below the shown precision.
TEST(ConsistenciaIncremental, HoldsOverADaysRace)
{
    CocheConVueltas coche;
    TCoche &c = coche.c;
    // The seed is fixed, so a failure comes back at the same lap on each run.
    std::uint32_t semilla = 12345;
    const auto aleatorio = [&semilla](int modulo) {
        semilla = semilla * 1664525u + 1013904223u;
        // The product wraps at 32 bits, which is well defined for unsigned values. The low 8 bits
        // are dropped because in a generator of this kind they repeat after short cycles.
        return int((semilla >> 8) % std::uint32_t(modulo));
    };
    for (int i = 1; i <= 100000; ++i) {
        // About one lap in 50 is a stop of 120 to just under 180 s. The rest last from 29.5 to
        // just under 31 s.
        const double ms = aleatorio(50) == 0 ? 120000 + aleatorio(60000) : 29500 + aleatorio(1500);
        coche.Aplicar({PasoVueltas::Anadir, ms / 1000});
        // The reference reads the whole list, so checking after each of the 100000 laps would take
        // billions of additions. The first nine laps are checked as well because the change from
        // fewer than 3 laps to enough happens there.
        if (i % 5000 == 0 || i < 10) {
            ASSERT_EQ(Vista(c.Desviacion, c.Consistencia), VistaDirecta(c)) << "lap " << i;
            // Saved first, because the full calculation that follows writes its result into the
            // same field.
            const double d = c.Desviacion;
            c.CalcularConsistencia();
            EXPECT_NEAR(d, c.Desviacion, c.Desviacion * 1e-9) << "lap " << i;
        }
    }
}

TEST(CocheTransponder, MatchesWholeCodesOnly)
{
    TCoche c;
    c.Transponder = QStringLiteral("1234567");
    c.AgregarTransponder(QStringLiteral("ab12"), QStringLiteral("spare"), 3);
    // A code the car already has is not added again and does not change the description: the list
    // stays at one entry, still called spare. An empty code is refused too.
    c.AgregarTransponder(QStringLiteral("ab12"), QStringLiteral("twice"), 4);
    c.AgregarTransponder(QString(), QStringLiteral("none"), 4);
    ASSERT_EQ(c.Transponders.size(), 1);
    EXPECT_EQ(c.Transponders.first().Linea(), QStringLiteral("ab12=spare"));
    const struct {
        // "345" lies inside the main code and "12345678" contains it, and neither may match. Upper
        // and lower case are treated alike, and an additional code counts only when the search is
        // not limited to the main one.
        const char *codigo;
        bool soloPrincipal;
        bool tiene;
    } casos[] = {
        {"1234567", true, true}, {"345", false, false}, {"12345678", false, false},
        {"AB12", false, true},   {"AB12", true, false}, {"", false, false},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(c.TieneTransponder(QString::fromLatin1(caso.codigo), caso.soloPrincipal), caso.tiene)
            << caso.codigo;
    // The main code is not part of this list, which holds the additional ones.
    EXPECT_EQ(c.CodigosTransponders(), QStringList{QStringLiteral("ab12")});
}

TEST(CocheTerminar, FinishesOnceAndCapsTheTotal)
{
    TCoche c;
    c.TotalTiempo = S(310);
    // The second and third values are the race time and the car's finish time. The total of 310 s
    // is cut to the 305 s of the finish, and since that is beyond 300 s the car did not end early.
    c.Terminar(0, S(300), S(305), S(320));
    EXPECT_TRUE(c.Finalizado);
    EXPECT_DOUBLE_EQ(c.TotalTiempo, S(305));
    EXPECT_FALSE(c.TerminoAntes);
    c.Terminar(0, S(300), S(200), S(320));
    EXPECT_DOUBLE_EQ(c.TotalTiempo, S(305)) << "a finished car changes no more";

    TCoche antes;
    antes.TotalTiempo = S(250);
    antes.Terminar(0, S(300), 0, S(320));
    EXPECT_DOUBLE_EQ(antes.TotalTiempo, S(250)) << "no finish time keeps the total";
    // The total of 250 s is below the race time of 300 s, so the car counts as having ended early.
    EXPECT_TRUE(antes.TerminoAntes);
}

TEST(CocheReiniciar, ClearsTheRaceStateAndResetsTheTeam)
{
    // Stands in for the team windows and notes which cars it is asked to refresh.
    struct Equipos : TeamWindows {
        QList<TCoche *> refrescados;
        void RefrescarEquipo(TCoche &c) override { refrescados << &c; }
    } equipos;
    VentanasEquipo = &equipos;
    TCoche c;
    FilaPrueba fila;
    c.ItemLista = &fila;
    c.EsEquipo = true;
    auto *miembro = new TCoche;
    miembro->Vueltas = 4;
    c.Miembros << miembro;
    c.Vueltas = 7;
    c.TiempoMejor = S(20);
    c.EntrenoGuardado = true;
    c.Finalizado = true;
    // Gives the reset an open run to clear. Without it the check for an empty list would pass even
    // if nothing were done.
    c.VentanasConsecutivas.emplace_back();
    c.Reiniciar(S(3));
    // The global pointer refers to a local object, so it is cleared as soon as the reset is done
    // and before the first check.
    VentanasEquipo = nullptr;
    EXPECT_EQ(c.Vueltas, 0);
    EXPECT_DOUBLE_EQ(c.TiempoMejor, 0);
    EXPECT_DOUBLE_EQ(c.ReferenciaSalida, S(3));
    EXPECT_FALSE(c.EntrenoGuardado);
    EXPECT_FALSE(c.Finalizado);
    EXPECT_EQ(c.PasoAvisoFin, 0x7FFFFFFF);
    EXPECT_TRUE(c.VentanasConsecutivas.empty());
    EXPECT_EQ(fila.imagen, -1);
    // Resetting a team goes on to its members, so the 4 laps of this one are gone as well.
    EXPECT_EQ(miembro->Vueltas, 0);
    EXPECT_EQ(equipos.refrescados, QList<TCoche *>{&c});
}

TEST(CocheAsignar, SwappedListsPointAtTheirNewCar)
{
    TCoche a, b;
    Vueltas v;
    const ReglasClasificacion reglas;
    a.AgregarVueltaLista(v.Nueva(a, 1, 30), reglas);
    b.TiempoMejor = S(28);
    b.Transponder = QStringLiteral("77");
    // The best time and the transponder are taken over from b, while the lap lists change places.
    // The lap of a ends up in b, and its pointer to the car has to follow, or it would still name
    // a.
    a.Asignar(b, true);
    EXPECT_DOUBLE_EQ(a.TiempoMejor, S(28));
    EXPECT_EQ(a.Transponder, QStringLiteral("77"));
    ASSERT_EQ(b.ListaVueltas.size(), 1);
    EXPECT_EQ(b.ListaVueltas.first()->Coche, &b);
    EXPECT_TRUE(a.ListaVueltas.isEmpty());
}

TEST(CocheNombres, DisplayAndSpeechNamesFollowTheSetters)
{
    TCoche c;
    c.SetNombre(QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(c.Nombre, QStringLiteral("Ana Ruiz"));
    // Setting the name also fills the speech name while that is still empty.
    EXPECT_EQ(c.NombreTTS, QStringLiteral("Ana Ruiz"));
    c.SetNick(QStringLiteral("Flash"));
    EXPECT_EQ(c.Nombre, QStringLiteral("Flash"));
    EXPECT_EQ(c.NombreTTS, QStringLiteral("Ana Ruiz")) << "a speech name stays once set";
    c.SetNombreTTS(QString());
    // Clearing the speech name takes the name on display at that moment, which is now the nick.
    EXPECT_EQ(c.NombreTTS, QStringLiteral("Flash"));
    EXPECT_EQ(c.NombreClase, QStringLiteral("No registrada"));
}

TEST(CocheNombres, SpeechAndScreenIdentifyTheCarByTheModes)
{
    TCoche c;
    c.Numero = 4;
    c.Dorsal = 12;
    c.Licencia = QStringLiteral("L-9");
    c.SetNombre(QStringLiteral("Ana"));
    TTTSlanguage idioma;
    idioma.PonerPalabra(PalabraVoz::coche, QStringLiteral("car"));
    // Mode 0 speaks the name, 1 the car's number, 2 the Dorsal, and 3 nothing. The word before the
    // number comes from the language, or is "Coche" when there is none.
    const struct {
        int modo;
        const TTTSlanguage *idioma;
        const char *locucion;
    } locuciones[] = {{0, nullptr, "Ana"}, {1, nullptr, "Coche 4"}, {2, &idioma, "car 12"}, {3, nullptr, ""}};
    for (const auto &caso : locuciones) {
        ModoNombreLocucion = caso.modo;
        IdiomaLocucion = caso.idioma;
        EXPECT_EQ(c.NombreLocucion(), QString::fromLatin1(caso.locucion)) << caso.modo;
    }
    // These settings are global, so they are put back before the next block and before other tests
    // read them.
    ModoNombreLocucion = 0;
    IdiomaLocucion = nullptr;
    // Mode 0 shows the Dorsal, 1 the number filled up to two digits, so 4 becomes "04", and 2 the
    // licence.
    const struct {
        std::uint8_t modo;
        const char *numero;
    } numeros[] = {{0, "12"}, {1, "04"}, {2, "L-9"}};
    for (const auto &caso : numeros) {
        MostrarNumeracion = caso.modo;
        EXPECT_EQ(c.NumeroVisible(), QString::fromLatin1(caso.numero)) << int(caso.modo);
    }
    MostrarNumeracion = 1;
}

TEST(CocheResultado, ImprovesOnMoreLapsOrLessTime)
{
    TCoche c;
    // A negative lap count marks that no result is kept. Without that rule the 3 laps would count
    // as an improvement.
    c.MejorResultadoVueltas = -1;
    c.Vueltas = 3;
    EXPECT_FALSE(c.MejoraResultado()) << "no result kept";
    c.MejorResultadoVueltas = 3;
    c.MejorResultadoTiempo = S(60);
    c.TotalTiempo = S(59);
    EXPECT_TRUE(c.MejoraResultado());
    EXPECT_DOUBLE_EQ(c.MejorResultadoTiempo, S(59));
    // The call before this one did more than compare: it stored the 59 s. The same result is
    // therefore no improvement the second time.
    EXPECT_FALSE(c.MejoraResultado());
}

TEST(CompararCoches, ClassificationOrder)
{
    // A result of -1 puts the first car ahead and 1 puts it behind. The rows go down the order of
    // the criteria, each time with the earlier ones equal so that the next one has to decide.
    const struct {
        int vueltasA, vueltasB;
        double totalA, totalB, mejorA, mejorB;
        int salidaA, salidaB;
        int esperado;
    } casos[] = {
        {5, 4, 100, 90, 0, 0, 2, 1, -1},    // more laps first
        {5, 5, 0, 90, 0, 0, 1, 2, 1},       // equal laps: the car with a time first
        {5, 5, 95, 90, 0, 0, 1, 2, 1},      // less total first
        {5, 5, 90, 90, 20, 19, 1, 2, 1},    // then the best lap
        {5, 5, 90, 90, 19, 19, 3, 2, 1},    // everything equal: start position
        // Times equal to the millisecond are equal, whatever the passings' rounding left below it.
        {5, 5, 4.045 + 1e-10, 4.045, 0.148, 0.148, 1, 2, -1},
        {5, 5, 90, 90, 0.148 + 1e-10, 0.148, 1, 2, -1},
        {5, 5, 90, 90.0004, 19, 19, 2, 1, 1},
        // A negative time rounds like its positive mirror: under half a millisecond it is no time at all.
        {5, 5, -0.0004, 0, 19, 20, 1, 2, -1},
        {5, 5, -0.0006, 0, 19, 20, 1, 2, 1},
    };
    for (const auto &caso : casos) {
        TCoche a, b;
        a.Vueltas = caso.vueltasA;
        b.Vueltas = caso.vueltasB;
        a.TotalTiempo = S(caso.totalA);
        b.TotalTiempo = S(caso.totalB);
        a.TiempoMejor = S(caso.mejorA);
        b.TiempoMejor = S(caso.mejorB);
        a.PosicionSalida = caso.salidaA;
        b.PosicionSalida = caso.salidaB;
        EXPECT_EQ(CompararCoches(&a, &b), caso.esperado) << caso.vueltasA << " " << caso.totalA;
        // Swapping the cars must turn the sign around. A sort that gets answers contradicting each
        // other may leave the cars in a wrong order.
        EXPECT_EQ(CompararCoches(&b, &a), -caso.esperado);
    }
}

TEST(CompararCoches, BestLapOrder)
{
    TCoche sinMejor, rapido, lento;
    rapido.TiempoMejor = S(20);
    lento.TiempoMejor = S(21);
    EXPECT_EQ(CompararCochesMejorVuelta(&rapido, &lento), -1);
    // A best of 0 means the car has no timed lap, so it goes behind the slowest car that has one.
    EXPECT_EQ(CompararCochesMejorVuelta(&sinMejor, &lento), 1);
    TCoche igual;
    igual.TiempoMejor = S(20);
    // Both cars get the same best lap and the same start reference, which leaves the totals of 100
    // and 90 s as the difference.
    igual.ReferenciaSalida = S(1);
    rapido.ReferenciaSalida = S(1);
    igual.TotalTiempo = S(100);
    rapido.TotalTiempo = S(90);
    EXPECT_EQ(CompararCochesMejorVuelta(&rapido, &igual), -1);
    // A best lap equal to the millisecond is a tie: the shorter total decides.
    igual.TiempoMejor = S(20) + S(1e-10);
    EXPECT_EQ(CompararCochesMejorVuelta(&igual, &rapido), 1);
}

TEST(ListaCoches, LookupsFindTheFirstMatch)
{
    TListaCoches lista;
    for (int i = 1; i <= 3; ++i) {
        auto *c = new TCoche;
        c->Dorsal = 10 + i;
        c->PosicionSalida = i;
        c->IdPiloto = 100 + i;
        c->Numero = i;
        // Called without arguments, so it works from the fields set above and has to come after
        // them. The second car gets key code 113.
        c->AsignarTecla();
        c->Transponder = QString::number(500 + i);
        lista << c;
    }
    auto *equipo = new TCoche;
    equipo->EsEquipo = true;
    auto *miembro = new TCoche;
    miembro->Transponder = QStringLiteral("900");
    equipo->Miembros << miembro;
    lista << equipo;

    // Positions are counted from 1, so 0 is free to mean not found. The list itself is indexed
    // from 0, and the car at position 2 is lista[1].
    EXPECT_EQ(lista.IndicePorDorsal(12), 2);
    EXPECT_EQ(lista.IndicePorDorsal(99), 0);
    EXPECT_EQ(lista.IndicePorSalida(3), 3);
    EXPECT_EQ(lista.BuscarPorPiloto(101), lista[0]);
    EXPECT_EQ(lista.BuscarPorNumero(7), nullptr);
    TCoche *coche = nullptr, *piloto = nullptr;
    // "50" is the start of the codes 501, 502 and 503, so a search by part of a code would return
    // the first car.
    lista.BuscarPorTransponder(QStringLiteral("50"), coche, piloto);
    EXPECT_EQ(coche, nullptr) << "codes are compared whole";
    // For a code that belongs to a team member, the search returns the team as the car and the
    // member as the driver.
    lista.BuscarPorTransponder(QStringLiteral("900"), coche, piloto);
    EXPECT_EQ(coche, equipo);
    EXPECT_EQ(piloto, miembro);
    lista.BuscarPorTecla(113, coche, piloto);  // F2
    EXPECT_EQ(coche, lista[1]);
    // The member was given no key in this test. 900 is its transponder code, and the search is
    // expected to find it by that.
    lista.BuscarPorTecla(900, coche, piloto);
    EXPECT_EQ(piloto, miembro);
    lista.Vaciar();
    EXPECT_TRUE(lista.isEmpty());
}

TEST(CocheParado, TheRowIconMarksAStoppedCar)
{
    TCoche c;
    EXPECT_FALSE(c.Parado());
    // The car has no row at this point and the call has to cope with that. The mark is kept in the
    // row's icon, so it is set again once there is a row to hold it.
    c.MarcarParado(true);
    FilaPrueba fila;
    c.ItemLista = &fila;
    c.MarcarParado(true);
    EXPECT_TRUE(c.Parado());
}
