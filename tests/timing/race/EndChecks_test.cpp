// The end of a race by laps and the cars that came on by the passing of a transponder nobody entered.

#include "RaceTestSupport.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using namespace racetest;

namespace {

class FinPorVueltas : public Carrera {
protected:
    FinPorVueltas()
    {
        c->ETiempoMinimoChange(3);
        c->ETiempoTerminarChange(30);
    }

    // The passings of a transponder: the first at `primero` ms, then one every `vuelta` ms, `veces` in all.
    void Pasar(std::vector<std::pair<std::int64_t, QString>> &pasos, const QString &tx, std::int64_t primero,
               std::int64_t vuelta, int veces)
    {
        for (int i = 0; i < veces; ++i)
            pasos.emplace_back(primero + i * vuelta, tx);
    }

    // The race as the track gives it: each passing at its time and a clock tick every second, until the race ends
    // or the clock reaches `hasta` ms.
    void Correr(std::vector<std::pair<std::int64_t, QString>> pasos, std::int64_t hasta)
    {
        std::stable_sort(pasos.begin(), pasos.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
        std::size_t i = 0;
        while (c->S.CarreraIniciada() && c->S.Reloj.CuentaMs() < hasta) {
            const std::int64_t tic = c->S.Reloj.CuentaMs() + 1000;
            for (; i < pasos.size() && pasos[i].first <= tic && c->S.CarreraIniciada(); ++i)
                Paso(pasos[i].second, pasos[i].first);
            if (!c->S.CarreraIniciada())
                break;
            reloj.advanceMs(tic - c->S.Reloj.CuentaMs());
            c->Control.TimerCronoTimer();
        }
    }

    TCoche *PorTransponder(const QString &tx) const
    {
        TCoche *coche = nullptr;
        TCoche *piloto = nullptr;
        c->S.Config.Coches.BuscarPorTransponder(tx, coche, piloto);
        return coche;
    }
};

enum Salida { Lanzada, LeMansTodasLasVueltas, LeMans };

struct CasoAjeno {
    const char *nombre;
    Salida salida;
    std::int64_t primero, vuelta;
    int veces;       // passings of ZZ9
    int vueltasZZ9;  // its laps at the end
};

class CocheAjeno : public FinPorVueltas, public ::testing::WithParamInterface<CasoAjeno> {};

// Races of 5 laps with 30 s to finish: Ana laps in 10 s and finishes at 52 s, Bea in 10.5 s and finishes at 54.6 s.
// "ZZ9" is a transponder nobody entered: once the entries are in, the race ends on the next tick.
TEST_P(CocheAjeno, DoesNotHoldUpTheEndOfARaceByLaps)
{
    const CasoAjeno &caso = GetParam();
    c->S.Param.CompletarTodasVueltas = caso.salida == LeMansTodasLasVueltas;
    TCoche *a = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    TCoche *b = Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
    Empezar(true, 5, caso.salida != Lanzada);
    std::vector<std::pair<std::int64_t, QString>> pasos;
    Pasar(pasos, QStringLiteral("A1"), 2000, 10000, 6);
    Pasar(pasos, QStringLiteral("B2"), 2100, 10500, 6);
    Pasar(pasos, QStringLiteral("ZZ9"), caso.primero, caso.vuelta, caso.veces);
    Correr(pasos, 300000);
    ASSERT_FALSE(c->S.CarreraIniciada()) << "the race never ended";
    EXPECT_EQ(a->Vueltas, 5);
    EXPECT_EQ(b->Vueltas, 5);
    EXPECT_EQ(TiempoAMs(c->S.RelojFinal), 55000);
    EXPECT_TRUE(registro.Contiene(QStringLiteral("1|Todos los coches han finalizado")));
    TCoche *zz9 = PorTransponder(QStringLiteral("ZZ9"));
    ASSERT_NE(zz9, nullptr);
    EXPECT_EQ(zz9->Nombre, QStringLiteral("NO REGISTRADO ZZ9"));
    EXPECT_EQ(registro.Cuenta(QStringLiteral("4|DETECCION. Coche (tx=ZZ9) fuera de carrera")), 1);
    EXPECT_TRUE(zz9->Finalizado);
    EXPECT_EQ(zz9->Vueltas, caso.vueltasZZ9);
    EXPECT_EQ(zz9->Posicion, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, CocheAjeno,
    ::testing::Values(
        // A car of the heat before crosses the line once more after its end.
        CasoAjeno{"staggered, passes once", Lanzada, 3000, 0, 1, 0},
        CasoAjeno{"staggered, stops after 2 laps", Lanzada, 3000, 10000, 3, 2},
        // Still lapping, slower than the entries: it is stopped with them.
        CasoAjeno{"staggered, slower", Lanzada, 3000, 20000, 10, 2},
        CasoAjeno{"Le Mans counting all laps, passes once", LeMansTodasLasVueltas, 3000, 0, 1, 0},
        CasoAjeno{"Le Mans, passes once", LeMans, 3000, 0, 1, 0}),
    [](const ::testing::TestParamInfo<CasoAjeno> &info) {
        std::string nombre;
        for (const char *p = info.param.nombre; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                nombre += *p;
        return nombre;
    });

class CocheEnCarrera : public FinPorVueltas, public ::testing::WithParamInterface<bool> {};

// Cars that came on by themselves are the race when nobody was entered, and one the operator gave a driver is in
// the race: the race waits for them as for any entry.
TEST_P(CocheEnCarrera, IsWaitedFor)
{
    const bool conEntrada = GetParam();
    if (conEntrada)
        Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Empezar(true, 5);
    std::vector<std::pair<std::int64_t, QString>> pasos;
    Pasar(pasos, conEntrada ? QStringLiteral("A1") : QStringLiteral("XX1"), 2000, 10000, 6);
    Pasar(pasos, QStringLiteral("ZZ9"), 3000, 20000, 6);
    Correr(pasos, 4000);
    TCoche *zz9 = PorTransponder(QStringLiteral("ZZ9"));
    ASSERT_NE(zz9, nullptr);
    if (conEntrada)
        zz9->IdPiloto = 150;
    // ZZ9 laps in 20 s: its 5th lap at 103 s, long after the other car's finish at 52 s.
    Correr(pasos, 300000);
    ASSERT_FALSE(c->S.CarreraIniciada()) << "the race never ended";
    EXPECT_EQ(zz9->Vueltas, 5);
    EXPECT_EQ(TiempoAMs(c->S.RelojFinal), 103000);
}

INSTANTIATE_TEST_SUITE_P(NadieInscritoOPilotoDado, CocheEnCarrera, ::testing::Bool());

// A car that never crosses the line in a staggered session by time of 30 s with 10 s to finish: in a race it is over
// with the race's time and classified last as not started, so the race ends; a practice per driver waits for it.
class SinSalida : public Carrera, public ::testing::WithParamInterface<bool> {};

TEST_P(SinSalida, IsOverWithTheRacesTimeInARaceOnly)
{
    const bool carrera = GetParam();
    TCoche *ana = Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    TCoche *bea = Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
    c->ETiempoMinimoChange(3);
    c->ETiempoTerminarChange(10);
    if (carrera) {
        Empezar(false, S(30));
    } else {
        c->AsignarDuracion(S(30));
        c->Preparacion.PrepararCarrera(true, false, true);
        Segundo();
    }
    ASSERT_TRUE(c->S.CarreraIniciada());
    for (std::int64_t ms = 2000; ms <= 38000; ms += 9000)
        Paso(QStringLiteral("A1"), ms);
    ASSERT_TRUE(ana->Finalizado);
    while (c->S.CarreraIniciada() && c->S.Reloj.CuentaMs() < 45000)
        Segundo();
    EXPECT_EQ(bea->Finalizado, carrera);
    EXPECT_EQ(c->S.CarreraIniciada(), !carrera);
    EXPECT_EQ(bea->HoraSalida, 0);
    EXPECT_EQ(bea->ReferenciaSalida, 0);
    EXPECT_EQ(bea->Vueltas, 0);
    if (carrera) {
        EXPECT_GT(c->S.RelojFinal, S(40)) << "not before the race's time and the time to finish";
        EXPECT_EQ(bea->Posicion, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(CarreraOPracticaPorPiloto, SinSalida, ::testing::Bool());

// The remaining-time announcements of a race by time, heard at every second check of the clock timer, whose 333 ms
// ticks fall anywhere in the race's seconds: the per-second work then comes every 1.33 s, not every second.
class AvisosFin : public Carrera, public ::testing::WithParamInterface<int> {};

TEST_P(AvisosFin, EveryMarkIsAnnouncedOnceWhereverTheTimerTicks)
{
    Ajustes.Voz.Textos.AlarmaFinOn = true;
    SegundosAlarmaFin = 180;
    FrecuenciaAlarmaFin = 10;
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    c->ETiempoTerminarChange(0);
    Empezar(false, S(200));
    ASSERT_TRUE(c->S.CarreraIniciada());
    reloj.advanceMs(GetParam());
    while (c->S.CarreraIniciada() && c->S.Reloj.CuentaMs() < 199000) {
        reloj.advanceMs(333);
        c->Control.TimerCronoTimer();
    }
    QStringList esperados;
    for (int segundos : {180, 120, 60, 50, 40, 30, 20, 10})
        esperados << TSesionCarrera::Lectura(S(segundos)) + QLatin1Char(' ') + Ajustes.Voz.Textos.AlarmaFin.valor;
    const QString fin = Ajustes.Voz.Textos.AlarmaFin.valor;
    EXPECT_EQ(voz.frases.filter(fin), esperados) << voz.frases.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fases, AvisosFin, ::testing::Values(0, 50, 111, 167, 222, 290));

}  // namespace
