#include "InterfacesContador.h"
#include "LapCounterUnit.h"
#include "LapLog.h"
#include "ManagerServices.h"
#include "ManagerWindowFixture.h"
#include "PositionChart.h"
#include "RaceControl.h"
#include "TextFile.h"
#include "ViewerTestSupport.h"
#include "uFrmListaVueltas.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTcpServer>

using namespace timing;
using livetest::WaitUntil;

namespace {

class ManagerRun : public livetest::ManagerWindow {
protected:
    QByteArray Settings() const
    {
        const QByteArray web = dir.file(QStringLiteral("web/live.csv")).toUtf8();
        // One second of countdown before the manager is asked for the next run.
        return livetest::Settings("WebLive=1\r\nWebLiveFile=" + web +
                                      "\r\nWebLiveFileFormat=3\r\nTiempoSiguienteCarrera=1\r\n",
                                  "[KOLVAR_LAN]\r\nActivar=1\r\nServidor=127.0.0.1\r\nPuerto=" +
                                      QByteArray::number(unit.Port()) + "\r\n");
    }

    testsupport::LapCounterUnit unit;
};

// A heat of the manager's meeting 3, run 57: a practice of 1 second, a race of 1.5 seconds by time, the next stage
// automatic.
const QByteArray Heat = "raceName: Round 2\r\ndescription: Round 2 - Heat 1\r\nchampionshipName: Regional\r\n"
                        "eventName: Spring Cup\r\nClassName: Touring\r\nheatName: Heat 1\r\nmanager: KOLGEST\r\n"
                        "run: 57\r\nrace: 3\r\nheat: 1\r\nfinal: 0\r\nleg: 1\r\nTimeToFinish: 0\r\nduration: 1.5\r\n"
                        "min_lap_time: 0.1\r\ntraining_duration: 1\r\nauto_start: 1\r\ncars: 2\r\ncar: 1 201 26 0 Ana\r\n"
                        "car: 2 202 27 0 Bob\r\n";

}  // namespace

TEST_F(ManagerRun, AnAutomaticRunGoesThroughPracticeAndRaceAndEndsStoredWithUpdateThenNextRace)
{
    QDir().mkpath(dir.file(QStringLiteral("web")));
    ASSERT_TRUE(Start(Settings()));
    ASSERT_TRUE(FrmMain->Contadores().Red.ConectadoKolvarLan());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    const QString heat = RaceFile(QStringLiteral("heat.rcf"), Heat);
    testsupport::ScriptedPrompt prompt;

    Order(QStringLiteral("autorace:") + heat);
    ASSERT_TRUE(WaitUntil([this] { return client.Received().contains(QStringLiteral("NextRace:57")); }, 20000))
        << client.Received().join(QLatin1Char('|')).toStdString();

    // The practice, then the race it prepared, each started and stopped on the lap counter.
    EXPECT_EQ(unit.starts, 2);
    EXPECT_TRUE(unit.received.endsWith("%I&%F&%I&%F&")) << unit.received.constData();
    const QStringList log = Log();
    const qsizetype practice = log.indexOf(QStringLiteral("INICIO DE ENTRENAMIENTO"));
    const qsizetype race = log.indexOf(QStringLiteral("INICIO DE CARRERA: (Id: 57)"));
    ASSERT_GE(practice, 0);
    EXPECT_GT(race, practice);
    EXPECT_GT(log.indexOf(QStringLiteral("CLASIFICACIÓN PROVISIONAL")), race) << "the race ended as a race";
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.value(0).text;

    // The manager hears of the stored results, then, once the countdown has run out, is asked for the next run.
    EXPECT_EQ(client.Received(), (QStringList{"UpdateMain:3:57", "Update:3:57", "NextRace:57"}));
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr) << "the countdown closed by itself";

    // The race's laps and results are in the database.
    const TSesionCarrera &s = FrmMain->Sesion();
    EXPECT_FALSE(s.Entrenamiento);
    EXPECT_DOUBLE_EQ(s.Duracion * 86400, 1.5) << "the race ran for the run's length, not the practice's";
    EXPECT_FALSE(s.ModificacionesPendientes);
    const TCoche *ana = s.Config.Coches.BuscarPorPiloto(1);
    const TCoche *bob = s.Config.Coches.BuscarPorPiloto(2);
    ASSERT_TRUE(ana && bob);
    EXPECT_GE(ana->NumVueltas(), 5);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=57")), FrmMain->VueltasSesion().Count());
    for (const TCoche *c : {ana, bob}) {
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=57 AND piloto_id=%1").arg(c->IdPiloto)),
                  c->NumVueltas());
        EXPECT_EQ(Count(QStringLiteral("SELECT numero_vueltas FROM RESULTADO_CARRERA WHERE carrera_id=57 AND inscripcion_id=%1")
                            .arg(c->IdInscripcion)),
                  c->NumVueltas());
        EXPECT_EQ(Count(QStringLiteral("SELECT posicion FROM RESULTADO_CARRERA WHERE carrera_id=57 AND inscripcion_id=%1")
                            .arg(c->IdInscripcion)),
                  c->Posicion);
    }

    // The race's own files beside the race file, and the web output folder.
    for (const char *f : {"meeting/heat.rcf", "meeting/heat.dat", "meeting/heat.html", "meeting/heat.log",
                          "meeting/57.json", "web/live.csv"})
        EXPECT_TRUE(QFileInfo::exists(dir.file(QString::fromLatin1(f)))) << f;
    EXPECT_EQ(platform::LoadTextLines(dir.file(QStringLiteral("web/raceInfo.csv"))),
              (QStringList{"class,event,championship,race,heat name,round",
                           "\"Touring\",\"Spring Cup\",\"Regional\",\"Round 2\",\"Heat 1\",1"}));
    EXPECT_EQ(platform::LoadTextLines(dir.file(QStringLiteral("web/live.csv"))).value(0),
              QStringLiteral("pos,racerNumber,racerName,lapcount,time,gap,diff,best,bestLap,mean,estLap,estTime,consistency"));
}

