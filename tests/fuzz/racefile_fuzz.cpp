// libFuzzer entry for the timing program's readers of race files and race lap files: the input is read as a race
// file into a definition without a drivers table, then as the lap file of that definition.

#include "uConfig.h"
#include "uListaVueltas.h"

#include "FuzzInput.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = fuzz::InputFile(data, size, ".rcf");
    timing::TConfiguracion config;
    try {
        config.LeerFicheroCarrera(file, false);
    } catch (const std::exception &) {
    }
    timing::TListaVueltas laps;
    try {
        laps.CargarListado(file, config);
        timing::TListaVueltas::RelojFinalListado(file);
    } catch (const std::exception &) {
    }
    laps.Clear();
    return 0;
}
