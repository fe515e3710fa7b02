/*
 * Runs the slot-track lane detector against a scripted parallel port and a clock that advances on
 * each reading, then checks the window messages and port writes it produces. A test records
 * register values in the port, Start launches the sampler, and the lane changes it finds arrive at
 * the window object as text lines. The port is shared with the sampler and so locks its state. A
 * test waits until the recorded values are used up before Stop, and then for the closing message
 * before it compares anything. The remaining tests call power, connection, statistics and pin map
 * functions directly.
 */
#include "uSlotThread.h"

#include "IniFile.h"
#include "LapCounterMessages.h"
#include "LapCounterTestSupport.h"
#include "TempDir.h"
#include "qxevent.h"
#include "uKolvar.h"

#include <QRegularExpression>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

using namespace timing;
using lapcountertest::EsperarHasta;

namespace {

constexpr unsigned Base = 0x378;

// A port that plays recorded register values: each read takes the next recorded value of that register, the last
// one stays. Writes are kept.
class PuertoGrabado : public IPuertoParalelo {
public:
    // A register with nothing recorded reads 0xFF, which in ECP mode means that no lane is on. The
    // lookup in lecturas_ leaves an empty queue behind for such a register, and Consumido counts
    // that as played.
    std::uint8_t Inp(unsigned address) override
    {
        const std::lock_guard lock(mutex_);
        auto &cola = lecturas_[address];
        if (!cola.empty()) {
            ultimo_[address] = cola.front();
            cola.pop_front();
        }
        const auto it = ultimo_.find(address);
        return it == ultimo_.end() ? 0xFF : it->second;
    }
    void Out(unsigned address, std::uint8_t value) override
    {
        const std::lock_guard lock(mutex_);
        escrituras_ << QStringLiteral("%1=%2").arg(address, 0, 16).arg(value, 2, 16, QLatin1Char('0'));
    }
    void Grabar(unsigned address, std::initializer_list<std::uint8_t> valores)
    {
        const std::lock_guard lock(mutex_);
        for (std::uint8_t v : valores)
            lecturas_[address].push_back(v);
    }
    // Turns true as soon as the last value has been handed out, so the scan that took it may still
    // be working on it.
    bool Consumido()
    {
        const std::lock_guard lock(mutex_);
        for (const auto &[address, cola] : lecturas_)
            if (!cola.empty())
                return false;
        return true;
    }
    QStringList Escrituras()
    {
        const std::lock_guard lock(mutex_);
        return escrituras_;
    }

private:
    std::mutex mutex_;
    std::map<unsigned, std::deque<std::uint8_t>> lecturas_;
    std::map<unsigned, std::uint8_t> ultimo_;
    QStringList escrituras_;
};

// A counter that moves 1 ms at every reading, so that the n-th scan is stamped n ms after the start.
class RelojPorLectura : public platform::PerformanceClock {
public:
    explicit RelojPorLectura(std::int64_t frecuencia = 1000000) : frecuencia_(frecuencia) {}
    // fetch_add returns the value before the addition: the first reading gives 1000000, the second
    // 1001000. At the default frequency of 1000000 those 1000 ticks are 1 ms. The counter is
    // mutable because the interface method is const.
    std::int64_t counter() const override { return ahora_.fetch_add(1000); }
    std::int64_t frequency() const override { return frecuencia_; }

private:
    mutable std::atomic<std::int64_t> ahora_{1000000};
    std::int64_t frecuencia_;
};

class VentanaSlot : public QObject, public platform::WindowMessageHandler {
public:
    platform::LRESULT windowMessage(unsigned message, platform::WPARAM w, platform::LPARAM l) override
    {
        // Message and LPARAM are written in hex, WPARAM in decimal. For message 500, WPARAM is the
        // time in ms and LPARAM holds the lane in its high word and on or off in its low word:
        // "500 6 30001" is lane 3 going on at 6 ms.
        mensajes << QStringLiteral("%1 %2 %3").arg(message, 0, 16).arg(w).arg(l, 0, 16);
        return 0;
    }
    bool event(QEvent *e) override { return platform::HandleWindowMessage(this, e) || QObject::event(e); }
    // The pattern is anchored at the start so that a time or parameter containing 500 does not
    // count as a lane message.
    QStringList Pistas() const { return mensajes.filter(QRegularExpression(QStringLiteral("^500 "))); }
    QStringList mensajes;
};

class Slot : public ::testing::Test {
protected:
    void SetUp() override { detector.Window = &ventana; }

