// The trace lines of the access layer, all written through FdlTrace (FdlAccess.h).
#pragma once

#include <cstdint>

// "<pszWhere>: opcode= .., status= .., service_code= .., handle= .., ssap= .., dsap= ..", the
// fields of the block, with nHandle as the handle.
void FdlTraceBlock(const char* pszWhere, const uint8_t* pbBlock, int nHandle);

// The 64 bytes from the telegram's place in the block, as a hex dump.
void FdlTraceDump(const uint8_t* pbBlock);

// Logs a failed library call: the library's error number with its text, or for a system error
// (SCP_ERR_SYSTEM) errno's number and text. Call it right after the failed call, on its thread.
void LogLibraryError(const char* pszCall);
// The same line for a given library error number and errno.
void LogLibraryError(const char* pszCall, int nError, int nSystemError);
