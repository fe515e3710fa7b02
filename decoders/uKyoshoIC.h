#pragma once

#include "DecoderPort.h"
#include "FixedRecordDecoder.h"

#include <optional>

namespace timing {

// Kyosho IC Tag reader: 11-byte tag records without a time stamp, stamped with the PC's counter against the race
// start. Its port delivers on the serial reader's own thread, so its events run there.
// Records carry no marker and no checksum, so any 11 bytes would cut into a record, and bytes shifted by one still
// read as a passing. The reader sends each record whole, in one burst, which puts the cut back on a boundary
// (FixedRecordDecoder::Boundaries::WholeBursts). What the fields allow is checked too: a tag identity that is
// neither all zero nor all one bits, and at least one hit; a record that fails is skipped by itself.
class TKyoshoDecoder : public FixedRecordDecoder {
public:
    static constexpr qsizetype RecordSize = 11;
    static constexpr char Acknowledge = '_';
    static constexpr qint32 BaudRate = 38400;
    // A record on the line: 11 bytes of 10 bits (start, 8 data, stop), 2.9 ms, rounded up.
    static constexpr qint64 RecordLineMs = (RecordSize * 10 * 1000 + BaudRate - 1) / BaudRate;
    // What the delivery may add between two parts of one burst: a USB serial adapter holds bytes back for its
    // latency timer (16 ms by default on common chips) and a USB frame (1 ms); the reader thread of a busy PC wakes
    // late (parts of one write were seen over 20 ms apart with the cores oversubscribed). A fragment dropped too
    // soon costs a real passing; one kept too long can only join a burst that follows it that closely.
    static constexpr qint64 DeliveryMarginMs = 47;
    // A partial record that waited longer was not completed by its burst: its other bytes were lost.
    static constexpr qint64 FragmentLifeMs = RecordLineMs + DeliveryMarginMs;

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
