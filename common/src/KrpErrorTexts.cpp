// The descriptions of the xBase engine's error codes.
#include <array>

#include "kr/KrpDatabaseError.h"

namespace {

// Pairs an engine error code with the text reported for it. All codes listed are negative.
struct KrpErrorEntry {
    long lCode;
    const char* pszText;
};

// The codes are grouped in blocks: file operations in the tens and low hundreds, then data files,
// indexes and tags, expressions, optimization, relations, general failures, library build options,
// memo files, transactions, communication, capacity and access, and server failures in the -2100s.
// Each text ends in CR LF, so the lines that DatabaseErrorHook writes next start on a new line.
// The declared size must equal the entry count: extra entries do not compile, and missing ones
// would leave trailing entries with code 0 and a null text.
constexpr std::array<KrpErrorEntry, 84> kaErrorTexts{{
    {-10, "Closing File:\r\n"},
    {-20, "Creating File:\r\n"},
    {-30, "Determining File Length:\r\n"},
    {-40, "Setting File Length:\r\n"},
    {-50, "Locking File:\r\n"},
    {-60, "Opening File:\r\n"},
    {-61, "Permission Error Opening File:\r\n"},
    {-62, "Access Error Opening File:\r\n"},
    {-63, "File Handle Count Overflow Error Opening File:\r\n"},
    {-64, "File Find Error Opening File\r\n"},
    {-69, "Duplicate Instance Found Error Opening File:\r\n"},
    {-70, "Reading File:\r\n"},
    {-80, "Removing File:\r\n"},
    {-90, "Renaming File:\r\n"},
    {-110, "Unlocking File:\r\n"},
    {-120, "Writing to File:\r\n"},
    {-200, "File is not a Data File:\r\n"},
    {-210, "Unrecognized Field Name:\r\n"},
    {-220, "Unrecognized Field Type:\r\n"},
    {-230, "Record Length too Large:\r\n"},
    {-240, "Record Append Attempt Past End of File:\r\n"},
    {-250, "Seeking:\r\n"},
    {-300, "Tag Entry Missing:\r\n"},
    {-310, "Not a Correct Index File:\r\n"},
    {-330, "Tag Name not Found:\r\n"},
    {-340, "Unique Key Error:\r\n"},
    {-350, "Tag information is invalid:\r\n"},
    {-400, "Comma or Bracket Expected:\r\n"},
    {-410, "Expression not Complete:\r\n"},
    {-420, "Data File Name not Located:\r\n"},
    {-422, "IIF() Needs Parameters of Same Length:\r\n"},
    {-425, "SUBSTR() and STR() need Constant Parameters:\r\n"},
    {-430, "Number of Parameters is Wrong:\r\n"},
    {-440, "Overflow while Evaluating Expression:\r\n"},
    {-450, "Right Bracket Missing:\r\n"},
    {-460, "Sub-expression Type is Wrong:\r\n"},
    {-470, "Unrecognized Function:\r\n"},
    {-480, "Unrecognized Operator:\r\n"},
    {-490, "Unrecognized Value:\r\n"},
    {-500, "Unterminated String:\r\n"},
    {-510, "Expression Invalid for Tag:\r\n"},
    {-610, "Optimization Error:\r\n"},
    {-620, "Optimization Removal Error:\r\n"},
    {-630, "Optimization File Flushing Failure:\r\n"},
    {-710, "Relation Error:\r\n"},
    {-720, "Matching Slave Record Not Located:\r\n"},
    {-730, "Relation Referred to Does Not Exist or is Not Initialized:\r\n"},
    {-910, "Unexpected Information:\r\n"},
    {-920, "Out of Memory:\r\n"},
    {-930, "Unexpected Parameter:\r\n"},
    {-935, "Null Input Parameter unexpected:\r\n"},
    {-940, "Exceeded Maximum Record Number for Demonstration:\r\n"},
    {-950, "Unexpected Result:\r\n"},
    {-960, "Structure Verification Failure:\r\n"},
    {-970, "Data Structure Corrupt or not Initialized:\r\n"},
    {-1010, "Library compiled with S4OFF_INDEX:\r\n"},
    {-1020, "Library compiled with S4OFF_MEMO:\r\n"},
    {-1040, "Library compiled with S4OFF_WRITE:\r\n"},
    {-1050, "Function unsupported: library compiled with:\r\n"},
    {-1090, "Function unsupported:\r\n"},
    {-1095, "Application/Library version mismatch:\r\n"},
    {-1110, "Memo File Corrupt:\r\n"},
    {-1120, "Error Creating Memo File:\r\n"},
    {-1200, "Transaction Violation Error:\r\n"},
    {-1210, "Transaction Error:\r\n"},
    {-1220, "Transaction Rollback Failure:\r\n"},
    {-1230, "Transaction Commit Failure:\r\n"},
    {-1240, "Error Appending Information to Log File:\r\n"},
    {-1300, "Communication Information Corrupt:\r\n"},
    {-1310, "Connection Failure:\r\n"},
    {-1320, "Socket Failure:\r\n"},
    {-1330, "Network Failure:\r\n"},
    {-1340, "Failure Loading Communication DLL:\r\n"},
    {-1350, "Network Timed Out:\r\n"},
    {-1360, "Communication Message Corrupt:\r\n"},
    {-1370, "Communication Packet Length Mismatch:\r\n"},
    {-1380, "Communication Packet Corrupt:\r\n"},
    {-1400, "xBase Capabilities Exceeded (system maxed out):\r\n"},
    {-1410, "xBase in an Unacknowledged Error State:\r\n"},
    {-1420, "Name not Found error:\r\n"},
    {-1430, "Authorization Error (access denied):\r\n"},
    {-2100, "Server Failure:\r\n"},
    {-2110, "Server Configuration Failure:\r\n"},
    {-2120, "Catalog Failure:\r\n"},
}};

}  // namespace

// The lookup only returns pointers to static strings and allocates nothing, so DatabaseErrorHook
// can use it even when the engine has run out of memory.
const char* KrpErrorText(long lErrCode) {
    // A linear search over 84 entries. Each code appears only once, so the order of the entries
    // does not change the result.
    for (const KrpErrorEntry& entry : kaErrorTexts) {
        if (entry.lCode == lErrCode) return entry.pszText;
    }
    // Positive codes and unlisted negative codes get this literal, so callers always receive a
    // non-null text they can output directly.
    return "***Unknown Error***";
}
