/*
 * Drives the start light through a real serial port object whose other end is a pseudo-terminal,
 * so that the bytes sent can be read back. Outgoing commands go from the light through the port to
 * the terminal, while incoming text is handed straight to ProcesarRecepcion and comes out as
 * callbacks that the fixture notes in a list. The light has to be switched on with Activar before
 * it writes. The last test covers loading and saving the settings when the device does not exist.
 */
#include "uStartLight.h"

#include "ComPort.h"
#include "IniFile.h"
#include "LapCounterTestSupport.h"
#include "PtyPair.h"
#include "TempDir.h"
#include "uKolvar.h"

using namespace timing;

namespace {

class Semaforo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        // The light works on a port it is given, so this comes before any Activar. The setup
        // string names the terminal's device path followed by the line parameters.
        luz.AsignarPuerto(&puerto);
        luz.Ajustes.Setup = pty.devicePath() + QStringLiteral(",9600,8,N,1");
        luz.OnRaceStart = [this] { eventos << QStringLiteral("start"); };
        luz.OnPause = [this] { eventos << QStringLiteral("pause"); };
        luz.OnResume = [this] { eventos << QStringLiteral("resume"); };
        luz.OnHumedad = [this](const QString &v) { eventos << QStringLiteral("hum:") + v; };
        luz.OnTemperatura = [this](const QString &v) { eventos << QStringLiteral("temp:") + v; };
        luz.OnLog = [this](const QString &t, int) { log << t; };
    }
    // Returns what has arrived at the far end since the last call, so consecutive checks see
    // separate output.
    QByteArray Leido() { return lapcountertest::LeerTodo(pty); }

    testsupport::PtyPair pty;
    TComPort puerto;
    TStartLight luz;
    QStringList eventos;
    QStringList log;
};

TEST_F(Semaforo, MasterCountdownWritesTheFiveLampsInOrder)
{
    luz.Ajustes.Modo = 1;
    luz.Activar(true);
    ASSERT_TRUE(luz.Activo());
    // The argument is the number of lamps lit, counted from lamp 1: 3 writes state 1 for lamps 1
    // to 3 and state 0 for 4 and 5. The five lamps are written each time, so the box needs no
    // memory of the previous step.
    luz.EnviarLuces(3);
    EXPECT_EQ(Leido(), QByteArray("$LIGHT,1,1\n$LIGHT,2,1\n$LIGHT,3,1\n$LIGHT,4,0\n$LIGHT,5,0\n"));
    luz.EnviarLuces(0);
    EXPECT_EQ(Leido(), QByteArray("$LIGHT,1,0\n$LIGHT,2,0\n$LIGHT,3,0\n$LIGHT,4,0\n$LIGHT,5,0\n"));
}

TEST_F(Semaforo, CommandsFollowModeFinalsAndTheOpenPort)
{
    luz.EnviarStart(true);  // not switched on: nothing, and no port to write to
    luz.Activar(true);
    luz.EnviarLuces(2);  // slave: the box runs its own lamps
    // With this setting a start is sent just for a final, which is what the argument tells; the
    // stop command takes no such argument and is sent regardless.
    luz.Ajustes.SoloFinales = true;
    luz.EnviarStart(false);
    luz.EnviarStart(true);
    luz.EnviarStop();
    EXPECT_EQ(Leido(), QByteArray("$START\n$STOP\n"));

    // Only the first <n> is replaced, so the second stays in the output as text. The backslash
    // sequences are typed characters in the setting and become real CR and LF when sent. EnviarLuz
    // also writes in slave mode, unlike EnviarLuces.
    luz.Ajustes.LightCmd = QStringLiteral("L<n><n>=<state>\\r\\n");
    luz.EnviarLuz(2, 1);
    EXPECT_EQ(Leido(), QByteArray("L2<n>=1\r\n"));

    luz.Activar(false);
    EXPECT_FALSE(luz.Activo());
    luz.EnviarStop();
    EXPECT_EQ(Leido(), QByteArray());
}

TEST_F(Semaforo, SwitchingOnTwiceOpensOnceAndOffOnAnIdleDeviceDoesNothing)
{
    int aperturas = 0;
    puerto.OnAfterOpen = [&] { ++aperturas; };
    luz.Activar(false);
    EXPECT_FALSE(luz.Activo());
    luz.Activar(true);
    luz.Activar(true);
    // The second Activar(true) finds the port open and leaves it alone; reopening would show up as
    // a second call of OnAfterOpen.
    EXPECT_EQ(aperturas, 1);
    EXPECT_TRUE(luz.Activo());
}

struct CasoRecepcion {
    const char *nombre;
    // The pieces are fed one call at a time, to show that a record may be split anywhere between
    // its markers.
    std::vector<QString> trozos;
    QStringList eventos;
};

