// GUIDs and their text form.
#pragma once

#include "platform/win_types.h"

// Zero-fills the GUID and fills it with a random version-4 GUID.
void KrCreateGuid(GUID& guid);

// Buffer size for KrGuidToString, terminating zero included.
inline constexpr int KR_GUID_TEXT_LEN = 39;

// Writes "{XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX}" into pszBuffer (KR_GUID_TEXT_LEN bytes): the
// third group in lower-case hexadecimal, all others in upper case. Returns pszBuffer.
char* KrGuidToString(const GUID& guid, char* pszBuffer);
