// Private profile (INI) files with the Windows rules.
//
// Sections and keys are found case-insensitively (ASCII); blanks around section names, keys and
// values are ignored; a value enclosed in a matching pair of double or single quotes loses them;
// lines starting with ';' are comments; a line without '=' is a key with an empty value. When a
// section or a key appears twice, the first one counts (for reading and writing). A missing or
// unreadable file reads like an empty one. Texts are 8-bit; a relative path is relative to the
// current directory. The functions may be called from several threads.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The value of the key, or the default when the file, section or key is missing.
std::string GetPrivateProfileString(std::string_view svSection, std::string_view svKey,
                                    std::string_view svDefault, const std::filesystem::path& file);

// The value read as GetPrivateProfileIntA reads it: optional blanks, an optional sign, then the
// leading decimal digits ("0x" starts a hexadecimal number); a value without leading digits is 0.
// The number is taken modulo 2^32 as the Windows conversion does ("4294967295" gives -1,
// "2147483648" gives INT_MIN). The default when the key is missing or its value is empty.
int GetPrivateProfileInt(std::string_view svSection, std::string_view svKey, int nDefault,
                         const std::filesystem::path& file);

// Names in file order, as written in the file.
std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file);
std::vector<std::string> GetPrivateProfileKeys(std::string_view svSection,
                                               const std::filesystem::path& file);

// Sets the key, keeping every other line of the file byte for byte. An existing key line keeps
// its spelling and the blanks after its '='; a missing key is added at the end of its section
// (before the section's trailing blank lines); a missing section is added at the end of the file
// after a blank line. New lines take the line end of the file's first line (CRLF or LF); a new
// file gets LF. The file is replaced as a whole (written beside it, then renamed over it, with
// its permission bits kept), so a crash leaves the old or the new file, never a mix. Returns
// false (errno set) when the file cannot be read or written, and with EINVAL for a section,
// key or value with a line break, a section name with ']', or a key that is empty, holds '='
// or starts with '[' or ';'.
bool WritePrivateProfileString(std::string_view svSection, std::string_view svKey,
                               std::string_view svValue, const std::filesystem::path& file);

// Removes the key, or with DeletePrivateProfileSection the whole section (its header and every
// line up to the next section). True when there was nothing to remove (a missing file stays
// missing); false when the file cannot be read or written.
bool DeletePrivateProfileKey(std::string_view svSection, std::string_view svKey,
                             const std::filesystem::path& file);
bool DeletePrivateProfileSection(std::string_view svSection, const std::filesystem::path& file);

}  // namespace plat
