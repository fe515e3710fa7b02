// A relay race of two teams in the race window, then a practice: a member's passings count for the team during
// the race, and every stored row keeps its own transponder.

#include "ManagerWindowFixture.h"
#include "ModalAnswer.h"
#include "TextFile.h"
#include "uConfig.h"

#include <QAction>
#include <QComboBox>

using namespace timing;
using livetest::WaitUntil;
using testsupport::ModalAnswer;
using testsupport::ScriptedPrompt;

namespace {

// Puts the teams straight into the database and reads transponders back from it, so the checks
// compare stored rows and not what the window holds in memory.
class RelayRace : public livetest::ManagerWindow {
protected:
    // Teams Rojo (10, transponder 2001: Ana 1001 and Bea 1002) and Azul (11, 2002: Carla 1003 and Dani 1004).
    void Teams()
    {
        // Drivers and teams share PILOTO and differ by es_equipo; ids 10 and 11 are the ones the
        // race file and the membership rows below refer to.
        platform::SqlExec(Db(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder, es_equipo) VALUES "
                                               "(1, 'Ana', '1001', 0), (2, 'Bea', '1002', 0), (3, 'Carla', '1003', 0), "
                                               "(4, 'Dani', '1004', 0), (10, 'Rojo', '2001', 1), (11, 'Azul', '2002', 1)"));
        platform::SqlExec(Db(), QStringLiteral("INSERT INTO PILOTO_EQUIPO (id_equipo, id_miembro, transponder) VALUES "
                                               "(10, 1, '1001'), (10, 2, '1002'), (11, 3, '1003'), (11, 4, '1004')"));
    }
    QString Transponder(int idPiloto) const
    {
        return platform::SqlScalar(Db(), QStringLiteral("SELECT transponder FROM PILOTO WHERE piloto_id=:id"),
                                   {{QStringLiteral(":id"), idPiloto}})
            .toString();
    }
};

}  // namespace

TEST_F(RelayRace, TeamsKeepTheirOwnTranspondersAndTheNextPracticeKnowsEveryDriver)
{
    // This first session is there to give Teams() an open database. The rows have to exist before
    // the second start, which loads a race file naming drivers 10 and 11.
    ASSERT_TRUE(Start());
    Teams();
    const QString file = RaceFile(QStringLiteral("relay.rcf"),
                                  "manager: KOLVAR\r\nrun: 8\r\ndescription: Relay\r\nmin_lap_time: 0\r\nduration: 600\r\n"
                                  "car: 1 10 2001 0 Rojo\r\ncar: 2 11 2002 0 Azul\r\n");
    Stop();
    ASSERT_TRUE(Start(livetest::Settings(), {file}));
    TCoche *rojo = CarNamed(QStringLiteral("Rojo"));
    ASSERT_NE(rojo, nullptr);
    EXPECT_EQ(rojo->Transponder, QStringLiteral("1001")) << "on the track the team carries its first member's";

    // The team's properties confirmed as they are shown.
    {
        // The answer is set up before EditarCoche opens the dialog. Its callback notes the combo's
        // text, and accepting must not write the 1001 used on the track over the stored 2001.
        ModalAnswer dialogs;
        QString shown;
        dialogs.Click(QStringLiteral("btnAceptar"), [&](QDialog &d) {
            shown = d.findChild<QComboBox *>(QStringLiteral("ETransponder"))->currentText();
        });
        FrmMain->EditarCoche(rojo, false);
        EXPECT_EQ(shown, QStringLiteral("2001")) << "the dialog shows the team's own transponder";
    }
    EXPECT_EQ(Transponder(10), QStringLiteral("2001"));

    // The race: Bea takes over from Ana, Dani from Carla.
    ASSERT_TRUE(StartRace());
    // Rojo crosses at 200, 8200 and 16200 ms. The first crossing opens the count, so three
    // passings make two laps, and the last one, by 1002, makes Bea the current driver.
    Pass(QStringLiteral("1001"), 200);
    Pass(QStringLiteral("1003"), 300);
    Pass(QStringLiteral("1001"), 8200);
    Pass(QStringLiteral("1004"), 8300);
    Pass(QStringLiteral("1002"), 16200);
    Pass(QStringLiteral("1004"), 16300);
    EXPECT_EQ(rojo->NumVueltas(), 2);
    EXPECT_EQ(rojo->PilotoActual->Nombre, QStringLiteral("Bea"));
    {
        // Saving goes through the window's own action, so the checks that follow cover both the
        // rows and the race file that a user's save leaves.
        ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
        FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();
    }
    EXPECT_EQ(Transponder(10), QStringLiteral("2001"));
    EXPECT_EQ(Transponder(11), QStringLiteral("2002"));
    EXPECT_TRUE(platform::LoadTextLines(file).contains(QStringLiteral("car: 1 10 2001 0 Rojo ")))
        << "the race file keeps the team's own transponder";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE transponder IN ('1001', '1003')")), 0);
    Stop();

    // A practice: every member and team is known by its own transponder.
    ASSERT_TRUE(Start());
    {
        // Prompts raised while the practice is prepared are answered Yes, and the wait lets the
        // session report itself started before passings are sent.
        ScriptedPrompt prompt{platform::Button::Yes};
        FrmMain->PrepararCarrera(true, false, false);
        ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); }));
    }
    // Without a race, 1001 means Ana herself and no longer her team, while 2001 still finds Rojo.
    for (const char *tx : {"1001", "1003", "2001"})
        Pass(QString::fromLatin1(tx), 500);
    QStringList names;
    // The list holds just the three that crossed, in order of passing; Bea, Dani and Azul are in
    // the database but have not been on the track.
    for (const TCoche *c : FrmMain->ListaCoches())
        names << c->Nombre;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Ana"), QStringLiteral("Carla"), QStringLiteral("Rojo")}));
}
