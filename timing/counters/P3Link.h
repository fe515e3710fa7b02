#pragma once

#include "P3Protocol.h"
#include "uP3Decoder.h"

namespace timing {

// The AMB P3 decoder as the network lap counters use it: the TCP stream and the discovery datagrams, the three
// requests (in buffers of the decoder's request size), and its events with the status and version values.
class TP3Link : public TP3Protocol {
public:
    TP3Link();

    void ProcessText(const QByteArray &bytes) override { Decoder.ProcessText(bytes); }
    void ProcessBytes(const QByteArray &datagram) override { Decoder.ProcessBytes(datagram); }
    QByteArray StartRace() override;
    QByteArray GetVersionInfo() override { return TP3Decoder::VersionInfoRequest(); }
    QByteArray GetNetworkInfo() override { return TP3Decoder::NetworkInfoRequest(); }

    TP3Decoder Decoder;
};

}  // namespace timing
