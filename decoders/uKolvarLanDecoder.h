#pragma once

#include "uRicinoDecoder.h"

namespace timing {

// The suite's own lap counter on the network: RiCino decoding, commands over the race window's TCP connection.
class TKolvarLanDecoder : public TRicinoDecoder {
public:
    bool Start() override;
    bool Stop() override;
    // Sends the check and returns at once: the answer arrives as an 'A' frame (OnReadyToStart). Gives -3 when
    // nothing could be sent, else 0.
    int CheckConnection() override;

    TDecoderPort *Socket = nullptr;
};

}  // namespace timing
