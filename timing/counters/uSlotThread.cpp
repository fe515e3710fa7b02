/*
 * Samples parallel port inputs on a separate thread and reports lane changes as messages to a
 * window. TSlotThreadDetector holds the configuration, prepares the port, switches the track relay
 * and owns at most one TSlotThread. Start hands that sampler a copy of the settings, so later
 * edits take effect at the next Start. In the sampler, Execute reads the port through ScanEcp or
 * ScanPins, both feed ApplyLane, which keeps the lane states, and Pause spaces the scans. Stopping
 * sets a flag, wakes the pause and joins the thread.
 */
#include "uSlotThread.h"

#include "IniFile.h"
#include "LapCounterMessages.h"
#include "ParallelPort.h"
#include "PerformanceCounter.h"
#include "qxevent.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <chrono>

namespace timing {

namespace {

constexpr unsigned RegistroEstado = 1;
constexpr unsigned RegistroControl = 2;
constexpr unsigned FifoEcp = 0x400;
constexpr unsigned ControlEcp = 0x402;
const QString SeccionSlot = QStringLiteral("SLOT");

class PuertoSistema : public IPuertoParalelo {
public:
    std::uint8_t Inp(unsigned address) override { return platform::SystemParallelPorts().read(address); }
    void Out(unsigned address, std::uint8_t value) override { platform::SystemParallelPorts().write(address, value); }
};

platform::SystemPerformanceClock &RelojSistema()
{
    static platform::SystemPerformanceClock reloj;
    return reloj;
}

bool Bit(std::uint8_t value, int bit) { return (value >> bit) & 1; }

}  // namespace

IPuertoParalelo &PuertoParaleloSistema()
{
    static PuertoSistema puerto;
    return puerto;
}

// ---------------------------------------------------------------------------------------------------------------

TSlotThread::TSlotThread(TSlotSettings settings, IPuertoParalelo &puerto, const platform::PerformanceClock &reloj)
    : settings_(settings), puerto_(puerto), reloj_(reloj)
{
}

TSlotThread::~TSlotThread()
{
    TerminateAndWait();
}

// Good for one run per object: terminated_ is not reset, and assigning over a joinable std::thread
// ends the program. The detector therefore builds a new TSlotThread for each start.
void TSlotThread::Start()
{
    thread_ = std::thread([this] { Execute(); });
}

void TSlotThread::TerminateAndWait()
{
    {
        // Set under the mutex so that the change cannot fall between Pause's check and its wait,
        // which would lose the wake-up and delay stopping by a full pause.
        const std::lock_guard lock(mutex_);
        terminated_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// Milliseconds since the run began, cut rather than rounded: at 10000000 ticks per second,
// 25000000 ticks give 2500. Execute sets the frequency to at least 1, so the division cannot fail
// on zero.
std::int64_t TSlotThread::Ms(std::int64_t counter) const
{
    return (counter - inicio_) * 1000 / frecuencia_;
}

void TSlotThread::Execute()
{
    if (!settings_.Window)
        return;
    frecuencia_ = reloj_.frequency() > 0 ? reloj_.frequency() : 1;
    lanes_ = {};
    platform::PostMessage(settings_.Window, WM_QX_STARTED, 0, 0);
    inicio_ = reloj_.counter();
    muestras_ = 0;
    while (!terminated_) {
        const std::int64_t counter = reloj_.counter();
        if (settings_.ModoPines)
            ScanPins(counter);
        else
            ScanEcp(counter);
        Pause();
        muestras_ += 1;
    }
    const std::int64_t ms = Ms(reloj_.counter());
    platform::PostMessage(settings_.Window, WM_QX_STOPPED, platform::WPARAM(ms), 0);
    platform::PostMessage(settings_.Window, WM_SLOT_STATS, platform::WPARAM(ms), platform::LPARAM(muestras_));
}

// Posts on changes only, with the lane above bit 15 and the state in bit 0: lane 3 turning on
// sends 0x30001, turning off 0x30000. Lanes start inactive, so one already on at the first scan is
// reported. An index outside the array is ignored, which is how a pin with a negative lane drops
// out.
void TSlotThread::ApplyLane(int lane, bool on, std::int64_t counter)
{
    if (lane < 0 || lane >= int(lanes_.size()))
        return;
    Lane &l = lanes_[std::size_t(lane)];
    if (on && !l.activo) {
        platform::PostMessage(settings_.Window, WM_SLOT_LANE, platform::WPARAM(Ms(counter)),
                              platform::LPARAM(lane) << 16 | 1);
        l.activo = true;
        l.ultimoOn = counter;
    } else if (!on && l.activo) {
        l.activo = false;
        platform::PostMessage(settings_.Window, WM_SLOT_LANE, platform::WPARAM(Ms(counter)),
                              platform::LPARAM(lane) << 16);
    }
}

void TSlotThread::ScanEcp(std::int64_t counter)
{
    // A single read captures all eight lanes at the same moment. A low bit means on, and bit n is
    // lane n; the Pines map is not used here.
    const std::uint8_t value = puerto_.Inp(settings_.DireccionPuerto + FifoEcp);
    for (int bit = 0; bit < 8; ++bit)
        ApplyLane(bit, !Bit(value, bit), counter);
}

void TSlotThread::ScanPins(std::int64_t counter)
{
    const unsigned base = settings_.DireccionPuerto;
    // Release the outputs of pins 1, 14 and 17 and raise pin 16, so that the sensors can pull them low.
    const std::uint8_t before = puerto_.Inp(base + RegistroControl);
    // The port hardware inverts pins 1, 14 and 17, so zeros drive them high, whereas pin 16 needs
    // a one. The upper four bits are kept: 0x2B becomes 0x24.
    puerto_.Out(base + RegistroControl, std::uint8_t((before & 0xF0) | 0x04));
    // A sensor is on when its pin is low. Pins 1, 14 and 11 are inverted by the hardware and read
    // 1 in that state, so their bits are taken as they are while the others are negated.
    const std::uint8_t control = puerto_.Inp(base + RegistroControl);
    const auto lane = [this](int pin) { return settings_.Pines[std::size_t(pin)]; };
    // Pines is indexed in NumerosPin order: 1, 10, 11, 12, 13, 14, 15, 16.
    ApplyLane(lane(0), Bit(control, 0), counter);   // pin 1
    ApplyLane(lane(5), Bit(control, 1), counter);   // pin 14
    ApplyLane(lane(7), !Bit(control, 2), counter);  // pin 16
    const std::uint8_t status = puerto_.Inp(base + RegistroEstado);
    ApplyLane(lane(1), !Bit(status, 6), counter);  // pin 10
    ApplyLane(lane(2), Bit(status, 7), counter);   // pin 11
    ApplyLane(lane(3), !Bit(status, 5), counter);  // pin 12
    ApplyLane(lane(4), !Bit(status, 4), counter);  // pin 13
    ApplyLane(lane(6), !Bit(status, 3), counter);  // pin 15
}

void TSlotThread::Pause()
{
    // Once per scan, also in ECP mode: a pause after every bit made a scan eight times longer and let short
    // sensor pulses pass unseen.
    if (settings_.Pausa <= 0)
        return;
    // A value of 4 waits 100 ms. The predicate lets TerminateAndWait cut the wait short and
    // ignores spurious wake-ups.
    const auto wait = std::chrono::milliseconds(settings_.Pausa == 1 ? 1 : std::int64_t(settings_.Pausa) * 25);
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, wait, [this] { return terminated_.load(); });
}

// ---------------------------------------------------------------------------------------------------------------

TSlotThreadDetector::TSlotThreadDetector(IPuertoParalelo &puerto) : TSlotThreadDetector(puerto, RelojSistema()) {}

TSlotThreadDetector::TSlotThreadDetector(IPuertoParalelo &puerto, const platform::PerformanceClock &reloj)
    : puerto_(puerto), reloj_(reloj)
{
}

TSlotThreadDetector::~TSlotThreadDetector()
{
    hilo_.reset();
}

int *TSlotThreadDetector::Pin(int numeroPin)
{
    for (std::size_t i = 0; i < NumerosPin.size(); ++i)
        if (NumerosPin[i] == numeroPin)
            return &Pines[i];
    return nullptr;
}

// Touches no port register. It puts the address back to 0x378, so a different address has to be
// set after this call.
int TSlotThreadDetector::Connect()
{
    Frecuencia = reloj_.frequency() > 0 ? reloj_.frequency() : 1;
    DireccionPuerto = 0x378;
    return 1;
}

int TSlotThreadDetector::Disconnect()
{
    Stop();
    return 1;
}

int TSlotThreadDetector::Start()
{
    if (hilo_)
        return 0;
    if (ModoECP) {
        const std::uint8_t ecr = puerto_.Inp(DireccionPuerto + ControlEcp);
        // The top three bits of this register select the mode: 0x60 chooses ECP and the lower five
        // bits are kept, so 0x15 becomes 0x75. Bit 5 of the control register then turns the data
        // lines into inputs.
        puerto_.Out(DireccionPuerto + ControlEcp, std::uint8_t((ecr & 0x1F) | 0x60));
        const std::uint8_t control = puerto_.Inp(DireccionPuerto + RegistroControl);
        puerto_.Out(DireccionPuerto + RegistroControl, std::uint8_t(control | 0x20));
    }
    TSlotSettings settings{Window, DireccionPuerto, Pausa, ModoECP, ModoPines, Pines};
    hilo_ = std::make_unique<TSlotThread>(settings, puerto_, reloj_);
    hilo_->Start();
    ActivarPistas();
    return 1;
}

void TSlotThreadDetector::Stop()
{
    DesactivarPistas();
    // Waits for the sampler: a new Start right after must not leave two samplers doubling every lane change.
    hilo_.reset();
}

void TSlotThreadDetector::ActivarPistas()
{
    if (!ControlPistas)
        return;
    // In ECP mode the data lines are inputs, so the relay hangs on control bit 0 instead. The
    // hardware inverts that bit: clearing it raises pin 1.
    if (ModoECP) {
        const unsigned r = DireccionPuerto + RegistroControl;
        puerto_.Out(r, std::uint8_t(puerto_.Inp(r) & ~0x01));
    } else {
        puerto_.Out(DireccionPuerto, std::uint8_t(puerto_.Inp(DireccionPuerto) | 0x01));
    }
}

void TSlotThreadDetector::DesactivarPistas()
{
    if (!ControlPistas)
        return;
    if (ModoECP) {
        const unsigned r = DireccionPuerto + RegistroControl;
        puerto_.Out(r, std::uint8_t(puerto_.Inp(r) | 0x01));
    } else {
        puerto_.Out(DireccionPuerto, std::uint8_t(puerto_.Inp(DireccionPuerto) & ~0x01));
    }
}

void TSlotThreadDetector::CargarPines(const platform::IniFile &ini)
{
    for (std::size_t i = 0; i < NumerosPin.size(); ++i)
        Pines[i] = ini.readInteger(SeccionSlot, QStringLiteral("Pin%1").arg(NumerosPin[i]), Pines[i]);
}

void TSlotThreadDetector::GuardarPines(platform::IniFile &ini) const
{
    if (EnArranque)
        return;
    for (std::size_t i = 0; i < NumerosPin.size(); ++i)
        ini.writeInteger(SeccionSlot, QStringLiteral("Pin%1").arg(NumerosPin[i]), Pines[i]);
}

QString TextoEstadisticasSlot(std::int64_t ms, std::int64_t muestras)
{
    // 5000 samples in 2000 ms give 2500 per second; a run of zero length gives 0 instead of
    // dividing.
    const double porSegundo = ms > 0 ? double(muestras) * 1000.0 / double(ms) : 0.0;
    return manager::FormatW(QStringLiteral("Total tiempo=%s; muestras=%.0n; Muestras/Sec=%.2n"),
                            {FormatearTiempo(QStringLiteral("nn:ss.zzz"), MsATiempo(ms)), double(muestras),
                             porSegundo});
}

}  // namespace timing
