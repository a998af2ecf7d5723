// The double-click rule of the two lists: a left double click runs the list's move command only
// when the position of the last right-button press inside the list (the origin before the first
// one) lies over an item of the list.
#pragma once

#include <functional>

class DoubleClickGate {
public:
    // A right-button press at (nX, nY) in the list's client coordinates.
    void RecordRightPress(int nX, int nY);

    int RecordedX() const { return _nX; }
    int RecordedY() const { return _nY; }

    // fnIsOverItem answers the list's hit test for a position; the recorded one is asked.
    bool AllowsDoubleClick(const std::function<bool(int nX, int nY)>& fnIsOverItem) const;

private:
    int _nX = 0;
    int _nY = 0;
};
