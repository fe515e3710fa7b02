#pragma once

#include "DecoderPort.h"
#include "FixedRecordDecoder.h"

#include <optional>

namespace timing {

// Kyosho IC Tag reader: 11-byte tag records without a time stamp, stamped with the PC's counter against the race
// start. Its port delivers on the serial reader's own thread, so its events run there.
// Records carry no marker and no checksum, so any 11 bytes would cut into a record. What the fields allow is
// checked: a tag identity that is neither all zero nor all one bits, and at least one hit. A record that fails
// is skipped by itself and cutting goes on at the next record, or at a burst that began inside it
// (FixedRecordDecoder::RealignPoint): the records behind it are real passings.
class TKyoshoDecoder : public FixedRecordDecoder {
public:
    static constexpr qsizetype RecordSize = 11;
    static constexpr char Acknowledge = '_';

    TKyoshoDecoder();

    static TLineSettings Line();
    void SetupPort(TDecoderPort *port);

    // Takes the time base and waits for the reader's acknowledgement, which takes it again.
    QByteArray StartCommand() override;
    QByteArray StopCommand() override;
    QByteArray BuildRequest(const QString &request) const override;

    bool WaitingStart = false;
    bool WaitingStop = false;
    // Counter reading of the race start; a monotonic counter, so that wall-clock steps do not change lap times.
    std::optional<qint64> TimeBase;

protected:
    QByteArray BeginChunk(const QByteArray &chunk) override;
    // Why a record cannot be a detection; empty when it can.
    QString Implausible(const QByteArray &record) const override;
    void ReportSkipped(const QByteArray &skipped, const QString &why) override;
    bool HandleRecord(const QByteArray &record) override;

private:
    qint32 ElapsedMs() const;

    QString previous_;  // transponder of the previous record of the same chunk
};

}  // namespace timing
