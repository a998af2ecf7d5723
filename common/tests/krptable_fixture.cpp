// The event-shaped table class and the fixture of the table layer tests.
#include "krptable_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// Declares the EVENTS table in the given layout: the name first, then the fields, then the tags.
// Each member keeps the same field name in every layout, so a file in any of these layouts maps
// onto the same members. Older declares no VALNEW, declares USERNAME at width 20 instead of 32,
// and adds COMMENT.
void EventRecord::Exchange(KrpTableInfo* pinfo, EventLayout layout) {
    KrpTableName(pinfo, "EVENTS");
    // The six numeric fields, each width 11, in the standard order. Standard, BadTag and Older
    // share this list; Reversed writes the fields out itself because their order must be reversed
    // too.
    const auto numbers = [&] {
        KrpTableFld(pinfo, _lType, "TYPE", 'N', 11);
        KrpTableFld(pinfo, _lObjNum, "OBJNUM", 'N', 11);
        KrpTableFld(pinfo, _lOldState, "OLDSTATE", 'N', 11);
        KrpTableFld(pinfo, _lNewState, "NEWSTATE", 'N', 11);
        KrpTableFld(pinfo, _lUtc, "UTC", 'N', 11);
        KrpTableFld(pinfo, _lTimeLevel, "TIMELEVEL", 'N', 11);
    };
    switch (layout) {
        case EventLayout::Standard:
        case EventLayout::BadTag:
            numbers();
            // VALNEW is the only field with a sixth argument, and it is bound to the one double
            // member.
            KrpTableFld(pinfo, _dValNew, "VALNEW", 'N', 19, 6);
            KrpTableFld(pinfo, _strPointId, "POINTID", 22);
            KrpTableFld(pinfo, _strUserName, "USERNAME", 32);
            KrpTableFld(pinfo, _bPrinted, "PRINTED");
            KrpTableFld(pinfo, _bDoPrint, "DOPRINT");
            break;
        // Every standard field in exactly the opposite order. A file written in this layout holds
        // the same data with its columns reversed.
        case EventLayout::Reversed:
            KrpTableFld(pinfo, _bDoPrint, "DOPRINT");
            KrpTableFld(pinfo, _bPrinted, "PRINTED");
            KrpTableFld(pinfo, _strUserName, "USERNAME", 32);
            KrpTableFld(pinfo, _strPointId, "POINTID", 22);
            KrpTableFld(pinfo, _dValNew, "VALNEW", 'N', 19, 6);
            KrpTableFld(pinfo, _lTimeLevel, "TIMELEVEL", 'N', 11);
            KrpTableFld(pinfo, _lUtc, "UTC", 'N', 11);
            KrpTableFld(pinfo, _lNewState, "NEWSTATE", 'N', 11);
            KrpTableFld(pinfo, _lOldState, "OLDSTATE", 'N', 11);
            KrpTableFld(pinfo, _lObjNum, "OBJNUM", 'N', 11);
            KrpTableFld(pinfo, _lType, "TYPE", 'N', 11);
            break;
        // Of the members, only _dValNew is not mapped here. _strComment is mapped only in this
        // layout.
        case EventLayout::Older:
            KrpTableFld(pinfo, _strUserName, "USERNAME", 20);
            numbers();
            KrpTableFld(pinfo, _strPointId, "POINTID", 22);
            KrpTableFld(pinfo, _bPrinted, "PRINTED");
            KrpTableFld(pinfo, _bDoPrint, "DOPRINT");
            KrpTableFld(pinfo, _strComment, "COMMENT", 10);
            break;
    }
    // The tags come after the fields in every layout, and their keys and filters are expressions
    // over the field names. For example, Fill(3) leaves PRINTED false and OLDSTATE at 1, which is
    // below 128, so the record enters NOTPRINTED and not PRINTED; Fill(3, true) reverses this.
    KrpTableTag(pinfo, "TIME", "STR(UTC,10,0)+STR(OBJNUM,5,0)", nullptr, false, false);
    KrpTableTag(pinfo, "UTC", "UTC", nullptr, false, false);
    KrpTableTag(pinfo, "POINTID", "POINTID", nullptr, false, false);
    KrpTableTag(pinfo, "PRINTED", "STR(TIMELEVEL,11,0)+STR(UTC,11,0)+PRINTED", "PRINTED='T'", false,
                false);
    KrpTableTag(pinfo, "NOTPRINTED", "STR(TIMELEVEL,11,0)+STR(UTC,11,0)+PRINTED",
                "PRINTED='F'.AND.(OLDSTATE<128.OR.NEWSTATE>=128)", false, false);
    // This is the only difference between BadTag and Standard: one extra tag whose key is
    // NOSUCHFIELD.
    if (layout == EventLayout::BadTag)
        KrpTableTag(pinfo, "BAD", "NOSUCHFIELD", nullptr, false, false);
}

// Every value is derived from n. For n = 12 this gives TYPE 3, OBJNUM 12, UTC 1012, VALNEW 12.25,
// POINTID "PT12" and USERNAME "user 12". For non-negative n, TYPE runs from 1 to 10.
void EventRecord::Fill(long n, bool bPrinted) {
    _lType = n % 10 + 1;
    _lObjNum = n;
    _lOldState = 1;
    _lNewState = 2;
    _lUtc = 1000 + n;
    _lTimeLevel = 7;
    _dValNew = static_cast<double>(n) + 0.25;
    _strPointId = (std::string("PT") + std::to_string(n)).c_str();
    _strUserName = (std::string("user ") + std::to_string(n)).c_str();
    // This is set in every record but has a field only in the Older layout.
    _strComment = "old";
    _bPrinted = bPrinted;
    _bDoPrint = true;
}

