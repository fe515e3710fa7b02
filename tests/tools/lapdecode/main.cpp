// lapdecode: runs bytes through one lap-counter decoder and prints one line per event.
//   lapdecode --list
//   lapdecode --proto NAME [--armed] [--hex "8E 02 ..."]     (without --hex the bytes come from standard input)
//     In --hex, "|" ends a chunk and "~MS" ends one and lets MS milliseconds pass before the next: the decoder's
//     clock then stands still but for those pauses, so that a replayed delivery decodes the same every time.
//   lapdecode --proto NAME --build REQUEST                   (the request's bytes as upper-case hex pairs)

#include "DecoderCatalog.h"
#include "DecoderClock.h"

#include <QList>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

int Usage(const char *problem)
{
    std::fprintf(stderr,
                 "lapdecode: %s\n"
                 "usage: lapdecode --list\n"
                 "       lapdecode --proto NAME [--armed] [--hex \"HEX PAIRS [| or ~MS HEX PAIRS]...\"]\n"
                 "       lapdecode --proto NAME --build REQUEST\n",
                 problem);
    return 2;
}

void PrintLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// A clock that moves only when the replay says so, in microseconds.
class ReplayClock : public timing::TDecoderClock {
public:
    qint64 Counter() const override { return now_; }
    qint64 Frequency() const override { return 1000000; }
    void Pause(qint64 ms) { now_ += ms * 1000; }

private:
    qint64 now_ = 0;
};

struct Chunk {
    qint64 pauseMs = 0;  // before the chunk arrives
    QByteArray bytes;
};

// "HEX | HEX ~20 HEX": chunks, each after the pause before it. False on bad digits or a pause without its number.
bool ParseChunks(const QString &text, QList<Chunk> &chunks)
{
    chunks.clear();
    Chunk next;
    QString pairs;
    auto close = [&] {
        if (!timing::ParseHexPairs(pairs, next.bytes))
            return false;
        chunks << next;
        next = {};
        pairs.clear();
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'|') {
            if (!close())
                return false;
        } else if (text[i] == u'~') {
            if (!close())
                return false;
            qsizetype end = i + 1;
            while (end < text.size() && text[end].isDigit())
                ++end;
            if (end == i + 1)
                return false;
            next.pauseMs = text.mid(i + 1, end - i - 1).toLongLong();
            i = end - 1;
        } else {
            pairs += text[i];
        }
    }
    return close();
}

void FeedStandardInput(timing::DecoderSession &session)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            break;
        session.Feed(QByteArray(buffer, n));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QString proto, hex, request;
    bool armed = false, list = false, hasHex = false, build = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        auto value = [&](QString &into) {
            if (i + 1 >= argc)
                return false;
            into = QString::fromLocal8Bit(argv[++i]);
            return true;
        };
        if (arg == u"--list")
            list = true;
        else if (arg == u"--armed")
            armed = true;
        else if (arg == u"--proto") {
            if (!value(proto))
                return Usage("--proto needs a name");
        } else if (arg == u"--hex") {
            if (!value(hex))
                return Usage("--hex needs bytes");
            hasHex = true;
        } else if (arg == u"--build") {
            if (!value(request))
                return Usage("--build needs a request");
            build = true;
        } else {
            return Usage("unknown argument");
        }
    }
    if (list) {
        for (const timing::DecoderProtocol &p : timing::DecoderProtocols())
            PrintLine(p.name);
        return 0;
    }
    const timing::DecoderProtocol *protocol = timing::FindDecoderProtocol(proto);
    if (!protocol)
        return Usage(proto.isEmpty() ? "--proto is required" : "unknown protocol (see --list)");

    ReplayClock clock;  // outlives the session that reads it
    auto session = protocol->create();
    if (build) {
        const QByteArray bytes = session->Build(request);
        if (!bytes.isEmpty())
            PrintLine(timing::HexPairs(bytes));
        return 0;
    }
    QList<Chunk> chunks;
    if (hasHex && !ParseChunks(hex, chunks))
        return Usage("--hex takes pairs of hexadecimal digits, \"|\" and \"~MS\" between chunks");
    if (hasHex)
        session->Decoder().SetClock(&clock);
    if (armed)
        session->Arm();
    session->Output = PrintLine;
    if (!hasHex) {
        FeedStandardInput(*session);
        return 0;
    }
    for (const Chunk &chunk : chunks) {
        clock.Pause(chunk.pauseMs);
        if (!chunk.bytes.isEmpty())
            session->Feed(chunk.bytes);
    }
    return 0;
}
