/*
 * Translates stored port names into Linux device paths and lists the serial devices a scan may
 * try. The listing collects matching directory entries per family, sorts each family by number and
 * then fills the result in family order. The UART test is applied to the ttyS family alone, since
 * it has to open each node.
 */
#include "SerialPorts.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace detector {

namespace {

bool allDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

std::string serialDevicePath(const std::string &portName)
{
    std::string_view name = portName;
    if (name.starts_with("\\\\.\\"))
        name.remove_prefix(4);
    // The prefix test comes first because substr(3) throws on a shorter name. Six digits at most
    // keep stol within range. COM3 becomes /dev/ttyS2, while COM0 falls through and is returned as
    // given.
    if (startsWithNoCase(name, "COM") && allDigits(name.substr(3)) && name.size() <= 3 + 6) {
        const long number = std::stol(std::string(name.substr(3)));
        if (number >= 1)
            return "/dev/ttyS" + std::to_string(number - 1);
    }
    return portName;
}

bool hasSerialHardware(const std::string &devicePath)
{
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the controlling terminal.
    const int fd = ::open(devicePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    serial_struct info{};
    const bool uart = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return uart;
}

std::vector<std::string> serialPortCandidates(const std::string &deviceDir, std::size_t limit,
                                              const std::function<bool(const std::string &)> &isUart)
{
    static constexpr std::string_view families[] = {"ttyUSB", "ttyACM", "ttyS"};
    std::vector<std::pair<long, std::string>> found[std::size(families)];
    // A directory that cannot be opened gives an empty list, not an error.
    if (DIR *dir = opendir(deviceDir.c_str())) {
        while (dirent *entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            for (std::size_t f = 0; f < std::size(families); ++f) {
                if (name.starts_with(families[f]) && allDigits(name.substr(families[f].size()))
                    && name.size() - families[f].size() <= 6) {
                    found[f].emplace_back(std::stol(std::string(name.substr(families[f].size()))),
                                          deviceDir + "/" + std::string(name));
                    break;
                }
            }
        }
        closedir(dir);
    }
    std::vector<std::string> ports;
    for (std::size_t f = 0; f < std::size(families); ++f) {
        // Pairs compare by number first, so ttyUSB2 comes before ttyUSB10, which sorting by text
        // would reverse.
        std::sort(found[f].begin(), found[f].end());
        const bool uartFamily = families[f] == "ttyS";
        // The limit is tested before isUart, so no further node is probed once the list is full.
        for (auto &entry : found[f])
            if (ports.size() < limit && (!uartFamily || isUart(entry.second)))
                ports.push_back(std::move(entry.second));
    }
    return ports;
}

}  // namespace detector
