/*
 * Sends the start, stop and check requests over Socket and turns the outcome of each write into
 * the result.
 */
#include "uKolvarLanDecoder.h"

namespace timing {

bool TKolvarLanDecoder::Start()
{
    return WriteRequest(Socket, QStringLiteral("start"));
}

bool TKolvarLanDecoder::Stop()
{
    return WriteRequest(Socket, QStringLiteral("stop"));
}

int TKolvarLanDecoder::CheckConnection()
{
    return WriteRequest(Socket, QStringLiteral("check")) ? 0 : -3;
}

}  // namespace timing
