#pragma once

#include "qx20tx.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace detectortest {

// Builds the bridge's byte stream: little-endian words, ping and sampling frames.
class BridgeFrames {
public:
    static constexpr std::uint16_t CAPTURE_START = 23535;
    // Pulses start this far into the window, so that no pulse pairs with the window start.
    static constexpr std::uint32_t FIRST_PULSE_US = 50;

    static QByteArray ping(std::uint32_t count)
    {
        QByteArray out;
        word(out, 0x1111);
        longWord(out, count);
        return out;
    }

    static QByteArray sampling(std::uint32_t count, const std::vector<std::uint16_t> &captures = {})
    {
        QByteArray out;
        word(out, 0x3333);
        longWord(out, count);
        for (std::uint16_t capture : captures)
            word(out, capture);
        word(out, 0x4444);
        return out;
    }

    static std::uint16_t captureAt(std::uint32_t us) { return static_cast<std::uint16_t>(CAPTURE_START + us * 6); }

    // `pulses` pulses `periodUs` apart: pulses - 1 pairs in the period's band.
    static std::vector<std::uint16_t> pulseTrain(std::uint32_t periodUs, int pulses)
    {
        std::vector<std::uint16_t> captures;
        for (int i = 0; i < pulses; ++i)
            captures.push_back(captureAt(FIRST_PULSE_US + periodUs * static_cast<std::uint32_t>(i)));
        return captures;
    }

    // A transponder seen plainly: as many pulses at its nominal period as the window holds.
    static std::vector<std::uint16_t> transponder(int t)
    {
        const std::uint32_t period = detector::TX_NOM_PERIOD[t - 1];
        return pulseTrain(period, static_cast<int>((detector::QX20_WINDOW_US - FIRST_PULSE_US) / period) + 1);
    }

    // The frame time in ms of a device clock count (4.096 ms units).
    static std::uint32_t msOf(std::uint32_t count)
    {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(count) * 4096 / 1000);
    }

private:
    static void word(QByteArray &out, std::uint16_t value)
    {
        out.append(static_cast<char>(value & 0xFF));
        out.append(static_cast<char>(value >> 8));
    }
    static void longWord(QByteArray &out, std::uint32_t value)
    {
        word(out, static_cast<std::uint16_t>(value & 0xFFFF));
        word(out, static_cast<std::uint16_t>(value >> 16));
    }
};

}  // namespace detectortest
