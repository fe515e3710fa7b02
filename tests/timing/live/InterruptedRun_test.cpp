// The timing program dies in the middle of a heat that the manager handed over; started again, it offers to bring
// the heat back and go on with it.

#include "../data/EndedProcess.h"
#include "DataFolderLock.h"
#include "ManagerWindowFixture.h"
#include "ModalAnswer.h"
#include "ProgramTestSupport.h"
#include "RaceControl.h"

#include <QFile>
#include <QRegularExpression>

using namespace timing;
using livetest::WaitUntil;
using platform::Button;

namespace {

// Heat 1 of the manager's meeting 3, run 57: staggered, five minutes.
const QByteArray Heat = "raceName: Round 2\r\ndescription: Round 2 - Heat 1\r\nchampionshipName: Regional\r\n"
                        "ClassName: Touring\r\nheatName: Heat 1\r\nmanager: KOLGEST\r\nrun: 57\r\nrace: 3\r\nheat: 1\r\n"
                        "final: 0\r\nleg: 1\r\nTimeToFinish: 0\r\nduration: 300\r\nmin_lap_time: 0.1\r\nauto_start: 0\r\n"
                        "lemans: 0\r\ncars: 2\r\ncar: 1 201 26 0 Ana\r\ncar: 2 202 27 0 Bob\r\n";

const QString Question = QStringLiteral("Kolvar se cerró durante la carrera «Round 2 - Heat 1» (5 vueltas guardadas). "
                                        "¿Desea recuperarla y continuarla?");

class InterruptedRun : public livetest::ManagerWindow {
protected:
    // The heat runs until Ana has three laps stored and Bob two, and the program dies.
    void RaceAndDie()
    {
        ASSERT_TRUE(Start());
        RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
        platform::SqlExec(Db(), QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id) VALUES (57, 3)"));
        heat = RaceFile(QStringLiteral("heat.rcf"), Heat);
        ASSERT_TRUE(OrderRaceAndStart(heat));
        Passes({{"26", 1000}, {"27", 2000}, {"26", 21000}, {"27", 24000}, {"26", 41000}, {"27", 46000}, {"26", 61000}});
        ASSERT_TRUE(WaitUntil([this] { return StoredLaps() == 5; }));
        ASSERT_TRUE(WaitUntil([this] { return LockNames(heat + QStringLiteral("\nrun=57\ndescription=Round 2 - Heat 1\n")); }))
            << LockText().toStdString();
        Die();
    }

    // The program ends as a killed one does: the window goes without ending its session, and the lock's file stays,
    // naming a process that is gone.
    void Die()
    {
        const QString left = QString::fromUtf8(LockText());
        ASSERT_TRUE(left.contains(QStringLiteral("pid=%1\n").arg(QCoreApplication::applicationPid())));
        Stop();
        QString stale = left;
        stale.replace(QRegularExpression(QStringLiteral("^pid=\\d+")),
                      QStringLiteral("pid=%1").arg(racedatatest::PidDeProcesoTerminado()));
        dir.write(LockFile(), stale.toUtf8());
    }

    QString LockFile() const { return QStringLiteral("Datos/") + DataFolderLock::NombreFichero; }
    QByteArray LockText() const { return dir.read(LockFile()); }
    // The lock's file names that race (and what follows it).
    bool LockNames(const QString &race) const
    {
        return QString::fromUtf8(LockText()).contains(QStringLiteral("race=") + race);
    }
    qint64 StoredLaps() const { return Count(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=57")); }

    QString heat;
};

// Yes: the heat is loaded with its laps, as the manager's order loads it, and started as the start button starts
// it with "Continuar" for answer, without the relaunch question: the clock goes on from the latest stored time and
// the next passings count.
TEST_F(InterruptedRun, AnsweredYesTheHeatComesBackWithItsLapsAndGoesOn)
{
    RaceAndDie();
    testsupport::ModalAnswer dialogs;
    testsupport::ScriptedPrompt prompt{Button::Yes};
    ASSERT_TRUE(Start());
    ASSERT_GE(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, Question);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Question);
    ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); }, 15000));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(prompt.shown.size(), 1) << "the cars with laps passed the loop in this heat: no question about them";

    TSesionCarrera &s = FrmMain->Sesion();
    EXPECT_EQ(s.FicheroCarrera, Base(heat));
    EXPECT_EQ(FrmMain->lDescripcion->text(), QStringLiteral("Round 2 - Heat 1"));
    EXPECT_TRUE(s.Continuacion);
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), 5);
    EXPECT_EQ(TiempoAMs(s.Reloj.TiempoInicial), 60000);
    EXPECT_TRUE(Log().contains(QStringLiteral("Continuación de carrera desde: 00:01:00.000")));
    // Bob's first passing after the crash starts his timing again; the next is his third lap.
    Pass(QStringLiteral("27"), 8000);
    EXPECT_EQ(CarNamed(QStringLiteral("Bob"))->NumVueltas(), 2);
    Pass(QStringLiteral("27"), 30000);
    EXPECT_EQ(CarNamed(QStringLiteral("Bob"))->NumVueltas(), 3);
    EXPECT_EQ(TiempoAMs(CarNamed(QStringLiteral("Bob"))->UltimaVuelta), 22000);
    EXPECT_TRUE(WaitUntil([this] { return StoredLaps() == 6; }));
    EXPECT_TRUE(WaitUntil([this] { return LockNames(heat); }))
        << "the heat is named again, should this copy die too";
}

