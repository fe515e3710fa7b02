#pragma once

#include "uDecoderProtocol.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

namespace timing {

class RecordingPort;

// One lap-counter protocol (or variant) wired to a uniform text output: the decoding tool, the tests' tables,
// the benchmark and the fuzz targets all drive decoders through it. Each event becomes one line:
//   passing tx=<text> ms=<n> hits=<n> strength=<n>   (fields the protocol lacks print as "-")
//   start <value> | value <number> | message <text> | error <text>
// Control characters in texts print as \t, \r, \n or \xNN.
class DecoderSession {
public:
    virtual ~DecoderSession();

    TDecoder &Decoder() { return *decoder_; }
    // Puts the decoder in its started state (what the race start does), before any byte is fed.
    void Arm() { arm_(); }
    void Feed(const QByteArray &chunk) { feed_(chunk); }
    // Bytes of a request ("start", "stop", ...); empty when the protocol has none.
    QByteArray Build(const QString &request) const { return decoder_->BuildRequest(request); }

    std::function<void(const QString &line)> Output;

protected:
    friend struct DecoderProtocol;
    std::unique_ptr<TDecoder> decoder_;
    std::unique_ptr<RecordingPort> port_;
    std::function<void()> arm_;
    std::function<void(const QByteArray &)> feed_;
};

struct DecoderProtocol {
    QString name;  // lower-case short name
    QString title;
    std::function<std::unique_ptr<DecoderSession>()> create;
    QByteArray sample;  // a typical stream of the device, decoded by an armed session
};

// Every protocol and variant, in a fixed order.
const QList<DecoderProtocol> &DecoderProtocols();
const DecoderProtocol *FindDecoderProtocol(const QString &name);

// Helpers for the output lines.
QString PrintableText(const QString &text);
QString HexPairs(const QByteArray &bytes);
// Reads "8E 02 0a" (blanks optional between pairs); false when the text is not pairs of hex digits.
bool ParseHexPairs(const QString &text, QByteArray &bytes);

}  // namespace timing
