/*
 * Maintains a stack's cell table. The constructor starts every cell with no objects and a last
 * published value of -1. SetValueObj and SetFlagObj map cells to objects, SetValues or
 * MarkReadFailed fill the cells after each read, and TakeChange then decides cell by cell what
 * gets published.
 */
#include "CanStack.h"

#include "kr/KrDebugOutput.h"

CanStack::CanStack(int nStackNo) : m_nStackNo(nStackNo), m_usErrObjNo(0), m_nMaxCellNo(0) {
    _DebugOutput("CanStack::CanStack()");
    for (CellTable& cell : m_aCellTable) cell = CellTable{0, -1, 0, 0};
}

void CanStack::SetValueObj(int nCellNo, uint16_t usObjNo) {
    m_aCellTable[nCellNo - 1].usObjNo = usObjNo;
    if (nCellNo > m_nMaxCellNo) m_nMaxCellNo = nCellNo;
}

void CanStack::SetValues(const int32_t* plValues, int cCells) {
    for (int n = 0; n < cCells; ++n) m_aCellTable[n].lValue = plValues[n];
}

void CanStack::MarkReadFailed() {
    for (CellTable& cell : m_aCellTable) cell.lValue = CAN_READ_FAILED;
}

bool CanStack::TakeChange(int nCellNo) {
    CellTable& cell = m_aCellTable[nCellNo - 1];
    // A cell that reads -1 before any publication counts as unchanged.
    if (cell.usObjNo == 0 || cell.lValue == cell.lLastValue) return false;
    cell.lLastValue = cell.lValue;
    return true;
}
