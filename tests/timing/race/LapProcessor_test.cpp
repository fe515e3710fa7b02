#include "RaceTestSupport.h"
#include "Translate.h"

#include <QMap>
#include <QScopeGuard>

#include <algorithm>

using namespace racetest;

namespace {

class Vueltas : public Carrera {
protected:
    TCoche *a = nullptr;
    TCoche *b = nullptr;
    TCoche *d = nullptr;
    void TresCoches()
    {
        a = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
        b = Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
        d = Coche(3, QStringLiteral("C3"), QStringLiteral("Carla"));
    }
};

TEST_F(Vueltas, ADetectionWithTheClockStoppedIsOnlyLogged)
{
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->Vuelta(QStringLiteral("A"), nullptr, QStringLiteral("A1"), 5, nullptr, 0, 0);
    EXPECT_EQ(registro.lineas, QStringList{QStringLiteral("4|Lap detection ignored. Clock is stopped. tx: A1; ms: 5")});
    EXPECT_TRUE(sonido.alarmas.isEmpty());
}

struct CasoMinimo {
    bool ultimaDeteccion;  // StartMinLapLastDetect
    int vueltasTrasOtroPaso;
};

class VueltaMinima : public Vueltas, public ::testing::WithParamInterface<CasoMinimo> {};

TEST_P(VueltaMinima, IsLoggedAndCountsNoLap)
{
    Ajustes.Carrera.StartMinLapLastDetect = GetParam().ultimaDeteccion;
    c->ETiempoMinimoChange(3);
    TresCoches();
    Empezar(false, S(600));
    Paso(QStringLiteral("A1"), 10000);
    Paso(QStringLiteral("A1"), 20000);
    ASSERT_EQ(a->Vueltas, 1);
    sonido.alarmas.clear();
    Paso(QStringLiteral("A1"), 22500);
    EXPECT_TRUE(registro.Contiene(
        QStringLiteral("4|ERROR: Vuelta ignorada en 00:02.500 (2500 ms) (min lap: 3000) - Ana")));
    EXPECT_EQ(a->Vueltas, 1);
    EXPECT_TRUE(sonido.alarmas.isEmpty());
    // The lap goes on from the previous detection unless a rejected passing restarts it: 4 s after the last
    // counted pass, 1.5 s after the rejected one.
    Paso(QStringLiteral("A1"), 24000);
    EXPECT_EQ(a->Vueltas, GetParam().vueltasTrasOtroPaso);
}

INSTANTIATE_TEST_SUITE_P(Casos, VueltaMinima, ::testing::Values(CasoMinimo{false, 2}, CasoMinimo{true, 1}));

// The race log reads a lap it drops in the language shown.
TEST_F(Vueltas, ADroppedLapIsLoggedInTheLanguageShown)
{
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("en_US")));
    c->ETiempoMinimoChange(3);
    TresCoches();
    Empezar(false, S(600));
    Paso(QStringLiteral("A1"), 10000);
    Paso(QStringLiteral("A1"), 20000);
    Paso(QStringLiteral("A1"), 22500);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("4|ERROR: Lap dropped at 00:02.500 (2500 ms) (min lap: 3000) - Ana")))
        << registro.lineas.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Vueltas, NoiseBelowTheNoiseControlIsDroppedWithoutALogLine)
{
    Ajustes.Carrera.ControlRuidoVuelta = true;
    Ajustes.Carrera.ControlRuidoVueltaMs = 500;
    c->ETiempoMinimoChange(3);
    TresCoches();
    Empezar(false, S(600));
    Paso(QStringLiteral("A1"), 10000);
    Paso(QStringLiteral("A1"), 20000);
    const QStringList antes = registro.lineas;
    Paso(QStringLiteral("A1"), 20400);
    EXPECT_EQ(registro.lineas, antes);
    EXPECT_EQ(a->Vueltas, 1);
}

