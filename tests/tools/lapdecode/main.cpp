// lapdecode: runs bytes through one lap-counter decoder and prints one line per event.
//   lapdecode --list
//   lapdecode --proto NAME [--armed] [--hex "8E 02 ..."]     (without --hex the bytes come from standard input)
//   lapdecode --proto NAME --build REQUEST                   (the request's bytes as upper-case hex pairs)

#include "DecoderCatalog.h"

#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

int Usage(const char *problem)
{
    std::fprintf(stderr,
                 "lapdecode: %s\n"
                 "usage: lapdecode --list\n"
                 "       lapdecode --proto NAME [--armed] [--hex \"HEX PAIRS\"]\n"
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

    auto session = protocol->create();
    if (build) {
        const QByteArray bytes = session->Build(request);
        if (!bytes.isEmpty())
            PrintLine(timing::HexPairs(bytes));
        return 0;
    }
    QByteArray input;
    if (hasHex && !timing::ParseHexPairs(hex, input))
        return Usage("--hex takes pairs of hexadecimal digits");
    if (armed)
        session->Arm();
    session->Output = PrintLine;
    if (hasHex)
        session->Feed(input);
    else
        FeedStandardInput(*session);
    return 0;
}