// A heat handed over by the manager with car numbers other than the start positions, followed by a viewer: the
// first passing (18), the finished car (16) and the lap lines name each car by the heat's number.
TEST_F(ManagerRun, AViewerTellsTheCarsOfAHandedOverHeatApartByTheirNumbers)
{
    quint16 puerto = 0;
    {
        QTcpServer libre;
        libre.listen(QHostAddress::LocalHost, 0);
        puerto = libre.serverPort();
    }
    ASSERT_TRUE(Start(livetest::Settings({}, "[KOLVAR_LAN]\r\nActivar=1\r\nServidor=127.0.0.1\r\nPuerto=" +
                                                 QByteArray::number(unit.Port()) +
                                                 "\r\n[REMOTO]\r\nActivar=1\r\nPuerto=" +
                                                 QByteArray::number(puerto) + "\r\n")));
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    viewertest::Viewer visor;
    ASSERT_TRUE(visor.Connect(puerto));
    visor.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    ASSERT_TRUE(visor.WaitForMessages(1));
    QByteArray numerados = Heat;
    numerados.replace("car: 1 201", "car: 7 201").replace("car: 2 202", "car: 12 202");
    const QString heat = RaceFile(QStringLiteral("heat.rcf"), numerados);
    testsupport::ScriptedPrompt prompt;

    Order(QStringLiteral("autorace:") + heat);
    ASSERT_TRUE(WaitUntil([this] { return client.Received().contains(QStringLiteral("Update:3:57")); }, 20000))
        << client.Received().join(QLatin1Char('|')).toStdString();
    // The viewer's side: both cars' ends (message 16) come after their records and laps.
    ASSERT_TRUE(WaitUntil([&] {
        return visor.Messages().filter(QRegularExpression(QStringLiteral("^0010"))).size() >= 2;
    }, 10000)) << visor.Messages().join(QLatin1Char('|')).toStdString();

    QMap<int, QString> registrados;
    QSet<int> finalizados;
    QStringList lineasVuelta;
    for (const QString &m : visor.Messages()) {
        const int numero = m.mid(4, 4).toInt(nullptr, 16);
        if (m.startsWith(QStringLiteral("0012")))
            registrados[numero] = m.endsWith(QStringLiteral("Ana")) ? QStringLiteral("Ana")
                                  : m.endsWith(QStringLiteral("Bob")) ? QStringLiteral("Bob")
                                                                       : m;
        else if (m.startsWith(QStringLiteral("0010")))
            finalizados << numero;
        else if (m.startsWith(QStringLiteral("0003")))
            lineasVuelta << m.mid(8);
    }
    EXPECT_EQ(registrados, (QMap<int, QString>{{7, QStringLiteral("Ana")}, {12, QStringLiteral("Bob")}}));
    EXPECT_EQ(finalizados, (QSet<int>{7, 12}));
    ASSERT_FALSE(lineasVuelta.isEmpty());
    for (const QString &linea : lineasVuelta)
        EXPECT_TRUE(linea.contains(QStringLiteral("\tAna")) || linea.contains(QStringLiteral("\tBob"))) << linea.toStdString();
    const TCoche *ana = CarNamed(QStringLiteral("Ana"));
    const TCoche *bob = CarNamed(QStringLiteral("Bob"));
    ASSERT_TRUE(ana && bob);
    EXPECT_EQ(ana->Dorsal, 7);
    EXPECT_EQ(bob->Dorsal, 12);
}

