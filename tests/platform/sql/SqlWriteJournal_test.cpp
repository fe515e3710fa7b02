/*
 * Tests the journal's byte format by writing records with SqlJournalRecordBytes and reading them
 * back with ReadSqlJournal. A scan gives the records found with their positions, the number of
 * unreadable ones, the damaged stretches and where the records end. The tests cover the bound
 * value types, the older record form without a key, damage at chosen bytes, and a value type that
 * the reader refuses.
 */
#include "SqlWriteJournal.h"

#include "KolvarTest.h"

#include <QDataStream>
#include <QDateTime>

using namespace platform;

namespace {

SqlJournalRecord Lap(int car, qint64 seq)
{
    return {{{QStringLiteral("INSERT INTO lap (car) VALUES (:car)"), {{QStringLiteral(":car"), car}}}},
            QStringLiteral("run"),
            seq};
}

// The cars of the records found, in order.
QList<int> Cars(const SqlJournalScan &scan)
{
    QList<int> cars;
    // Takes only the first value of the first statement, which is all that Lap() puts in a record.
    for (const SqlJournalScan::Found &f : scan.found)
        cars << f.record.group.at(0).values.at(0).second.toInt();
    return cars;
}

// A record as an older program wrote it: no key, the mark "KQW1".
QByteArray UnkeyedRecord(const QString &sql, const QVariant &value)
{
    QByteArray payload;
    QDataStream p(&payload, QIODevice::WriteOnly);
    // The byte form of a QVariant depends on the stream version, so it is pinned; with another one
    // these bytes would no longer match the old records.
    p.setVersion(QDataStream::Qt_6_0);
    p << quint32(1) << sql << quint32(1) << QStringLiteral(":v") << value;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(0x4B515731) << quint32(payload.size());
    // Written raw because operator<< for a QByteArray would add a length of its own after the size
    // already written.
    out.writeRawData(payload.constData(), int(payload.size()));
    out << quint16(qChecksum(payload));
    return bytes;
}

}  // namespace

// Every kind of value a write binds comes back as it went, null or not, and an older program's records too.
TEST(WriteJournal, EveryKindOfBoundValueComesBackAsItWent)
{
    // Covers untyped and typed nulls, a number beyond 32 bits (2^40), and bytes with a zero
    // inside, whose length is given because a C string would end there.
    const QList<QVariant> values{QVariant(),
                                 QVariant(QMetaType::fromType<int>()),
                                 QVariant(QMetaType::fromType<QString>()),
                                 42,
                                 qint64(1) << 40,
                                 12.5,
                                 true,
                                 QStringLiteral("Piloto ñ 日本"),
                                 QString(),
                                 QByteArray("\0\1\2", 3),
                                 QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30))};
    SqlJournalRecord record{{}, QStringLiteral("a-run"), 7};
    for (int i = 0; i < values.size(); ++i)
        record.group.push_back({QStringLiteral("UPDATE t SET v = :v WHERE i = %1").arg(i), {{QStringLiteral(":v"), values[i]}}});
    const QByteArray bytes = SqlJournalRecordBytes(record) + UnkeyedRecord(QStringLiteral("DELETE FROM t"), 3) +
                             QByteArray(4096, '\0');
    const SqlJournalScan scan = ReadSqlJournal(bytes);
    ASSERT_EQ(scan.found.size(), 2u);
    EXPECT_EQ(scan.unreadable, 0);
    EXPECT_TRUE(scan.damaged.empty());
    // The end lies right after the last record: the 4096 zero bytes are room and count neither as
    // a record nor as damage.
    EXPECT_EQ(scan.end, bytes.size() - 4096);
    const SqlJournalRecord &read = scan.found[0].record;
    EXPECT_EQ(read.mark, QStringLiteral("a-run"));
    EXPECT_EQ(read.seq, 7);
    ASSERT_EQ(read.group.size(), record.group.size());
    for (std::size_t i = 0; i < read.group.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.group[i].sql, record.group[i].sql);
        const QVariant &v = read.group[i].values.at(0).second;
        // Type and null state are compared on their own because QVariant equality converts between
        // numeric types: an int 42 equals a qint64 42.
        EXPECT_EQ(v.metaType(), values[int(i)].metaType());
        EXPECT_EQ(v.isNull(), values[int(i)].isNull());
        EXPECT_EQ(v, values[int(i)]);
    }
    EXPECT_TRUE(scan.found[1].record.mark.isEmpty());
    EXPECT_EQ(scan.found[1].record.group.at(0).values.at(0).second, QVariant(3));
}