TEST_F(Vueltas, TenLapRaceFinishesEachCarOnItsTenthLapAndEndsWhenAllHaveFinished)
{
    TresCoches();
    c->ETiempoMinimoChange(3);
    Empezar(true, 10);
    std::int64_t ms = 2000;
    for (TCoche *coche : {a, b, d})
        Paso(coche->Transponder, ms += 100);
    for (int vuelta = 1; vuelta <= 10; ++vuelta) {
        for (TCoche *coche : {a, b, d}) {
            ms += 4000;
            sonido.alarmas.clear();
            Paso(coche->Transponder, ms);
            EXPECT_EQ(coche->Vueltas, vuelta);
            EXPECT_EQ(coche->Finalizado, vuelta == 10);
            if (vuelta == 10) {
                EXPECT_TRUE(sonido.alarmas.contains(3)) << coche->Nombre.toStdString();
            }
        }
        if (vuelta < 10) {
            EXPECT_TRUE(c->S.CarreraIniciada());
        }
    }
    EXPECT_EQ(c->S.CochesFinalizados, 3);
    EXPECT_EQ(salidas.finalizados, (QList<int>{1, 2, 3}));
    EXPECT_TRUE(registro.Contiene(QStringLiteral("6|Final de carrera")));
    EXPECT_TRUE(registro.Contiene(QStringLiteral("6|End of race: BEGIN")));
    EXPECT_FALSE(c->S.CarreraIniciada());
    EXPECT_EQ(salidas.fin, 1);
    EXPECT_EQ(a->Posicion, 1);
    EXPECT_EQ(c->S.Vueltas.Count(), 30);
    // Every row keeps its finish mark (icon 1), the last finisher's too.
    for (TCoche *coche : {a, b, d}) {
        EXPECT_EQ(coche->ItemLista->ImageIndex(), 1) << coche->Nombre.toStdString();
    }
}

// By time, the estimate aims at the end of the race: the time allowed to finish the last lap adds no laps.
TEST_F(Vueltas, TimeRaceEstimateAimsAtTheDurationNotTheTimeToFinish)
{
    TresCoches();
    c->ETiempoMinimoChange(3);
    c->ETiempoTerminarChange(120);
    Empezar(false, S(60));
    Paso(a->Transponder, 1000);
    std::int64_t ms = 1000;
    for (int vuelta = 1; vuelta <= 2; ++vuelta)
        Paso(a->Transponder, ms += 10000);
    // Laps of 10 s with 40 s to go: 4 more, then the one that crosses after the end.
    EXPECT_EQ(a->VueltasEstimadas, 7);
    EXPECT_EQ(TiempoAMs(a->TiempoEstimado), 70000);
    for (int vuelta = 3; vuelta <= 7; ++vuelta)
        Paso(a->Transponder, ms += 10000);
    EXPECT_TRUE(a->Finalizado);
    EXPECT_EQ(a->Vueltas, 7) << "the estimate held";
}

TEST_F(Vueltas, TimeRaceEndsByTime)
{
    TresCoches();
    c->ETiempoMinimoChange(3);
    c->ETiempoTerminarChange(30);
    Empezar(false, S(60));
    for (TCoche *coche : {a, b, d})
        Paso(coche->Transponder, 1000 + 100 * coche->Numero);
    // Laps of 25 s: the pass after 60 s finishes each car; Carla stops and is swept at the end time.
    for (std::int64_t ms : {26000, 51000, 76000}) {
        Paso(QStringLiteral("A1"), ms + 100);
        Paso(QStringLiteral("B2"), ms + 200);
        if (ms < 70000)
            Paso(QStringLiteral("C3"), ms + 300);
    }
    EXPECT_TRUE(a->Finalizado);
    EXPECT_TRUE(b->Finalizado);
    EXPECT_FALSE(d->Finalizado);
    EXPECT_TRUE(c->S.CarreraIniciada());
    while (c->S.CarreraIniciada() && c->S.Reloj.CuentaMs() < 200000)
        Segundo();
    EXPECT_TRUE(d->Finalizado);
    EXPECT_FALSE(c->S.CarreraIniciada());
    EXPECT_TRUE(registro.Contiene(QStringLiteral("1|Todos los coches han finalizado")));
    EXPECT_EQ(sonido.alarmas.last(), 6);
    // Carla's total is capped at the race end time: duration plus the time to finish.
    EXPECT_LE(TiempoAMs(d->TotalTiempo), 90000);
    EXPECT_EQ(d->Vueltas, 2);
}

