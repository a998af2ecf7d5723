// Settings from "Wirestat.ini" in the current directory.
#pragma once

#include <cstdint>

#include "adapter_monitor.h"

inline constexpr const char* kWirestatIni = "./Wirestat.ini";

struct WirestatSettings {
    uint64_t ullMaxFileBytes = 20000 * 1024ull;  // [Settings] MaxFilesize, in KiB in the file
    double dDefaultMbpsLinkSpeed = 100;          // [Settings] Default_MbpsLinkSpeed
};

WirestatSettings ReadSettings(const char* pszIniFile);
// [Limits]: SrcDstAddrPercent, ConnectionPercent, DetailPercent.
ReportLimits ReadLimits(const char* pszIniFile);
