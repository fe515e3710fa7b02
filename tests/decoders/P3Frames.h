#pragma once

// AMB P3 records as a decoder sends them, for tests.

#include <QByteArray>

namespace p3test {

// Little-endian bytes of a number.
inline QByteArray Le(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i));
    return out;
}

inline QByteArray Field(quint8 type, const QByteArray &value)
{
    return QByteArray(1, char(type)) + char(value.size()) + value;
}

// A received record with 1-byte field lengths, escaped as a decoder sends it.
inline QByteArray Record(quint16 tor, const QByteArray &fields)
{
    const QByteArray content = QByteArray::fromHex("02000000000000") + Le(tor, 2) + fields;
    QByteArray out("\x8E");
    for (char c : content) {
        if (quint8(c) >= 0x8D && quint8(c) <= 0x8F)
            out += char(0x8D) + QByteArray(1, char(quint8(c) + 0x20));
        else
            out += c;
    }
    return out + "\x8F";
}

inline QByteArray StartReply(quint64 clockUs)
{
    return Record(0x24, Field(0x01, Le(clockUs, 8)) + Field(0x81, Le(0x12345678, 4)));
}

inline QByteArray Passing(qint32 transponder, quint64 clockUs, quint16 flags = 0)
{
    return Record(0x01, Field(0x03, Le(quint32(transponder), 4)) + Field(0x04, Le(clockUs, 8)) +
                            Field(0x05, Le(90, 2)) + Field(0x06, Le(4, 2)) + Field(0x08, Le(flags, 2)) +
                            Field(0x30, Le(123, 2)));
}

}  // namespace p3test