// No: nothing is loaded, the stored laps stay, and the heat is not offered again.
TEST_F(InterruptedRun, AnsweredNoNothingChangesAndTheHeatIsNotOfferedAgain)
{
    RaceAndDie();
    {
        testsupport::ScriptedPrompt prompt{Button::No};
        ASSERT_TRUE(Start());
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, Question);
        EXPECT_TRUE(FrmMain->Sesion().FicheroCarrera.isEmpty());
        EXPECT_EQ(FrmMain->VueltasSesion().Count(), 0);
        EXPECT_FALSE(FrmMain->CarreraIniciada());
        EXPECT_FALSE(LockText().contains("race="));
    }
    EXPECT_EQ(StoredLaps(), 5);
    Die();
    testsupport::ScriptedPrompt prompt;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(StoredLaps(), 5);
}

struct LostFile {
    const char *name;
    const char *content;  // null: the race file is gone
    int prompts;          // the question is asked only of a file that is there
    const char *told;
};

void PrintTo(const LostFile &file, std::ostream *out) { *out << file.name; }

class InterruptedRunFile : public InterruptedRun, public ::testing::WithParamInterface<LostFile> {};

// A race file that is gone or cannot be read: the director is told so, nothing is started and the laps stay.
TEST_P(InterruptedRunFile, IsToldAndTheStoredLapsStay)
{
    RaceAndDie();
    if (GetParam().content)
        dir.write(QStringLiteral("meeting/heat.rcf"), GetParam().content);
    else
        QFile::remove(heat);
    testsupport::ScriptedPrompt prompt{Button::Yes};
    ASSERT_TRUE(Start());
    ASSERT_EQ(prompt.shown.size(), GetParam().prompts);
    const platform::PromptRequest &told = prompt.shown.back();
    EXPECT_TRUE(told.text.startsWith(QString::fromUtf8(GetParam().told))) << told.text.toStdString();
    EXPECT_TRUE(Log().contains(told.text));
    EXPECT_FALSE(FrmMain->CarreraIniciada());
    EXPECT_TRUE(FrmMain->Sesion().FicheroCarrera.isEmpty());
    EXPECT_EQ(StoredLaps(), 5);
}

INSTANTIATE_TEST_SUITE_P(
    , InterruptedRunFile,
    ::testing::Values(LostFile{"Gone", nullptr, 1,
                               "Kolvar se cerró durante la carrera «Round 2 - Heat 1» (5 vueltas guardadas), pero su "
                               "fichero de carrera ya no existe"},
                      LostFile{"Unreadable", "run: 57\r\nrace: three\r\n", 2,
                               "No se ha podido recuperar la carrera «Round 2 - Heat 1»; sus vueltas siguen en la base "
                               "de datos.\nNo se ha podido procesar el fichero de configuración. "}),
    [](const auto &info) { return std::string(info.param.name); });

// A copy given its own race on the command line, or started for practice, offers nothing.
class InterruptedRunOtherStart : public InterruptedRun, public ::testing::WithParamInterface<const char *> {};

TEST_P(InterruptedRunOtherStart, OffersNothing)
{
    RaceAndDie();
    const QString other = RaceFile(QStringLiteral("other.rcf"), QByteArray(Heat).replace("run: 57", "run: 58"));
    const QStringList arguments{GetParam() == std::string("practice") ? QStringLiteral("-practice") : other};
    testsupport::ScriptedPrompt prompt;
    timing::ProgramaKolvar program(arguments, livetest::OpcionesRapidas(dir.path(), folder_.shipped));
    ASSERT_TRUE(program.Arrancar());
    ASSERT_TRUE(WaitUntil([] { return !EnArranque; }, 5000));
    for (const auto &shown : prompt.shown)
        EXPECT_FALSE(shown.text.contains(QStringLiteral("Kolvar se cerró"))) << shown.text.toStdString();
    EXPECT_FALSE(FrmMain->Sesion().FicheroCarrera == Base(heat));
    delete FrmMain;
}

INSTANTIATE_TEST_SUITE_P(, InterruptedRunOtherStart, ::testing::Values("race_file", "practice"));

}  // namespace
