// Descriptions of the engine's error codes.
#include <array>
#include <utility>

#include "api_context.h"

namespace xbase {

// Searches a fixed table linearly; the first pair whose code equals the argument gives its text,
// and any code not listed gives "Unknown Error". Every text is a string literal, so the pointer
// stays valid for the life of the program and must not be freed.
const char* errorText(long code) {
    // The 51 in the type must match the initializers. More initializers fail to compile. Fewer
    // leave value-initialized pairs with code 0 and a null text, which a lookup of 0 would return.
    static constexpr std::array<std::pair<long, const char*>, 51> kTexts{{
        {kErrClosing, "Closing File:"},
        {kErrCreating, "Creating File:"},
        {kErrFileLength, "Determining File Length:"},
        {kErrSetFileLength, "Setting File Length:"},
        {kErrLocking, "Locking File:"},
        {kErrOpening, "Opening File:"},
        {kErrPermission, "Permission Error Opening File:"},
        {kErrAccess, "Access Error Opening File:"},
        {kErrHandleCount, "File Handle Count Overflow Error Opening File:"},
        {kErrFileFind, "File Find Error Opening File"},
        {kErrDuplicateInstance, "Duplicate Instance Found Error Opening File:"},
        {kErrReading, "Reading File:"},
        {kErrRemoving, "Removing File:"},
        {kErrRenaming, "Renaming File:"},
        {kErrUnlocking, "Unlocking File:"},
        {kErrWriting, "Writing to File:"},
        {kErrNotDataFile, "File is not a Data File:"},
        {kErrFieldName, "Unrecognized Field Name:"},
        {kErrFieldType, "Unrecognized Field Type:"},
        {kErrRecordLength, "Record Length too Large:"},
        {kErrAppendPastEnd, "Record Append Attempt Past End of File:"},
        {kErrSeeking, "Seeking:"},
        {kErrTagEntry, "Tag Entry Missing:"},
        {kErrNotIndexFile, "Not a Correct Index File:"},
        {kErrTagName, "Tag Name not Found:"},
        {kErrUniqueKey, "Unique Key Error:"},
        {kErrTagInfo, "Tag information is invalid:"},
        {kErrCommaExpected, "Comma or Bracket Expected:"},
        {kErrIncomplete, "Expression not Complete:"},
        {kErrDataName, "Data File Name not Located:"},
        {kErrIifLength, "IIF() Needs Parameters of Same Length:"},
        {kErrConstantParameter, "SUBSTR() and STR() need Constant Parameters:"},
        {kErrParameterCount, "Number of Parameters is Wrong:"},
        {kErrOverflow, "Overflow while Evaluating Expression:"},
        {kErrRightMissing, "Right Bracket Missing:"},
        {kErrTypeSub, "Sub-expression Type is Wrong:"},
        {kErrUnknownFunction, "Unrecognized Function:"},
        {kErrUnknownOperator, "Unrecognized Operator:"},
        {kErrUnknownValue, "Unrecognized Value:"},
        {kErrUnterminated, "Unterminated String:"},
        {kErrTagExpression, "Expression Invalid for Tag:"},
        {kErrUnexpectedInfo, "Unexpected Information:"},
        {kErrOutOfMemory, "Out of Memory:"},
        {kErrParameter, "Unexpected Parameter:"},
        {kErrNullParameter, "Null Input Parameter unexpected:"},
        {kErrUnexpectedResult, "Unexpected Result:"},
        {kErrStructure, "Data Structure Corrupt or not Initialized:"},
        {kErrUnsupported, "Function unsupported:"},
        {kErrVersion, "Application/Library version mismatch:"},
        {kErrMemoCorrupt, "Memo File Corrupt:"},
        {kErrMemoCreate, "Error Creating Memo File:"},
    }};
    // At most 51 comparisons are made, and a code listed twice gives its first text.
    for (const auto& [value, text] : kTexts) {
        if (value == code) return text;
    }
    return "Unknown Error";
}

}  // namespace xbase
