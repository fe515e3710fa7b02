#pragma once

#include <functional>
#include <string>
#include <vector>

namespace detector {

// The device to open for a stored port name: a device path as it is; "COMn" (also as "\\.\COMn") is /dev/ttyS<n-1>.
std::string serialDevicePath(const std::string &portName);

// True when a /dev/ttyS* node has a UART behind it. Linux creates many such nodes without one; each would cost a
// scan two read time-outs.
bool hasSerialHardware(const std::string &devicePath);

// The serial ports a bridge may sit on, in scan order: /dev/ttyUSB*, /dev/ttyACM*, then the /dev/ttyS* that
// `isUart` accepts, each family by number, at most `limit` of them.
std::vector<std::string> serialPortCandidates(const std::string &deviceDir = "/dev", std::size_t limit = 99,
                                              const std::function<bool(const std::string &)> &isUart = hasSerialHardware);

}  // namespace detector