// A staggered start stamped on a clock the lap counter then started again (150 s on the old clock, the next passing
// at 6.5 s): the car starts again from the first passing earlier than that start and counts every lap after it;
// no passing earlier than the car's last counted one ever becomes a lap.
TEST_F(Vueltas, AStartOnAClockTheCounterStartedAgainGivesWayToTheNextPassing)
{
    TresCoches();
    c->ETiempoMinimoChange(3);
    Empezar(false, S(120));
    Paso(QStringLiteral("A1"), 150047);
    Paso(QStringLiteral("B2"), 1200);
    for (std::int64_t ms = 6500; ms <= 36500; ms += 6000)
        Paso(QStringLiteral("A1"), ms);
    EXPECT_EQ(a->Vueltas, 5) << "from 6.5 s, a lap every 6 s";
    EXPECT_EQ(TiempoAMs(a->TotalTiempo), 30000);
    EXPECT_EQ(TiempoAMs(a->TiempoMejor), 6000);
    EXPECT_EQ(c->S.CochesEnPista, 2);
    EXPECT_EQ(registro.lineas.filter(QStringLiteral("the car starts again from it")).size(), 1);

    // A passing earlier than the last counted one, once laps were counted: logged, no lap.
    Paso(QStringLiteral("A1"), 20000);
    EXPECT_EQ(a->Vueltas, 5);
    EXPECT_EQ(TiempoAMs(a->TotalTiempo), 30000);
}

// Each lap holds the place its car has with that lap: a car that overtakes on a lap is stored first on it, and no
// two cars share a place on the same lap.
TEST_F(Vueltas, EachLapHoldsThePlaceItsCarHasWithIt)
{
    TresCoches();
    c->ETiempoMinimoChange(3);
    Empezar(false, S(120));
    for (TCoche *coche : {a, b, d})
        Paso(coche->Transponder, 1000 + 100 * coche->Numero);
    Paso(QStringLiteral("A1"), 11000);
    Paso(QStringLiteral("B2"), 11500);
    Paso(QStringLiteral("C3"), 12000);
    Paso(QStringLiteral("C3"), 20000);  // Carla overtakes both on lap 2
    Paso(QStringLiteral("A1"), 21000);
    Paso(QStringLiteral("B2"), 22000);
    QMap<QString, QList<int>> lugares;
    for (qsizetype i = 0; i < c->S.Vueltas.Count(); ++i)
        lugares[c->S.Vueltas[i]->Coche->Nombre] << c->S.Vueltas[i]->PosicionEnVuelta;
    EXPECT_EQ(lugares.value(QStringLiteral("Ana")), (QList<int>{1, 2}));
    EXPECT_EQ(lugares.value(QStringLiteral("Bea")), (QList<int>{2, 3}));
    EXPECT_EQ(lugares.value(QStringLiteral("Carla")), (QList<int>{3, 1}));
}

TEST_F(Vueltas, PracticeResetGestureEndsTheRunAndHoldsOffTheNextPassings)
{
    TresCoches();
    a->PeticionReset = true;
    Ajustes.Carrera.TiempoResetEntreno = 5;
    Ajustes.Carrera.StartMinLapLastDetect = true;  // every detection on the line restarts the lap
    c->ETiempoMinimoChange(10);
    c->S.FicheroCarrera = QStringLiteral("x");
    c->Preparacion.PrepararCarrera(true, false, false);
    Segundo();
    ASSERT_TRUE(c->S.CarreraIniciada());
    Paso(QStringLiteral("A1"), 2000);
    Paso(QStringLiteral("A1"), 32000);
    ASSERT_EQ(a->Vueltas, 1);
    // A double reading 1 s after the 30 s lap is not the gesture: the lap being driven is only 1 s long.
    Paso(QStringLiteral("A1"), 33000);
    EXPECT_FALSE(a->Finalizado);
    // The car stays on the line: detections 1.5 s apart until its lap has run longer than the reset time.
    for (std::int64_t ms : {34500, 36000, 36800})
        Paso(QStringLiteral("A1"), ms);
    EXPECT_FALSE(a->Finalizado) << "4.8 s into the lap: not longer than the reset time yet";
    Paso(QStringLiteral("A1"), 38500);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("3|Training reset request received")));
    EXPECT_TRUE(a->Finalizado);
    Paso(QStringLiteral("A1"), 40000);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("4|Detection ignored due to practice reset.")));
    EXPECT_EQ(a->Vueltas, 1);
}

