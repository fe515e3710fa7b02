#pragma once

#include "DecoderPort.h"
#include "RecordSilence.h"
#include "uDecoderProtocol.h"

namespace timing {

// Shared part of the lap counters on a 38400 baud line whose binary records start with their length and whose
// time base comes from a synchronising record after the start (Robitronic, Qelm): StartCommand arms and waits for
// the synchronisation, StopCommand disarms, everything received while disarmed is dropped, and a partial record
// left over a silence is dropped (RecordSilence).
class SyncedRecordDecoder : public TDecoder {
public:
    static TLineSettings Line();
    // Sets the port's name and line; disarms.
    void SetupPort(TDecoderPort *port, const QString &portName);
    QByteArray StartCommand() override;
    QByteArray StopCommand() override;

    bool Synced = false;
    bool Armed = false;
    quint32 TimeBase = 0;  // device clock (ms) of the synchronisation

protected:
    enum class Step { Consumed, Wait };

    explicit SyncedRecordDecoder(const char *routine) : routine_(routine) {}

    void ParseChunk(const QByteArray &chunk) override;
    // Looks for the synchronisation at the front of Buffer (at least 5 bytes); sets Synced and TimeBase.
    virtual Step Synchronise() = 0;
    // Handles (or steps over) what starts a synchronised Buffer (at least 5 bytes).
    virtual Step ParseRecord() = 0;
    // Called by StartCommand and SetupPort: a new synchronisation is awaited.
    virtual void Restart() {}

    const char *Routine() const { return routine_; }

private:
    const char *routine_;
    RecordSilence silence_;
};

}  // namespace timing
