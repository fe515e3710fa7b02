/*
 * Tests TScoreboard in two ways: the bytes it writes are read back from a pseudo-terminal, and
 * LineaPaso is called directly to check how a template is filled. The fixture supplies a fixed
 * clock and one car, so the expected text is exact. MostrarNumeracion is a global that the tests
 * change, so it is set before and after each one.
 */
#include "uScoreboard.h"

#include "ComPort.h"
#include "LapCounterTestSupport.h"
#include "PtyPair.h"
#include "RaceSettings.h"
#include "uCoche.h"
#include "uStartLight.h"

using namespace timing;

namespace {

// Times are fractions of a day, so 7 min 31 s is 451 / 86400. Hours may exceed 24.
double Dias(int h, int m, int s) { return (h * 3600 + m * 60 + s) / 86400.0; }

class Marcador : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        MostrarNumeracion = 1;
        marcador.Ahora = [] { return QDateTime(QDate(2026, 12, 14), QTime(18, 42, 5)); };
        marcador.AsignarPuerto(&puerto);
        marcador.Ajustes.Setup = pty.devicePath() + QStringLiteral(",9600,8,N,1");
        coche.Posicion = 3;
        coche.Numero = 7;
        coche.Dorsal = 21;
        coche.Vueltas = 12;
    }
    void TearDown() override { MostrarNumeracion = 1; }
    QByteArray Leido()
    {
        QByteArray todo;
        // The condition is never true, so the full 300 ms is spent collecting. That lets a test
        // also assert that nothing was written.
        lapcountertest::EsperarHasta([&] {
            todo += pty.read(200);
            return false;
        }, 300);
        return todo;
    }

    testsupport::PtyPair pty;
    TComPort puerto;
    TScoreboard marcador;
    TCoche coche;
};

TEST_F(Marcador, DefaultTemplatesOverTheWire)
{
    marcador.EnviarPaso(coche, Dias(0, 7, 31));  // switched off: nothing
    EXPECT_FALSE(marcador.TomaPasos());
    marcador.Activar(true);
    ASSERT_TRUE(marcador.Activo());
    EXPECT_TRUE(marcador.TomaPasos());
    marcador.EnviarReset();
    marcador.EnviarTiempoCarrera(Dias(0, 7, 31));
    marcador.EnviarPaso(coche, Dias(0, 7, 31));
    // Three frames: the reset; 1842 from the clock with 0731 of race time; then the passing, made
    // of position 3, number 07, laps 12, 1842 and 0731.
    EXPECT_EQ(Leido(), QByteArray("$*****9999****#$*****18420731#$3071218420731#"));

    coche.Posicion = 0;  // not placed
    marcador.EnviarPaso(coche, Dias(0, 7, 31));
    coche.Posicion = 3;
    // With a limit of 0, position 3 is beyond the last one shown.
    marcador.Ajustes.MaxPosiciones = 0;
    marcador.EnviarPaso(coche, Dias(0, 7, 31));
    EXPECT_EQ(Leido(), QByteArray());

    // Without a passing template a passing writes nothing: the race does not hand it each car.
    marcador.Ajustes.MaxPosiciones = 99;
    marcador.Ajustes.PasoCmd = QString();
    EXPECT_FALSE(marcador.TomaPasos());
    marcador.EnviarPaso(coche, Dias(0, 7, 31));
    EXPECT_EQ(Leido(), QByteArray());
}

// One template with the car state and race time that fill it; `numeracion` goes into
// MostrarNumeracion.
struct CasoPaso {
    const char *plantilla;
    int posicion;
    int vueltas;
    int numeracion;
    double t;
    const char *esperado;
};

TEST_F(Marcador, TagsAreFilledOnceInTheirOrder)
{
    coche.NombrePiloto = QStringLiteral("Ana");
    coche.Nick = QStringLiteral("AN");
    coche.UltimaVuelta = Dias(0, 0, 12) + 0.345 / 86400;
    coche.TiempoMejor = Dias(0, 1, 2);
    coche.DiferenciaLider = QStringLiteral("+1L");
    coche.DiferenciaAnterior = QStringLiteral("+0.5");
    coche.VueltasEstimadas = 40;
    // A tag is replaced once, so a second <NN> stays as text, and <P> leaves a following <PP>
    // unfilled. Two-digit tags pad 5 to 05 and show 100 laps as **, while <L*> has no fixed width.
    // Numbering 1 shows Numero (7); 0 and 2 show Dorsal (21). Lower-case <hh> is race time and
    // wraps at 24 hours, so 25:03:00 gives 01; upper-case <HH> is the clock. LineaPaso leaves a
    // written \t as it is.
    const std::vector<CasoPaso> casos = {
        {"<P>", 10, 1, 1, 0, "0"},
        {"<P>", 11, 1, 1, 0, "-1"},
        {"<P><PP>", 4, 1, 1, 0, "4<PP>"},
        {"<PP>", 4, 1, 1, 0, "04"},
        {"<LL>", 1, 100, 1, 0, "**"},
        {"<L*>", 1, 100, 1, 0, "100"},
        {"<LL>", 1, 5, 1, 0, "05"},
        {"<NN>-<NN>", 1, 1, 1, 0, "07-<NN>"},
        {"<NN>", 1, 1, 0, 0, "21"},
        {"<N*>", 1, 1, 2, 0, "21"},
        {"<hh>:<mm>:<ss>", 1, 1, 1, Dias(25, 3, 0), "01:03:00"},
        {"<HH><MM><SS>", 1, 1, 1, 0, "184205"},
        {"<NAME>/<NICK>/<GAP>/<INTERVAL>/<EST_LAPS>", 1, 1, 1, 0, "Ana/AN/+1L/+0.5/40"},
        {"<LAP_TIME>|<BEST_LAP>", 1, 1, 1, 0, "12.345|01:02.000"},
        {"<DATE>", 1, 1, 1, 0, "20261214"},
        {"<NAME>\\t", 1, 1, 1, 0, "Ana\\t"},
    };
    for (const CasoPaso &c : casos) {
        SCOPED_TRACE(c.plantilla);
        marcador.Ajustes.PasoCmd = QString::fromUtf8(c.plantilla);
        coche.Posicion = c.posicion;
        coche.Vueltas = c.vueltas;
        MostrarNumeracion = std::uint8_t(c.numeracion);
        EXPECT_EQ(marcador.LineaPaso(coche, c.t), QString::fromUtf8(c.esperado));
    }
}

TEST_F(Marcador, SharedPortIsTheStartLightsToOpen)
{
    TStartLight luz;
    TComPort propio;
    marcador.AsignarPuerto(&propio);
    marcador.Ajustes.CompartirPuertoSemaforo = true;
    luz.AsignarPuerto(&puerto);
    luz.Ajustes.Setup = pty.devicePath();
    // The scoreboard now uses the same port object as the light, in place of `propio`.
    marcador.AsignarPuerto(luz.Puerto());
    marcador.Activar(true);
    // When sharing, Activar does not open the port; Activo turns true only once the light has
    // opened it.
    EXPECT_FALSE(marcador.Activo());  // the start light has not opened it
    luz.Activar(true);
    EXPECT_TRUE(marcador.Activo());
    // The backslash sequences are literal text in the template and become real CR and LF bytes
    // when sent.
    marcador.Ajustes.PasoCmd = QStringLiteral("<P>\\r\\n");
    marcador.EnviarPaso(coche, 0);
    EXPECT_EQ(Leido(), QByteArray("3\r\n"));
    marcador.Activar(false);  // leaves the start light's port open
    EXPECT_TRUE(luz.Activo());
}

}  // namespace
