/*
 * Checks how legacy parallel port addresses map to a port number and register, and that a port
 * without a usable device reads as 0xFF and ignores writes.
 */
#include "ParallelPort.h"
#include "TempDir.h"

#include "KolvarTest.h"

#include <fstream>

using platform::ParallelAddressFor;
using platform::ParallelRegister;

namespace {

TEST(ParallelAddress, LegacyAddressesMapToPortsAndRegisters)
{
    struct Case {
        unsigned address;
        int port;
        ParallelRegister reg;
    };
    // Offsets 0, 1 and 2 from a base are data, status and control; 0x400 and 0x402 are the ECP
    // registers, so 0x77A is 0x378 + 0x402. Neighbours such as 0x377, 0x37B and 0x779 belong to no
    // register and give port -1.
    const Case cases[] = {
        {0x378, 0, ParallelRegister::Data},      {0x379, 0, ParallelRegister::Status},
        {0x37A, 0, ParallelRegister::Control},   {0x778, 0, ParallelRegister::EcpFifo},
        {0x77A, 0, ParallelRegister::EcpControl}, {0x278, 1, ParallelRegister::Data},
        {0x279, 1, ParallelRegister::Status},    {0x67A, 1, ParallelRegister::EcpControl},
        {0x3BC, 2, ParallelRegister::Data},      {0x3BE, 2, ParallelRegister::Control},
        {0x7BC, 2, ParallelRegister::EcpFifo},   {0x37B, -1, ParallelRegister::None},
        {0x377, -1, ParallelRegister::None},     {0x779, -1, ParallelRegister::None},
        {0, -1, ParallelRegister::None},
    };
    for (const Case &c : cases) {
        const auto where = ParallelAddressFor(c.address);
        EXPECT_EQ(where.port, c.port) << std::hex << c.address;
        EXPECT_EQ(where.reg, c.reg) << std::hex << c.address;
    }
}

TEST(ParallelPorts, MissingDeviceIsAPortThatIsNotPresent)
{
    platform::ParallelPorts ports("/nonexistent/parport");
    EXPECT_FALSE(ports.present(0x379));
    EXPECT_EQ(ports.read(0x379), 0xFF);
    ports.write(0x378, 0x01);  // harmless
    EXPECT_FALSE(ports.present(0x1234));
}

TEST(ParallelPorts, FileThatIsNoParallelPortIsNotPresent)
{
    testsupport::TempDir dir;
    const std::string prefix = dir.path().toStdString() + "/parport";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // ports are opened. The suffix 0 makes it the device for 0x378.
    std::ofstream(prefix + "0") << "not a port";
    platform::ParallelPorts ports(prefix);
    EXPECT_FALSE(ports.present(0x378));
    EXPECT_EQ(ports.read(0x37A), 0xFF);
}

}  // namespace