// The two variables are set before OpenDebugEx, which is given the variable's name. The debug file
// tables.err is the one that DebugMessages reads from _dir.
void KrpTableTest::SetUp() {
    KrpBaseTest::SetUp();
    setenv("KRLOGFILEDIR", _dir.c_str(), 1);
    setenv("NEXA_DEBUG_FILE", "10000000", 1);
    ASSERT_TRUE(OpenDebugEx("tables.err", "NEXA_DEBUG_FILE"));
}

// Only lines that contain " E=" followed later by ": " are kept, with everything up to and
// including that ": " removed. For example, "... E=2: cannot open" yields "cannot open". A missing
// file yields an empty list.
std::vector<std::string> KrpTableTest::DebugMessages() {
    std::ifstream in(_dir / "tables.err");
    std::vector<std::string> vecMessages;
    std::string strLine;
    while (std::getline(in, strLine)) {
        // The prefix ends with the system error: "... E=<number>: ".
        const size_t stError = strLine.find(" E=");
        // When " E=" is absent, npos is passed on, so the line is dropped.
        const size_t stText = stError == std::string::npos ? stError : strLine.find(": ", stError);
        if (stText != std::string::npos) vecMessages.push_back(strLine.substr(stText + 2));
    }
    return vecMessages;
}

// The base is closed before xbcheck reads the files. The check is skipped when no .dbf was ever
// created. EXPECT_EQ is used rather than an ASSERT, so KrpBaseTest::TearDown still runs when the
// check fails.
void KrpTableTest::TearDown() {
    _base.Close();
    if (std::filesystem::exists(TablePath() + ".dbf")) {
        EXPECT_EQ(XbCheck(), "");
    }
    KrpBaseTest::TearDown();
}

void KrpTableTest::OpenBase(bool bReadOnly) {
    ASSERT_TRUE(_base.Open("TABLES", _dir.c_str(), false, bReadOnly));
}

// The command runs through the shell, and all of its standard output is collected. nStatus is
// pclose's wait status, not a plain exit code. When popen fails, nStatus is -1 and the output is
// empty.
std::string KrpTableTest::Run(const std::string& strCommand, int& nStatus) {
    std::string strOut;
    FILE* pfile = popen(strCommand.c_str(), "r");
    if (pfile == nullptr) {
        nStatus = -1;
        return strOut;
    }
    char achBuffer[4096];
    size_t stRead;
    while ((stRead = fread(achBuffer, 1, sizeof achBuffer, pfile)) > 0) {
        strOut.append(achBuffer, stRead);
    }
    nStatus = pclose(pfile);
    return strOut;
}

// With 2>&1, the report includes xbcheck's error output. An empty string means status 0; otherwise
// the output is returned with "(status N)" appended.
std::string KrpTableTest::XbCheck() {
    int nStatus = 0;
    const std::string strOut =
        Run(std::string(XBCHECK_PATH) + " " + TablePath() + " 2>&1", nStatus);
    return nStatus == 0 ? "" : strOut + "(status " + std::to_string(nStatus) + ")";
}

// Keeps only lines that contain both " hdr=" and " key=". The map is keyed by header number, so
// the tags come out in header order. For example, a line "TIME hdr=1536 key=X" becomes "TIME
// key=X". A repeated header number keeps the last line.
std::vector<std::string> KrpTableTest::OracleTags() {
    int nStatus = 0;
    const std::string strOut =
        Run("perl " KR_FORMAT_TOOLS_DIR "/cdx_dump.pl " + TablePath() + ".cdx", nStatus);
    EXPECT_EQ(nStatus, 0) << strOut;
    // The directory lists the tags by name; their headers stand in the order of creation.
    std::map<long, std::string> mapTags;
    std::istringstream in(strOut);
    std::string strLine;
    while (std::getline(in, strLine)) {
        const size_t stHeader = strLine.find(" hdr=");
        const size_t stKey = strLine.find(" key=");
        if (stHeader == std::string::npos || stKey == std::string::npos) continue;
        // std::stol reads the digits after "hdr=" and stops at the first non-digit.
        mapTags[std::stol(strLine.substr(stHeader + 5))] =
            strLine.substr(0, strLine.find(' ')) + strLine.substr(stKey);
    }
    std::vector<std::string> vecTags;
    for (const auto& [lHeader, strTag] : mapTags) vecTags.push_back(strTag);
    return vecTags;
}

// Every non-empty line that does not start with '#' contributes the number after its last tab. A
// line without a tab is parsed whole, because npos + 1 is 0.
std::vector<long> KrpTableTest::OracleEntries(const std::string& strTag) {
    int nStatus = 0;
    const std::string strOut =
        Run("perl " KR_FORMAT_TOOLS_DIR "/cdx_dump.pl " + TablePath() + ".cdx " + strTag, nStatus);
    EXPECT_EQ(nStatus, 0) << strOut;
    std::vector<long> vecRecNos;
    std::istringstream in(strOut);
    std::string strLine;
    while (std::getline(in, strLine)) {
        if (!strLine.empty() && strLine[0] != '#')
            vecRecNos.push_back(std::stol(strLine.substr(strLine.rfind('\t') + 1)));
    }
    return vecRecNos;
}
