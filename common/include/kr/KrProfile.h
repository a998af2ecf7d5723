// Values of private profile (INI) files.
#pragma once

#include "kr/KrString.h"

// The key's value read as an integer (leading digits, optional sign, "0x" for hexadecimal); the
// default when the file, section or key is missing. A file name without a directory is taken
// relative to the current directory.
int KrGetProfileInt(const char* pszSection, const char* pszKey, int nDefault, const char* pszFile);
// The key's text, at most 511 characters; a null default counts as "".
KrString KrGetProfileString(const char* pszSection, const char* pszKey, const char* pszDefault,
                            const char* pszFile);
// The key's text (at most 63 characters) converted with strtod; a missing key gives the default,
// which passes through its "%.20g" text form.
double KrGetProfileDouble(const char* pszSection, const char* pszKey, double dDefault,
                          const char* pszFile);
