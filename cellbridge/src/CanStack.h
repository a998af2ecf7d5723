// One stack of a CAN controller as the driver sees it: its cells, the objects they feed and what
// was last published.
#pragma once

#include <cstdint>

class CanStack {
public:
    static constexpr int CAN_STACKS = 8;
    static constexpr int CAN_CELLS = 180;
    // The value every cell takes when its stack could not be read.
    static constexpr int32_t CAN_READ_FAILED = 0x8000;

    // One row of the cell table; cells count from 1.
    struct CellTable {
        int32_t lValue;        // as last read
        int32_t lLastValue;    // as last published, -1 before the first publication
        uint16_t usObjNo;      // object that receives the value, 0 = none
        uint16_t usFlagObjNo;  // object that receives the flag word, 0 = none
    };

    // Trivial, so that arrays of stations can be moved bytewise; the members are set by the
    // other constructor before use.
    CanStack() = default;
    // Stack nStackNo (1..8) with no objects; traces "CanStack::CanStack()".
    explicit CanStack(int nStackNo);

    int GetStackNo() const { return m_nStackNo; }
    uint16_t GetErrObjNo() const { return m_usErrObjNo; }
    void SetErrObjNo(uint16_t usObjNo) { m_usErrObjNo = usObjNo; }
    // Highest cell with a value object; 0 = the stack is not polled.
    int GetMaxCellNo() const { return m_nMaxCellNo; }

    // nCellNo 1..180.
    const CellTable& GetCell(int nCellNo) const { return m_aCellTable[nCellNo - 1]; }
    void SetValueObj(int nCellNo, uint16_t usObjNo);
    void SetFlagObj(int nCellNo, uint16_t usObjNo) {
        m_aCellTable[nCellNo - 1].usFlagObjNo = usObjNo;
    }

    // Takes the values of cells 1..cCells as read.
    void SetValues(const int32_t* plValues, int cCells);
    // Every cell takes CAN_READ_FAILED.
    void MarkReadFailed();
    // True when the cell has a value object and a value that differs from the one published
    // last; the value then counts as published.
    bool TakeChange(int nCellNo);

private:
    int m_nStackNo;
    uint16_t m_usErrObjNo;
    int m_nMaxCellNo;
    CellTable m_aCellTable[CAN_CELLS];
};
