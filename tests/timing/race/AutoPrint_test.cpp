// Automatic printing at the end of a race: off, ask, on.

#include "RaceTestSupport.h"

using namespace racetest;

namespace {

struct DialogosImpresion : RaceDialogs {
    int impresiones = 0;
    void Imprimir() override { ++impresiones; }
};

class ImpresionAutomatica : public Carrera {
protected:
    // A one-lap race run to its end; the prints it made.
    int CarreraTerminada()
    {
        // Set before the race starts, so that a print made at its end reaches the counter.
        c->S.Dialogos = &dialogos;
        Coche(1, QStringLiteral("TX1"), QStringLiteral("Ana"));
        Empezar(true, 1);
        // The first passing opens the lap and the second closes it 10 s later. One lap is the
        // whole distance, so the session ends by itself with no call to stop it.
        Paso(QStringLiteral("TX1"), 1000);
        Paso(QStringLiteral("TX1"), 11000);
        EXPECT_FALSE(c->S.CarreraIniciada());
        return dialogos.impresiones;
    }
    // The race with the print question answered `respuesta`, any other question with its first button.
    int ConRespuesta(platform::Button respuesta)
    {
        // The handler holds `respuesta` by reference, so it must not stay installed after this
        // call returns. It records each question before answering, which is what PreguntasImprimir
        // counts from.
        const auto anterior = platform::SetPromptHandler([&](const platform::PromptRequest &r) {
            prompt.shown.append(r);
            return r.text.contains(QStringLiteral("imprimir los resultados")) ? respuesta : r.buttons.value(0);
        });
        // The count is kept in a local so that the former handler can be put back before
        // returning.
        const int impresiones = CarreraTerminada();
        platform::SetPromptHandler(anterior);
        return impresiones;
    }
    qsizetype PreguntasImprimir() const
    {
        // Looks for the same piece of Spanish text as the handler in ConRespuesta, so a change to
        // the question's wording has to be made in both places.
        qsizetype n = 0;
        for (const auto &p : prompt.shown)
            n += p.text.contains(QStringLiteral("imprimir los resultados")) ? 1 : 0;
        return n;
    }

    DialogosImpresion dialogos;
};

TEST_F(ImpresionAutomatica, OffPrintsNothingAndAsksNothing)
{
    Ajustes.General.AutoPrint = 0;
    EXPECT_EQ(CarreraTerminada(), 0);
    EXPECT_EQ(PreguntasImprimir(), 0);
}

TEST_F(ImpresionAutomatica, AskAsksOnceAndPrintsOnYes)
{
    Ajustes.General.AutoPrint = 1;
    EXPECT_EQ(ConRespuesta(platform::Button::Yes), 1);
    EXPECT_EQ(PreguntasImprimir(), 1);
}

TEST_F(ImpresionAutomatica, AskAnsweredNoPrintsNothing)
{
    Ajustes.General.AutoPrint = 1;
    EXPECT_EQ(ConRespuesta(platform::Button::No), 0);
    EXPECT_EQ(PreguntasImprimir(), 1);
}

TEST_F(ImpresionAutomatica, OnPrintsWithoutAsking)
{
    Ajustes.General.AutoPrint = 2;
    EXPECT_EQ(CarreraTerminada(), 1);
    EXPECT_EQ(PreguntasImprimir(), 0);
}

}  // namespace