namespace {

// The pixels of that colour right of the chart's name labels, where the lines go.
int LinePixels(const TFrmPositionChart &chart, QRgb colour)
{
    const QImage &image = chart.Imagen();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = int(image.width() * 0.02) + chart.AnchoEtiqueta() + 2; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

}  // namespace

// A heat raced and saved, handed over again with the chart's tab shown, draws the race's lines; a fresh heat handed
// over after it shows nothing of the raced one: no leader, no clock, no lines, no pass in the lap log.
TEST_F(ManagerRun, AHeatHandedOverAgainShowsItsChartAndAFreshHeatAfterItShowsNothingOfIt)
{
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    QByteArray raced = Heat;
    // Bob as car 3: car 2's colour is the axes' yellow.
    raced.replace("auto_start: 1", "auto_start: 0").replace("duration: 1.5", "duration: 600").replace("car: 2 202", "car: 3 202");
    const QString heat = RaceFile(QStringLiteral("heat.rcf"), raced);
    {
        testsupport::ScriptedPrompt prompt;
        Order(QStringLiteral("race:") + heat);
    }
    ASSERT_TRUE(StartRace());
    for (const auto &[tx, ms] : std::initializer_list<std::pair<const char *, int>>{
             {"26", 200}, {"27", 300}, {"27", 1300}, {"26", 1500}, {"26", 2500}, {"27", 2700}})
        Pass(QString::fromLatin1(tx), ms);
    {
        testsupport::ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
        FrmMain->findChild<QAction *>(QStringLiteral("BtnGuardar"))->trigger();
    }
    ASSERT_GT(Count(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=57")), 0);
    ASSERT_GT(FrmMain->FrmLapLog->Modelo().rowCount(), 0) << "the race's passes are in the lap log";
    TFrmListaVueltas &vistas = *FrmMain->FrmListaVueltas;
    vistas.PageControl1->setCurrentIndex(TFrmListaVueltas::PagGrafica);
    const TFrmPositionChart &chart = *vistas.Grafica();
    const QRgb ana = ColorGrafica(0, 1).rgb(), bob = ColorGrafica(0, 3).rgb();

    {
        testsupport::ScriptedPrompt yes{platform::Button::Yes};
        Order(QStringLiteral("race:") + heat);
    }
    ASSERT_GT(FrmMain->VueltasSesion().Count(), 0);
    EXPECT_TRUE(WaitUntil([&] { return LinePixels(chart, ana) > 0 && LinePixels(chart, bob) > 0; }))
        << "both cars' lines over their two laps";
    EXPECT_FALSE(FrmMain->PPrimero->text().trimmed().isEmpty());
    const QString clockOfTheRace = FrmMain->lCrono->text();

    QByteArray fresh = raced;
    fresh.replace("run: 57", "run: 58").replace("car: 1 201", "car: 5 201").replace("car: 3 202", "car: 6 202");
    {
        testsupport::ScriptedPrompt prompt;
        Order(QStringLiteral("race:") + RaceFile(QStringLiteral("fresh.rcf"), fresh));
    }
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), 0);
    EXPECT_TRUE(WaitUntil([&] { return LinePixels(chart, ana) == 0 && LinePixels(chart, bob) == 0; }))
        << "the raced heat's lines are gone";
    EXPECT_TRUE(FrmMain->PPrimero->text().trimmed().isEmpty()) << FrmMain->PPrimero->text().toStdString();
    EXPECT_EQ(FrmMain->Sesion().CocheLider, nullptr);
    EXPECT_NE(FrmMain->lCrono->text(), clockOfTheRace);
    EXPECT_EQ(FrmMain->FrmLapLog->Modelo().rowCount(), 0) << "no pass of the raced heat in the lap log";
}

// The program dies in the middle of a staggered heat; the manager hands the run over again and the director
// continues it. The database kept Ana's three laps and Bob's two: the clock goes on from the latest stored time
// (60 s), the start stays staggered, passings count at once, and every car keeps its laps and total. Each car's
// first passing after "Continuar" only starts its timing again (where it was on its lap when the program died is not
// known): no lap, and from it every lap is the time between two of its passings; the stored rows and the run's
// start date stay as they were.
TEST_F(ManagerRun, AHeatContinuedAfterTheProgramDiedGoesOnFromItsStoredLaps)
{
    ASSERT_TRUE(Start());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    platform::SqlExec(Db(), QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id) VALUES (57, 3)"));
    QByteArray staggered = Heat;
    staggered.replace("auto_start: 1", "auto_start: 0").replace("duration: 1.5", "duration: 300");
    const QString heat = RaceFile(QStringLiteral("heat.rcf"), staggered + "lemans: 0\r\n");
    {
        testsupport::ScriptedPrompt prompt;
        Order(QStringLiteral("race:") + heat);
    }
    ASSERT_TRUE(StartRace());
    for (const auto &[tx, ms] : std::initializer_list<std::pair<const char *, int>>{
             {"26", 1000}, {"27", 2000}, {"26", 21000}, {"27", 24000}, {"26", 41000}, {"27", 46000}, {"26", 61000}})
        Pass(QString::fromLatin1(tx), ms);
    const auto rows = [this] {
        QStringList filas;
        platform::SqlQuery q(Db(), QStringLiteral("SELECT piloto_id, vuelta, tiempo_vuelta, tiempo_total, clasificacion "
                                                  "FROM VUELTA WHERE carrera_id=57 ORDER BY piloto_id, vuelta"));
        q.Exec();
        while (q.Next())
            filas << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(q.Raw().value(0).toInt() == CarNamed(QStringLiteral("Ana"))->IdPiloto ? "Ana" : "Bob")
                         .arg(q.Raw().value(1).toInt())
                         .arg(q.Raw().value(2).toLongLong())
                         .arg(q.Raw().value(3).toLongLong())
                         .arg(q.Raw().value(4).toInt());
        return filas;
    };
    const QStringList stored{"Ana 1 20000 20000 0", "Ana 2 20000 40000 0", "Ana 3 20000 60000 0",
                             "Bob 1 22000 22000 0", "Bob 2 22000 44000 0"};
    ASSERT_TRUE(WaitUntil([&] { return rows() == stored; })) << rows().join(QLatin1Char('|')).toStdString();
    const QString startDate = QStringLiteral("SELECT fecha * 86400000 FROM CARRERA WHERE carrera_id=57");
    ASSERT_TRUE(WaitUntil([&] { return Count(startDate) > 0; }));
    const qint64 started = Count(startDate);

    Stop();
    ASSERT_TRUE(Start());
    {
        testsupport::ScriptedPrompt prompt;
        Order(QStringLiteral("race:") + heat);
    }
    ASSERT_EQ(FrmMain->VueltasSesion().Count(), 5);
    TSesionCarrera &s = FrmMain->Sesion();
    {
        testsupport::ModalAnswer dialogs;
        dialogs.Click(QStringLiteral("BtnRelanzar"));
        testsupport::ScriptedPrompt yes{platform::Button::Yes, platform::Button::Yes};
        FrmMain->BtnInicio->trigger();
        EXPECT_EQ(dialogs.shown.size(), 1);
    }
    EXPECT_TRUE(FrmMain->CarreraIniciada()) << "no countdown: the cars are on the track";
    ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); }, 15000));
    EXPECT_FALSE(s.LeMans);
    EXPECT_EQ(s.Param.Salida, 0) << "the start kind stays";
    EXPECT_EQ(TiempoAMs(s.Reloj.TiempoInicial), 60000);
    EXPECT_TRUE(Log().contains(QStringLiteral("Continuación de carrera desde: 00:01:00.000")));
    for (const auto &[tx, ms] : std::initializer_list<std::pair<const char *, int>>{
             {"26", 5000}, {"27", 8000}, {"26", 25000}, {"27", 30000}})
        Pass(QString::fromLatin1(tx), ms);
    EXPECT_EQ(TiempoAMs(CarNamed(QStringLiteral("Ana"))->TotalTiempo), 80000);
    EXPECT_EQ(TiempoAMs(CarNamed(QStringLiteral("Bob"))->TotalTiempo), 66000);
    FrmMain->TimerCronoTimer();
    EXPECT_EQ(FrmMain->lCrono->text().left(6), QStringLiteral("0:01:0")) << "the clock goes on from 60 s";
    const QStringList expected{"Ana 1 20000 20000 0", "Ana 2 20000 40000 0", "Ana 3 20000 60000 0",
                               "Ana 4 20000 80000 0", "Bob 1 22000 22000 0", "Bob 2 22000 44000 0",
                               "Bob 3 22000 66000 0"};
    EXPECT_TRUE(WaitUntil([&] { return rows() == expected; })) << rows().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Count(startDate), started) << "the run's start date stays";

    {
        testsupport::ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
    }
    QStringList results;
    platform::SqlQuery q(Db(), QStringLiteral("SELECT inscripcion_id, numero_vueltas, tiempo_total, tiempo_medio, "
                                              "tiempo_mejor FROM RESULTADO_CARRERA WHERE carrera_id=57 "
                                              "ORDER BY inscripcion_id"));
    q.Exec();
    while (q.Next())
        results << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.Raw().value(0).toInt())
                       .arg(q.Raw().value(1).toInt())
                       .arg(q.Raw().value(2).toLongLong())
                       .arg(q.Raw().value(3).toLongLong())
                       .arg(q.Raw().value(4).toLongLong());
    EXPECT_EQ(results, (QStringList{"201 4 80000 20000 20000", "202 3 66000 22000 22000"}));
}

