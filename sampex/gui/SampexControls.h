// The dialog's controls: their numbers, the object names tests and the picture find them by,
// and the tooltip each one shows (the string of the same number).
#pragma once

enum SampexControl : int {
    IDC_SAMPLING = 1000,
    IDC_OBJECT_LIST = 1001,
    IDC_SOURCE = 1002,
    IDC_SOURCE_SELECT = 1003,
    IDC_TARGET = 1004,
    IDC_TARGET_SELECT = 1005,
    IDC_DO_SELECT = 1006,
    IDC_WRITE = 1007,
    IDC_DO_FILE = 1008,
    IDC_STOP_RECORDS = 1010,
    IDC_PATTERN_LIST = 1011,
    IDC_PATTERN_LOAD = 1012,
    IDC_PATTERN_SAVE = 1013,
    IDC_PATTERN_QUANTITY = 1014,
    IDC_TO_OBJECTS = 1015,
    IDC_TO_PATTERN = 1016,
    IDC_PATTERN_ADD = 1017,
    IDC_OBJECT_QUANTITY = 1018,
    IDC_TECH_GROUP = 1021,
    IDC_STATION = 1022,
    IDC_SECTION = 1023,
    IDC_BROWSE_MP = 1025,
    IDC_BROWSE_PO = 1026,
    IDC_BROWSE_PV = 1027,
    IDC_BROWSE_SO = 1028,
    IDC_PATTERN_CLEAR = 1030,
    IDC_RECORDED = 1032,
    IDC_WILDCARD = 1033,
    IDC_CONNECT = 1034,
    IDC_FILTER_WILDCARD = 1035,
    IDC_SAVE_SETTINGS = 1036,
    IDC_END = 1037,
    IDC_UNDEF_STATUS = 1039,
};

// "IDC_WRITE" for IDC_WRITE; the object name of the control's widget.
const char* ControlName(SampexControl id);

// The tooltip of the control, null for the controls without one.
const char* ControlTooltip(SampexControl id);
