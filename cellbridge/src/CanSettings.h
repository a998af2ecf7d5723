// The driver's settings: section "CellbridgeSettings" of Tessera2000.ini in the TESSERA directory.
#pragma once

#include <cstdint>

#include "kr/KrAnything.h"
#include "kr/KrDynArray.h"
#include "kr/KrString.h"

class CanErrorHandler;

class CanSettings {
public:
    // pszIniFile: the settings file; the error handler must outlive the settings.
    CanSettings(CanErrorHandler& rErrorHandler, const char* pszIniFile);
    virtual ~CanSettings() = default;
    CanSettings(const CanSettings&) = delete;
    CanSettings& operator=(const CanSettings&) = delete;

    // Milliseconds to wait after each polling cycle.
    virtual int GetScanCycle() const { return m_nScanCycle; }
    // Milliseconds to wait after each StartStack, GetCellValues and Exit call.
    virtual int GetCallDelay() const { return m_nCallDelay; }
    virtual KrString GetDoPath() const { return m_strDoPath; }
    // Station numbers and the numbers of their controllers, pair by pair.
    virtual KrAnything GetStationNos() const;
    virtual KrAnything GetPccNos() const;
    // Reads the section; an empty DoPath, a missing first station pair and more stations than
    // the driver serves are reported as internal errors and the settings keep what was read.
    virtual void ReadSettings();

    // Name of the error object of a station's stack, "" when none is set.
    KrString GetErrObjName(int nStationNo, int nStackNo) const;

    static constexpr int CAN_MAX_STATIONS = 30;

private:
    int ReadInt(const char* pszKey, int nDefault) const;

    CanErrorHandler* m_pErrorHandler;
    KrString m_strIniFile;
    int m_nScanCycle = 1000;
    int m_nCallDelay = 500;
    KrString m_strDoPath;
    KrDynArray<int32_t> m_alStationNos;
    KrDynArray<int32_t> m_alPccNos;
};
