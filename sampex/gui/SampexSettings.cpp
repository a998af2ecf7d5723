/*
 * Reads and writes the SETTINGS section of the profile through the platform's profile helpers,
 * with one function each for finding the file, loading, saving and reading where the DO-file
 * dialog starts. Loading goes key by key, with a default for each key. Saving writes a fixed list
 * of key/value pairs in order and stops at the first failure. Flags are stored as "1" or "0".
 */
#include "SampexSettings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/profile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "SETTINGS";

const char* Flag(bool b) { return b ? "1" : "0"; }

std::string Text(const char* pszKey, const char* pszDefault, const fs::path& profile) {
    return plat::GetPrivateProfileString(kSection, pszKey, pszDefault, profile);
}

// Any nonzero integer counts as checked, unlike the two Omit flags, which need exactly the text
// "1".
bool Checked(const char* pszKey, int nDefault, const fs::path& profile) {
    return plat::GetPrivateProfileInt(kSection, pszKey, nDefault, profile) != 0;
}

}  // namespace

fs::path SampexProfilePath() {
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    fs::path folder;
    // A relative or empty XDG_CONFIG_HOME is ignored; when HOME is also unset, the folder becomes
    // the relative path ".config".
    if (pszConfig != nullptr && *pszConfig != '\0' && fs::path(pszConfig).is_absolute()) {
        folder = pszConfig;
    } else {
        const char* pszHome = std::getenv("HOME");
        folder = fs::path(pszHome != nullptr ? pszHome : "") / ".config";
    }
    return folder / "Sampex.ini";
}

CSampexSettings LoadSettings(const fs::path& profile) {
    CSampexSettings s;
    // These two compare text, so a stored "2" reads as false.
    s.m_bOmitStopRecords = Text("OMITT_STOPRECORDS", "1", profile) == "1";
    s.m_bOmitUndefinedStatus = Text("OMIT_UNDEFSTATUS", "1", profile) == "1";
    s.m_strSampling = Text("SAMPLE_INTERVALL", "60", profile);
    s.m_strImportPath = Text("IMPORT_PATH", "", profile);
    s.m_strObjectPath = Text("OBJECT_PATH", "", profile);
    s.m_strExportPath = Text("EXPORT_PATH", "", profile);
    s.m_strSelectedTechId = Text("SelectedTechId", "", profile);
    s.m_strSelectedStation = Text("SelectedStation", "", profile);
    s.m_strSelectedSection = Text("SelectedSection", "", profile);
    s.m_bUseDoarch = Checked("UseDoarch", 1, profile);
    s.m_bBrowseMP = Checked("BrowseMP", 1, profile);
    s.m_bBrowsePO = Checked("BrowsePO", 1, profile);
    s.m_bBrowsePV = Checked("BrowsePV", 1, profile);
    s.m_bBrowseSO = Checked("BrowseSO", 1, profile);
    s.m_bFilterWildCard = Checked("FilterWildCard", 0, profile);
    s.m_strWildCard = Text("WildCard", "", profile);
    s.m_strPatternPath = Text("PATTERN_PATH", "", profile);
    return s;
}

bool SaveSettings(const CSampexSettings& s, const fs::path& profile, std::string& strProblem) {
    std::error_code ec;
    // Errors from creating the folder go into ec and are ignored; only a failed write below makes
    // the function return false.
    if (profile.has_parent_path()) fs::create_directories(profile.parent_path(), ec);
    // FilterTechId, FilterStation and FilterSection are always written as "1", and LoadSettings
    // never reads them.
    const std::vector<std::pair<const char*, std::string>> entries = {
        {"SAMPLE_INTERVALL", s.m_strSampling},
        {"OMITT_STOPRECORDS", Flag(s.m_bOmitStopRecords)},
        {"OMIT_UNDEFSTATUS", Flag(s.m_bOmitUndefinedStatus)},
        {"IMPORT_PATH", s.m_strImportPath},
        {"OBJECT_PATH", s.m_strObjectPath},
        {"EXPORT_PATH", s.m_strExportPath},
        {"PATTERN_PATH", s.m_strPatternPath},
        {"FilterTechId", "1"},
        {"SelectedTechId", s.m_strSelectedTechId},
        {"FilterStation", "1"},
        {"SelectedStation", s.m_strSelectedStation},
        {"FilterSection", "1"},
        {"SelectedSection", s.m_strSelectedSection},
        {"UseDoarch", Flag(s.m_bUseDoarch)},
        {"BrowseMP", Flag(s.m_bBrowseMP)},
        {"BrowsePO", Flag(s.m_bBrowsePO)},
        {"BrowsePV", Flag(s.m_bBrowsePV)},
        {"BrowseSO", Flag(s.m_bBrowseSO)},
        {"FilterWildCard", Flag(s.m_bFilterWildCard)},
        {"WildCard", s.m_strWildCard},
    };
    for (const auto& [pszKey, strValue] : entries) {
        if (!plat::WritePrivateProfileString(kSection, pszKey, strValue, profile)) {
            // The reason names the profile and the key with strerror of the current errno, for
            // example "/home/u/.config/Sampex.ini: WildCard: Permission denied".
            strProblem = profile.string() + ": " + pszKey + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

std::string DoFileDialogStart(const fs::path& profile) {
    // Reads section Nexa, not SETTINGS, from the same profile file.
    return plat::GetPrivateProfileString("Nexa", "Project", "*.do", profile);
}
