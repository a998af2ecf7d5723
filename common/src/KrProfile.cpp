/*
 * Reads integers, strings and doubles from profile files through the platform, passing any null
 * argument on as an empty string.
 */
#include "kr/KrProfile.h"

#include <cstdlib>
#include <string>

#include "kr/KrFormat.h"
#include "platform/profile.h"

namespace {

std::string_view OrEmpty(const char* psz) { return psz != nullptr ? psz : ""; }

std::string ReadText(const char* pszSection, const char* pszKey, const char* pszDefault,
                     const char* pszFile, size_t stMax) {
    std::string strValue = plat::GetPrivateProfileString(OrEmpty(pszSection), OrEmpty(pszKey),
                                                         OrEmpty(pszDefault), OrEmpty(pszFile));
    // Values longer than stMax characters are cut to stMax.
    if (strValue.size() > stMax) strValue.resize(stMax);
    return strValue;
}

}  // namespace

int KrGetProfileInt(const char* pszSection, const char* pszKey, int nDefault, const char* pszFile) {
    return plat::GetPrivateProfileInt(OrEmpty(pszSection), OrEmpty(pszKey), nDefault,
                                      OrEmpty(pszFile));
}

KrString KrGetProfileString(const char* pszSection, const char* pszKey, const char* pszDefault,
                            const char* pszFile) {
    // String values are cut to 511 characters.
    return KrString(ReadText(pszSection, pszKey, pszDefault, pszFile, 511).c_str());
}

double KrGetProfileDouble(const char* pszSection, const char* pszKey, double dDefault,
                          const char* pszFile) {
    char szDefault[64];
    // The default travels as text with %.20g so that it reads back to the same double; for example
    // 0.1 becomes "0.10000000000000000555".
    KrSFormat(szDefault, sizeof szDefault, "%.20g", dDefault);
    // The text is cut to 63 characters before parsing, and strtod returns 0 for text that is not a
    // number.
    return strtod(ReadText(pszSection, pszKey, szDefault, pszFile, 63).c_str(), nullptr);
}