// The practice button with no race loaded: each driver has runs of 60 s. Ana and Bea both finish a run; a staggered
// practice stays open (Ana's next passing starts her next run, and only the finished cars count as finished),
// while one where all start together ends once all have finished.
class PracticaPorPiloto : public Vueltas, public ::testing::WithParamInterface<bool> {};

TEST_P(PracticaPorPiloto, EndsOnlyWhenAllStartTogether)
{
    const bool lemans = GetParam();
    a = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    b = Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
    c->CBSalidaChange(lemans ? 1 : 0);
    c->AsignarDuracion(S(60));
    c->ETiempoTerminarChange(10);
    c->Preparacion.PrepararCarrera(true, false, false);
    Segundo();
    ASSERT_TRUE(c->S.CarreraIniciada());
    ASSERT_TRUE(c->S.EntrenamientoPorPiloto);
    const auto finalizados = [this] {
        return int(std::count_if(c->S.Config.Coches.begin(), c->S.Config.Coches.end(),
                                 [](const TCoche *coche) { return coche->Finalizado; }));
    };
    for (std::int64_t ms = 2000; ms <= 72000; ms += 10000) {
        Paso(QStringLiteral("A1"), ms);
        Paso(QStringLiteral("B2"), ms + 1000);
        EXPECT_EQ(c->S.CochesFinalizados, finalizados()) << ms;
    }
    ASSERT_TRUE(a->Finalizado);
    ASSERT_TRUE(b->Finalizado);
    if (lemans) {
        EXPECT_FALSE(c->S.CarreraIniciada());
        return;
    }
    EXPECT_TRUE(c->S.CarreraIniciada());
    Segundo();
    EXPECT_TRUE(c->S.CarreraIniciada()) << "the per-second checks leave it open too";
    Paso(QStringLiteral("A1"), 82000);
    EXPECT_FALSE(a->Finalizado);
    EXPECT_EQ(c->S.CochesFinalizados, 1);
    Paso(QStringLiteral("A1"), 92000);
    EXPECT_EQ(a->Vueltas, 1);
    EXPECT_TRUE(c->S.CarreraIniciada());
}

INSTANTIATE_TEST_SUITE_P(LanzadaYLeMans, PracticaPorPiloto, ::testing::Bool());

// A car's first passing may come at race time 0 (the clock started by that very detection): it starts the car like
// any other, and the next passing is its first lap.
class PrimeraPasada : public Vueltas, public ::testing::WithParamInterface<std::int64_t> {};

TEST_P(PrimeraPasada, StartsTheCarAndTheNextOneIsItsFirstLap)
{
    TresCoches();
    Empezar(false, S(600));
    const std::int64_t primera = GetParam();
    Paso(QStringLiteral("A1"), primera);
    EXPECT_EQ(a->Vueltas, 0);
    Paso(QStringLiteral("A1"), primera + 10000);
    EXPECT_EQ(a->Vueltas, 1);
    EXPECT_EQ(TiempoAMs(a->UltimaVuelta), 10000);
    Paso(QStringLiteral("A1"), primera + 21000);
    EXPECT_EQ(a->Vueltas, 2);
    EXPECT_EQ(TiempoAMs(a->UltimaVuelta), 11000);
    EXPECT_EQ(TiempoAMs(a->TotalTiempo), 21000);
}

