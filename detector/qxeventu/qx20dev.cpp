/*
 * Reads frames from a serial line held for exclusive use and decodes them into pings or samplings.
 * Bytes come from the pushback first, then from the buffer, and when both are empty from fill(),
 * which waits on the line and the stop signal together. A failed byte is passed up through the
 * word and long readers and becomes a read code in read(). Bytes put back after a bad header or a
 * cut frame let the next read find the following header.
 */
#include "qx20dev.h"

#include "StopSignal.h"
#include "qx20tx.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace detector {

namespace {

bool configure(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem lines, so a missing carrier is not taken for a hang-up.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both values at 0 a read returns at once; waiting and its time-out are left to poll in
    // fill().
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, B115200) != 0 || cfsetospeed(&tio, B115200) != 0)
        return false;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

// Null means that the path cannot be opened, is no terminal, is already locked or refuses the
// settings. TIOCEXCL turns away later opens, while flock finds a holder that took the same lock
// earlier. On success the device owns the descriptor and closes it in its destructor.
std::unique_ptr<Qx20Device> qx20dev_open(const std::string &devicePath, const Qx20DeviceOptions &options)
{
    const int fd = ::open(devicePath.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // No sharing: another reader would steal bytes from the frames.
    if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || !configure(fd)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<Qx20Device>(fd, options);
}

Qx20Device::~Qx20Device()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Call this with an empty buffer, as new bytes overwrite it from the start. The deadline is fixed
// once, so interrupted polls do not lengthen the wait.
Qx20Device::Byte Qx20Device::fill()
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(options_.byteTimeoutMs);
    const int stopFd = options_.stop ? options_.stop->fd() : -1;
    for (;;) {
        if (options_.stop && options_.stop->requested())
            return Byte::Stopped;
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        // A remainder of 0 still polls once without waiting, which picks up bytes that have
        // already arrived.
        if (left < 0)
            return Byte::Failed;
        pollfd fds[2] = {{fd_, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            return Byte::Failed;
        if (ready <= 0)
            continue;
        // A stop wins over data that arrives with it. Without a stop descriptor this entry is not
        // polled and its revents stays 0.
        if (fds[1].revents & POLLIN)
            return Byte::Stopped;
        // Hang-up and error go through read as well, so bytes still queued are delivered before
        // the failure shows.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n > 0) {
                begin_ = 0;
                end_ = static_cast<std::size_t>(n);
                return Byte::Ok;
            }
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                return Byte::Failed;  // hang-up or line error: the bridge is gone
        }
    }
}

Qx20Device::Byte Qx20Device::readByte(std::uint8_t &byte)
{
    // The pushback is a stack: the byte put back last is read first.
    if (pushed_ > 0) {
        byte = pushback_[--pushed_];
        return Byte::Ok;
    }
    if (begin_ == end_) {
        const Byte result = fill();
        if (result != Byte::Ok)
            return result;
    }
    byte = buffer_[begin_++];
    return Byte::Ok;
}

Qx20Device::Byte Qx20Device::readWord(std::uint16_t &word)
{
    std::uint8_t low = 0, high = 0;
    Byte result = readByte(low);
    if (result == Byte::Ok)
        result = readByte(high);
    // The low byte comes first: 0x34 then 0x12 gives 0x1234. After a failure the word is
    // incomplete, so callers must check the result before using it.
    word = static_cast<std::uint16_t>(low | (high << 8));
    return result;
}

Qx20Device::Byte Qx20Device::readLong(std::uint32_t &value)
{
    std::uint16_t low = 0, high = 0;
    Byte result = readWord(low);
    if (result == Byte::Ok)
        result = readWord(high);
    // The high word is widened before the shift, since a promoted 16-bit value shifted by 16 could
    // overflow int.
    value = static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16);
    return result;
}

int Qx20Device::readFailure(Byte byte)
{
    return byte == Byte::Stopped ? QX20_READ_STOPPED : QX20_READ_FAILED;
}

void Qx20Device::unread(std::uint8_t byte)
{
    if (pushed_ < pushback_.size())
        pushback_[pushed_++] = byte;
}

