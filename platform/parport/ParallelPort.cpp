/*
 * Translates reads and writes of legacy port addresses into ppdev ioctls. An address is first
 * split into a port index and a register; the port's device is then opened and claimed if it is
 * not yet, and the register access becomes the matching ioctl. Each device has its own mutex, held
 * from the open check through the ioctl, so ports do not block one another. The free functions at
 * the end share one process-wide set of ports.
 */
#include "ParallelPort.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned BASES[] = {0x378, 0x278, 0x3BC};
constexpr std::uint8_t CONTROL_LINES = 0x0F;
constexpr std::uint8_t CONTROL_REVERSE = 0x20;
constexpr std::uint8_t ECR_FIFO_EMPTY = 0x01;

// Extended control register mode field (bits 7..5) and the ppdev modes behind it.
int modeFromEcr(std::uint8_t ecr)
{
    // The low five bits are dropped: 0x74 >> 5 is 3, which selects ECP.
    switch (ecr >> 5) {
    case 1:
        return IEEE1284_MODE_BYTE;
    case 3:
        return IEEE1284_MODE_ECP;
    case 4:
        return IEEE1284_MODE_EPP;
    default:
        return IEEE1284_MODE_COMPAT;
    }
}

std::uint8_t ecrFromMode(int mode)
{
    // ECP and EPP are tested as bits, so that variants such as ECP with RLE, which add further
    // bits, still match.
    if (mode & IEEE1284_MODE_ECP)
        return 3;
    if (mode & IEEE1284_MODE_EPP)
        return 4;
    if (mode == IEEE1284_MODE_BYTE)
        return 1;
    return 0;
}

}  // namespace

ParallelAddress ParallelAddressFor(unsigned address)
{
    for (int port = 0; port < static_cast<int>(std::size(BASES)); ++port) {
        // The subtraction is unsigned, so an address below the base wraps to a huge offset and
        // falls to the default. 0x77A - 0x378 is 0x402, the extended control register of port 0.
        switch (address - BASES[port]) {
        case 0:
            return {port, ParallelRegister::Data};
        case 1:
            return {port, ParallelRegister::Status};
        case 2:
            return {port, ParallelRegister::Control};
        case 0x400:
            return {port, ParallelRegister::EcpFifo};
        case 0x402:
            return {port, ParallelRegister::EcpControl};
        default:
            break;
        }
    }
    return {};
}

ParallelPorts::ParallelPorts(std::string devicePrefix) : prefix_(std::move(devicePrefix)) {}

ParallelPorts::~ParallelPorts()
{
    // No lock is taken here, so other threads must have stopped using the ports.
    for (Device &device : devices_) {
        if (device.fd >= 0) {
            ioctl(device.fd, PPRELEASE);
            ::close(device.fd);
        }
    }
}

// The caller must hold device.mutex. The descriptor is stored only after the claim succeeds, so fd
// >= 0 means open and claimed; after a failure it stays -1 and the next call tries again.
bool ParallelPorts::open(Device &device, int index)
{
    if (device.fd >= 0)
        return true;
    const std::string path = prefix_ + std::to_string(index);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (ioctl(fd, PPCLAIM) != 0) {
        ::close(fd);
        return false;
    }
    device.fd = fd;
    device.reverse = false;
    return true;
}

bool ParallelPorts::present(unsigned address)
{
    const ParallelAddress where = ParallelAddressFor(address);
    if (where.port < 0)
        return false;
    Device &device = devices_[where.port];
    std::lock_guard lock(device.mutex);
    // A successful check has a lasting effect: the port stays claimed until this object is
    // destroyed.
    return open(device, where.port);
}

std::uint8_t ParallelPorts::read(unsigned address)
{
    const ParallelAddress where = ParallelAddressFor(address);
    if (where.port < 0)
        return 0xFF;
    Device &device = devices_[where.port];
    std::lock_guard lock(device.mutex);
    if (!open(device, where.port))
        return 0xFF;
    return readRegister(device, where.reg);
}

void ParallelPorts::write(unsigned address, std::uint8_t value)
{
    const ParallelAddress where = ParallelAddressFor(address);
    if (where.port < 0)
        return;
    Device &device = devices_[where.port];
    std::lock_guard lock(device.mutex);
    if (open(device, where.port))
        writeRegister(device, where.reg, value);
}

std::uint8_t ParallelPorts::readRegister(Device &device, ParallelRegister reg)
{
    // This preset is what the data and status reads return when their ioctl fails.
    unsigned char value = 0xFF;
    switch (reg) {
    case ParallelRegister::Data:
    case ParallelRegister::EcpFifo:  // the data lines, read as inputs once the port is switched to reverse
        ioctl(device.fd, PPRDATA, &value);
        return value;
    case ParallelRegister::Status:
        ioctl(device.fd, PPRSTATUS, &value);
        return value;
    case ParallelRegister::Control:
        // Failure needs its own return here, because the mask below would turn 0xFF into 0x0F.
        if (ioctl(device.fd, PPRCONTROL, &value) != 0)
            return 0xFF;
        return static_cast<std::uint8_t>((value & CONTROL_LINES) | (device.reverse ? CONTROL_REVERSE : 0));
    case ParallelRegister::EcpControl: {
        int mode = IEEE1284_MODE_COMPAT;
        ioctl(device.fd, PPGETMODE, &mode);
        // The register is rebuilt from the driver's mode, with the FIFO shown as empty: ECP gives
        // (3 << 5) | 1 = 0x61.
        return static_cast<std::uint8_t>((ecrFromMode(mode) << 5) | ECR_FIFO_EMPTY);
    }
    case ParallelRegister::None:
        break;
    }
    return value;
}

void ParallelPorts::writeRegister(Device &device, ParallelRegister reg, std::uint8_t value)
{
    unsigned char byte = value;
    switch (reg) {
    case ParallelRegister::Data:
    case ParallelRegister::EcpFifo:
        ioctl(device.fd, PPWDATA, &byte);
        break;
    case ParallelRegister::Control: {
        byte = value & CONTROL_LINES;
        ioctl(device.fd, PPWCONTROL, &byte);
        const int reverse = (value & CONTROL_REVERSE) ? 1 : 0;
        // The remembered direction changes only if the driver accepts it, so a later control read
        // does not report a refused switch.
        if (ioctl(device.fd, PPDATADIR, &reverse) == 0)
            device.reverse = reverse != 0;
        break;
    }
    case ParallelRegister::EcpControl: {
        const int mode = modeFromEcr(value);
        ioctl(device.fd, PPSETMODE, &mode);
        break;
    }
    case ParallelRegister::Status:  // read-only
    case ParallelRegister::None:
        break;
    }
}

ParallelPorts &SystemParallelPorts()
{
    static ParallelPorts ports;
    return ports;
}

short Inp32(short portAddress)
{
    // Going through unsigned short stops a negative short from sign-extending into a huge address.
    // The byte comes back as 0 to 255, so an absent port gives 255, not -1.
    return SystemParallelPorts().read(static_cast<unsigned short>(portAddress));
}

void Out32(short portAddress, short data)
{
    SystemParallelPorts().write(static_cast<unsigned short>(portAddress), static_cast<std::uint8_t>(data & 0xFF));
}

bool ParallelPortPresent(short portAddress)
{
    return SystemParallelPorts().present(static_cast<unsigned short>(portAddress));
}

}  // namespace platform
