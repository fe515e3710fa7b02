#pragma once

#include "DecoderPort.h"

#include <QList>

#include <functional>

namespace timing {

// A port without a device: keeps what is written and answers exchanges from a script. Used where commands are
// only shown (the decoding tool) and by tests.
class RecordingPort : public TDecoderPort {
public:
    explicit RecordingPort(bool open = true) : open_(open) {}

    void Configure(const QString &name, const TLineSettings &line) override;
    QString Name() const override { return name_; }
    void Open() override { open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    void Write(const QByteArray &bytes) override;
    QByteArray ReadReply(int waitMs, qint64 maxBytes) override;
    void WaitForData(int waitMs) override;

    QByteArray Written;
    QByteArray Replies;                       // what the device "answers", read by ReadReply
    std::function<void(int waitMs)> OnWait;  // called by WaitForData (tests feed replies from it)
    TLineSettings LineUsed;
    bool FailWrites = false;

private:
    QString name_;
    bool open_;
};

}  // namespace timing
