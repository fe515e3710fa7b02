/*
 * Reaches the parallel port through the platform's port calls; init probes the status port alone,
 * and ready_ keeps that answer until a stop clears it.
 */
#include "qx_parport.h"

#include "ParallelPort.h"

namespace detector {

namespace {

constexpr short DATA_PORT = 0x378;
constexpr short STATUS_PORT = 0x379;

}  // namespace

int SystemParport::qx_parport_init()
{
    ready_ = platform::ParallelPortPresent(STATUS_PORT);
    return ready_ ? 0 : -1;
}

std::uint8_t SystemParport::qx_parport_read_status()
{
    return static_cast<std::uint8_t>(platform::Inp32(STATUS_PORT));
}

void SystemParport::qx_parport_write_data(std::uint8_t value) { platform::Out32(DATA_PORT, value); }

}  // namespace detector
