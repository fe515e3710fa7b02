#pragma once

#include "uDecoderProtocol.h"

namespace timing {

// Shared part of the CR LF line decoders that drop everything while not armed (DCD TimeR, Parsi): chunks are
// queued only while armed, and a CR stays noted across the LF that ends its line.
class ArmedLineDecoder : public TDecoder {
public:
    void ProcessData(const QByteArray &chunk) override;

    bool Armed = false;
    bool PrevCR = false;

protected:
    explicit ArmedLineDecoder(const char *routine) : routine_(routine) {}

    void ParseChunk(const QByteArray &chunk) override;
    // One line, CR LF included.
    virtual void HandleLine(const QByteArray &line) = 0;

private:
    const char *routine_;
};

}  // namespace timing
