// A station of the server served by one CAN controller, with the controller's eight stacks.
#pragma once

#include <cstdint>

#include "CanStack.h"

class CanStation {
public:
    // Trivial, like CanStack's.
    CanStation() = default;
    CanStation(int nStationNo, uint32_t ulPccNo)
        : m_nStationNo(nStationNo), m_ulPccNo(ulPccNo), m_aStacks{CanStack(1), CanStack(2),
                                                                  CanStack(3), CanStack(4),
                                                                  CanStack(5), CanStack(6),
                                                                  CanStack(7), CanStack(8)} {}

    int GetStationNo() const { return m_nStationNo; }
    uint32_t GetPccNo() const { return m_ulPccNo; }
    // nStackNo 1..8.
    CanStack& GetStack(int nStackNo) { return m_aStacks[nStackNo - 1]; }
    const CanStack& GetStack(int nStackNo) const { return m_aStacks[nStackNo - 1]; }

private:
    int m_nStationNo;
    uint32_t m_ulPccNo;
    CanStack m_aStacks[CanStack::CAN_STACKS];
};
