#pragma once

#include <string>
#include <vector>

namespace detector {

// The device to open for a stored port name: a device path as it is; "COMn" (also as "\\.\COMn") is /dev/ttyS<n-1>.
std::string serialDevicePath(const std::string &portName);

// The serial ports a bridge may sit on, in scan order: /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*, each by number,
// at most `limit` of them.
std::vector<std::string> serialPortCandidates(const std::string &deviceDir = "/dev", std::size_t limit = 99);

}  // namespace detector
