#include "uQuinx.h"

namespace timing {

TQuinx::~TQuinx()
{
    TQuinx::Disconnect();
}

}  // namespace timing
