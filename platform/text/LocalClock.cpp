#include "LocalClock.h"

#include <utility>

namespace platform {

RelojLocal::RelojLocal(Fuente utc) : utc_(std::move(utc)) {}

QDateTime RelojLocal::Ahora()
{
    const qint64 ms = utc_();
    // Floored: a minute before the epoch starts at its own first millisecond too.
    const qint64 minuto = ms >= 0 ? ms / 60000 : -((-ms + 59999) / 60000);
    if (!leido_ || minuto != minuto_) {
        desfase_ = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
        minuto_ = minuto;
        leido_ = true;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, desfase_);
}

QDateTime AhoraLocal()
{
    thread_local RelojLocal reloj;
    return reloj.Ahora();
}

}  // namespace platform
