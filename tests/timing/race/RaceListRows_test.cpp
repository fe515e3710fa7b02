#include "RaceTestSupport.h"

#include "LocaleGuard.h"
#include "RaceListRows.h"
#include "uAjustesPresentacion.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace racetest;

namespace {

class FilasCarrera : public Carrera {
protected:
    ~FilasCarrera() override
    {
        MostrarNumeracion = 1;
        FormatoTiempoActual.clear();
    }

    // Every text of the car's row is the one its current values give.
    void ComoSusValores(const TCoche &coche, const std::string &paso)
    {
        ASSERT_NE(coche.ItemLista, nullptr);
        for (int i = 0; i < NumeroColumnasCoche; ++i) {
            const auto col = ColumnaCoche(i);
            if (col == ColumnaCoche::C)
                continue;
            EXPECT_EQ(coche.ItemLista->Texto(col), TextoColumna(coche, col)) << paso << ", column " << i;
        }
    }
};

struct Cambio {
    const char *nombre;
    std::function<void(TCoche &)> aplicar;
};

// Each value a column shows, and each format, reaches the row at the next rewrite, whatever was shown before.
TEST_F(FilasCarrera, EveryChangeReachesItsColumn)
{
    TCoche *a = Coche(7, QStringLiteral("T7"), QStringLiteral("Ana"));
    const QList<Cambio> cambios = {
        {"first rewrite", [](TCoche &) {}},
        {"position", [](TCoche &c) { c.Posicion = 3; }},
        {"laps and start", [](TCoche &c) { c.Vueltas = 4, c.ReferenciaSalida = S(1); }},
        {"adjustment", [](TCoche &c) { c.VueltasAjuste = -1; }},
        {"total", [](TCoche &c) { c.TotalTiempo = S(95.25); }},
        {"gaps",
         [](TCoche &c) { c.DiferenciaAnterior = QStringLiteral("+1.5"), c.DiferenciaLider = QStringLiteral("+3"); }},
        {"leader: gaps hidden", [](TCoche &c) { c.Posicion = 1; }},
        {"second again", [](TCoche &c) { c.Posicion = 2; }},
        {"further back: the same gaps", [](TCoche &c) { c.Posicion = 5; }},
        {"last lap", [](TCoche &c) { c.UltimaVuelta = S(23.4); }},
        {"best lap and its number", [](TCoche &c) { c.TiempoMejor = S(22.9), c.VueltaMejor = 3; }},
        {"only the best lap's number", [](TCoche &c) { c.VueltaMejor = 2; }},
        {"mean", [](TCoche &c) { c.TiempoMedio = S(23.8); }},
        {"estimate under a minute", [](TCoche &c) { c.VueltasEstimadas = 9, c.TiempoEstimado = S(59.5); }},
        {"estimate over a minute", [](TCoche &c) { c.TiempoEstimado = S(61); }},
        {"transponder alias", [](TCoche &c) { c.TransponderAlias = QStringLiteral("Rojo"); }},
        {"alias gone", [](TCoche &c) { c.TransponderAlias.clear(); }},
        {"transponder", [](TCoche &c) { c.Transponder = QStringLiteral("T8"); }},
        {"deviation", [](TCoche &c) { c.Desviacion = S(0.42); }},
        {"consistency", [](TCoche &c) { c.Consistencia = 97.125; }},
        {"consistency of minus zero", [](TCoche &c) { c.Consistencia = -0.0; }},
        {"recent mean", [](TCoche &c) { c.MediaUltimas = S(23.1); }},
        {"class", [](TCoche &c) { c.NombreClase = QStringLiteral("GT"); }},
        {"abbreviation", [](TCoche &c) { c.Abreviatura = QStringLiteral("ANA"); }},
        {"name", [](TCoche &c) { c.Nombre = QStringLiteral("Ana B."); }},
        {"number", [](TCoche &c) { c.Numero = 12; }},
        {"race number shown", [](TCoche &c) { MostrarNumeracion = 0, c.Dorsal = 21; }},
        {"licence shown", [](TCoche &c) { MostrarNumeracion = 2, c.Licencia = QStringLiteral("L-9"); }},
        {"hours format", [](TCoche &) { FormatoTiempoActual = QStringLiteral("hh:nn:ss"); }},
        {"no total", [](TCoche &c) { c.TotalTiempo = 0, c.ReferenciaSalida = 0; }},
    };
    for (const Cambio &cambio : cambios) {
        cambio.aplicar(*a);
        c->Filas.ActualizaCoche(a, true);
        ComoSusValores(*a, cambio.nombre);
    }
    // The locale's decimal separator changes every time text.
    a->TotalTiempo = S(95.25);
    a->ReferenciaSalida = S(1);
    testsupport::LocaleGuard aleman(QLocale(QLocale::German, QLocale::Germany));
    c->Filas.ActualizaCoche(a, true);
    ComoSusValores(*a, "German locale");
    EXPECT_EQ(a->ItemLista->Texto(ColumnaCoche::Ultima), QStringLiteral("23,400"));
}

// A rewrite that is not complete leaves the number and the name as they were; any text set from outside is
// replaced by the next rewrite.
TEST_F(FilasCarrera, PartialRewritesAndForeignTexts)
{
    TCoche *a = Coche(7, QStringLiteral("T7"), QStringLiteral("Ana"));
    c->Filas.ActualizaCoche(a, true);
    a->Nombre = QStringLiteral("Otra");
    a->Numero = 8;
    a->Posicion = 4;
    c->Filas.ActualizaCoche(a, false);
    EXPECT_EQ(a->ItemLista->Texto(ColumnaCoche::Piloto), QStringLiteral("Ana"));
    EXPECT_EQ(a->ItemLista->Texto(ColumnaCoche::Num), QStringLiteral("07"));
    EXPECT_EQ(a->ItemLista->Texto(ColumnaCoche::Pos), QStringLiteral("4"));
    MostrarNumeracion = 0;  // new formats do not reach them either
    c->Filas.ActualizaCoche(a, false);
    EXPECT_EQ(a->ItemLista->Texto(ColumnaCoche::Num), QStringLiteral("07"));
    MostrarNumeracion = 1;
    c->Filas.ActualizaCoche(a, true);
    ComoSusValores(*a, "complete rewrite");

    auto *fila = TFilasCarrera::FilaDe(*a);
    ASSERT_NE(fila, nullptr);
    fila->SetTexto(ColumnaCoche::Pos, QStringLiteral("x"));
    fila->SetTexto(ColumnaCoche::Piloto, QStringLiteral("y"));
    c->Filas.ActualizaCoche(a, true);
    ComoSusValores(*a, "after texts set from outside");
}

// Through a race with overtakes, stops and a rejected lap, every row shows its car's values after each passing.
TEST_F(FilasCarrera, FollowTheCarsThroughARace)
{
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
    Coche(3, QStringLiteral("C3"), QStringLiteral("Carla"));
    c->ETiempoMinimoChange(3);
    Empezar(false, S(600));
    const QList<std::pair<const char *, std::int64_t>> pasos = {
        {"A1", 1000},  {"B2", 1500},  {"C3", 2000},  {"A1", 21000}, {"B2", 20500}, {"C3", 23000},
        {"B2", 39000}, {"A1", 41500}, {"A1", 42000}, {"C3", 44000}, {"B2", 58000}, {"A1", 61000},
        {"B2", 77500}, {"A1", 80000}, {"B2", 97000}, {"C3", 99000}, {"A1", 99500}};
    std::vector<std::pair<const char *, std::int64_t>> orden(pasos.begin(), pasos.end());
    std::stable_sort(orden.begin(), orden.end(), [](const auto &x, const auto &y) { return x.second < y.second; });
    for (const auto &[tx, ms] : orden) {
        Paso(QString::fromLatin1(tx), ms);
        for (const TCoche *coche : c->S.Config.Coches)
            ComoSusValores(*coche, std::string(tx) + " at " + std::to_string(ms));
    }
}

// Four cars pass by a table; after each passing the rows, in standings order, show these texts
// ("position|number|laps|gap|interval"). Car 4 starts and laps with car 2 to the millisecond: the start order
// keeps them apart. Car 1 starts first and laps slowest, so the others pass it.
TEST_F(FilasCarrera, RowsAfterEachPassingOfATable)
{
    for (int n = 1; n <= 4; ++n)
        Coche(n, QStringLiteral("T%1").arg(n), QStringLiteral("P%1").arg(n));
    c->ETiempoMinimoChange(3);
    Empezar(false, S(3600));
    const std::int64_t salida[] = {0, 1100, 1200, 1300, 1200};
    const std::int64_t vuelta[] = {0, 20500, 20000, 20200, 20000};
    std::vector<std::pair<std::int64_t, int>> pasos;
    for (int n = 1; n <= 4; ++n)
        for (int v = 0; v <= 3; ++v)
            pasos.emplace_back(salida[n] + v * vuelta[n], n);
    std::stable_sort(pasos.begin(), pasos.end());
    QStringList filas;
    for (const auto &[ms, n] : pasos) {
        Paso(QStringLiteral("T%1").arg(n), ms);
        QStringList linea;
        for (const TCoche *coche : c->S.Config.Coches) {
            const auto t = [coche](ColumnaCoche col) { return coche->ItemLista->Texto(col); };
            linea << t(ColumnaCoche::Pos) + u'|' + t(ColumnaCoche::Num) + u'|' + t(ColumnaCoche::Vueltas) + u'|' +
                         t(ColumnaCoche::Gap) + u'|' + t(ColumnaCoche::Intervalo);
            ComoSusValores(*coche, "car " + std::to_string(n) + " at " + std::to_string(ms));
        }
        filas << linea.join(u' ');
    }
    const QStringList esperadas = {
        QStringLiteral("1|01|0|| 2|02|-|+0.000|+0.000 3|03|-|+0.000|+0.000 4|04|-|+0.000|+0.000"),
        QStringLiteral("1|01|0|| 2|02|0|+0.000|+0.000 3|03|-|+0.000|+0.000 4|04|-|+0.000|+0.000"),
        QStringLiteral("1|01|0|| 2|02|0|+0.000|+0.000 3|03|-|+0.000|+0.000 4|04|0|+0.000|+0.000"),
        QStringLiteral("1|01|0|| 2|02|0|+0.000|+0.000 3|03|0|+0.000|+0.000 4|04|0|+0.000|+0.000"),
        QStringLiteral("1|02|1|| 2|01|0|+1 V|+1 V 3|03|0|+1 V|+0.000 4|04|0|+1 V|+0.000"),
        QStringLiteral("1|02|1|| 2|04|1|+0.000|+0.000 3|01|0|+1 V|+1 V 4|03|0|+1 V|+0.000"),
        QStringLiteral("1|02|1|| 2|04|1|+0.000|+0.000 3|03|1|+0.200|+0.200 4|01|0|+1 V|+1 V"),
        QStringLiteral("1|02|1|| 2|04|1|+0.000|+0.000 3|03|1|+0.200|+0.200 4|01|1|+0.500|+0.300"),
        QStringLiteral("1|02|2|| 2|04|1|+1 V|+1 V 3|03|1|+1 V|+0.200 4|01|1|+1 V|+0.300"),
        QStringLiteral("1|02|2|| 2|04|2|+0.000|+0.000 3|03|1|+1 V|+1 V 4|01|1|+1 V|+0.300"),
        QStringLiteral("1|02|2|| 2|04|2|+0.000|+0.000 3|03|2|+0.400|+0.400 4|01|1|+1 V|+1 V"),
        QStringLiteral("1|02|2|| 2|04|2|+0.000|+0.000 3|03|2|+0.400|+0.400 4|01|2|+1.000|+0.600"),
        QStringLiteral("1|02|3|| 2|04|2|+1 V|+1 V 3|03|2|+1 V|+0.400 4|01|2|+1 V|+0.600"),
        QStringLiteral("1|02|3|| 2|04|3|+0.000|+0.000 3|03|2|+1 V|+1 V 4|01|2|+1 V|+0.600"),
        QStringLiteral("1|02|3|| 2|04|3|+0.000|+0.000 3|03|3|+0.600|+0.600 4|01|2|+1 V|+1 V"),
        QStringLiteral("1|02|3|| 2|04|3|+0.000|+0.000 3|03|3|+0.600|+0.600 4|01|3|+1.500|+0.900"),
    };
    ASSERT_EQ(filas.size(), esperadas.size()) << filas.join(u'\n').toStdString();
    for (qsizetype i = 0; i < filas.size(); ++i)
        EXPECT_EQ(filas[i], esperadas[i]) << "passing " << i;
}

// A race of ties, a car passing several others, a pause, a lap adjustment and a car taken out: after each step
// the standings are in order and every row holds the texts that a row formatted from nothing gets.
TEST_F(FilasCarrera, RowsEqualAFullRewriteAfterEveryStep)
{
    for (int n = 1; n <= 5; ++n)
        Coche(n, QStringLiteral("T%1").arg(n), QStringLiteral("P%1").arg(n));
    c->ETiempoMinimoChange(3);
    Empezar(false, S(3600));
    struct Etapa {
        const char *que;
        std::function<void()> hacer;
        int puestoCinco = 0;  // car 5's position after the step, when checked
    };
    const auto pasa = [this](int n, std::int64_t ms) {
        return [this, n, ms] { Paso(QStringLiteral("T%1").arg(n), ms); };
    };
    const QList<Etapa> etapas = {
        {"starts",
         [this] {
             for (int n = 1; n <= 5; ++n)
                 Paso(QStringLiteral("T%1").arg(n), 1000 + 100 * n);
         }},
        {"car 2 laps", pasa(2, 25000)},
        {"car 3 ties car 2's total", pasa(3, 25100)},
        {"car 1 laps", pasa(1, 25200)},
        {"car 4 laps", pasa(4, 25300)},
        {"car 5 passes two cars", pasa(5, 25350), 3},
        {"pause", [this] { c->Control.BtnPausaClick(); }},
        {"car 2 laps in the pause", pasa(2, 49000)},
        {"resume", [this] { c->Control.BtnPausaClick(); }},
        {"car 5 laps", pasa(5, 49100)},
        {"car 3 one lap more by hand",
         [this] {
             c->S.Config.Coches.BuscarPorNumero(3)->VueltasAjuste = 1;
             c->Clasificacion.ActualizarClasificacion();
         }},
        {"car 1 laps", pasa(1, 49500)},
        {"car 5 taken out",
         [this] {
             TCoche *cinco = c->S.Config.Coches.BuscarPorNumero(5);
             c->Procesador.EliminarCoche(*cinco);
             delete cinco;
         }},
        {"car 4 laps", pasa(4, 50000)},
        {"car 2 laps", pasa(2, 73000)},
    };
    for (const Etapa &paso : etapas) {
        paso.hacer();
        if (paso.puestoCinco > 0) {
            EXPECT_EQ(c->S.Config.Coches.BuscarPorNumero(5)->Posicion, paso.puestoCinco) << paso.que;
        }
        const TListaCoches &coches = c->S.Config.Coches;
        for (qsizetype i = 0; i < coches.size(); ++i) {
            const TCoche &coche = *coches[i];
            EXPECT_EQ(coche.Posicion, i + 1) << paso.que;
            if (i > 0) {
                EXPECT_LE(CompararCoches(coches[i - 1], &coche), 0) << paso.que << ", position " << i + 1;
            }
            ComoSusValores(coche, paso.que);
            TFilaListaCarrera nueva(const_cast<TCoche *>(&coche));
            nueva.AsignarTextos(TextosFilaNueva(coche, c->Filas.SinTiempo));
            nueva.Actualizar(coche, true, c->Filas.GeneracionActual());
            for (int col = 0; col < NumeroColumnasCoche; ++col) {
                if (ColumnaCoche(col) != ColumnaCoche::C) {
                    EXPECT_EQ(coche.ItemLista->Texto(ColumnaCoche(col)), nueva.Texto(ColumnaCoche(col)))
                        << paso.que << ", car " << coche.Numero << ", column " << col;
                }
            }
        }
    }
}

}  // namespace

