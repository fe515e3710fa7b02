#pragma once

// Parallel ports as legacy I/O addresses, over Linux ppdev. Free of Qt: the parallel-port detector library
// links this too.

#include <cstdint>
#include <mutex>
#include <string>

namespace platform {

enum class ParallelRegister { None, Data, Status, Control, EcpFifo, EcpControl };

struct ParallelAddress {
    int port = -1;  // n of /dev/parport<n>
    ParallelRegister reg = ParallelRegister::None;
};

// The port and register behind an address: bases 0x378, 0x278, 0x3BC are ports 0, 1, 2; offsets 0, 1, 2 are data,
// status and control; base + 0x400 and base + 0x402 are the ECP data FIFO and extended control register.
ParallelAddress ParallelAddressFor(unsigned address);

// The ports behind `<devicePrefix>0` to `<devicePrefix>2`. Each device is opened and claimed on its first use and
// kept; a device that is missing or cannot be claimed is a port that is not present, tried again on the next use.
// Safe from several threads.
class ParallelPorts {
public:
    explicit ParallelPorts(std::string devicePrefix = "/dev/parport");
    ~ParallelPorts();
    ParallelPorts(const ParallelPorts &) = delete;
    ParallelPorts &operator=(const ParallelPorts &) = delete;

    bool present(unsigned address);
    // A port that is not present reads as all lines high, as an empty bus does.
    std::uint8_t read(unsigned address);
    void write(unsigned address, std::uint8_t value);

private:
    struct Device {
        std::mutex mutex;
        int fd = -1;
        bool reverse = false;  // data lines are inputs (control bit 5)
    };
    bool open(Device &device, int index);
    static std::uint8_t readRegister(Device &device, ParallelRegister reg);
    static void writeRegister(Device &device, ParallelRegister reg, std::uint8_t value);

    std::string prefix_;
    Device devices_[3];
};

// The ports of this machine.
ParallelPorts &SystemParallelPorts();

// Reads a byte from a port register (the low byte of the result).
short Inp32(short portAddress);
// Writes the low byte of `data` to a port register.
void Out32(short portAddress, short data);
// True when the port behind the address can be used.
bool ParallelPortPresent(short portAddress);

}  // namespace platform
