/*
 * Reads a comma-separated serial description into line settings, checking each value by itself so
 * that one bad value does not affect the others.
 */
#include "DecoderPort.h"

#include <QStringList>

namespace timing {

QString ParseLineDescription(const QString &description, TLineSettings &line)
{
    // For "COM3,abc,9,e" the baud rate is no number and 9 is outside 5 to 8, so both settings stay
    // as passed in; only parity changes, to Even, and "COM3" is returned.
    const QStringList parts = description.split(u',');
    bool ok = false;
    if (parts.size() > 1) {
        const int baud = parts[1].trimmed().toInt(&ok);
        if (ok && baud > 0)
            line.BaudRate = baud;
    }
    if (parts.size() > 2) {
        const int bits = parts[2].trimmed().toInt(&ok);
        if (ok && bits >= 5 && bits <= 8)
            line.DataBits = bits;
    }
    if (parts.size() > 3) {
        const QString p = parts[3].trimmed().toUpper();
        if (p == u"N")
            line.ParityMode = Parity::None;
        else if (p == u"E")
            line.ParityMode = Parity::Even;
        else if (p == u"O")
            line.ParityMode = Parity::Odd;
        else if (p == u"M")
            line.ParityMode = Parity::Mark;
        else if (p == u"S")
            line.ParityMode = Parity::Space;
    }
    if (parts.size() > 4) {
        const QString s = parts[4].trimmed();
        if (s == u"1" || s == u"2")
            line.StopBits = s.toInt();
    }
    return parts.value(0).trimmed();
}

}  // namespace timing
