#pragma once

// The local date and time of now at the cost of reading the clock: asked whole of the time zone, every reading
// makes the C library look at the zone's file again.

#include <QDateTime>

#include <functional>

namespace platform {

// Now as QDateTime::currentDateTime gives it, with the local offset from UTC fixed in it. The offset is asked of
// the time zone at the first reading of each minute: a zone changes its offset on a whole minute only.
class RelojLocal {
public:
    using Fuente = std::function<qint64()>;  // milliseconds since the epoch, UTC

    explicit RelojLocal(Fuente utc = &QDateTime::currentMSecsSinceEpoch);

    QDateTime Ahora();

private:
    Fuente utc_;
    qint64 minuto_ = 0;  // the UTC minute the offset was asked in
    int desfase_ = 0;     // seconds ahead of UTC
    bool leido_ = false;
};

// Now in local time, from the calling thread's own RelojLocal.
QDateTime AhoraLocal();

}  // namespace platform
