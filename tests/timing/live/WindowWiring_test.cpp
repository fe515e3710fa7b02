// What the running program connects at start-up, checked through its own wiring: the relay window from the
// settings loader, the slot lanes' pin map from the settings file to the sampler, and the transponder debug
// window's two buttons.

#include "IniFile.h"
#include "InterfacesContador.h"
#include "ManagerWindowFixture.h"
#include "uFrmTxDebug.h"
#include "Translate.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <mutex>
#include <vector>

using namespace timing;

namespace {

// A parallel port whose status register plays a recording, one value per read, then stays idle; the control
// register reads as idle (pins 1 and 14 high, 16 low: no car on them).
class StatusRecording : public IPuertoParalelo {
public:
    static constexpr std::uint8_t Idle = 0x78;  // pins 10, 12, 13 and 15 high, pin 11 low: no car

    explicit StatusRecording(std::vector<std::uint8_t> status) : status_(std::move(status)) {}
    std::uint8_t Inp(unsigned address) override
    {
        const std::lock_guard lock(mutex_);
        switch (address & 0x7) {
        case 1:
            return next_ < status_.size() ? status_[next_++] : Idle;
        case 2:
            return 0x04;
        default:
            return 0;
        }
    }
    void Out(unsigned, std::uint8_t) override {}

private:
    std::mutex mutex_;
    std::vector<std::uint8_t> status_;
    std::size_t next_ = 0;
};

// The program started on a settings file of the test's; -commDebug leaves its global switched on.
class WindowWiring : public livetest::ManagerWindow {
protected:
    void TearDown() override
    {
        livetest::ManagerWindow::TearDown();
        timing::DepuracionSerie = false;
    }
};

}  // namespace

TEST_F(WindowWiring, TheRelayWindowIsComputedFromTheLoadedSettings)
{
    // Turns of 20 minutes with a 2-minute change window placed around the turn's end (position 1).
    ASSERT_TRUE(Start(livetest::Settings("MaxTurnoEquipos=20\r\nMargenTurnoEquipos=00:02:00\r\nPosicionVentanaTurno=1\r\n")));
    const TSesionCarrera &s = FrmMain->Sesion();
    EXPECT_EQ(TiempoAMs(s.VentanaRelevoInicio), 19 * 60000);
    EXPECT_EQ(TiempoAMs(s.VentanaRelevoFin), 21 * 60000);
    const QStringList log = Log();
    // In the settings' language, Spanish.
    EXPECT_TRUE(log.contains(QStringLiteral("Inicio de la ventana de RELEVO: 19:00.0"))) << log.filter("RELEVO").join('|');
    EXPECT_TRUE(log.contains(QStringLiteral("Fin de la ventana de RELEVO: 21:00.0")));
}

TEST_F(WindowWiring, ASlotPinMapRoutesTheSamplesToItsLanesAndIsWrittenBackUnchanged)
{
    // Pin 10 reports lane index 4, pin 11 lane index 6, pin 12 nothing; the others keep their defaults.
    const QByteArray pins = "Pin1=5\r\nPin10=4\r\nPin11=6\r\nPin12=-1\r\nPin13=3\r\nPin14=0\r\nPin15=1\r\nPin16=2\r\n";
    // One car on pin 10, then one on pin 11, then one on pin 12 (bits 6, 7 and 5 of the status register).
    StatusRecording port({StatusRecording::Idle, 0x38, 0x38, StatusRecording::Idle, 0xF8, StatusRecording::Idle,
                          0x58, StatusRecording::Idle});
    TDispositivosContador devices;
    devices.puertoParalelo = &port;
    testsupport::ScriptedPrompt prompt;  // closing may ask about the session: its first button
    ASSERT_TRUE(Start(livetest::Settings({}, "[SLOT]\r\nPuerto=LPT1\r\nModoSPP=1\r\nModoECP=0\r\nPausaMuestras=0\r\n"
                                             "ActivarSG=0\r\nActivar=1\r\n" +
                                                 pins),
                      {}, &devices));
    EXPECT_EQ(FrmMain->Contadores().DetectorSlot.Pines, (std::array<int, 8>{5, 4, 6, -1, 3, 0, 1, 2}));

    // The race starts the sampler on the recorded port; lane index n is the passing of lane n + 1.
    FrmMain->ArrancarDecodificadores();
    ASSERT_TRUE(livetest::WaitUntil([this] { return !Log().filter("DETECTADO (tx=7;").isEmpty(); }, 5000))
        << Log().filter("DETECTADO").join('|').toStdString();
    livetest::Settle(100);
    const QStringList detected = Log().filter(QStringLiteral("estado pin=1)"));
    EXPECT_EQ(detected, (QStringList{"Detector : DETECTADO (tx=5; estado pin=1)",
                                     "Detector : DETECTADO (tx=7; estado pin=1)"}));
    FrmMain->FinalizarCarrera(true);

    // Closing writes the settings: the pin keys as they were read.
    FrmMain->close();
    platform::IniFile ini(dir.file(QStringLiteral("kolvar.ini")));
    const QList<std::pair<const char *, int>> expected{{"Pin1", 5},  {"Pin10", 4}, {"Pin11", 6}, {"Pin12", -1},
                                                       {"Pin13", 3}, {"Pin14", 0}, {"Pin15", 1}, {"Pin16", 2}};
    for (const auto &[key, value] : expected)
        EXPECT_EQ(ini.readInteger(QStringLiteral("SLOT"), QString::fromLatin1(key), 99), value) << key;
}

TEST_F(WindowWiring, TheDebugWindowSimulatesAPassingAndFeedsFramesToTheSerialDecoder)
{
    // With -commDebug the AMB decoder takes typed frames instead of its port.
    ASSERT_TRUE(Start(livetest::Settings({}, "[AMB]\r\nActivar=1\r\nPuerto=/dev/ttyNOTHERE7\r\n"),
                      {QStringLiteral("-commDebug")}));
    ASSERT_TRUE(FrmTxDebug);
    ASSERT_TRUE(FrmTxDebug->BtnSimComm->isEnabled());

    FrmTxDebug->ETx->setText(QStringLiteral("4455"));
    FrmTxDebug->Button1->click();
    EXPECT_FALSE(Log().filter(platform::Translate("Simulate detection: %1, %2").arg(QStringLiteral("4455"), QString())).isEmpty());
    EXPECT_FALSE(
        Log().filter(platform::Translate("Lap detection ignored. Clock is stopped. tx: %1; ms: %2").arg(4455).arg(QString())).isEmpty());

    // One AMB passing record of transponder 4711, typed with its control characters escaped.
    FrmTxDebug->EComm->setPlainText(QStringLiteral("#01@#097#091#094711#0912.5#0920#09101#093#0D#0A"));
    FrmTxDebug->BtnSimComm->click();
    // Its log line, in the settings' language, Spanish.
    EXPECT_FALSE(Log().filter(QStringLiteral("Detección AMB. tx=4711;")).isEmpty()) << Log().join('|').toStdString();
}
