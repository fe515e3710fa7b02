// libFuzzer entry for track design files: the input is read as a design file and drawn with its path, fitted to a
// small picture.

#include "TrackDesign.h"

#include "FuzzInput.h"

#include <QGuiApplication>

#include <exception>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The tile pictures are drawn with a painter.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    designer::TrackDesign design;
    try {
        design.LoadFromFile(fuzz::InputFile(data, size, ".rcp"));
    } catch (const std::exception &) {
    }
    QImage picture(200, 200, QImage::Format_ARGB32_Premultiplied);
    try {
        design.RenderToBitmap(picture, true, true, 1);
    } catch (const std::exception &) {
    }
    return 0;
}
