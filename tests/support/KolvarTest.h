/*
 * Makes GoogleTest failure messages show Qt strings, byte arrays, lists and variants as text,
 * through overloads in the global namespace beside Qt's own types, where argument-dependent lookup
 * finds them.
 */
#pragma once

// GoogleTest with readable output for Qt values: include this instead of <gtest/gtest.h>.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// Hex keeps zero and unprintable bytes visible: "a" and a zero byte print as QByteArray(61 00).
inline void PrintTo(const QByteArray &b, std::ostream *os) { *os << "QByteArray(" << b.toHex(' ').toStdString() << ')'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    *os << '}';
}
inline void PrintTo(const QVariant &v, std::ostream *os) { *os << "QVariant(" << v.toString().toStdString() << ')'; }
inline std::ostream &operator<<(std::ostream &os, const QString &s) { return os << s.toStdString(); }
