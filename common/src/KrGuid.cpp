/*
 * Creates GUIDs through the platform and formats them inside braces as hex groups of 8, 4, 4, 4
 * and 12 digits.
 */
#include "kr/KrGuid.h"

#include <cstdio>

#include "platform/guid.h"

void KrCreateGuid(GUID& guid) {
    guid = GUID{};
    plat::CreateGuid(guid);
}

char* KrGuidToString(const GUID& guid, char* pszBuffer) {
    // pszBuffer must hold KR_GUID_TEXT_LEN bytes; anything longer is cut.
    snprintf(pszBuffer, KR_GUID_TEXT_LEN, "{%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}",
             guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
             guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return pszBuffer;
}
