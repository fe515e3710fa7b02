// libFuzzer entry for the results service's logon reply: any bytes give the user id, token and features, or an
// error; never a crash.

#include "uLiveApi.h"

#include "FuzzInput.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        manager::LeerRespuestaLogon(fuzz::Bytes(data, size));
    } catch (const std::exception &) {
    }
    return 0;
}
