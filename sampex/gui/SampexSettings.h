// The dialog's stored settings: section SETTINGS of the profile Sampex.ini, read once at the
// start and written once at the end. No Qt: the rules are tested without a screen.
#pragma once

#include <filesystem>
#include <string>

struct CSampexSettings {
    std::string m_strSampling = "60";
    bool m_bOmitStopRecords = true;
    bool m_bOmitUndefinedStatus = true;
    std::string m_strImportPath;
    std::string m_strObjectPath;
    std::string m_strExportPath;
    std::string m_strPatternPath;  // the last used file path
    std::string m_strSelectedTechId;
    std::string m_strSelectedStation;
    std::string m_strSelectedSection;
    bool m_bUseDoarch = true;  // Recorded Objects
    bool m_bBrowseMP = true;
    bool m_bBrowsePO = true;
    bool m_bBrowsePV = true;
    bool m_bBrowseSO = true;
    bool m_bFilterWildCard = false;
    std::string m_strWildCard;

    bool operator==(const CSampexSettings&) const = default;
};

// $XDG_CONFIG_HOME/Sampex.ini; ~/.config when the variable is unset, empty or not absolute.
std::filesystem::path SampexProfilePath();

// The settings of the profile; a missing file, section or key gives the default. The two
// archive filters count as checked only when their text is exactly "1".
CSampexSettings LoadSettings(const std::filesystem::path& profile);

// Writes every key in the order the program always has, FilterTechId, FilterStation and
// FilterSection as 1, creating the profile's folder when it is missing. False with a reason
// when a key could not be written.
bool SaveSettings(const CSampexSettings& settings, const std::filesystem::path& profile,
                  std::string& strProblem);

// Where the DO-file dialog starts: entry Project of section "Nexa" of the same profile,
// "*.do" when missing.
std::string DoFileDialogStart(const std::filesystem::path& profile);
