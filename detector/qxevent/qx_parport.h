#pragma once

#include <cstdint>

namespace detector {

// The parallel port the detector samples: its status lines carry the receiver channels.
class QxParport {
public:
    virtual ~QxParport() = default;
    // 0 when the port can be used, -1 when not.
    virtual int qx_parport_init() = 0;
    virtual bool qx_parport_ready() const = 0;
    virtual std::uint8_t qx_parport_read_status() = 0;
    virtual void qx_parport_write_data(std::uint8_t value) = 0;
    virtual void qx_parport_stop() = 0;
};

// The first parallel port of this machine (data 0x378, status 0x379).
class SystemParport final : public QxParport {
public:
    int qx_parport_init() override;
    bool qx_parport_ready() const override { return ready_; }
    std::uint8_t qx_parport_read_status() override;
    void qx_parport_write_data(std::uint8_t value) override;
    void qx_parport_stop() override { ready_ = false; }

private:
    bool ready_ = false;
};

}  // namespace detector
