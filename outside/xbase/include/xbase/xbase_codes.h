// Error and result codes of the xBase engine's C API.
#pragma once

namespace xbase {

// Errors: negative, reported through the context (errorCode and the error hook).
inline constexpr int kErrClosing = -10;
inline constexpr int kErrCreating = -20;
inline constexpr int kErrFileLength = -30;
inline constexpr int kErrSetFileLength = -40;
inline constexpr int kErrLocking = -50;
inline constexpr int kErrOpening = -60;
inline constexpr int kErrPermission = -61;
inline constexpr int kErrAccess = -62;
inline constexpr int kErrHandleCount = -63;
inline constexpr int kErrFileFind = -64;
inline constexpr int kErrDuplicateInstance = -69;
inline constexpr int kErrReading = -70;
inline constexpr int kErrRemoving = -80;
inline constexpr int kErrRenaming = -90;
inline constexpr int kErrUnlocking = -110;
inline constexpr int kErrWriting = -120;
inline constexpr int kErrNotDataFile = -200;
inline constexpr int kErrFieldName = -210;
inline constexpr int kErrFieldType = -220;
inline constexpr int kErrRecordLength = -230;
inline constexpr int kErrAppendPastEnd = -240;
inline constexpr int kErrSeeking = -250;
inline constexpr int kErrTagEntry = -300;
inline constexpr int kErrNotIndexFile = -310;
inline constexpr int kErrTagName = -330;
inline constexpr int kErrUniqueKey = -340;
inline constexpr int kErrTagInfo = -350;
// Expressions.
inline constexpr int kErrCommaExpected = -400;
inline constexpr int kErrIncomplete = -410;
inline constexpr int kErrDataName = -420;
inline constexpr int kErrIifLength = -422;
inline constexpr int kErrConstantParameter = -425;
inline constexpr int kErrParameterCount = -430;
inline constexpr int kErrOverflow = -440;
inline constexpr int kErrRightMissing = -450;
inline constexpr int kErrTypeSub = -460;
inline constexpr int kErrUnknownFunction = -470;
inline constexpr int kErrUnknownOperator = -480;
inline constexpr int kErrUnknownValue = -490;
inline constexpr int kErrUnterminated = -500;
inline constexpr int kErrTagExpression = -510;
inline constexpr int kErrUnexpectedInfo = -910;
inline constexpr int kErrOutOfMemory = -920;
inline constexpr int kErrParameter = -930;
inline constexpr int kErrNullParameter = -935;
inline constexpr int kErrUnexpectedResult = -950;
inline constexpr int kErrStructure = -970;
inline constexpr int kErrUnsupported = -1090;
inline constexpr int kErrVersion = -1095;
inline constexpr int kErrMemoCorrupt = -1110;
inline constexpr int kErrMemoCreate = -1120;

// Ordinary results: zero or positive, never reported as errors.
inline constexpr int kSuccess = 0;
inline constexpr int kAfter = 2;    // a seek stopped after the key
inline constexpr int kEof = 3;      // moved past the last record
inline constexpr int kBof = 4;      // moved before the first record
inline constexpr int kEntry = 5;    // no such record
inline constexpr int kLocked = 50;  // another table object or process holds the lock

}  // namespace xbase
