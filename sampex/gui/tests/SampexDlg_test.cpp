// The dialog offscreen: the first start, the keys and the ending with and without saving, and
// the selection from connecting to a pattern file saved and loaded again.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <fstream>

#include "DialogRig.h"
#include "SampexSettings.h"
#include "TestFolder.h"
#include "TestProcess.h"

namespace fs = std::filesystem;

namespace {

TEST(SampexDialogTest, FirstStartWithoutProfileShowsTheDefaults) {
    // The folder is fresh, so no profile exists yet and every value checked below is a default of
    // the dialog.
    const DialogRig rig(FreshFolder("first-start") / "Sampex.ini");
    EXPECT_EQ(rig.pDlg->windowTitle(), "Sampex");
    EXPECT_EQ(rig.Edit(IDC_SAMPLING).text(), "60");
    EXPECT_TRUE(rig.Check(IDC_STOP_RECORDS).isChecked());
    EXPECT_TRUE(rig.Button(IDC_UNDEF_STATUS).isChecked());
    for (SampexControl id :
         {IDC_BROWSE_MP, IDC_BROWSE_PO, IDC_BROWSE_PV, IDC_BROWSE_SO, IDC_RECORDED}) {
        EXPECT_TRUE(rig.Check(id).isChecked()) << ControlName(id);
    }
    EXPECT_FALSE(rig.Check(IDC_FILTER_WILDCARD).isChecked());
    EXPECT_TRUE(rig.Button(IDC_SAVE_SETTINGS).isChecked());
    // With no DO file entered, Connect stays disabled, and with an empty pattern, Write stays
    // disabled.
    EXPECT_FALSE(rig.Button(IDC_CONNECT).isEnabled());
    EXPECT_FALSE(rig.Button(IDC_WRITE).isEnabled());
    EXPECT_TRUE(rig.Button(IDC_TO_PATTERN).isDefault());
    EXPECT_EQ(rig.Button(IDC_WRITE).toolTip(), "Start converting");
    EXPECT_EQ(rig.Edit(IDC_WILDCARD).toolTip(), "Filter: Use string mask");
    EXPECT_EQ(rig.Edit(IDC_OBJECT_QUANTITY).text(), "0");
    EXPECT_EQ(rig.Edit(IDC_PATTERN_QUANTITY).text(), "0");
}

TEST(SampexDialogTest, EscapeKeepsTheDialogOpenAndTheCloseBoxEndsItWithTheSettings) {
    const DialogRig rig(FreshFolder("escape") / "Sampex.ini");
    // Escape goes first to the edit field and then to the dialog itself. Neither press ends the
    // dialog or writes the profile.
    QTest::keyClick(&rig.Edit(IDC_SAMPLING), Qt::Key_Escape);
    QTest::keyClick(rig.pDlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(rig.pDlg->isVisible());
    EXPECT_FALSE(fs::exists(rig.profile));

    rig.Edit(IDC_SAMPLING).setText("15");
    // Save Settings is on by default, so ending through close() writes the profile.
    EXPECT_TRUE(rig.pDlg->close());
    EXPECT_FALSE(rig.pDlg->isVisible());
    // Only the sampling interval differs from a default-built settings object, so the loaded
    // profile must equal this object in every field.
    CSampexSettings expected;
    expected.m_strSampling = "15";
    EXPECT_EQ(LoadSettings(rig.profile), expected);
    // This text check also shows that each profile line ends in a bare newline.
    EXPECT_NE(ReadWholeFile(rig.profile).find("FilterTechId=1\n"), std::string::npos);
}

TEST(SampexDialogTest, EnterOnEndEndsTheDialog) {
    const DialogRig rig(FreshFolder("enter-end") / "Sampex.ini");
    rig.Button(IDC_END).setFocus();
    // End gets the focus before Return is sent, because To Pattern is the default button (see the
    // first test).
    QTest::keyClick(&rig.Button(IDC_END), Qt::Key_Return);
    EXPECT_FALSE(rig.pDlg->isVisible());
    EXPECT_TRUE(fs::exists(rig.profile));
}

TEST(SampexDialogTest, SaveSettingsOffLeavesTheProfileUnchanged) {
    const fs::path profile = FreshFolder("save-off") / "Sampex.ini";
    // The profile uses CRLF line ends and OMITT_STOPRECORDS=2. Since 2 is not "1", Stop Records
    // starts unchecked.
    const std::string strProfile =
        "[SETTINGS]\r\nSAMPLE_INTERVALL=30\r\nOBJECT_PATH=" + SamplePlant().string() +
        "\r\nOMITT_STOPRECORDS=2\r\n";
    std::ofstream(profile, std::ios::binary) << strProfile;
    const DialogRig rig(profile);
    EXPECT_EQ(rig.Edit(IDC_SAMPLING).text(), "30");
    EXPECT_FALSE(rig.Check(IDC_STOP_RECORDS).isChecked());
    // The DO file of the profile exists, so Connect is ready right away.
    EXPECT_TRUE(rig.Button(IDC_CONNECT).isEnabled());

    rig.Edit(IDC_SAMPLING).setText("5");
    // The click turns Save Settings from its checked default to off, so End must leave the profile
    // exactly as it was, CRLFs included.
    rig.Button(IDC_SAVE_SETTINGS).click();
    rig.Button(IDC_END).click();
    EXPECT_FALSE(rig.pDlg->isVisible());
    EXPECT_EQ(ReadWholeFile(profile), strProfile);
}

TEST(SampexDialogTest, ConnectMoveTwoObjectsSaveAndLoadThePatternFile) {
    const fs::path folder = FreshFolder("pattern");
    const DialogRig rig(folder / "Sampex.ini");
    rig.Connect(SamplePlant());
    // Once connected, the DO file field is read-only, and both Connect and Select are disabled.
    EXPECT_TRUE(rig.Edit(IDC_DO_FILE).isReadOnly());
    EXPECT_FALSE(rig.Button(IDC_CONNECT).isEnabled());
    EXPECT_FALSE(rig.Button(IDC_DO_SELECT).isEnabled());
    const int nObjects = rig.List(IDC_OBJECT_LIST).topLevelItemCount();
    // There must be at least three objects, so that moving two still leaves some in the object
    // list.
    ASSERT_GT(nObjects, 2);
    EXPECT_EQ(rig.Edit(IDC_OBJECT_QUANTITY).text(), QString::number(nObjects));
    EXPECT_GT(rig.Get<QComboBox>(IDC_TECH_GROUP).count(), 1);

    // The ids are passed in reverse order. The expected rows show the pattern in object-list
    // order, numbered from 2.
    rig.MoveToPattern({"PS_LEVEL", "BH_TEMP_FLOW"});
    const std::vector<std::string> vecPattern = {"2\tBH_TEMP_FLOW\t100\tFlow temperature",
                                                 "3\tPS_LEVEL\t200\tTank level"};
    EXPECT_EQ(DialogRig::Rows(rig.List(IDC_PATTERN_LIST)), vecPattern);
    EXPECT_EQ(rig.Edit(IDC_PATTERN_QUANTITY).text(), "2");
    EXPECT_EQ(rig.List(IDC_OBJECT_LIST).topLevelItemCount(), nObjects - 2);
    EXPECT_TRUE(rig.Button(IDC_WRITE).isEnabled());

    const fs::path patternFile = folder / "two.pat";
    rig.pPrompts->AnswerFiles({QString::fromStdString(patternFile.string())});
    rig.Button(IDC_PATTERN_SAVE).click();
    // Each saved line is a pattern row without its number, and each line ends in "\r\r\n".
    EXPECT_EQ(ReadWholeFile(patternFile),
              "BH_TEMP_FLOW\t100\tFlow temperature\r\r\nPS_LEVEL\t200\tTank level\r\r\n");

    // Clear sends every pattern item back, so the object count is restored and Write is disabled
    // again.
    rig.Button(IDC_PATTERN_CLEAR).click();
    EXPECT_EQ(rig.List(IDC_PATTERN_LIST).topLevelItemCount(), 0);
    EXPECT_EQ(rig.List(IDC_OBJECT_LIST).topLevelItemCount(), nObjects);
    EXPECT_FALSE(rig.Button(IDC_WRITE).isEnabled());

    rig.pPrompts->AnswerFiles({QString::fromStdString(patternFile.string())});
    rig.Button(IDC_PATTERN_LOAD).click();
    EXPECT_EQ(DialogRig::Rows(rig.List(IDC_PATTERN_LIST)), vecPattern);
    // Loading the file this test just saved shows no message box.
    EXPECT_TRUE(rig.pPrompts->Boxes().empty());

    // The pattern file is where the next pattern dialog starts.
    rig.Button(IDC_END).click();
    // Ending the dialog stores the last pattern file path in the profile.
    EXPECT_EQ(LoadSettings(rig.profile).m_strPatternPath, patternFile.string());
}

TEST(SampexDialogTest, ADoubleClickMovesAPatternItemBack) {
    const DialogRig rig(FreshFolder("double-click") / "Sampex.ini");
    rig.Connect(SamplePlant());
    rig.MoveToPattern({"BH_TEMP_FLOW", "BH_TEMP_RETURN", "PS_LEVEL"});
    QTreeWidget& pattern = rig.List(IDC_PATTERN_LIST);
    ASSERT_EQ(pattern.topLevelItemCount(), 3);

    // A click selects the first row, then a double click on it moves it back. The two remaining
    // rows are renumbered from 2.
    const QRect first = pattern.visualItemRect(pattern.topLevelItem(0));
    QTest::mouseClick(pattern.viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(pattern.viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(DialogRig::Rows(pattern),
              (std::vector<std::string>{"2\tBH_TEMP_RETURN\t101\tReturn temperature",
                                        "3\tPS_LEVEL\t200\tTank level"}));
}

}  // namespace
