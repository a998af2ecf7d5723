#include "kr/KrHexDump.h"

#include <cstdio>
#include <string>

#include "KrMemoryAccess.h"

KrString KrHexDump(const void* pvBytes, int nCount) {
    // The mapping snapshot is taken once, and each byte is checked against it before it is read.
    const KrMemoryAccess access;
    const unsigned char* pb = static_cast<const unsigned char*>(pvBytes);
    std::string strDump = std::to_string(nCount) + " Bytes: ";
    for (int i = 0; i < nCount; ++i) {
        if (!access.CanRead(pb + i)) {
            strDump += "?? ";
        } else {
            char szByte[4];
            snprintf(szByte, sizeof szByte, "%2.2x%c", pb[i], access.CanWrite(pb + i) ? ' ' : '*');
            strDump += szByte;
        }
        if ((i + 1) % 4 == 0) strDump += ' ';
        if ((i + 1) % 16 == 0) strDump += '\n';
    }
    // For example, 20 bytes give a line of 16 and a line of 4, and this closes the second line.
    if (nCount > 0 && nCount % 16 != 0) strDump += '\n';
    return KrString(strDump.c_str());
}