    // Starts, lets the sampler play every recorded value, stops and collects the messages.
    void Muestrear()
    {
        ASSERT_EQ(detector.Start(), 1);
        ASSERT_TRUE(EsperarHasta([&] { return puerto.Consumido(); }));
        detector.Stop();
        ASSERT_TRUE(EsperarHasta([&] { return ventana.mensajes.filter(QStringLiteral("501 ")).size() == 1; }));
    }

    PuertoGrabado puerto;
    RelojPorLectura reloj;
    VentanaSlot ventana;
    // Declared last because it is built on the port and the clock; it is therefore also destroyed
    // first, while both of them and the window still exist.
    TSlotThreadDetector detector{puerto, reloj};
};

TEST_F(Slot, EcpBitsLowAreLanesOnAndEachPassingPostsOneOn)
{
    detector.ModoECP = true;
    // Scan 1 idle, lane 0 held for three scans, then lane 3 for one.
    puerto.Grabar(Base + 0x400, {0xFF, 0xFE, 0xFE, 0xFE, 0xFF, 0xF7, 0xFF});
    Muestrear();
    // Lane 0 reads low in scans 2, 3 and 4 but gives one "on" at 2 ms and one "off" at 5 ms,
    // because a change is reported and a held level is not.
    EXPECT_EQ(ventana.Pistas(), (QStringList{"500 2 1", "500 5 0", "500 6 30001", "500 7 30000"}));
    EXPECT_EQ(ventana.mensajes.first(), "401 0 0");
    EXPECT_TRUE(ventana.mensajes.filter(QStringLiteral("404 ")).size() == 1);
}

TEST_F(Slot, EcpStartSwitchesThePortToInput)
{
    detector.ModoECP = true;
    // Both registers are read, changed and written back. 0x35 becomes 0x75, which keeps the low
    // five bits and puts 011 in the top three; 0x04 becomes 0x24, which sets bit 5, the direction
    // bit of the control register.
    puerto.Grabar(Base + 0x402, {0x35});
    puerto.Grabar(Base + 2, {0x04});
    Muestrear();
    const QStringList escrituras = puerto.Escrituras();
    ASSERT_GE(escrituras.size(), 2);
    // The extended register has to be written before the direction bit, so the order is compared
    // too. Later writes of the run are left out.
    EXPECT_EQ(escrituras.mid(0, 2), (QStringList{"77a=75", "37a=24"}));
}

TEST_F(Slot, PinModeReadsTheMappedPinsAndIgnoresUnmappedOnes)
{
    detector.ModoPines = true;
    *detector.Pin(13) = -1;
    // Idle: status 0x78 (pins 10, 12, 13, 15 high, 11 low), control 0x04 (pins 1 and 14 high, 16 low).
    puerto.Grabar(Base + 1, {0x38, 0xF8, 0x68, 0x78, 0x78});  // pin 10, pin 11, pin 13 (ignored)
    // Each scan uses two control values, hence ten for five scans. As register bits, lane 0 is on
    // when status bit 6 clears (0x38), lane 1 when bit 7 sets (0xF8), and lane 5 when control bit
    // 0 sets (0x05). In scan 3, 0x68 clears bit 4, which belongs to the unmapped pin 13, so that
    // scan shows just lane 1 going off.
    puerto.Grabar(Base + 2, {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x05, 0x05, 0x04, 0x04});  // pin 1 in scan 4
    Muestrear();
    // Lanes: pin 10 -> 0, pin 11 -> 1, pin 1 -> 5.
    EXPECT_EQ(ventana.Pistas(), (QStringList{"500 1 1", "500 2 0", "500 2 10001", "500 3 10000", "500 4 50001",
                                             "500 5 50000"}));
    EXPECT_TRUE(puerto.Escrituras().contains("37a=04")) << "the outputs are released before every scan";
}

TEST_F(Slot, StopWaitsForTheSamplerSoARestartNeverDoublesIt)
{
    detector.ModoECP = true;
    ASSERT_EQ(detector.Start(), 1);
    EXPECT_EQ(detector.Start(), 0) << "a running sampler is not started twice";
    detector.Stop();
    ASSERT_EQ(detector.Start(), 1);
    detector.Stop();
    // Nothing is recorded, so the port reads idle throughout and the two runs leave their start
    // and stop messages without lane changes.
    ASSERT_TRUE(EsperarHasta([&] { return ventana.mensajes.filter(QStringLiteral("501 ")).size() == 2; }));
    QStringList orden;
    for (const QString &m : ventana.mensajes)
        if (m.startsWith(u"401") || m.startsWith(u"404"))
            orden << m.left(3);
    EXPECT_EQ(orden, (QStringList{"401", "404", "401", "404"}));
}

TEST_F(Slot, AZeroFrequencyCountsAsOne)
{
    RelojPorLectura sinFrecuencia(0);
    TSlotThreadDetector d(puerto, sinFrecuencia);
    d.Window = &ventana;
    EXPECT_EQ(d.Connect(), 1);
    EXPECT_EQ(d.Frecuencia, 1);
    d.ModoECP = true;
    puerto.Grabar(Base + 0x400, {0xFF, 0xFE});
    ASSERT_EQ(d.Start(), 1);
    ASSERT_TRUE(EsperarHasta([&] { return puerto.Consumido(); }));
    d.Stop();
    ASSERT_TRUE(EsperarHasta([&] { return !ventana.Pistas().isEmpty(); }));
    // With a frequency of 1, the 1000 ticks per reading count as 1000 s. Lane 0 goes on in the
    // second scan, hence 2000000 ms.
    EXPECT_EQ(ventana.Pistas().first(), "500 2000000 1");
}

TEST_F(Slot, TrackPowerIsOneRegisterBitAndOnlyWithTheRelay)
{
    puerto.Grabar(Base, {0x10, 0x11});
    puerto.Grabar(Base + 2, {0x05, 0x04});
    detector.ActivarPistas();
    EXPECT_TRUE(puerto.Escrituras().isEmpty());
    detector.ControlPistas = true;
    detector.ActivarPistas();
    detector.DesactivarPistas();
    detector.ModoECP = true;
    detector.ActivarPistas();
    detector.DesactivarPistas();
    // Without ECP the relay is bit 0 of the data register, where 1 is on: 0x10 becomes 0x11. With
    // ECP it is bit 0 of the control register with the opposite sense: 0x05 becomes 0x04 for on.
    // The other bits are kept.
    EXPECT_EQ(puerto.Escrituras(), (QStringList{"378=11", "378=10", "37a=04", "37a=05"}));
}

TEST_F(Slot, ConnectTakesTheDefaultPort)
{
    detector.DireccionPuerto = 0x278;
    EXPECT_EQ(detector.Connect(), 1);
    EXPECT_EQ(detector.DireccionPuerto, 0x378);
    EXPECT_EQ(detector.Disconnect(), 1);
}

TEST_F(Slot, StatisticsLineOfASamplerRun)
{
    // 122,500 samples in 61.25 s make 2,000 per second. A run of zero length gives a rate of 0.00
    // instead of a division by zero.
    EXPECT_EQ(TextoEstadisticasSlot(61250, 122500), "Total tiempo=01:01.250; muestras=122,500; Muestras/Sec=2,000.00");
    EXPECT_EQ(TextoEstadisticasSlot(0, 0), "Total tiempo=00:00.000; muestras=0; Muestras/Sec=0.00");
}

TEST_F(Slot, PinMapIsReadAndWrittenInSectionSlot)
{
    testsupport::TempDir dir;
    const QString fichero = dir.write(QStringLiteral("kolvar.ini"), "[SLOT]\r\nPin13=-1\r\nPin16=2\r\n");
    platform::IniFile ini(fichero);
    detector.CargarPines(ini);
    // The array follows the pin numbers 1, 10, 11, 12, 13, 14, 15, 16. Pins 13 and 16 come from
    // the file; the six pins without a key have their default lanes.
    EXPECT_EQ(detector.Pines, (std::array<int, 8>{5, 0, 1, 2, -1, 6, 4, 2}));
    EnArranque = true;
    *detector.Pin(1) = 7;
    detector.GuardarPines(ini);
    EXPECT_EQ(ini.readInteger(QStringLiteral("SLOT"), QStringLiteral("Pin1"), 0), 0) << "nothing during start-up";
    // The flag is global and outlives this test. The check before it is an EXPECT, so this line is
    // reached even when that check fails.
    EnArranque = false;
    detector.GuardarPines(ini);
    EXPECT_EQ(ini.readInteger(QStringLiteral("SLOT"), QStringLiteral("Pin1"), 0), 7);
    // Keys already in the file keep their place, and the new ones follow in pin order.
    EXPECT_EQ(ini.readSection(QStringLiteral("SLOT")),
              (QStringList{"Pin13", "Pin16", "Pin1", "Pin10", "Pin11", "Pin12", "Pin14", "Pin15"}));
}

}  // namespace