INSTANTIATE_TEST_SUITE_P(Casos, PrimeraPasada, ::testing::Values(std::int64_t{0}, std::int64_t{1}, std::int64_t{1500}));

TEST_F(Vueltas, LeMansClockStartsEveryCarAtTheFirstDetection)
{
    TresCoches();
    c->S.Param.CronoLemans = true;
    Empezar(false, S(600), true);
    Paso(QStringLiteral("B2"), 4000);
    EXPECT_EQ(c->S.CochesEnPista, 3);
    EXPECT_EQ(b->Vueltas, 0);
    for (TCoche *coche : {a, b, d})
        EXPECT_EQ(TiempoAMs(coche->ReferenciaSalida), 4000);
    // The others' first passing counts their start delay into their first counted lap's total.
    Paso(QStringLiteral("A1"), 5000);
    EXPECT_EQ(a->Vueltas, 0);
    Paso(QStringLiteral("A1"), 25000);
    Paso(QStringLiteral("A1"), 45000);
    EXPECT_EQ(a->Vueltas, 2);
    EXPECT_EQ(TiempoAMs(a->TotalTiempo), 41000);
    EXPECT_EQ(TiempoAMs(a->UltimaVuelta), 20000);
}

TEST_F(Vueltas, LeMansFirstDetectionCountsWhenTheBoxSaysSo)
{
    TresCoches();
    c->S.Param.CronoLemans = false;
    c->S.Param.PrimeraVuelta = true;
    Empezar(false, S(600), true);
    Paso(QStringLiteral("A1"), 6000);
    EXPECT_EQ(a->Vueltas, 1);
    EXPECT_EQ(TiempoAMs(a->TotalTiempo), 5999);
    Paso(QStringLiteral("A1"), 16000);
    EXPECT_EQ(a->Vueltas, 2);
    EXPECT_EQ(TiempoAMs(a->UltimaVuelta), 10000);
}

TEST_F(Vueltas, LeMansGridFilterIgnoresCarsBehindTheLine)
{
    Ajustes.Carrera.NumPosicionIgnorarPrimreaDeteccion = 3;
    c->ETiempoMinimoChange(5);
    TresCoches();
    Coche(4, QStringLiteral("D4"), QStringLiteral("Dani"));
    TCoche *e = Coche(5, QStringLiteral("E5"), QStringLiteral("Eva"));
    c->S.Param.CronoLemans = false;
    Empezar(false, S(600), true);
    const QString ignorada = QStringLiteral("3|Detección ignorada. Posición en parrilla tras línea de detección");
    Paso(QStringLiteral("E5"), 2000);
    EXPECT_EQ(registro.Cuenta(ignorada), 1);
    Paso(QStringLiteral("E5"), 4000);
    EXPECT_EQ(registro.Cuenta(ignorada), 2);
    Paso(QStringLiteral("E5"), 30000);
    EXPECT_EQ(registro.Cuenta(ignorada), 2);
    EXPECT_GT(e->HoraSalida, 0);
}

TEST_F(Vueltas, LapOnTargetPlaysOnlyTheTargetAlarm)
{
    Ajustes.Alarmas[taObjetivoVuelta].Enabled = true;
    TresCoches();
    a->ObjetivoVuelta = S(10);
    Empezar(false, S(600));
    Paso(QStringLiteral("A1"), 2000);
    Paso(QStringLiteral("A1"), 12000);  // best lap of the session: alarm 4
    sonido.alarmas.clear();
    Paso(QStringLiteral("A1"), 22000);
    EXPECT_EQ(sonido.alarmas, QList<int>{15});
}

