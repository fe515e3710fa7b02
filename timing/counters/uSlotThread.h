#pragma once

#include "uQuinx.h"

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
class IniFile;
class PerformanceClock;
}  // namespace platform

namespace timing {

// Port registers by legacy I/O address, so that tests replace the port.
class IPuertoParalelo {
public:
    virtual ~IPuertoParalelo() = default;
    virtual std::uint8_t Inp(unsigned address) = 0;
    virtual void Out(unsigned address, std::uint8_t value) = 0;
};

// The machine's parallel ports (ppdev); a port that is not present reads as all lines high.
IPuertoParalelo &PuertoParaleloSistema();

// What one sampler run works with: copies taken from the detector at its start.
struct TSlotSettings {
    QObject *Window = nullptr;
    std::uint16_t DireccionPuerto = 0x378;
    std::int32_t Pausa = 0;
    bool ModoECP = false;
    bool ModoPines = false;
    std::array<int, 8> Pines{};  // lane index per connector pin, in the order of TSlotThreadDetector::NumerosPin
};

// The polling thread: samples the port until asked to stop and posts one WM_SLOT_LANE per lane change to Window,
// WM_QX_STARTED at its start and WM_QX_STOPPED and WM_SLOT_STATS at its end.
class TSlotThread {
public:
    TSlotThread(TSlotSettings settings, IPuertoParalelo &puerto, const platform::PerformanceClock &reloj);
    ~TSlotThread();  // asks the thread to end and waits for it
    TSlotThread(const TSlotThread &) = delete;
    TSlotThread &operator=(const TSlotThread &) = delete;

    void Start();
    // Asks the thread to end after its current scan and waits until it has.
    void TerminateAndWait();

private:
    struct Lane {
        bool activo = false;
        std::int64_t ultimoOn = 0;
    };

    void Execute();
    void ScanPins(std::int64_t counter);
    void ScanEcp(std::int64_t counter);
    void ApplyLane(int lane, bool on, std::int64_t counter);
    void Pause();
    std::int64_t Ms(std::int64_t counter) const;

    TSlotSettings settings_;
    IPuertoParalelo &puerto_;
    const platform::PerformanceClock &reloj_;
    std::array<Lane, 8> lanes_{};
    std::int64_t frecuencia_ = 1;
    std::int64_t inicio_ = 0;
    double muestras_ = 0;
    std::atomic<bool> terminated_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

// Slot-car lanes on the parallel port: connector pins mapped to lanes, track power relay, and the sampler.
class TSlotThreadDetector : public TQuinx {
public:
    explicit TSlotThreadDetector(IPuertoParalelo &puerto = PuertoParaleloSistema());
    TSlotThreadDetector(IPuertoParalelo &puerto, const platform::PerformanceClock &reloj);
    ~TSlotThreadDetector() override;

    // Connector pins of the lane inputs, in the order of Pines.
    static constexpr std::array<int, 8> NumerosPin{1, 10, 11, 12, 13, 14, 15, 16};

    std::uint16_t DireccionPuerto = 0x378;
    // 0 no pause, 1 one millisecond, n > 1 n x 25 ms.
    std::int32_t Pausa = 0;
    bool ModoECP = false;
    bool ModoPines = false;
    bool ControlPistas = false;
    // Lane index (0..7) reported by each pin; negative: the pin is ignored.
    std::array<int, 8> Pines{5, 0, 1, 2, 3, 6, 4, 7};
    // Performance-counter frequency read by Connect.
    std::int64_t Frecuencia = 1;

    // The entry of Pines for a connector pin; nullptr for a pin that carries no lane.
    int *Pin(int numeroPin);

    int Connect() override;
    int Disconnect() override;
    int Start() override;
    void Stop() override;
    bool Arrancado() const { return hilo_ != nullptr; }

    // Track power relay (only with ControlPistas): on through pin 1 (ECP) or pin 2 (data bit 0).
    void ActivarPistas();
    void DesactivarPistas();

    // Pin map in section SLOT ("Pin1" ... "Pin16"); the current values are the defaults when reading. The writer
    // writes nothing while the program is starting up.
    void CargarPines(const platform::IniFile &ini);
    void GuardarPines(platform::IniFile &ini) const;

private:
    IPuertoParalelo &puerto_;
    const platform::PerformanceClock &reloj_;
    std::unique_ptr<TSlotThread> hilo_;
};

// The sampler's statistics line: "Total tiempo=nn:ss.zzz; muestras=n; Muestras/Sec=n.nn".
QString TextoEstadisticasSlot(std::int64_t ms, std::int64_t muestras);

}  // namespace timing
