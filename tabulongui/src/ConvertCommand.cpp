/*
 * Checks the dialog's file text against the chosen direction and builds Tabulon's parameters, as
 * one display text and as an argument vector. Both forms take their switches from Switches, so
 * they list the same ones in the same order.
 */
#include "ConvertCommand.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "TabulonGuiStrings.h"

namespace {

// Compares svEnd with the tail of svText byte by byte, case folded; the cast to unsigned char
// keeps non-ASCII bytes valid for tolower. "DATA.DBF" matches ".dbf".
bool EndsWithNoCase(std::string_view svText, std::string_view svEnd) {
    if (svText.size() < svEnd.size()) return false;
    return std::equal(svEnd.begin(), svEnd.end(), svText.end() - svEnd.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

// The switches in the order Tabulon's usage text and the parameter string name them.
std::vector<std::string> Switches(const CTabulonGuiValues& values) {
    std::vector<std::string> switches;
    if (values.m_bRecursive) switches.emplace_back("/r");
    if (values.m_bPreserveDeleted) switches.emplace_back("/preserve-deleted");
    if (values.m_bTrim) switches.emplace_back("/t");
    if (values.m_bLeaveOpen) switches.emplace_back("/wait");
    return switches;
}

}  // namespace

int CheckFileExtension(const CTabulonGuiValues& values) {
    // Every direction other than DBF to XML is checked as XML to DBF.
    if (values.m_nDirection == kDirectionDbfToXml)
        return EndsWithNoCase(values.m_strFile, ".dbf") ? 0 : IDS_ONLY_DBF_TO_XML;
    return EndsWithNoCase(values.m_strFile, ".dbf.xml") ? 0 : IDS_ONLY_DBFXML_TO_DBF;
}

std::string TabulonParameters(const CTabulonGuiValues& values) {
    std::string strParams = " \"" + values.m_strFile + "\"";
    for (const std::string& sw : Switches(values)) strParams += " " + sw;
    return strParams;
}

std::vector<std::string> TabulonArguments(const CTabulonGuiValues& values) {
    std::vector<std::string> args{values.m_strFile};
    for (std::string& sw : Switches(values)) args.push_back(std::move(sw));
    return args;
}