TEST_F(Semaforo, RecordsAreFramedOverChunksAndMatchedExactly)
{
    const std::vector<CasoRecepcion> casos = {
        {"noise then GO", {"xx$GO\n"}, {"start"}},
        {"temperature in three chunks", {"$T", "S,21", "\n"}, {"temp:21"}},
        {"humidity without a value", {"$HS\n"}, {"hum:"}},
        {"lower case is another record", {"$go\n"}, {}},
        {"pause and resume together", {"$PAUSE\n$RESUME,7\n"}, {"pause", "resume"}},
        {"fields after the value ignored", {"$TS,21.5,x\n"}, {"temp:21.5"}},
        {"unknown records dropped", {"$XX,1\n$HS,45\n"}, {"hum:45"}},
    };
    // The same light goes through the cases, so an unfinished record left by one would spill into
    // the next. That is why the buffer and the record state are checked after each.
    for (const CasoRecepcion &c : casos) {
        SCOPED_TRACE(c.nombre);
        eventos.clear();
        for (const QString &t : c.trozos)
            luz.ProcesarRecepcion(t);
        EXPECT_EQ(eventos, c.eventos);
        EXPECT_TRUE(luz.Buffer().isEmpty());
        EXPECT_FALSE(luz.EnRegistro());
    }
}

TEST_F(Semaforo, EmptyMarkersNeverHangAndLongRecordsAreDropped)
{
    // An empty start marker with an end marker is valid: every character opens a record.
    luz.Ajustes.InitStr = QString();
    luz.ProcesarRecepcion(QStringLiteral("GO\n"));
    EXPECT_EQ(eventos, QStringList{"start"});

    // Without an end marker no record can be completed. Two calls raise no event and leave one log
    // line between them, so the problem is not logged again with each chunk.
    luz.Ajustes.EndRecordStr = QString();
    luz.ProcesarRecepcion(QStringLiteral("GO\nGO\n"));
    luz.ProcesarRecepcion(QStringLiteral("GO\n"));
    EXPECT_EQ(eventos, QStringList{"start"});
    EXPECT_EQ(log.size(), 1);

    luz.ValoresPorDefecto();
    log.clear();
    // Ten characters more than the buffer may hold, with no end marker. The record is dropped with
    // one log line, and the line end that comes next brings reception back, so the following $GO
    // is recognised.
    luz.ProcesarRecepcion(QStringLiteral("$") + QString(TStartLight::MaxBuffer + 10, QLatin1Char('A')));
    EXPECT_EQ(log.size(), 1);
    EXPECT_LE(luz.Buffer().size(), TStartLight::MaxBuffer);
    luz.ProcesarRecepcion(QStringLiteral("\n$GO\n"));
    EXPECT_EQ(eventos, (QStringList{"start", "start"}));
}

TEST_F(Semaforo, ABoxMissingAtStartKeepsItsSwitchOnAfterASave)
{
    testsupport::TempDir dir;
    const QString fichero = dir.write(QStringLiteral("kolvar.ini"),
                                      "[StartLights]\r\nSetup=/dev/kolvar-no-such-box,9600,8,N,1\r\nModo=1\r\n"
                                      "Activar=1\r\nSeparadorCampo=;\r\n");
    {
        const platform::IniFile ini(fichero);
        // Opening the missing device throws, yet the settings read from the file remain in place.
        // Activado is the user's wish and stays true; Activo tells whether the port is open and is
        // false.
        EXPECT_THROW(luz.CargarConfiguracion(&ini), std::exception);
    }
    EXPECT_TRUE(luz.Activado());
    EXPECT_FALSE(luz.Activo());
    EXPECT_TRUE(luz.Maestro());
    EXPECT_EQ(luz.Ajustes.SeparadorCampo.valor, QStringLiteral(";"));

    EnArranque = false;
    const QString guardado = dir.file(QStringLiteral("guardado.ini"));
    {
        platform::IniFile ini(guardado);
        luz.GuardarConfiguracion(&ini);
    }
    const platform::IniFile leido(guardado);
    // The wish is what gets saved, not the state of the port. Saving the state would turn the
    // light off for good after one start without the box.
    EXPECT_TRUE(leido.readBool(QStringLiteral("StartLights"), QStringLiteral("Activar"), false));
    EXPECT_EQ(leido.readSection(QStringLiteral("StartLights")),
              (QStringList{"Setup", "Modo", "StartCmd", "StopCmd", "PauseCmd", "ResumeCmd", "LightCmd", "InitStr",
                           "EndRecordStr", "RaceStartEvt", "SeparadorCampo", "HumedadEvt", "TemperaturaEvt",
                           "Activar", "SoloFinales"}));
    // The line end is stored as a backslash and an n, the way the setting is typed, because a real
    // line break would split the ini entry.
    EXPECT_EQ(leido.readString(QStringLiteral("StartLights"), QStringLiteral("LightCmd")),
              QStringLiteral("$LIGHT,<n>,<state>\\n"));

    // The box plugged in later: switching on again opens it.
    luz.Ajustes.Setup = pty.devicePath() + QStringLiteral(",9600,8,N,1");
    luz.Activar(true);
    EXPECT_TRUE(luz.Activo());
}

}  // namespace