int Qx20Device::read(Qx20Sampling &record)
{
    std::uint16_t header = 0;
    if (Byte b = readWord(header); b != Byte::Ok)
        return readFailure(b);
    if (header != QX20_PING && header != QX20_SAMPLING) {
        // Keep the second byte: a stream entered in mid-frame falls into step at the next header.
        unread(static_cast<std::uint8_t>(header >> 8));
        // With one stray byte x ahead of a header made of L and H, this read takes x and L and
        // returns L, so the next read gets L and H.
        return QX20_BAD_HEADER;
    }
    // A count of 1000 becomes 4096 ms. The product is taken in 64 bits because 32 bits would
    // overflow from a count of 1048576.
    std::uint32_t count = 0;
    if (Byte b = readLong(count); b != Byte::Ok) {
        record.n_entries = 0;
        return readFailure(b);
    }
    // Device clock counts are 4.096 ms.
    record.time_ms = static_cast<std::uint32_t>(static_cast<std::uint64_t>(count) * 4096u / 1000u);
    if (header == QX20_PING) {
        record.n_entries = 0;
        return QX20_READ_PING;
    }
    return readSampling(record);
}

// Entry 0 stands for the start of the window and is not sent as a capture, so a good frame returns
// at least 1, even without captures.
int Qx20Device::readSampling(Qx20Sampling &record)
{
    record.time_us[0] = 0;
    record.n_entries = 1;
    // Starting at the lowest legal capture lets the order test below also reject values that would
    // take the subtraction under zero.
    std::uint16_t previous = QX20_CAPTURE_START;
    for (int captures = 0;; ++captures) {
        std::uint16_t capture = 0;
        if (Byte b = readWord(capture); b != Byte::Ok) {
            record.n_entries = 0;
            return readFailure(b);
        }
        if (capture == QX20_END)
            break;
        if (capture == QX20_PING || capture == QX20_SAMPLING) {
            // A frame cut short: its successor's header starts the next read.
            unread(static_cast<std::uint8_t>(capture >> 8));
            // Pushed last, the low byte is read back first, so the next readWord rebuilds the same
            // word.
            unread(static_cast<std::uint8_t>(capture & 0xFF));
            record.n_entries = 0;
            return QX20_FRAME_ERROR;
        }
        // Equal captures pass, falling ones do not. The count bounds a stream whose end mark got
        // lost.
        if (capture < previous || captures >= QX20_MAX_CAPTURES) {
            record.n_entries = 0;
            return QX20_FRAME_ERROR;
        }
        previous = capture;
        // Fractions of a microsecond are dropped. Once the entries are full, captures are still
        // read but not stored, so the stream stays in step up to the end mark.
        const std::uint32_t timeUs = (capture - QX20_CAPTURE_START) / QX20_TICKS_PER_US;
        // A capture in the same microsecond as the one before is a double edge: an interval of 0 belongs to no
        // transponder, and storing it twice would count every pair with it twice.
        if (record.n_entries < QX20_MAX_ENTRIES && timeUs != record.time_us[record.n_entries - 1])
            record.time_us[record.n_entries++] = timeUs;
    }
    qx20dev_count_pairs(record);
    return record.n_entries;
}

// Pairs each entry with the later ones, not just its neighbour, so a foreign pulse in between does
// not hide a period. Entries 0, 500 and 1100 give the intervals 500, 1100 and 600. The counters
// are zeroed first because the record is reused from frame to frame.
void qx20dev_count_pairs(Qx20Sampling &record)
{
    record.pairs.fill(0);
    const int n = record.n_entries;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const std::uint32_t interval = record.time_us[j] - record.time_us[i];
            // Entries only grow, so every later pair is longer than the longest band.
            if (interval > TX_MAX_PERIOD[0])
                break;
            if (const int tx = qx20tx_period_to_tx(interval))
                ++record.pairs[tx];
        }
    }
}

int qx20dev_read(Qx20Device *device, Qx20Sampling &record)
{
    return device ? device->read(record) : QX20_NO_DEVICE;
}

}  // namespace detector
