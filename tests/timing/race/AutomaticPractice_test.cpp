// The automatic practice of a manager's run and the race it hands over to.

#include "RaceTestSupport.h"

using namespace timing;
using namespace racetest;

namespace {

class PracticaAutomatica : public Carrera {
protected:
    // A manager's run with a practice of its own length: a race of 10 laps with 2 minutes to finish.
    void Definicion(int modoDuracion)
    {
        // With this set, the race is expected to follow the practice without another call to
        // PrepararCarrera.
        auto_start = true;
        Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
        Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
        TConfiguracion &cfg = c->S.Config;
        cfg.manager = QStringLiteral("KOLGEST");
        cfg.training_duration = S(30);
        cfg.ModoDuracion = modoDuracion;
        cfg.VueltasDuracion = 10;
        // In mode 1 the laps set the length, so the time is 0; in mode 0 it is 300 s and the 10
        // laps are not checked.
        cfg.duration = modoDuracion == 1 ? 0 : S(300);
        cfg.TimeToFinish = S(120);
        c->AplicarDefinicion();
        c->S.FicheroCarrera = carpeta.file(QStringLiteral("manga"));
    }
};

TEST_F(PracticaAutomatica, TheRaceAfterThePracticeRunsWithTheRunsOwnLength)
{
    for (int modo : {0, 1}) {
        SCOPED_TRACE(modo);
        Definicion(modo);
        c->Preparacion.PrepararCarrera(true, false, false);
        Segundo();
        ASSERT_TRUE(c->S.Entrenamiento);
        EXPECT_EQ(c->S.TipoDuracion, 0);
        // Times are kept as fractions of a day, so multiplying by 86400 gives seconds back: the
        // practice's own 30, not the race's 300 or 0.
        EXPECT_DOUBLE_EQ(c->S.Duracion * 86400, 30);
        EXPECT_EQ(c->S.Param.TiempoTerminar, 0);

        // The limit of 60 rounds keeps a practice that fails to end from hanging the test; the
        // assertion below then reports it.
        for (int i = 0; i < 60 && c->S.Entrenamiento; ++i)
            Segundo();
        ASSERT_FALSE(c->S.Entrenamiento) << "the practice ends and the race is prepared";
        EXPECT_EQ(c->S.TipoDuracion, modo);
        EXPECT_DOUBLE_EQ(c->S.Duracion * 86400, modo == 1 ? 0 : 300) << "no practice length left";
        if (modo == 1) {
            EXPECT_EQ(c->S.VueltasCarrera, 10);
        }
        EXPECT_DOUBLE_EQ(c->S.Param.TiempoTerminar * 86400, 120);
        EXPECT_FALSE(c->S.LeMans);

        // Both modes run on one fixture, and Definicion adds cars 1 and 2 again, so the race is
        // stopped and the rows and cars are emptied first.
        c->Preparacion.IniciarDetenerCarrera(false);
        c->Filas.VaciarListaCoches();
        c->S.Config.Coches.Vaciar();
    }
}

}  // namespace