namespace {

// The heat of Heat started by hand, long enough to be stopped.
QByteArray ManualHeat()
{
    QByteArray heat = Heat;
    return heat.replace("auto_start: 1", "auto_start: 0").replace("duration: 1.5", "duration: 600");
}

// Each stored lap and result of run 57, as text.
QStringList StoredRun57(const QSqlDatabase &db)
{
    QStringList rows;
    for (const char *sql : {"SELECT piloto_id, vuelta, tiempo_vuelta, tiempo_total FROM VUELTA WHERE carrera_id=57 "
                            "ORDER BY piloto_id, vuelta",
                            "SELECT inscripcion_id, posicion, numero_vueltas, tiempo_total FROM RESULTADO_CARRERA WHERE "
                            "carrera_id=57 ORDER BY inscripcion_id"}) {
        platform::SqlQuery q(db, QString::fromLatin1(sql));
        q.Exec();
        while (q.Next()) {
            QStringList values;
            for (int c = 0; c < q.Raw().record().count(); ++c)
                values << q.Raw().value(c).toString();
            rows << values.join(QLatin1Char(' '));
        }
    }
    return rows;
}

}  // namespace

// A heat raced, the start pressed again and its question given up ("Cancelar", as Escape does): the program closes
// its own network lap counter, which is no fault to tell anyone. The next heat the manager hands over starts on the
// counter opened again, without the options' "Conectar", and is timed by it.
TEST_F(ManagerRun, AStartGivenUpClosesTheCounterQuietlyAndTheNextStartOpensItAgain)
{
    ASSERT_TRUE(Start(livetest::Settings({}, "[KOLVAR_LAN]\r\nActivar=1\r\nServidor=127.0.0.1\r\nPuerto=" +
                                                 QByteArray::number(unit.Port()) + "\r\n")));
    ASSERT_TRUE(FrmMain->Contadores().Red.ConectadoKolvarLan());
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    ASSERT_TRUE(OrderRaceAndStart(RaceFile(QStringLiteral("heat.rcf"), ManualHeat())));
    Passes({{"26", 200}, {"27", 300}, {"26", 1500}, {"27", 1700}});
    {
        testsupport::ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
    }
    ASSERT_GT(FrmMain->VueltasSesion().Count(), 0);

    {
        testsupport::ModalAnswer dialogs;
        dialogs.Click(QStringLiteral("BtnCancelar"));
        testsupport::ScriptedPrompt prompt{platform::Button::Yes};
        FrmMain->BtnInicio->trigger();
        EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("FrmRelanzar")});
        for (const auto &box : prompt.shown)
            EXPECT_FALSE(box.text.contains(QStringLiteral("disconnected"))) << box.text.toStdString();
    }
    EXPECT_FALSE(FrmMain->CarreraIniciada());
    EXPECT_FALSE(FrmMain->Contadores().Red.ConectadoKolvarLan()) << "closed when the start was given up";

    QByteArray next = ManualHeat();
    next.replace("run: 57", "run: 58").replace("Heat 1", "Heat 2");
    const int starts = unit.starts;
    {
        testsupport::ScriptedPrompt prompt;
        Order(QStringLiteral("race:") + RaceFile(QStringLiteral("heat2.rcf"), next));
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.value(0).text.toStdString();
    }
    ASSERT_TRUE(StartRace()) << "no \"Kolvar Lan decoder disconnected!!\": the start opened the counter again";
    EXPECT_TRUE(FrmMain->Contadores().Red.ConectadoKolvarLan());
    EXPECT_TRUE(WaitUntil([&] { return unit.starts == starts + 1; }));
    EXPECT_TRUE(WaitUntil([] { return FrmMain->VueltasSesion().Count() >= 2; }, 10000)) << "the unit's passings are timed";
    testsupport::ScriptedPrompt prompt;
    FrmMain->FinalizarCarrera(true);
}

