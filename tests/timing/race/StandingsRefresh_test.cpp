#include "RaceTestSupport.h"

#include "RaceListRows.h"
#include "StandingsOrder.h"

#include <algorithm>
#include <random>

using namespace racetest;

namespace {

// A race fixture of its own: two of them run the same events side by side.
class CarreraGemela : public Carrera {
public:
    void TestBody() override {}

    void Coches(int n, bool porVueltas, bool porMejorVuelta, bool marcador, double duracion)
    {
        pantallas.tomaPasos = marcador;
        for (int i = 1; i <= n; ++i)
            // Equal start places: the last tie-break of the orders meets equal cars too.
            Coche(i, QStringLiteral("T%1").arg(i), QStringLiteral("Piloto %1").arg(i))->PosicionSalida = 1 + i % 5;
        c->S.Param.Clasificacion = porMejorVuelta ? 1 : 0;
        Empezar(porVueltas, duracion > 0 ? duracion : porVueltas ? 1000 : 10.0);
    }

    // A passing `ms` after the clock start; with `completa` the standings are first refreshed in full at that
    // time, so that the passing's refresh starts from a list sorted and rows written by the full refresh.
    void Pasada(const QString &tx, std::int64_t ms, bool completa)
    {
        const std::int64_t ahora = c->S.Reloj.CuentaMs();
        if (ms > ahora)
            reloj.advanceMs(ms - ahora);
        if (completa)
            c->Clasificacion.ActualizarClasificacion();
        Paso(tx, ms);
    }