// Bytes that are not a whole record are stepped over to the next record; each write they held is counted once.
TEST(WriteJournal, DamageIsSteppedOverAndItsWritesCounted)
{
    const QByteArray a = SqlJournalRecordBytes(Lap(1, 1));
    const QByteArray b = SqlJournalRecordBytes(Lap(2, 2));
    const QByteArray c = SqlJournalRecordBytes(Lap(3, 3));
    const QByteArray room(1000, '\0');
    // Works on its own copy, so a, b and c stay whole for the other cases. XOR with a nonzero
    // value always changes the byte and keeps the length.
    const auto changed = [](QByteArray record, qsizetype at) {
        record[at] = char(record[at] ^ 0x5a);
        return record;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
        QList<int> cars;
        int unreadable;
    };
    // Zero bytes are room wherever they stand, so they add nothing to the count. Other bytes that
    // form no record count even without a mark: the 13 bytes of "not a journal" give 1. Two
    // damaged neighbours give 2, not one merged stretch, and a damaged size must not hide the
    // record that follows.
    const Case cases[] = {
        {"nothing but room", room, {}, 0},
        {"whole records and their room", a + b + c + room, {1, 2, 3}, 0},
        {"room cleared before the records left behind", room + b + c + room, {2, 3}, 0},
        {"a payload byte of the first record", changed(a, 20) + b + c + room, {2, 3}, 1},
        {"a payload byte of a middle record", a + changed(b, 30) + c + room, {1, 3}, 1},
        {"the checksum of the last record", a + b + changed(c, c.size() - 1) + room, {1, 2}, 1},
        {"the size of the first record", changed(a, 4) + b + c + room, {2, 3}, 1},
        {"the size of a middle record", a + changed(b, 7) + c + room, {1, 3}, 1},
        {"the mark of a middle record", a + changed(b, 0) + c + room, {1, 3}, 1},
        {"two records in a row", a + changed(b, 30) + changed(c, 30) + room, {1}, 2},
        {"a record cut short by the end of the file", a + b + c.left(c.size() / 2), {1, 2}, 1},
        {"a record cut short by the room after it", a + b.left(b.size() / 2) + room + c, {1, 3}, 1},
        {"garbage before the first record", QByteArray("not a journal") + a + b + c, {1, 2, 3}, 1},
        {"a mark and nothing more", a + QByteArray("KQW2"), {1}, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const SqlJournalScan scan = ReadSqlJournal(k.bytes);
        EXPECT_EQ(Cars(scan), k.cars);
        EXPECT_EQ(scan.unreadable, k.unreadable);
        EXPECT_EQ(scan.damaged.empty(), k.unreadable == 0);
        // Writing the record again must give exactly the bytes at the reported position, so
        // neither a shifted start nor a wrong size passes.
        for (const SqlJournalScan::Found &f : scan.found)
            EXPECT_EQ(k.bytes.mid(f.at, f.size), SqlJournalRecordBytes(f.record)) << "where it was found";
    }
}

// A value of a kind no write binds is not one of ours: a list nested deeper than the stack reaches must not be
// read.
TEST(WriteJournal, AValueOfAKindNoWriteBindsMakesItsRecordUnreadable)
{
    // Wraps the number 1 in 100 lists, one inside the other.
    QVariant nested = 1;
    for (int i = 0; i < 100; ++i)
        nested = QVariantList{nested};
    const SqlJournalRecord listed{{{QStringLiteral("UPDATE t SET v = :v"), {{QStringLiteral(":v"), nested}}}},
                                  QStringLiteral("run"),
                                  1};
    // The writer accepts such a value, so the refusal is the reader's. Car 4 behind it shows that
    // the scan goes on after the refused record.
    const SqlJournalScan scan = ReadSqlJournal(QByteArray(SqlJournalRecordBytes(listed) + SqlJournalRecordBytes(Lap(4, 2))));
    EXPECT_EQ(Cars(scan), QList<int>{4});
    EXPECT_EQ(scan.unreadable, 1);
}
