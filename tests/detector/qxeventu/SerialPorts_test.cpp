/*
 * Checks how stored port names become device paths and which device nodes are offered for a scan,
 * using a temporary directory in place of the real one.
 */
#include "SerialPorts.h"
#include "TempDir.h"

#include "KolvarTest.h"

using namespace detector;

namespace {

TEST(SerialPorts, StoredNamesMapToDevices)
{
    // COM numbers start at 1 and ttyS numbers at 0, so COM12 is ttyS11. Names without a valid
    // number, COM0 among them, come back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"COM1", "/dev/ttyS0"},          {"com12", "/dev/ttyS11"},        {"\\\\.\\COM3", "/dev/ttyS2"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {"/dev/ttyACM2", "/dev/ttyACM2"}, {"COM0", "COM0"},
        {"COM", "COM"},                  {"COMX", "COMX"},                {"", ""},
    };
    for (const auto &[name, device] : cases)
        EXPECT_EQ(serialDevicePath(name), device) << name;
}

TEST(SerialPorts, ScanOrderIsUsbThenAcmThenSerialEachByNumber)
{
    testsupport::TempDir dir;
    // Numbers must sort by value, with ttyS2 before ttyS10. The names tty0, ttyUSBx and null must
    // not be offered at all.
    for (const char *name : {"ttyS10", "ttyS2", "ttyACM0", "ttyUSB1", "ttyUSB0", "ttyS0", "tty0", "ttyUSBx", "null"})
        dir.write(name, "");
    const std::string d = dir.path().toStdString();
    // Stands in for the UART probe, which plain files would fail.
    const auto anyUart = [](const std::string &) { return true; };
    EXPECT_EQ(serialPortCandidates(d, 99, anyUart),
              (std::vector<std::string>{d + "/ttyUSB0", d + "/ttyUSB1", d + "/ttyACM0", d + "/ttyS0", d + "/ttyS2",
                                        d + "/ttyS10"}));
    EXPECT_EQ(serialPortCandidates(d, 3, anyUart).size(), 3u);
    EXPECT_TRUE(serialPortCandidates(d + "/missing").empty());
    // A ttyS node without a UART behind it (here: a plain file) is left out; USB and ACM ports are always tried.
    EXPECT_EQ(serialPortCandidates(d), (std::vector<std::string>{d + "/ttyUSB0", d + "/ttyUSB1", d + "/ttyACM0"}));
}

}  // namespace