    TCoche *PorNumero(int numero) const { return c->S.Config.Coches.BuscarPorNumero(numero); }
    TCarrera &Race() { return *c; }
};

// Everything a refresh leaves for the displays: the order, each car's position, colour, gaps, flag and icon, its
// row's texts, and the TopQ list.
// Without `marcas`, the faster-than-ahead flags and the icons are left out: they go by the positions of the refresh
// before, and so by which refreshes there were.
QStringList Estado(const TCarrera &c, bool marcas = true)
{
    QStringList lineas;
    for (const TCoche *coche : c.S.Config.Coches) {
        QString linea = QStringLiteral("%1 pos=%2 color=%3 lider=%4 anterior=%5 |")
                            .arg(coche->Numero)
                            .arg(coche->Posicion)
                            .arg(coche->ColorGrupo, 0, 16)
                            .arg(coche->DiferenciaLider, coche->DiferenciaAnterior);
        if (marcas)
            linea += QStringLiteral("rapido=%1 icono=%2 |")
                         .arg(coche->MasRapidoQueDelante())
                         .arg(coche->ItemLista ? coche->ItemLista->ImageIndex() : -2);
        if (coche->ItemLista)
            for (int col = 0; col < NumeroColumnasCoche; ++col)
                linea += coche->ItemLista->Texto(ColumnaCoche(col)) + u'|';
        lineas << linea;
    }
    for (const TCoche *e : c.S.Config.CochesTQ)
        lineas << QStringLiteral("tq %1 %2 %3 %4 %5")
                      .arg(e->IdPiloto)
                      .arg(e->Vueltas)
                      .arg(TiempoAMs(e->TotalTiempo))
                      .arg(TiempoAMs(e->TiempoMejor))
                      .arg(e->Marca);
    return lineas;
}

bool VaAntesPorVueltas(const TCoche *a, const TCoche *b) { return CompararCoches(a, b) < 0; }
bool VaAntesPorMejorVuelta(const TCoche *a, const TCoche *b)
{
    const int d = CompararCochesMejorVuelta(a, b);
    return d != 0 ? d < 0 : a->PosicionSalida < b->PosicionSalida;
}

struct CasoRefresco {
    const char *nombre;
    bool porVueltas;
    bool porMejorVuelta;
    unsigned semilla;
    // A scoreboard that takes every car's line at each passing: every row is reached.
    bool marcador = false;
    // Days or laps, when the race ends within the events (the cars finish one by one at their passings).
    double duracion = 0;
};
void PrintTo(const CasoRefresco &caso, std::ostream *os) { *os << caso.nombre; }

class RefrescoTrasPasada : public ::testing::TestWithParam<CasoRefresco> {};

// A passing refreshes the standings from what the last refresh left: the car moved to its place, the rows of the
// cars that moved or whose gaps changed written again. Race A only ever gets those refreshes; race B is refreshed in
// full before each passing. After every event both show the same, and A's order is the stable sort of its order
// before the event: ties (equal laps, totals, best laps and start places), cars that pit and stand, unknown
// transponders joining, laps added and taken off (with and without a refresh of their own) and the TopQ list.
TEST_P(RefrescoTrasPasada, ShowsWhatAFullRefreshShows)
{
    const CasoRefresco &caso = GetParam();
    CarreraGemela a, b;
    constexpr int Coches = 14;
    for (CarreraGemela *r : {&a, &b})
        r->Coches(Coches, caso.porVueltas, caso.porMejorVuelta, caso.marcador, caso.duracion);
    std::mt19937 azar(caso.semilla);
    // Lap times from a short list, so that laps, totals and best laps are often equal.
    const std::int64_t vueltas[] = {20000, 20000, 20500, 21000, 60000};
    std::vector<std::int64_t> proxima(Coches + 1);
    for (int i = 1; i <= Coches; ++i)
        proxima[std::size_t(i)] = 1000 + 500 * (i % 3);
    int desconocidos = 0;
    const MenorCoche menor = caso.porMejorVuelta ? &VaAntesPorMejorVuelta : &VaAntesPorVueltas;
    // After a change without a refresh B is not refreshed before the next passing either: a full refresh would
    // give other previous positions, and the faster-than-ahead flags go by them.
    bool completa = true;
    for (int paso = 0; paso < 400; ++paso) {
        const TListaCoches antes = a.Race().S.Config.Coches;
        const unsigned que = azar() % 100;
        QString suceso;
        const bool silencioso = que >= 4 && que < 6;
        bool refresca = !silencioso;  // the event refreshes the standings: A's order is then sorted
        if (que < 4) {
            // A lap added or taken off by the operator, refreshed at once as the race window does.
            const int numero = 1 + int(azar() % Coches);
            const int cambio = azar() % 2 ? 1 : -1;
            for (CarreraGemela *r : {&a, &b}) {
                r->PorNumero(numero)->VueltasAjuste += cambio;
                r->Race().Clasificacion.ActualizarClasificacion();
            }
            suceso = QStringLiteral("adjustment of car %1").arg(numero);
        } else if (silencioso) {
            // A value changed without a refresh of its own: the next passing's refresh must see it.
            const int numero = 1 + int(azar() % Coches);
            for (CarreraGemela *r : {&a, &b})
                ++r->PorNumero(numero)->VueltasAjuste;
            suceso = QStringLiteral("silent adjustment of car %1").arg(numero);
        } else if (que < 10 && desconocidos < 6) {
            // An unknown transponder: a new car joins at the end and its first passing starts it.
            const QString tx = QStringLiteral("X%1").arg(++desconocidos);
            const std::int64_t ms = *std::max_element(proxima.begin() + 1, proxima.end()) - 20000;
            for (CarreraGemela *r : {&a, &b})
                r->Pasada(tx, std::max<std::int64_t>(ms, a.Race().S.Reloj.CuentaMs()), completa && r == &b);
            suceso = QStringLiteral("unknown transponder %1").arg(tx);
        } else {
            // The car due first passes; now and then a second one crosses the line in the same millisecond.
            const auto primero = std::min_element(proxima.begin() + 1, proxima.end());
            const int numero = int(primero - proxima.begin());
            const std::int64_t ms = *primero;
            // The passing of a car that has finished refreshes nothing: B is not refreshed before it either.
            const bool cuenta = !b.PorNumero(numero)->Finalizado;
            refresca = cuenta;
            for (CarreraGemela *r : {&a, &b})
                r->Pasada(QStringLiteral("T%1").arg(numero), ms, completa && cuenta && r == &b);
            proxima[std::size_t(numero)] = ms + vueltas[azar() % std::size(vueltas)];
            if (azar() % 5 == 0) {
                const int otro = 1 + int(azar() % Coches);
                if (otro != numero && proxima[std::size_t(otro)] - ms < 3000) {
                    const bool cuentaOtro = !b.PorNumero(otro)->Finalizado;
                    refresca = refresca || cuentaOtro;
                    for (CarreraGemela *r : {&a, &b})
                        r->Pasada(QStringLiteral("T%1").arg(otro), ms, completa && cuentaOtro && r == &b);
                    proxima[std::size_t(otro)] = ms + vueltas[azar() % std::size(vueltas)];
                }
            }
            suceso = QStringLiteral("passing of car %1 at %2 ms").arg(numero).arg(ms);
        }
        TListaCoches esperada = antes;
        for (TCoche *coche : a.Race().S.Config.Coches)
            if (!esperada.contains(coche))
                esperada << coche;
        std::stable_sort(esperada.begin(), esperada.end(), menor);
        if (refresca) {
            ASSERT_EQ(a.Race().S.Config.Coches, esperada) << caso.nombre << ", step " << paso << ": " << suceso.toStdString();
        }
        // A row whose car changed without a refresh is written again by the next full one, as the race window
        // refreshes after every change of its own.
        if (!completa)
            for (CarreraGemela *r : {&a, &b})
                r->Race().Clasificacion.ActualizarClasificacion();
        completa = !silencioso;
        ASSERT_EQ(Estado(a.Race()), Estado(b.Race())) << caso.nombre << ", step " << paso << ": " << suceso.toStdString();
    }
}

struct CasoFin {
    const char *nombre;
    bool porVueltas;
    double duracion;  // days or laps
};
void PrintTo(const CasoFin &caso, std::ostream *os) { *os << caso.nombre; }

class RefrescoAlTerminar : public ::testing::TestWithParam<CasoFin> {};

// As the cars finish one by one at their passings, each passing's refresh (and the one of the car's finish) leaves
// the order, the positions, the colours, the gaps and the rows' texts a full refresh leaves.
TEST_P(RefrescoAlTerminar, LeavesWhatAFullRefreshLeaves)
{
    const CasoFin &caso = GetParam();
    CarreraGemela a;
    constexpr int Coches = 12;
    a.Coches(Coches, caso.porVueltas, false, false, caso.duracion);
    const std::int64_t vueltas[] = {20000, 20500, 21000, 23000, 60000};
    std::vector<std::int64_t> proxima(Coches + 1);
    for (int i = 1; i <= Coches; ++i)
        proxima[std::size_t(i)] = 1000 + 400 * i;
    int terminados = 0;
    for (int paso = 0; paso < 300 && terminados < Coches; ++paso) {
        const auto primero = std::min_element(proxima.begin() + 1, proxima.end());
        const int numero = int(primero - proxima.begin());
        // The clock's tick sees the time of a race by time run out; the cars finish at their next passing.
        a.Race().Control.TimerCronoTimer();
        const bool yaTerminado = a.PorNumero(numero)->Finalizado;
        a.Pasada(QStringLiteral("T%1").arg(numero), *primero, false);
        proxima[std::size_t(numero)] = *primero + vueltas[std::size_t(paso * 7 + numero) % std::size(vueltas)];
        terminados += !yaTerminado && a.PorNumero(numero)->Finalizado;
        // The passing of a car that had finished refreshes nothing.
        if (yaTerminado)
            continue;
        const QStringList trasPasada = Estado(a.Race(), false);
        a.Race().Clasificacion.ActualizarClasificacion();
        ASSERT_EQ(trasPasada, Estado(a.Race(), false)) << caso.nombre << ", passing " << paso << " of car " << numero;
    }
    EXPECT_EQ(terminados, Coches) << caso.nombre;
}

INSTANTIATE_TEST_SUITE_P(Casos, RefrescoAlTerminar,
                         ::testing::Values(CasoFin{"race by time", false, S(120)}, CasoFin{"race by laps", true, 5}));

INSTANTIATE_TEST_SUITE_P(Casos, RefrescoTrasPasada,
                         ::testing::Values(CasoRefresco{"race by time", false, false, 11},
                                           CasoRefresco{"race by laps", true, false, 12},
                                           CasoRefresco{"best lap race", false, true, 13},
                                           CasoRefresco{"best lap race by laps", true, true, 14},
                                           CasoRefresco{"race by time, scoreboard", false, false, 15, true},
                                           CasoRefresco{"race by laps, scoreboard", true, false, 16, true},
                                           CasoRefresco{"best lap race, scoreboard", false, true, 17, true},
                                           CasoRefresco{"best lap race by laps, scoreboard", true, true, 18, true},
                                           CasoRefresco{"race by time that ends", false, false, 19, false, S(240)},
                                           CasoRefresco{"race by laps that ends", true, false, 20, false, 12},
                                           CasoRefresco{"best lap race that ends", false, true, 21, false, S(240)}));

}  // namespace
