// The staggered start of the race window: one car released every interval, and the interval the box shows is the
// one the start uses and the race file records.

#include "ManagerWindowFixture.h"
#include "TextFile.h"

#include <QElapsedTimer>
#include <QLineEdit>

using namespace timing;
using livetest::Settle;
using livetest::WaitUntil;
using testsupport::ScriptedPrompt;

namespace {

class StaggeredStart : public livetest::ManagerWindow {
protected:
    QString SixCars(const QByteArray &extra = {})
    {
        QByteArray text = "manager: KOLVAR\r\ndescription: Staggered\r\nmin_lap_time: 0\r\nduration: 600\r\n" + extra;
        for (int i = 1; i <= 6; ++i)
            text += QStringLiteral("car: %1 -1 %2 0 Car%1\r\n").arg(i).arg(100 + i).toUtf8();
        return RaceFile(QStringLiteral("staggered.rcf"), text);
    }
    int Released() const
    {
        int n = 0;
        for (const QString &line : Log())
            n += line.startsWith(QStringLiteral("Salida coche")) ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(StaggeredStart, ReleasesOneCarEveryInterval)
{
    ASSERT_TRUE(Start(livetest::Settings(), {SixCars("StartInterval: 1\r\n")}));
    QElapsedTimer clock;
    ASSERT_TRUE(StartRace());
    clock.start();
    QList<qint64> times;
    while (times.size() < 6 && clock.elapsed() < 9000) {
        Settle(20);
        while (times.size() < Released())
            times << clock.elapsed();
    }
    ASSERT_EQ(times.size(), 6);
    for (int i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 700) << "car " << i + 1 << " released with car " << i;
    EXPECT_TRUE(Log().contains(QStringLiteral("Salida Lanzada Completa")));
    ScriptedPrompt prompt;
    FrmMain->FinalizarCarrera(true);
}

// After "Borra pilotos registrados", and for a race file with or without an interval, the box, the start and the
// race file agree.
TEST_F(StaggeredStart, TheIntervalShownIsTheOneUsedAndStored)
{
    ASSERT_TRUE(Start(livetest::Settings(), {SixCars("StartInterval: 5\r\n")}));
    EXPECT_EQ(FrmMain->ETiempoSalidas->text(), QStringLiteral("5"));
    EXPECT_EQ(FrmMain->Sesion().Param.TiempoSalidas, QStringLiteral("5"));

    FrmMain->ETiempoSalidas->setText(QStringLiteral("3"));
    FrmMain->ETiempoSalidasChange();
    {
        ScriptedPrompt yes{platform::Button::Yes};
        ASSERT_TRUE(FrmMain->ReiniciarSesion());
    }
    EXPECT_EQ(FrmMain->ETiempoSalidas->text(), QStringLiteral("3"));
    EXPECT_EQ(FrmMain->Sesion().Param.TiempoSalidas, QStringLiteral("3"));
    EXPECT_EQ(FrmMain->Configuracion().StartInterval, 3);

    const QStringList lines = {QStringLiteral("StartInterval: 3")};
    FrmMain->Configuracion().GuardarFicheroCarrera(dir.file(QStringLiteral("saved.rcf")));
    EXPECT_TRUE(platform::LoadTextLines(dir.file(QStringLiteral("saved.rcf"))).contains(lines[0]));

    Stop();
    ASSERT_TRUE(Start(livetest::Settings(), {SixCars()}));
    EXPECT_EQ(FrmMain->Configuracion().StartInterval, FrmMain->ETiempoSalidas->text().toInt())
        << "a file without an interval takes the box's";
    EXPECT_EQ(FrmMain->Sesion().Param.TiempoSalidas, FrmMain->ETiempoSalidas->text());
}

// A run of the manager brings its meeting's interval, 0 included: the box shows it, and with 0 no car is called out
// (each car's timing starts at its own first pass) instead of the program's own interval.
TEST_F(StaggeredStart, AManagersRunTakesItsIntervalEvenZero)
{
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    const struct {
        const char *interval;
        bool calledOut;
    } cases[] = {{"0", false}, {"2", true}};
    int run = 60;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.interval);
        const QByteArray heat = "raceName: Round 2\r\ndescription: Round 2 - Heat 1\r\nmanager: KOLGEST\r\nrun: " +
                                QByteArray::number(++run) + "\r\nrace: 3\r\nheat: 1\r\nfinal: 0\r\nleg: 1\r\nlemans: 0\r\n"
                                "StartInterval: " + QByteArray(c.interval) + "\r\nduration: 600\r\nmin_lap_time: 0.1\r\n"
                                "auto_start: 0\r\ncars: 2\r\ncar: 1 201 26 0 Ana\r\ncar: 2 202 27 0 Bob\r\n";
        const int before = Released();
        ASSERT_TRUE(OrderRaceAndStart(RaceFile(QStringLiteral("heat%1.rcf").arg(run), heat)));
        EXPECT_EQ(FrmMain->ETiempoSalidas->text(), QString::fromLatin1(c.interval));
        EXPECT_EQ(FrmMain->Sesion().Param.TiempoSalidas, QString::fromLatin1(c.interval));
        Settle(300);
        EXPECT_EQ(Released() > before, c.calledOut);
        if (!c.calledOut) {
            Pass(QStringLiteral("27"), 400);
            EXPECT_GT(CarNamed(QStringLiteral("Bob"))->HoraSalida, 0) << "timed from its first pass";
            EXPECT_EQ(CarNamed(QStringLiteral("Ana"))->HoraSalida, 0);
        }
        ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
    }
}
