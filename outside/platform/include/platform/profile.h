// Private profile (INI) files with the Windows rules.
//
// Sections and keys are found case-insensitively; blanks around section names, keys and values
// are ignored; a value enclosed in a matching pair of double or single quotes loses them; lines
// starting with ';' are comments. A missing file reads like an empty one. Texts are 8-bit.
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
// The default when the key is missing.
int GetPrivateProfileInt(std::string_view svSection, std::string_view svKey, int nDefault,
                         const std::filesystem::path& file);

// Names in file order, as written in the file.
std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file);
std::vector<std::string> GetPrivateProfileKeys(std::string_view svSection,
                                               const std::filesystem::path& file);

// Sets the key, appending the section or key when missing and keeping every other line of the
// file as it stands. Creates the file when needed. Returns false when the file cannot be written.
bool WritePrivateProfileString(std::string_view svSection, std::string_view svKey,
                               std::string_view svValue, const std::filesystem::path& file);

// Removes the key, or with DeletePrivateProfileSection the whole section.
bool DeletePrivateProfileKey(std::string_view svSection, std::string_view svKey,
                             const std::filesystem::path& file);
bool DeletePrivateProfileSection(std::string_view svSection, const std::filesystem::path& file);

}  // namespace plat
