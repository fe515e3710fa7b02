// libFuzzer entry for the readers of time texts: the race files' and lap listings' (TextoATiempo) and the session
// lap files' (HoraSesion). A text gives a time no longer than any race, or an error.

#include "VueltasSesion.h"
#include "uGlobalTiempo.h"

#include "FuzzInput.h"

#include <exception>

namespace {

void CheckTime(double days)
{
    const qint64 ms = timing::TiempoAMs(days);
    if (ms < 0 || ms > manager::MaxTiempoMs)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    try {
        CheckTime(timing::TextoATiempo(text));
    } catch (const std::exception &) {
    }
    try {
        CheckTime(manager::HoraSesion(text));
    } catch (const std::exception &) {
    }
    return 0;
}
