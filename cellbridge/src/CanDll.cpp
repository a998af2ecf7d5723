/*
 * Wraps each call of the controller library in a method that prints the call's name, forwards it
 * to the library function of the same name in the global namespace, waits, and returns the
 * library's result unchanged. StartStack and GetCellValues also print their arguments and the
 * error number. Init, GetConfig and SetConfigPassive wait fixed times, while StartStack,
 * GetCellValues and Exit wait the delay given to the constructor.
 */
#include "CanDll.h"

#include <cstdio>

#include "platform/clock.h"
#include "quadlib/quadlib.h"

namespace {

// Fixed waits in milliseconds after the three start-up calls; the constructor's delay does not
// change them.
constexpr uint32_t kInitWait = 500;
constexpr uint32_t kGetConfigWait = 500;
constexpr uint32_t kSetConfigWait = 1000;

// The console shows the progress before the program sleeps.
void Wait(int nMilliseconds) {
    std::fflush(stdout);
    // A delay of zero or less skips the sleep, so a negative configured delay means no pause at
    // all.
    if (nMilliseconds > 0) plat::SleepMs(static_cast<uint32_t>(nMilliseconds));
}

// The arrays' addresses as the line shows them: their low 32 bits.
int AddressText(const void* pv) { return static_cast<int>(reinterpret_cast<uintptr_t>(pv)); }

}  // namespace

int CanDll::Init(uint32_t ulPccNo) {
    std::printf("\n\nInit");
    const int nError = ::Init(ulPccNo);
    Wait(kInitWait);
    return nError;
}

int CanDll::GetConfig(int32_t* panConfig, int32_t* panSerienNr, uint32_t ulPccNo) {
    std::printf("\n\nGetConfig:");
    const int nError = ::GetConfig(panConfig, panSerienNr, ulPccNo);
    Wait(kGetConfigWait);
    return nError;
}

int CanDll::SetConfigPassive(const int32_t* panConfig, const int32_t* panSerienNr,
                             uint32_t ulPccNo) {
    std::printf("\n\nSetConfig");
    const int nError = ::SetConfigPassive(panConfig, panSerienNr, ulPccNo);
    Wait(kSetConfigWait);
    return nError;
}

int CanDll::StartStack(int iStackIdx, int iStackNo, uint32_t ulPccNo) {
    std::printf("\n\nStartStack StackIdx=%d StackNo=%d PccNo=%d", iStackIdx, iStackNo,
                static_cast<int>(ulPccNo));
    const int nError = ::StartStack(iStackIdx, iStackNo, ulPccNo);
    std::printf("  nError=%d", nError);
    // A failed start gets a row of asterisks after its error number so that it stands out in the
    // console output.
    if (nError != 0) {
        std::printf(
            "\n*****************************************************************************");
    }
    // The wait follows success and failure alike, so each stack start costs at least the call
    // delay.
    Wait(m_nCallDelay);
    return nError;
}

int CanDll::GetCellValues(int iStackIdx, int iNumberOfCells, int32_t* paiUcell, int32_t* paiFlags,
                          uint32_t ulPccNo) {
    std::printf("\nGetCellValues iStackIdx=%d iNumberOfCells=%d paiUcell=%d paiFlags=%d ulPccNo=%d",
                iStackIdx, iNumberOfCells, AddressText(paiUcell), AddressText(paiFlags),
                static_cast<int>(ulPccNo));
    const int nError = ::GetCellValues(iStackIdx, iNumberOfCells, paiUcell, paiFlags, ulPccNo);
    std::printf("  nError=%d", nError);
    Wait(m_nCallDelay);
    return nError;
}

int CanDll::Exit(uint32_t ulPccNo) {
    std::printf("\n\nExit");
    const int nError = ::Exit(ulPccNo);
    Wait(m_nCallDelay);
    return nError;
}
