/*
 * Maps each control number of the dialog to its widget's object name and its tooltip, using one
 * constant table searched from the top. ControlName and ControlTooltip both go through Find, which
 * returns the first row with a matching number. A number that has no row gives an empty name or a
 * null tooltip. Rows with a null tooltip, such as the two quantity fields, Save settings and End,
 * make ControlTooltip return null, so callers can skip setting a tooltip for them.
 */
#include "SampexControls.h"

#include <iterator>

namespace {

// One row of the table: the control number, its name spelled like the enumerator, and its tooltip
// or null.
struct ControlText {
    SampexControl id;
    const char* pszName;
    const char* pszTooltip;
};

// Order does not matter to the lookup, but a number listed twice would only ever yield its first
// row.
constexpr ControlText kControls[] = {
    {IDC_SAMPLING, "IDC_SAMPLING", "Sampling"},
    {IDC_OBJECT_LIST, "IDC_OBJECT_LIST", "List of the available Objects"},
    {IDC_SOURCE, "IDC_SOURCE", "Source directory"},
    {IDC_SOURCE_SELECT, "IDC_SOURCE_SELECT", "Source directory dialog box"},
    {IDC_TARGET, "IDC_TARGET", "Select destination table"},
    {IDC_TARGET_SELECT, "IDC_TARGET_SELECT", "Destination table dialog box"},
    {IDC_DO_SELECT, "IDC_DO_SELECT", "Project dialog box"},
    {IDC_WRITE, "IDC_WRITE", "Start converting"},
    {IDC_DO_FILE, "IDC_DO_FILE", "Select project (*.do)"},
    {IDC_STOP_RECORDS, "IDC_STOP_RECORDS", "Filter: stop records"},
    {IDC_PATTERN_LIST, "IDC_PATTERN_LIST", "List of selected items"},
    {IDC_PATTERN_LOAD, "IDC_PATTERN_LOAD", "Load filter pattern"},
    {IDC_PATTERN_SAVE, "IDC_PATTERN_SAVE", "Save filter pattern"},
    {IDC_PATTERN_QUANTITY, "IDC_PATTERN_QUANTITY", nullptr},
    {IDC_TO_OBJECTS, "IDC_TO_OBJECTS", "Remove selected objects"},
    {IDC_TO_PATTERN, "IDC_TO_PATTERN", "Add selected objects"},
    {IDC_PATTERN_ADD, "IDC_PATTERN_ADD", "Add filter pattern"},
    {IDC_OBJECT_QUANTITY, "IDC_OBJECT_QUANTITY", nullptr},
    {IDC_TECH_GROUP, "IDC_TECH_GROUP", "Filter: Select technology group"},
    {IDC_STATION, "IDC_STATION", "Filter: Select Vantic Station"},
    {IDC_SECTION, "IDC_SECTION", "Filter: Select section"},
    {IDC_BROWSE_MP, "IDC_BROWSE_MP", "Filter: measuring points"},
    {IDC_BROWSE_PO, "IDC_BROWSE_PO", "Filter: process objects"},
    {IDC_BROWSE_PV, "IDC_BROWSE_PV", "Filter: process variables"},
    {IDC_BROWSE_SO, "IDC_BROWSE_SO", "Filter: system objects"},
    {IDC_PATTERN_CLEAR, "IDC_PATTERN_CLEAR", "Clear filter pattern"},
    {IDC_RECORDED, "IDC_RECORDED", "Filter: recorded objects"},
    {IDC_WILDCARD, "IDC_WILDCARD", "Filter: Use string mask"},
    {IDC_CONNECT, "IDC_CONNECT", "Connect to NEXA"},
    {IDC_FILTER_WILDCARD, "IDC_FILTER_WILDCARD", "Filter: Entry field for string mask"},
    {IDC_SAVE_SETTINGS, "IDC_SAVE_SETTINGS", nullptr},
    {IDC_END, "IDC_END", nullptr},
    {IDC_UNDEF_STATUS, "IDC_UNDEF_STATUS", "Filter: status \"undefined\""},
};

// Linear scan over the table; null when no row carries the number.
const ControlText* Find(SampexControl id) {
    for (const ControlText& control : kControls) {
        if (control.id == id) return &control;
    }
    return nullptr;
}

}  // namespace

const char* ControlName(SampexControl id) {
    const ControlText* pControl = Find(id);
    // An unknown number yields an empty string, never null.
    return pControl != nullptr ? pControl->pszName : "";
}

const char* ControlTooltip(SampexControl id) {
    const ControlText* pControl = Find(id);
    // Null means no tooltip; Name in the layout code tests for it before calling setToolTip.
    return pControl != nullptr ? pControl->pszTooltip : nullptr;
}
