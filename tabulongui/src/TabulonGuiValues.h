// The values of the dialog's controls, as the dialog takes them before acting and shows them after.
#pragma once

#include <string>

// Direction of the conversion, as the radio group numbers it.
inline constexpr int kDirectionDbfToXml = 0;
inline constexpr int kDirectionXmlToDbf = 1;

struct CTabulonGuiValues {
    std::string m_strFile;  // the combo box's text: a file, a pattern or a directory pattern
    int m_nDirection = kDirectionDbfToXml;
    bool m_bRecursive = false;
    bool m_bPreserveDeleted = false;
    bool m_bTrim = false;
    bool m_bLeaveOpen = false;  // "Leave output windows open": Tabulon waits for a key at the end
};