namespace {

using FotoFilas = QStringList;

// Every row, in list order: its icon and texts.
FotoFilas Foto(const TListaCoches &coches)
{
    FotoFilas foto;
    for (const TCoche *coche : coches) {
        QStringList linea{QString::number(coche->ItemLista->ImageIndex())};
        for (int col = 0; col < NumeroColumnasCoche; ++col)
            linea << coche->ItemLista->Texto(ColumnaCoche(col));
        foto << linea.join(u'|');
    }
    return foto;
}

// A passing rewrites only the rows it can change: after each passing of a table the rows are those a refresh of
// every row gives for the same state. Car 1 leads and laps all, car 4 is lapped, car 3 overtakes car 2, and
// car 2 stops for a while (its row shows it stopped) and comes back.
TEST_F(FilasCarrera, APassingShowsWhatAFullRefreshShows)
{
    for (int n = 1; n <= 4; ++n)
        Coche(n, QStringLiteral("T%1").arg(n), QStringLiteral("P%1").arg(n));
    c->ETiempoMinimoChange(3);
    Empezar(false, S(3600));
    struct Pasada {
        const char *que;
        int coche;
        std::int64_t ms;
    };
    const Pasada pasadas[] = {
        {"start 1", 1, 1000},          {"start 2", 2, 1100},         {"start 3", 3, 1200},
        {"start 4", 4, 1300},          {"leader laps", 1, 20000},    {"car 2 laps", 2, 21000},
        {"car 3 laps", 3, 21500},      {"leader laps", 1, 39000},    {"car 4 lapped", 4, 40000},
        {"car 3 overtakes", 3, 40500}, {"car 2 behind", 2, 41000},    {"leader laps", 1, 58000},
        {"car 3 laps", 3, 59000},      {"leader, car 2 stopped", 1, 77000}, {"car 3 laps", 3, 78000},
        {"leader laps", 1, 96000},     {"car 4 laps", 4, 97000},      {"car 2 back", 2, 98000},
        {"car 3 laps", 3, 98500},      {"leader laps", 1, 115000},
    };
    bool parado = false;
    for (const Pasada &p : pasadas) {
        Paso(QStringLiteral("T%1").arg(p.coche), p.ms);
        const TListaCoches &coches = c->S.Config.Coches;
        for (const TCoche *coche : coches)
            ComoSusValores(*coche, p.que);
        const FotoFilas trasPasada = Foto(coches);
        c->Clasificacion.ActualizarClasificacion();
        EXPECT_EQ(trasPasada, Foto(coches)) << p.que;
        parado = parado || c->S.Config.Coches.BuscarPorNumero(2)->ItemLista->ImageIndex() == TFilaCoche::IconoParado;
    }
    EXPECT_TRUE(parado);
}

}  // namespace

