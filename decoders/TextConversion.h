#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace timing {

// Strict conversions for device texts: the whole text must be the number, else platform::EConvertError.

// Decimal with an optional sign, 32-bit.
qint32 StrictInt(const QString &text);
qint32 StrictInt(QByteArrayView text);
// Decimal with an optional sign, 32-bit; `fallback` when the text is not a number.
qint32 IntOrDefault(const QString &text, qint32 fallback = 0);
// Hexadecimal digits of either case, no sign, at most `bits` bits (up to 64).
quint64 StrictHex(const QString &text, int bits);
quint64 StrictHex(QByteArrayView text, int bits);
// Two hexadecimal digits, or `fallback`.
qint32 HexPairOrDefault(QByteArrayView text, qint32 fallback = 0);

// Latin-1 view of device bytes: one character per byte, so positions count bytes.
inline QString DeviceText(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

// Milliseconds as a fraction of a day (the race clock's unit).
inline double MsToDays(double ms) { return ms / 86400000.0; }

}  // namespace timing
