// What the filter controls hold when the object list is built, and the type buttons' ranges.
#pragma once

#include <cstdint>
#include <string>

struct ObjectFilter {
    bool bMaskOn = false;       // "String": use the text mask
    std::string strMask;        // the mask as typed; used in upper case
    bool bRecordedOnly = true;  // "Recorded Objects"
    // The selected entries of the three drop-downs; an empty text selects nothing.
    std::string strTechGroup;
    std::string strStation;
    std::string strSection;
    // The type buttons: MP types 0 to 15, PO 16 and 17, PV 20 to 30, SO 18.
    bool bMP = true;
    bool bPO = true;
    bool bPV = true;
    bool bSO = true;
};

// True when an object of type ulType lies in the range of a checked type button. Types 19 and 31
// and above lie in none.
bool MatchesTypeButtons(uint32_t ulType, const ObjectFilter& filter);
