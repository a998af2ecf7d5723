// The profile: defaults, the keys written at the end in their order, and the archive filters'
// "1"-only rule.
#include "SampexSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "TestFolder.h"
#include "TestProcess.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& file, const std::string& strText) {
    // Binary mode writes the text unchanged, with no newline translation.
    std::ofstream(file, std::ios::binary) << strText;
}

TEST(SampexSettingsTest, MissingProfileGivesTheDefaults) {
    // A profile that does not exist loads as the default settings.
    const CSampexSettings s = LoadSettings(FreshFolder("settings-missing") / "Sampex.ini");
    EXPECT_EQ(s, CSampexSettings{});
    EXPECT_EQ(s.m_strSampling, "60");
    EXPECT_TRUE(s.m_bOmitStopRecords && s.m_bOmitUndefinedStatus && s.m_bUseDoarch);
    EXPECT_TRUE(s.m_bBrowseMP && s.m_bBrowsePO && s.m_bBrowsePV && s.m_bBrowseSO);
    EXPECT_FALSE(s.m_bFilterWildCard);
    // When the profile stores no DO file path, the DO file dialog starts with the mask "*.do".
    EXPECT_EQ(DoFileDialogStart(FreshFolder("settings-missing") / "Sampex.ini"), "*.do");
}

TEST(SampexSettingsTest, SavingWritesEveryKeyInOrderAndReadsBack) {
    // The "sub" folder does not exist yet, so saving succeeds only if it creates the folder.
    const fs::path profile = FreshFolder("settings-save") / "sub" / "Sampex.ini";
    CSampexSettings s;
    s.m_strSampling = "15";
    s.m_bOmitStopRecords = false;
    s.m_strImportPath = "/data/_ARCHIVE.DBF";
    s.m_strObjectPath = "/plant/plant.do";
    s.m_strExportPath = "/out/plant.txt";
    s.m_strPatternPath = "/plant/boiler.pat";
    s.m_strSelectedStation = "Boiler house";
    s.m_bBrowsePV = false;
    s.m_bFilterWildCard = true;
    s.m_strWildCard = "BH_*";
    std::string strProblem;
    ASSERT_TRUE(SaveSettings(s, profile, strProblem)) << strProblem;
    // Every key is written, empty ones included, in this fixed order and with bare newlines.
    EXPECT_EQ(ReadWholeFile(profile),
              "[SETTINGS]\nSAMPLE_INTERVALL=15\nOMITT_STOPRECORDS=0\nOMIT_UNDEFSTATUS=1\n"
              "IMPORT_PATH=/data/_ARCHIVE.DBF\nOBJECT_PATH=/plant/plant.do\n"
              "EXPORT_PATH=/out/plant.txt\nPATTERN_PATH=/plant/boiler.pat\nFilterTechId=1\n"
              "SelectedTechId=\nFilterStation=1\nSelectedStation=Boiler house\n"
              "FilterSection=1\nSelectedSection=\nUseDoarch=1\nBrowseMP=1\nBrowsePO=1\n"
              "BrowsePV=0\nBrowseSO=1\nFilterWildCard=1\nWildCard=BH_*\n");
    // Reading the file back gives exactly the object that was saved.
    EXPECT_EQ(LoadSettings(profile), s);
}

TEST(SampexSettingsTest, ArchiveFiltersAreCheckedOnlyByTheTextOne) {
    const fs::path profile = FreshFolder("settings-flags") / "Sampex.ini";
    struct Case {
        const char* pszValue;
        bool bChecked;
    };
    // Only the text "1" checks the two filters. "2", "0" and an empty value all leave them
    // unchecked.
    for (const Case& c : {Case{"1", true}, Case{"2", false}, Case{"0", false}, Case{"", false}}) {
        WriteText(profile, std::string("[SETTINGS]\nOMITT_STOPRECORDS=") + c.pszValue +
                               "\nOMIT_UNDEFSTATUS=" + c.pszValue + "\nUseDoarch=0\n");
        const CSampexSettings s = LoadSettings(profile);
        EXPECT_EQ(s.m_bOmitStopRecords, c.bChecked) << c.pszValue;
        EXPECT_EQ(s.m_bOmitUndefinedStatus, c.bChecked) << c.pszValue;
        EXPECT_FALSE(s.m_bUseDoarch);
    }
}

TEST(SampexSettingsTest, ProfileLivesInXdgConfigHomeElseHomeConfig) {
    // The value is restored at the end, because the test main points this variable at the test
    // folder for every test.
    const std::string strSaved = getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SampexProfilePath(), fs::path("/cfg/Sampex.ini"));
    // A relative value is ignored, and the profile falls back to the .config folder under HOME.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(SampexProfilePath(), fs::path(getenv("HOME")) / ".config" / "Sampex.ini");
    setenv("XDG_CONFIG_HOME", strSaved.c_str(), 1);
}

}  // namespace
