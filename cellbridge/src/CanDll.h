// The controller library as the driver calls it: every call prints its line first and is
// followed by a wait that gives the controller time to settle.
#pragma once

#include <cstdint>

class CanDll {
public:
    // nCallDelay: milliseconds to wait after StartStack, GetCellValues and Exit.
    explicit CanDll(int nCallDelay) : m_nCallDelay(nCallDelay) {}
    virtual ~CanDll() = default;

    // Each returns the library's result: 0 on success, an error number otherwise.
    virtual int Init(uint32_t ulPccNo);
    // The arrays hold the library's configuration and serial-number words; they are passed back
    // unchanged to SetConfigPassive.
    virtual int GetConfig(int32_t* panConfig, int32_t* panSerienNr, uint32_t ulPccNo);
    virtual int SetConfigPassive(const int32_t* panConfig, const int32_t* panSerienNr,
                                 uint32_t ulPccNo);
    virtual int StartStack(int iStackIdx, int iStackNo, uint32_t ulPccNo);
    virtual int GetCellValues(int iStackIdx, int iNumberOfCells, int32_t* paiUcell,
                              int32_t* paiFlags, uint32_t ulPccNo);
    virtual int Exit(uint32_t ulPccNo);

private:
    int m_nCallDelay;
};