TEST_F(Vueltas, UnknownTransponderBecomesAnUnregisteredCar)
{
    TresCoches();
    Empezar(false, S(600));
    Paso(QStringLiteral("ZZ9"), 3000);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("4|DETECCION. Coche (tx=ZZ9) fuera de carrera")));
    ASSERT_EQ(c->S.Config.Coches.size(), 4);
    TCoche *nuevo = nullptr;
    TCoche *piloto = nullptr;
    c->S.Config.Coches.BuscarPorTransponder(QStringLiteral("ZZ9"), nuevo, piloto);
    ASSERT_NE(nuevo, nullptr);
    EXPECT_EQ(nuevo->Nombre, QStringLiteral("NO REGISTRADO ZZ9"));
    // Numbered apart from the drivers', whose numbers it would take in other runs.
    EXPECT_EQ(nuevo->Numero, 901);
    EXPECT_EQ(nuevo->Dorsal, 901);
    EXPECT_EQ(sonido.alarmas.last(), 13);

    // A number of the range that a car holds already, as its number or its race number, is passed over.
    c->S.Config.Coches[0]->Dorsal = 902;
    c->S.Config.Coches[1]->Numero = 903;
    Paso(QStringLiteral("ZZ8"), 3500);
    c->S.Config.Coches.BuscarPorTransponder(QStringLiteral("ZZ8"), nuevo, piloto);
    ASSERT_NE(nuevo, nullptr);
    EXPECT_EQ(nuevo->Numero, 904);
    EXPECT_EQ(nuevo->Dorsal, 904);
}

// In a registration session an unknown transponder's car takes the race's class; a race without one (0, or -1 as
// the manager may store it) leaves the car without a class.
TEST_F(Vueltas, ACarOfARegistrationSessionTakesTheRacesClassWhenItHasOne)
{
    const struct {
        int claseCarrera;
        int clase;
    } casos[] = {{4, 4}, {0, 0}, {-1, 0}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.claseCarrera);
        c->S.Config.registration = true;
        c->S.Config.classId = caso.claseCarrera;
        c->S.Config.className = caso.claseCarrera > 0 ? QStringLiteral("Touring") : QString();
        TCoche *nuevo = nullptr;
        bool noRegistrado = true;
        c->Procesador.CrearCocheNoRegistrado(nuevo, noRegistrado, QStringLiteral("ZZ%1").arg(caso.claseCarrera));
        ASSERT_NE(nuevo, nullptr);
        EXPECT_FALSE(noRegistrado);
        EXPECT_EQ(nuevo->Clase, caso.clase);
        if (caso.clase > 0) {
            EXPECT_EQ(nuevo->NombreClase, QStringLiteral("Touring"));
        }
    }
}

// A car that joins takes the lowest track number that no row's car holds, and the lowest race number that no car
// holds; its start place is its track number. A manager's race keeps race numbers to the manager.
TEST_F(Vueltas, ACarThatJoinsTakesTheLowestFreeNumbers)
{
    const struct {
        const char *nombre;
        QList<std::pair<int, int>> coches;  // number, race number
        bool gestor;
        int numero, dorsal;
    } casos[] = {
        {"no car", {}, false, 1, 1},
        {"a gap in each", {{1, 2}, {3, 1}, {4, 4}}, false, 2, 3},
        {"numbers past the cars", {{5, 7}, {9, 8}}, false, 1, 1},
        {"every number taken", {{1, 2}, {2, 1}}, false, 3, 3},
        {"a manager's race", {{1, 5}, {3, 6}}, true, 2, 0},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Rows go before their cars, as a new race in the window lets them go.
        c->Filas.VaciarListaCoches();
        c->S.Config.Coches.Vaciar();
        c->S.Config.manager = caso.gestor ? TConfiguracion::Kolgest : TConfiguracion::Kolvar;
        for (const auto &[numero, dorsal] : caso.coches)
            Coche(numero, QStringLiteral("T%1").arg(numero), QStringLiteral("P%1").arg(numero))->Dorsal = dorsal;
        TCoche nuevo;
        c->Procesador.AsignarPistaLibre(nuevo);
        EXPECT_EQ(nuevo.Numero, caso.numero);
        EXPECT_EQ(nuevo.Dorsal, caso.dorsal);
        EXPECT_EQ(nuevo.PosicionSalida, caso.gestor ? 0 : caso.numero);
    }
}

