// The telegram layout is shared with the stations' side of the bus: linkcore/telegram.h. This
// name stays only for the tests that still include it.
#pragma once

#include "linkcore/telegram.h"
