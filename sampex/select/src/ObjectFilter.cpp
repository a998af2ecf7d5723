/*
 * Maps an object type to its type button and returns whether that button is checked.
 */
#include "ObjectFilter.h"

bool MatchesTypeButtons(uint32_t ulType, const ObjectFilter& filter) {
    if (ulType <= 15) return filter.bMP;
    if (ulType == 16 || ulType == 17) return filter.bPO;
    if (ulType == 18) return filter.bSO;
    if (ulType >= 20 && ulType <= 30) return filter.bPV;
    return false;
}
