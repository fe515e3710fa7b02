// libFuzzer entry for ZIP archives: the input is listed and every entry read within a small limit.

#include "ZipArchive.h"

#include "FuzzInput.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = fuzz::InputFile(data, size, ".zip");
    try {
        for (const platform::ZipArchive::Entrada &entry : platform::ZipArchive::Contenido(file)) {
            try {
                const QByteArray bytes = platform::ZipArchive::Leer(file, entry.nombre, 1 << 20);
                if (bytes.size() > entry.tamano)
                    std::abort();
            } catch (const std::exception &) {
            }
        }
    } catch (const std::exception &) {
    }
    return 0;
}
