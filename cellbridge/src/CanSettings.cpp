/*
 * Reads the driver's settings from one section of the given profile file: scan cycle, call delay,
 * data path, and the numbered pairs of station and controller numbers. ReadSettings fills the
 * members that the getters later hand out, so it must run before them. GetStationNos and GetPccNos
 * return copies of the two lists as KrAnything, in the same order, one entry per station. The
 * error-object names are read on demand for each station and stack.
 */
#include "CanSettings.h"

#include <cstdio>

#include "CanErrorHandler.h"
#include "kr/KrProfile.h"

namespace {

constexpr const char* kSection = "CellbridgeSettings";
// Default that marks a missing key; a key holding -1 therefore reads as missing too.
constexpr int kNoNumber = -1;
// The number the warning about too many stations names (the index at which reading stops in
// the established text; 30 stations are taken).
constexpr int kStationLimitText = 32;

KrAnything ListOf(const KrDynArray<int32_t>& alValues) {
    KrAnything list;
    for (int n = 0; n < alValues.GetCount(); ++n) list.AddLong(alValues.GetAt(n));
    return list;
}

}  // namespace

CanSettings::CanSettings(CanErrorHandler& rErrorHandler, const char* pszIniFile)
    : m_pErrorHandler(&rErrorHandler), m_strIniFile(pszIniFile) {}

KrAnything CanSettings::GetStationNos() const { return ListOf(m_alStationNos); }

KrAnything CanSettings::GetPccNos() const { return ListOf(m_alPccNos); }

// Every setting read by this class comes from the same section and file; the default applies when
// the key is absent.
int CanSettings::ReadInt(const char* pszKey, int nDefault) const {
    return KrGetProfileInt(kSection, pszKey, nDefault, m_strIniFile);
}

void CanSettings::ReadSettings() {
    m_nScanCycle = ReadInt("ScanCycle", 1000);
    m_nCallDelay = ReadInt("CallDelay", 500);
    m_strDoPath = KrGetProfileString(kSection, "DoPath", "", m_strIniFile);
    if (m_strDoPath.IsEmpty()) {
        m_pErrorHandler->InternalError("No valid DoPath found in Tessera2000.ini", CAN_FILE,
                                       __LINE__);
        std::fprintf(stderr, "Cellbridge: no DoPath in section [%s] of %s\n", kSection,
                     m_strIniFile.GetCharPtr());
        // Without a data path, reading stops here: the scan cycle and call delay are set, but both
        // station lists stay empty.
        return;
    }

    int nIndex = 1;
    int nStationNo = ReadInt(KrString("StationNo%d", nIndex), kNoNumber);
    int nPccNo = ReadInt(KrString("PccNo%d", nIndex), kNoNumber);
    // A missing first pair is reported, and the loop below does not run, so no stations are
    // configured.
    if (nStationNo == kNoNumber || nPccNo == kNoNumber) {
        m_pErrorHandler->InternalError("No valid StationNo / PccNo found in Tessera2000.ini",
                                       CAN_FILE, __LINE__);
        std::fprintf(stderr, "Cellbridge: no StationNo1 with PccNo1 in section [%s] of %s\n",
                     kSection, m_strIniFile.GetCharPtr());
    }
    // Pairs are read as StationNo1/PccNo1, StationNo2/PccNo2 and so on, until either key of a pair
    // is missing; a gap therefore ends the list even when later pairs exist.
    while (nStationNo != kNoNumber && nPccNo != kNoNumber) {
        // Indexes above CAN_MAX_STATIONS are not added; the warning is reported once and reading
        // stops.
        if (nIndex > CAN_MAX_STATIONS) {
            m_pErrorHandler->InternalError(
                KrString("Warning: Number of stations exceeds %d, skipping futher stations",
                         kStationLimitText),
                CAN_FILE, __LINE__);
            break;
        }
        m_alStationNos.Add(nStationNo);
        m_alPccNos.Add(nPccNo);
        ++nIndex;
        nStationNo = ReadInt(KrString("StationNo%d", nIndex), kNoNumber);
        nPccNo = ReadInt(KrString("PccNo%d", nIndex), kNoNumber);
    }
    std::printf("\n\nSettings: ScanCycle = %d, DoPath = %s,\n\tstations %d", m_nScanCycle,
                m_strDoPath.GetCharPtr(), m_alStationNos.GetCount());
}

KrString CanSettings::GetErrObjName(int nStationNo, int nStackNo) const {
    // Station 5, stack 2 gives the key "ErrObj_Sttn5_Stack2"; an absent key yields an empty name.
    KrString strKey("ErrObj_Sttn%d", nStationNo);
    strKey += KrString("_Stack%d", nStackNo);
    return KrGetProfileString(kSection, strKey, "", m_strIniFile);
}
