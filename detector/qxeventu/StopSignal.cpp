/*
 * Pairs an atomic flag with an eventfd, so a single request is seen both by requested() and by a
 * poll on the descriptor.
 */
#include "StopSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace detector {

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void StopSignal::request()
{
    requested_.store(true);
    if (fd_ >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
    }
}

void StopSignal::clear()
{
    requested_.store(false);
    if (fd_ >= 0) {
        std::uint64_t value = 0;
        // One read zeroes the counter, however many requests were added.
        [[maybe_unused]] ssize_t n = ::read(fd_, &value, sizeof value);
    }
}

}  // namespace detector
