#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace detector {

class StopSignal;

// Frame headers and the end marker of the bridge's wire format (16-bit little-endian words).
inline constexpr std::uint16_t QX20_PING = 0x1111;
inline constexpr std::uint16_t QX20_SAMPLING = 0x3333;
inline constexpr std::uint16_t QX20_END = 0x4444;
// The capture timer starts each window here and runs to 65535 at 6 ticks per microsecond.
inline constexpr std::uint16_t QX20_CAPTURE_START = 23535;
inline constexpr std::uint16_t QX20_TICKS_PER_US = 6;
// Entries kept per sampling: the window start and the first 255 captures.
inline constexpr int QX20_MAX_ENTRIES = 256;
// More captures than this in one window cannot come from transponders (the fastest sends about 20 pulses per
// window): the frame is garbage, and reading it must not go on for ever.
inline constexpr int QX20_MAX_CAPTURES = 4096;

// Read codes of qx20dev_read; n >= 1 is a sampling with n entries.
enum Qx20ReadCode : int {
    QX20_READ_PING = 0,
    QX20_NO_DEVICE = -1,
    QX20_READ_FAILED = -2,
    QX20_READ_STOPPED = -3,  // a stop was requested while waiting for a byte
    QX20_FRAME_ERROR = -4,
    QX20_BAD_HEADER = -5,
};

// One frame as read: its time and, for a sampling, the capture times and the pulse-pair count per transponder.
struct Qx20Sampling {
    std::uint32_t time_ms = 0;
    int n_entries = 0;
    std::array<std::uint32_t, QX20_MAX_ENTRIES> time_us{};
    std::array<int, 30> pairs{};  // index 1 to 29
};

struct Qx20DeviceOptions {
    int byteTimeoutMs = 1500;             // every byte must arrive within this
    const StopSignal *stop = nullptr;     // wakes a waiting read when set
};

// The bridge's serial port, opened read-only and exclusive, 115200 8N1, raw.
class Qx20Device {
public:
    Qx20Device(int fd, Qx20DeviceOptions options) : fd_(fd), options_(options) {}
    ~Qx20Device();
    Qx20Device(const Qx20Device &) = delete;
    Qx20Device &operator=(const Qx20Device &) = delete;

    int read(Qx20Sampling &record);

private:
    enum class Byte { Ok, Failed, Stopped };
    Byte readByte(std::uint8_t &byte);
    Byte readWord(std::uint16_t &word);
    Byte readLong(std::uint32_t &value);
    Byte fill();
    void unread(std::uint8_t byte);
    static int readFailure(Byte byte);
    int readSampling(Qx20Sampling &record);

    int fd_;
    Qx20DeviceOptions options_;
    std::array<std::uint8_t, 256> buffer_{};
    std::size_t begin_ = 0, end_ = 0;
    std::array<std::uint8_t, 2> pushback_{};
    std::size_t pushed_ = 0;
};

// Opens and configures the port; null when it cannot be opened or configured.
std::unique_ptr<Qx20Device> qx20dev_open(const std::string &devicePath, const Qx20DeviceOptions &options);

// Reads one frame into the record and returns its read code.
int qx20dev_read(Qx20Device *device, Qx20Sampling &record);

// Counts, for every pair of entries, the transponder whose band holds their interval.
void qx20dev_count_pairs(Qx20Sampling &record);

}  // namespace detector