// The car list is sorted with the place the new car has: once the passing's refresh gave it one, or at the end of
// a passing that went no further (the race paused), never with the car still placeless in between.
TEST_F(Vueltas, ACarThatAPassingBringsIsSortedIntoTheListWithItsPlace)
{
    struct Orden : racetest::Pantallas {
        const TListaCoches *coches = nullptr;
        QList<int> posiciones;  // the new car's position at each sort of the list
        void OrdenarListaCoches() override
        {
            for (const TCoche *coche : *coches)
                if (coche->Transponder == QLatin1String("ZZ9"))
                    posiciones << coche->Posicion;
        }
    };
    const struct {
        bool pausada;
        QList<int> posiciones;
    } casos[] = {{false, {4}}, {true, {0}}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.pausada);
        c = std::make_unique<TCarrera>(reloj, contador);
        Orden orden;
        orden.coches = &c->S.Config.Coches;
        c->S.Registro = &registro;
        c->S.Pantallas = &orden;
        c->S.Ahora = [this] { return base.addMSecs(reloj.counter() / 1000); };
        c->CargarParametros();
        c->S.Param.TiempoSalidas = QStringLiteral("0");
        TresCoches();
        Empezar(false, S(600));
        Paso(QStringLiteral("A1"), 2000);
        if (caso.pausada)
            c->Control.BtnPausaClick();
        Paso(QStringLiteral("ZZ9"), 3000);
        EXPECT_EQ(c->S.Config.Coches.size(), 4);
        EXPECT_EQ(orden.posiciones, caso.posiciones);
        c.reset();
    }
}

TEST_F(Vueltas, UnknownTransponderIsDroppedWhenUnregisteredCarsAreIgnored)
{
    Ajustes.Carrera.IgnorarCochesNoRegistrados = true;
    TresCoches();
    Empezar(false, S(600));
    Paso(QStringLiteral("ZZ9"), 3000);
    EXPECT_TRUE(registro.Contiene(
        QStringLiteral("4|Desactivada detección de coches no registrados (revise configuración)")));
    EXPECT_EQ(c->S.Config.Coches.size(), 3);
}

TEST_F(Vueltas, DetectionAfterTheFinishIsLogged)
{
    TresCoches();
    Empezar(true, 1);
    Paso(QStringLiteral("A1"), 2000);
    Paso(QStringLiteral("A1"), 12000);
    ASSERT_TRUE(a->Finalizado);
    Paso(QStringLiteral("A1"), 22000);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("4|DETECCION de coche tras fin de carrera. (n=1)")));
}

TEST_F(Vueltas, SpeechQueueAndLogUpdateAreReleasedAfterEveryPassing)
{
    TresCoches();
    Empezar(false, S(600));
    Paso(QStringLiteral("A1"), 2000);
    Paso(QStringLiteral("A1"), 12000);
    Paso(QStringLiteral("A1"), 12001);
    EXPECT_EQ(voz.retenida, 0);
    EXPECT_EQ(registro.masivo, 0);
}

}  // namespace

namespace {

// A practice by time without a duration (an open practice): the end check never finishes a car, so every later
// passing still counts.
TEST_F(Vueltas, WithoutADurationNoCarEndsByTime)
{
    TCoche *coche = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->S.TipoDuracion = 0;
    c->AsignarDuracion(0);
    c->S.FicheroCarrera = carpeta.file(QStringLiteral("abierta"));
    c->Preparacion.PrepararCarrera(true, false, false);
    Segundo();
    ASSERT_TRUE(c->S.CarreraIniciada());
    for (std::int64_t ms : {2000, 12000, 22000, 32000})
        Paso(QStringLiteral("A1"), ms);
    Segundo();
    Segundo();
    EXPECT_FALSE(coche->Finalizado);
    EXPECT_EQ(coche->Vueltas, 3);
    EXPECT_TRUE(c->S.CarreraIniciada());
    EXPECT_TRUE(registro.lineas.filter(QStringLiteral("End of race due time limit")).isEmpty());
}

}  // namespace
