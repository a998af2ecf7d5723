/*
 * Builds the run's settings and report limits from the [Settings] and [Limits] sections of the
 * given ini file, passing each key's default to KrGetProfileInt or KrGetProfileDouble.
 */
#include "wirestat_settings.h"

#include "kr/KrProfile.h"

WirestatSettings ReadSettings(const char* pszIniFile) {
    WirestatSettings settings;
    const int nKiB = KrGetProfileInt("Settings", "MaxFilesize", 20000, pszIniFile);
    // MaxFilesize is in KiB: 20000 gives 20,480,000 bytes, while zero or a negative value gives 0.
    settings.ullMaxFileBytes = nKiB > 0 ? static_cast<uint64_t>(nKiB) * 1024 : 0;
    settings.dDefaultMbpsLinkSpeed =
        KrGetProfileDouble("Settings", "Default_MbpsLinkSpeed", 100, pszIniFile);
    return settings;
}

ReportLimits ReadLimits(const char* pszIniFile) {
    ReportLimits limits;
    limits.dSrcDstAddrPercent = KrGetProfileDouble("Limits", "SrcDstAddrPercent", 5, pszIniFile);
    limits.dConnectionPercent = KrGetProfileDouble("Limits", "ConnectionPercent", 2, pszIniFile);
    limits.dDetailPercent = KrGetProfileDouble("Limits", "DetailPercent", 1, pszIniFile);
    return limits;
}
