/*
 * Sends the start, stop and check requests while the socket is active; a good result means the
 * request was written, not that the device has answered.
 */
#include "uKolvarLanDecoder.h"

namespace timing {

bool TKolvarLanDecoder::Start()
{
    if (!SocketActive())
        return false;
    Socket->Write(BuildRequest(QStringLiteral("start")));
    return true;
}

bool TKolvarLanDecoder::Stop()
{
    if (!SocketActive())
        return false;
    Socket->Write(BuildRequest(QStringLiteral("stop")));
    return true;
}

int TKolvarLanDecoder::CheckConnection()
{
    if (!SocketActive())
        return -3;
    Socket->Write(BuildRequest(QStringLiteral("check")));
    return 0;
}

}  // namespace timing