// The manager closed the meeting of the heat still loaded here (its results gave the meeting's points): starting
// that heat again is refused, naming the meeting, before any question; its stored laps and results stay as they
// were. Reopened in the manager, it may be started again.
TEST_F(ManagerRun, AHeatOfAMeetingClosedInTheManagerIsNotStartedAgain)
{
    ASSERT_TRUE(Start(livetest::Settings({}, "[KOLVAR_LAN]\r\nActivar=1\r\nServidor=127.0.0.1\r\nPuerto=" +
                                                 QByteArray::number(unit.Port()) + "\r\n")));
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    platform::SqlExec(Db(), QStringLiteral("INSERT INTO PRUEBA (prueba_id, nombre, cerrada) VALUES (3, 'Round 2', 0)"));
    ASSERT_TRUE(OrderRaceAndStart(RaceFile(QStringLiteral("heat.rcf"), ManualHeat())));
    // The start order reaches the unit over the socket: counted before the refusals are.
    ASSERT_TRUE(WaitUntil([&] { return unit.starts > 0; }));
    Passes({{"26", 200}, {"27", 300}, {"26", 1500}, {"27", 1700}, {"26", 2800}});
    {
        testsupport::ScriptedPrompt prompt;
        FrmMain->FinalizarCarrera(true);
    }
    ASSERT_TRUE(WaitUntil([this] {
        return Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE carrera_id=57")) == 2 &&
               Count(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=57")) == FrmMain->VueltasSesion().Count();
    }));
    const QStringList stored = StoredRun57(Db());
    const int laps = FrmMain->VueltasSesion().Count();
    const int starts = unit.starts;

    platform::SqlExec(Db(), QStringLiteral("UPDATE PRUEBA SET cerrada=1 WHERE prueba_id=3"));
    for (const char *answer : {"BtnIniciar", "BtnRelanzar"}) {
        SCOPED_TRACE(answer);
        testsupport::ModalAnswer dialogs;
        dialogs.Click(QString::fromLatin1(answer));
        testsupport::ScriptedPrompt prompt{platform::Button::Yes, platform::Button::Yes};
        FrmMain->BtnInicio->trigger();
        EXPECT_TRUE(dialogs.shown.isEmpty()) << "refused before the start question";
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("\"Round 2\""))) << prompt.shown[0].text.toStdString();
        livetest::Settle(300);
        EXPECT_FALSE(FrmMain->CarreraIniciada());
        EXPECT_EQ(StoredRun57(Db()), stored);
        EXPECT_EQ(FrmMain->VueltasSesion().Count(), laps);
        EXPECT_EQ(unit.starts, starts);
    }

    platform::SqlExec(Db(), QStringLiteral("UPDATE PRUEBA SET cerrada=0 WHERE prueba_id=3"));
    testsupport::ModalAnswer dialogs;
    dialogs.Click(QStringLiteral("BtnCancelar"));
    testsupport::ScriptedPrompt prompt{platform::Button::Yes};
    FrmMain->BtnInicio->trigger();
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("FrmRelanzar")}) << "reopened: the start question again";
}
