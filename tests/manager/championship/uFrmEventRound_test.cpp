/*
 * Checks the dialog that sets the start and end of one run, without any database. MostrarCarrera
 * loads the run, the test changes the times and presses a button, and the ScriptedPrompt stands in
 * for the message box. The rule under test is that the end may not come before the start plus the
 * duration; a breach puts the earliest valid end back and leaves the dialog open.
 */
#include "uFrmEventRound.h"

#include "PlanEvento.h"
#include "ScriptedPrompt.h"
#include "SqlDate.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

#include <gtest/gtest.h>

using manager::TCarreraEvento;
using manager::TFrmEventRound;

namespace {

const QDate kDiaDialogo(2024, 3, 2);

// Builds a run whose duration is a fraction of a day, as 7 / 1440 for seven minutes, and whose end
// is the start plus that time. Zero minutes gives a run without a set duration, the "laps" cases
// below.
TCarreraEvento SerieDialogo(int minutos, QTime inicio)
{
    TCarreraEvento c;
    c.Prueba = QStringLiteral("Copa");
    c.Serie = QStringLiteral("Manga A - 1");
    c.Numeracion = 7;
    c.Duracion = minutos / 1440.0;
    c.Inicio = platform::ToDayCount(QDateTime(kDiaDialogo, inicio));
    c.Fin = platform::ToDayCount(QDateTime(kDiaDialogo, inicio).addSecs(minutos * 60));
    return c;
}

TEST(FrmEventRound, ShowsTheRunAndMovesTheEndWithTheStart)
{
    const TCarreraEvento c = SerieDialogo(7, QTime(10, 0));
    TFrmEventRound d;
    d.MostrarCarrera(c);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Propiedades de la serie"));
    EXPECT_EQ(d.lCarrera->text(), QStringLiteral("Copa"));
    EXPECT_EQ(d.lNCarrera->text(), QStringLiteral("#7"));
    EXPECT_EQ(d.lSerie->text(), QStringLiteral("Manga A - 1"));
    EXPECT_EQ(d.lDuracion->text(), QStringLiteral("07:00"));
    EXPECT_EQ(d.dtFecha->date(), kDiaDialogo);
    EXPECT_EQ(d.dtFin->time(), QTime(10, 7));
    d.dtInicio->setTime(QTime(10, 30));
    // The end keeps its distance from the start: 10:30 plus 7 minutes is 10:37.
    EXPECT_EQ(d.dtFin->time(), QTime(10, 37));
}

TEST(FrmEventRound, AnEndTooEarlyIsCorrectedBackAndTheDialogStaysOpen)
{
    // With a start of 10:30 and 7 minutes the earliest end is 10:37, so 10:36 is refused by one
    // minute. A run of 20 minutes from 23:50 may end at 00:10, which then counts as the next day.
    // Without a duration, an end equal to the start is enough.
    struct Caso {
        const char *nombre;
        int minutos;
        QTime inicio, fin;
        bool aceptado;
        QTime finFinal;
        QDateTime finCompleto;  // when accepted
    } casos[] = {
        {"7 min, end 10:05", 7, QTime(10, 30), QTime(10, 5), false, QTime(10, 37), {}},
        {"7 min, end 10:36", 7, QTime(10, 30), QTime(10, 36), false, QTime(10, 37), {}},
        {"7 min, end 10:40", 7, QTime(10, 30), QTime(10, 40), true, QTime(10, 40), QDateTime(kDiaDialogo, QTime(10, 40))},
        {"across midnight", 20, QTime(23, 50), QTime(0, 10), true, QTime(0, 10), QDateTime(kDiaDialogo.addDays(1), QTime(0, 10))},
        {"laps, end before start", 0, QTime(10, 0), QTime(9, 59), false, QTime(10, 0), {}},
        {"laps, any later end", 0, QTime(10, 0), QTime(10, 0), true, QTime(10, 0), QDateTime(kDiaDialogo, QTime(10, 0))},
    };
    for (const Caso &c : casos) {
        const TCarreraEvento carrera = SerieDialogo(c.minutos, QTime(9, 0));
        TFrmEventRound d;
        d.MostrarCarrera(carrera);
        d.dtInicio->setTime(c.inicio);
        // The end must be set after the start, because changing the start moves the end and would
        // overwrite it.
        d.dtFin->setTime(c.fin);
        // The dialog has to be visible first, or staying open could not be told from having
        // closed.
        d.show();
        testsupport::ScriptedPrompt prompt;
        d.BtnAceptar->click();
        EXPECT_EQ(d.result() == QDialog::Accepted && !d.isVisible(), c.aceptado) << c.nombre;
        EXPECT_EQ(d.dtFin->time(), c.finFinal) << c.nombre;
        if (c.aceptado) {
            EXPECT_TRUE(prompt.shown.isEmpty()) << c.nombre;
            EXPECT_EQ(d.Inicio(), QDateTime(kDiaDialogo, c.inicio)) << c.nombre;
            EXPECT_EQ(d.Fin(), c.finCompleto) << c.nombre;
        } else {
            ASSERT_EQ(prompt.shown.size(), 1) << c.nombre;
            EXPECT_EQ(prompt.shown[0].text, QStringLiteral("La hora final debe ser superior a la duración"));
            EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
            // Once corrected the dialog closes.
            d.BtnAceptar->click();
            EXPECT_EQ(d.result(), QDialog::Accepted) << c.nombre;
        }
    }
}

// The check runs on Cancel too.
TEST(FrmEventRound, CancelChecksTheEndAsWell)
{
    const TCarreraEvento carrera = SerieDialogo(7, QTime(10, 0));
    TFrmEventRound d;
    d.MostrarCarrera(carrera);
    d.dtFin->setTime(QTime(10, 1));
    d.show();
    testsupport::ScriptedPrompt prompt;
    d.BtnCancelar->click();
    EXPECT_TRUE(d.isVisible());
    // The first Cancel corrects 10:01 to 10:07 and keeps the dialog open; the second finds a valid
    // end and closes it as rejected.
    EXPECT_EQ(d.dtFin->time(), QTime(10, 7));
    d.BtnCancelar->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

}  // namespace
