/*
 * Remembers the last right-press position and asks a hit-test callback whether that position lies
 * over an item.
 */
#include "DoubleClickGate.h"

void DoubleClickGate::RecordRightPress(int nX, int nY) {
    _nX = nX;
    _nY = nY;
}

bool DoubleClickGate::AllowsDoubleClick(
    const std::function<bool(int nX, int nY)>& fnIsOverItem) const {
    return fnIsOverItem && fnIsOverItem(_nX, _nY);
}
