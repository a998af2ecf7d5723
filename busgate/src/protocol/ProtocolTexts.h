// Console texts of the protocol beside the driver's numbered messages.
#pragma once

inline constexpr const char* kInitialUpdateLine = "DoDrvSetInitialUpdate: Obj=%d, sts=%x\n";

// The driver's name under which a querying second instance collects object readings.
inline constexpr const char* kQueryDriverName = "BUSGATE_G";
