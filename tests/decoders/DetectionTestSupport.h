/*
 * Shared helpers for the decoder tests: byte strings with embedded zeros, a clock moved by hand, a
 * recorder that turns decoder events into text lines, and a runner for the command line tool.
 * Events and tool output both end up as string lists, so a test can compare a whole sequence at
 * once.
 */
#pragma once

#include "DecoderClock.h"
#include "uDecoderProtocol.h"

#include <QProcess>
#include <QStringList>

#include "KolvarTest.h"

namespace detectiontest {

// A byte string literal that may hold NUL bytes.
template <size_t N>
QByteArray Bytes(const char (&literal)[N])
{
    // N counts the literal's closing NUL as well: "\0A" has N = 3 and gives 2 bytes.
    return QByteArray(literal, qsizetype(N - 1));
}

// A performance counter driven by hand, in microseconds.
class FakeClock : public timing::TDecoderClock {
public:
    qint64 Counter() const override { return now; }
    qint64 Frequency() const override { return 1000000; }
    // One millisecond is 1000 ticks at the frequency above.
    void AdvanceMs(qint64 ms) { now += ms * 1000; }
    qint64 now = 1000000000;
};

// Everything a decoder reported through its base events, as text.
struct Recorder {
    QStringList lines;
    // The handlers keep a pointer to this recorder, so it must stay in place for as long as the
    // decoder can raise events.
    void Attach(timing::TDecoder &d)
    {
        d.OnMessage = [this](timing::TDecoder &, const QString &text, timing::MessageKind kind) {
            lines << (kind == timing::MessageKind::Error ? QStringLiteral("error ") : QStringLiteral("message ")) +
                         text;
        };
        d.OnDetection = [this](timing::TDecoder &, const timing::TDetection &p) {
            lines << QStringLiteral("passing %1 %2 tag=%3 hits=%4 level=%5 battery=%6")
                         .arg(p.Transponder)
                         .arg(p.TimeMs)
                         .arg(p.Tag)
                         .arg(p.Hits)
                         .arg(p.Level)
                         .arg(p.Battery);
        };
        d.OnValue = [this](timing::TDecoder &, qint32 value, double number) {
            // Twelve significant digits, enough to tell small fractions of a day apart.
            lines << QStringLiteral("value %1 %2").arg(value).arg(number, 0, 'g', 12);
        };
        d.OnClockReset = [this](timing::TDecoder &, qint32 value) { lines << QStringLiteral("clock %1").arg(value); };
        d.OnLog = [this](int level, const QString &text) { lines << QStringLiteral("log %1 %2").arg(level).arg(text); };
    }
};

// Runs the decoding tool; gives its standard output lines (and fails the test on a non-zero exit).
inline QStringList RunLapdecode(const QStringList &arguments, const QByteArray &input = {}, int *exitCode = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(LAPDECODE_PATH), arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "lapdecode did not start";
        return {};
    }
    process.write(input);
    // Ends the tool's standard input, so that it does not wait for more bytes.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    // A caller that passes exitCode judges it itself; otherwise a non-zero code fails the test and
    // shows the tool's error text.
    if (exitCode)
        *exitCode = process.exitCode();
    else
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return out.split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace detectiontest
