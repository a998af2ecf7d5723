// Text from an 8-bit encoding to UTF-8 through libxml2's encoding handlers.
#pragma once

#include <optional>
#include <string>

// The zero-terminated text converted from pszEncoding to UTF-8. Nothing when there is no handler
// for the encoding or the conversion fails; the reason is printed on standard output.
std::optional<std::string> ConvertInput(const char* pszText, const char* pszEncoding);
