// Texts of system error codes.
#pragma once

#include "kr/KrString.h"

// The system's text for the error code, or "Error code = 0x%8.8x (%d)" for a code the system does
// not know.
KrString KrGetSystemErrorText(int nError);
