// GUID generation.
#pragma once

#include "platform/win_types.h"

namespace plat {

// Fills the GUID with a random version-4 GUID (RFC 4122 layout); false when the system's random
// source fails, leaving the GUID zero-filled.
bool CreateGuid(GUID& guid);

}  // namespace plat