namespace {

// A race driven by rule: car n starts 100 ms after car n - 1 and laps in `vueltaBase` + n x `dispersion` ms plus a
// varying part of up to `variacion` ms, so that close cars overtake each other; stops keep a car out for a while,
// and the operator adjusts laps after some passings (the race window refreshes every row then).
struct Parada {
    int coche, vuelta;
    std::int64_t ms;
};
struct AjusteVueltas {
    int tras, coche, vueltas;  // after passing number `tras`
};
struct EscenarioCarrera {
    const char *nombre;
    int coches, vueltas;
    bool porMejorVuelta;
    std::int64_t vueltaBase;
    int dispersion, variacion;
    std::vector<Parada> paradas;
    std::vector<AjusteVueltas> ajustes;
};

void PrintTo(const EscenarioCarrera &e, std::ostream *os) { *os << e.nombre; }

// What the rows show and what the gaps were measured as, in standings order (the icons follow the positions the
// refresh starts from, and are left out).
QStringList Estado(const TListaCoches &coches)
{
    QStringList estado;
    for (const TCoche *coche : coches) {
        QStringList linea{QString::number(coche->Posicion), QString::number(coche->ColorGrupo, 16)};
        for (const DiferenciaCoche &d : {coche->ValorDiferenciaLider, coche->ValorDiferenciaAnterior})
            linea << QStringLiteral("%1:%2:%3").arg(int(d.tipo)).arg(d.vueltas).arg(d.tiempo, 0, 'g', 17);
        linea << coche->DiferenciaLider << coche->DiferenciaAnterior;
        for (int col = 0; col < NumeroColumnasCoche; ++col)
            linea << coche->ItemLista->Texto(ColumnaCoche(col));
        estado << linea.join(u'|');
    }
    return estado;
}

class FilasEscenario : public FilasCarrera, public ::testing::WithParamInterface<EscenarioCarrera> {};

// After every passing the rows a passing rewrites, and the gaps and group colours it measures, are those that a
// refresh of every row gives for the same state.
TEST_P(FilasEscenario, PassingsShowWhatARefreshOfEveryRowShows)
{
    const EscenarioCarrera &e = GetParam();
    for (int n = 1; n <= e.coches; ++n)
        Coche(n, QStringLiteral("T%1").arg(n), QStringLiteral("P%1").arg(n));
    c->ETiempoMinimoChange(3);
    c->S.Param.Clasificacion = e.porMejorVuelta ? 1 : 0;
    Empezar(false, S(5 * 3600));
    ASSERT_EQ(c->S.ClasificacionPorMejorTiempo(), e.porMejorVuelta);
    std::vector<std::pair<std::int64_t, int>> pasos;
    for (int n = 1; n <= e.coches; ++n) {
        std::int64_t ms = 1000 + 100 * n;
        pasos.emplace_back(ms, n);
        for (int v = 1; v <= e.vueltas; ++v) {
            ms += e.vueltaBase + n * e.dispersion + (v * 7919 + n * 104729) % (e.variacion + 1);
            for (const Parada &p : e.paradas)
                if (p.coche == n && p.vuelta == v)
                    ms += p.ms;
            pasos.emplace_back(ms, n);
        }
    }
    std::stable_sort(pasos.begin(), pasos.end());
    for (std::size_t i = 0; i < pasos.size(); ++i) {
        const auto [ms, n] = pasos[i];
        Paso(QStringLiteral("T%1").arg(n), ms);
        for (const AjusteVueltas &a : e.ajustes)
            if (a.tras == int(i)) {
                c->S.Config.Coches.BuscarPorNumero(a.coche)->VueltasAjuste += a.vueltas;
                c->Clasificacion.ActualizarClasificacion();
            }
        const TListaCoches &coches = c->S.Config.Coches;
        const QStringList trasPasada = Estado(coches);
        // Another classification refreshes every row: the race's own keeps what it knew of its last refresh.
        TClasificacion(*c).ActualizarClasificacion();
        ASSERT_EQ(trasPasada, Estado(coches)) << "passing " << i << " of car " << n << " at " << ms;
    }
}

const EscenarioCarrera Escenarios[] = {
    {"close field, overtakes on every lap", 8, 12, false, 20000, 30, 1500, {}, {}},
    {"spread field, the leader laps every car", 10, 15, false, 15000, 2500, 200, {}, {}},
    {"equal cars, ties to the millisecond", 6, 8, false, 20000, 0, 0, {}, {}},
    {"stops: cars stopped, lapped and back", 6, 12, false, 18000, 150, 900,
     {{2, 3, 60000}, {5, 6, 25000}, {1, 8, 40000}}, {}},
    {"lap adjustments by the operator", 6, 10, false, 20000, 100, 800, {}, {{15, 1, -1}, {30, 4, 2}, {42, 1, 1}}},
    {"by best lap", 7, 10, true, 20000, 50, 2500, {{3, 4, 30000}}, {}},
    {"a large field", 40, 5, false, 30000, 120, 4000, {{2, 7, 45000}}, {{100, 12, -1}}},
};

INSTANTIATE_TEST_SUITE_P(Carreras, FilasEscenario, ::testing::ValuesIn(Escenarios),
                         [](const ::testing::TestParamInfo<EscenarioCarrera> &info) {
                             std::string nombre;
                             for (const char *p = info.param.nombre; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     nombre += *p;
                             return nombre;
                         });

}  // namespace
