#include "SqlWriteJournal.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaType>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace platform {

namespace {

constexpr quint32 RecordMagic = 0x4B515732;         // "KQW2": a record with its key
constexpr quint32 UnkeyedRecordMagic = 0x4B515731;  // "KQW1"
constexpr QByteArrayView MarkPrefix("KQW");
constexpr qsizetype Header = 8;   // mark and size
constexpr qsizetype Trailer = 2;  // checksum
// A record larger than this is not one of ours.
constexpr quint32 MaxRecord = 64u << 20;

bool IsMark(QByteArrayView bytes, qsizetype at)
{
    if (bytes.size() - at < 4)
        return false;
    const quint32 magic = qFromBigEndian<quint32>(bytes.data() + at);
    return magic == RecordMagic || magic == UnkeyedRecordMagic;
}

// The kinds of value a statement binds. Anything else is not ours, and a container could nest deeper than the
// stack reaches.
bool BoundKind(quint32 type)
{
    switch (type) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::QChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return true;
    default:
        return false;
    }
}

// The key and statements of a payload that is read to its last byte; nothing when it is not one of ours.
std::optional<SqlJournalRecord> Payload(const QByteArray &payload, bool keyed)
{
    QDataStream p(payload);
    p.setVersion(QDataStream::Qt_6_0);
    SqlJournalRecord record;
    if (keyed)
        p >> record.mark >> record.seq;
    quint32 count = 0;
    p >> count;
    for (quint32 i = 0; i < count && p.status() == QDataStream::Ok; ++i) {
        SqlStatement s;
        quint32 values = 0;
        p >> s.sql >> values;
        for (quint32 v = 0; v < values && p.status() == QDataStream::Ok; ++v) {
            QString name;
            p >> name;
            const QByteArray type = p.device()->peek(4);
            if (type.size() == 4 && !BoundKind(qFromBigEndian<quint32>(type.constData())))
                return std::nullopt;
            QVariant value;
            p >> value;
            s.values.append({name, value});
        }
        record.group.push_back(std::move(s));
    }
    if (p.status() != QDataStream::Ok || !p.atEnd())
        return std::nullopt;
    return record;
}

// The whole record that starts at `at`, and its size; nothing when the bytes there are not one.
std::optional<SqlJournalRecord> RecordAt(QByteArrayView bytes, qsizetype at, qsizetype &size)
{
    if (!IsMark(bytes, at) || bytes.size() - at < Header + Trailer)
        return std::nullopt;
    const quint32 magic = qFromBigEndian<quint32>(bytes.data() + at);
    const quint32 length = qFromBigEndian<quint32>(bytes.data() + at + 4);
    if (length > MaxRecord || qint64(length) > bytes.size() - at - Header - Trailer)
        return std::nullopt;
    const QByteArrayView payload = bytes.sliced(at + Header, qsizetype(length));
    if (qFromBigEndian<quint16>(bytes.data() + at + Header + length) != qChecksum(payload))
        return std::nullopt;
    std::optional<SqlJournalRecord> record =
        Payload(QByteArray::fromRawData(payload.data(), payload.size()), magic == RecordMagic);
    if (record)
        size = Header + qsizetype(length) + Trailer;
    return record;
}

// The writes a stretch that is not a record held: none when it is all zeros, else one a record mark, at least one.
int LostIn(QByteArrayView stretch)
{
    if (std::all_of(stretch.begin(), stretch.end(), [](char c) { return c == '\0'; }))
        return 0;
    int marks = 0;
    for (qsizetype at = stretch.indexOf(MarkPrefix); at >= 0; at = stretch.indexOf(MarkPrefix, at + 1))
        marks += IsMark(stretch, at) ? 1 : 0;
    return std::max(marks, 1);
}

}  // namespace

QByteArray SqlJournalRecordBytes(const SqlJournalRecord &record)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << record.mark << record.seq << quint32(record.group.size());
        for (const SqlStatement &s : record.group) {
            out << s.sql << quint32(s.values.size());
            for (const auto &[name, value] : s.values)
                out << name << value;
        }
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << RecordMagic << quint32(payload.size());
    out.writeRawData(payload.constData(), int(payload.size()));
    out << quint16(qChecksum(payload));
    return bytes;
}

SqlJournalScan ReadSqlJournal(QByteArrayView bytes)
{
    SqlJournalScan scan;
    qsizetype at = 0;
    qsizetype stretch = -1;  // where the bytes that are not a record began
    const auto endStretch = [&](qsizetype end) {
        if (stretch < 0)
            return;
        if (const int lost = LostIn(bytes.sliced(stretch, end - stretch)); lost > 0) {
            scan.damaged.emplace_back(stretch, end);
            scan.unreadable += lost;
        }
        stretch = -1;
    };
    while (at < bytes.size()) {
        qsizetype size = 0;
        if (std::optional<SqlJournalRecord> record = RecordAt(bytes, at, size)) {
            endStretch(at);
            scan.found.push_back({std::move(*record), at, size});
            at += size;
            scan.end = at;
            continue;
        }
        if (stretch < 0)
            stretch = at;
        // A damaged size says nothing of where the next record starts: its mark does.
        at = bytes.indexOf(MarkPrefix, at + 1);
        if (at < 0)
            at = bytes.size();
    }
    endStretch(bytes.size());
    return scan;
}

}  // namespace platform
