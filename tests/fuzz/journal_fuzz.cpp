// libFuzzer entry for the reader of the write queue's journal: any bytes as a journal file. The reader must never
// crash, and must read every whole record among them: a known record put at a place the first byte chooses is
// found there, unless a whole record found before it covers it. What it finds lies in order inside the bytes.

#include "SqlWriteJournal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

void CheckScan(const platform::SqlJournalScan &scan, qsizetype size)
{
    qint64 after = 0;
    for (const platform::SqlJournalScan::Found &f : scan.found) {
        Check(f.at >= after && f.size > 0 && f.at + f.size <= size);
        after = f.at + f.size;
    }
    Check(scan.end == (scan.found.empty() ? 0 : after));
    Check(scan.unreadable >= qsizetype(scan.damaged.size()));
    for (const auto &[from, to] : scan.damaged)
        Check(from >= 0 && from < to && to <= size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    CheckScan(platform::ReadSqlJournal(input), input.size());
    if (size == 0)
        return 0;

    static const QByteArray known = platform::SqlJournalRecordBytes(
        {{{QStringLiteral("INSERT INTO VUELTA (vuelta) VALUES (:vuelta)"), {{QStringLiteral(":vuelta"), 7}}}},
         QStringLiteral("fuzz"),
         1});
    const QByteArrayView rest = input.sliced(1);
    const qsizetype at = qsizetype(data[0]) * rest.size() / 255;
    QByteArray bytes;
    bytes.reserve(rest.size() + known.size());
    bytes.append(rest.first(at));
    bytes.append(known);
    bytes.append(rest.sliced(at));
    const platform::SqlJournalScan scan = platform::ReadSqlJournal(bytes);
    CheckScan(scan, bytes.size());
    bool found = false;
    for (const platform::SqlJournalScan::Found &f : scan.found)
        found = found || (f.at == at && f.size == known.size()) || (f.at < at && f.at + f.size > at);
    Check(found);
    return 0;
}
