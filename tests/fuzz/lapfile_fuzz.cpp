// libFuzzer entry for session lap files and the lap lines of a followed race: the input is read as a file in the
// lap window's file view, then its lines come as the race's state (the first half) and one frame each (the rest).
// Neither may crash, and no lap may give the grid more rows than a race can hold.

#include "LapSession.h"
#include "TextFile.h"

#include "FuzzInput.h"

#include <exception>

namespace {

struct NoView : viewer::LapSessionView {};

void CheckRows(const viewer::LapSession &session)
{
    if (session.FilasRejilla() > manager::MaxNumeroVuelta + 1)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    NoView view;
    {
        viewer::LapSession file(view);
        try {
            file.AbrirFichero(fuzz::InputFile(data, size, ".dat"));
        } catch (const std::exception &) {
        }
        CheckRows(file);
    }
    const QStringList lines = platform::SplitTextLines(platform::DecodeText(fuzz::Bytes(data, size)));
    viewer::LapSession followed(view);
    followed.modo = viewer::LapSession::Kolvar;
    const qsizetype half = lines.size() / 2;
    try {
        followed.Estado(QString(), {}, lines.mid(0, half));
    } catch (const std::exception &) {
    }
    for (qsizetype i = half; i < lines.size(); ++i) {
        try {
            followed.Vuelta(lines[i]);
        } catch (const std::exception &) {
        }
    }
    CheckRows(followed);
    return 0;
}
