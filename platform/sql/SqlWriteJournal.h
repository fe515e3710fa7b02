#pragma once

// The records of the write queue's journal, as bytes. A record is its mark ("KQW2"; "KQW1" for one of an older
// program, without key), the size of what follows, that payload (the key and the group's statements) and its
// checksum, the numbers big-endian. Free of files and databases, so that any bytes can be fed to the reader.

#include "SqlQuery.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>
#include <vector>

namespace platform {

// One journaled write: a group of statements stored together, keyed by the run that journaled it and its number
// in that run (no mark in a record of an older program).
struct SqlJournalRecord {
    std::vector<SqlStatement> group;
    QString mark;
    qint64 seq = 0;
};

// What the reader found in a journal's bytes.
struct SqlJournalScan {
    struct Found {
        SqlJournalRecord record;
        qint64 at = 0;    // where its record starts
        qint64 size = 0;  // the record's bytes
    };
    std::vector<Found> found;  // every whole record, in the file's order
    // Stretches of bytes that are neither a whole record nor zeros (the room taken ahead and cleared room are
    // zeros): damage, or a record cut short. [start, end) each.
    std::vector<std::pair<qint64, qint64>> damaged;
    int unreadable = 0;  // writes lost in the damaged stretches: one a record mark they hold, at least one each
    qint64 end = 0;      // where the last whole record ends
};

// The bytes of a record.
QByteArray SqlJournalRecordBytes(const SqlJournalRecord &record);

// Every whole record of a journal, stepping over the bytes that are not one to the next record mark. A value of a
// kind no write binds (a container, a type of the program's own) makes its record unreadable.
SqlJournalScan ReadSqlJournal(QByteArrayView bytes);

}  // namespace platform
