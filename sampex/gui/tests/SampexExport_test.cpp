// Write in the dialog: the file equals the headless command's byte for byte, the overwrite and
// rename questions are answered by script, and Cancel ends a run without a file.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>

#include "DialogRig.h"
#include "ExportTexts.h"
#include "TestFolder.h"
#include "TestProcess.h"

namespace fs = std::filesystem;

namespace {

// Time limit for each external process run and for waiting on an export started in the dialog.
constexpr int kRunTimeoutMs = 60000;

class SampexExportTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets an empty folder, a table built by the archive writer from the example
        // input, and a reference file from the headless export with interval 60 and the sample
        // pattern.
        dir_ = FreshFolder("export");
        table_ = dir_ / "_ARCHIVE.DBF";
        const fs::path input = fs::path(EXAMPLES_DIR) / "sampex" / "archive.txt";
        // The archive writer reads the example text from its standard input and must exit with 0.
        ASSERT_EQ(RunToEnd(ARCHWRITE_EXE, {table_.string(), "--stdin"}, InputFile{input},
                           dir_ / "archwrite.out", dir_ / "archwrite.err", kRunTimeoutMs),
                  0);
        reference_ = dir_ / "reference.txt";
        // The headless export runs in dir_. Its error text is printed when its exit code is not 0.
        const ProgramRun run =
            RunAndCapture(SAMPEX_EXE,
                          {"--export", table_.string(), reference_.string(), "--interval", "60",
                           "--pattern", SamplePattern().string()},
                          dir_);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The dialog gets the same inputs as the headless run: the sample plant, the sample
        // pattern with its 5 points, the table as source and 60 as interval.
        rig_ = std::make_unique<DialogRig>(dir_ / "Sampex.ini");
        rig_->Connect(SamplePlant());
        // The answer is queued before Load is pressed, because Load opens the file dialog that
        // uses it.
        rig_->pPrompts->AnswerFiles({QString::fromStdString(SamplePattern().string())});
        rig_->Button(IDC_PATTERN_LOAD).click();
        ASSERT_EQ(rig_->Edit(IDC_PATTERN_QUANTITY).text(), "5");
        rig_->Edit(IDC_SOURCE).setText(QString::fromStdString(table_.string()));
        rig_->Edit(IDC_SAMPLING).setText("60");
    }

    // Presses Write with the target and waits for the run to end.
    bool Write(const fs::path& target) {
        rig_->Edit(IDC_TARGET).setText(QString::fromStdString(target.string()));
        rig_->Button(IDC_WRITE).click();
        // Polls until the dialog reports no running export. A result of false means the time limit
        // passed.
        return QTest::qWaitFor([this] { return !rig_->pDlg->IsExportRunning(); }, kRunTimeoutMs);
    }

    // Each shown box as "caption: text", in the order the boxes were shown.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> vecTexts;
        for (const ShownBox& box : rig_->pPrompts->Boxes()) {
            vecTexts.push_back(box.strCaption.toStdString() + ": " + box.strText.toStdString());
        }
        return vecTexts;
    }

    fs::path dir_;
    fs::path table_;
    fs::path reference_;
    std::unique_ptr<DialogRig> rig_;
};

TEST_F(SampexExportTest, WriteGivesTheHeadlessExportsFileAndAsksBeforeOverwriting) {
    const fs::path target = dir_ / "plant.txt";
    ASSERT_TRUE(Write(target));
    // The last box of a finished run is the closing report.
    const std::string strClosing = BoxTexts().back();
    EXPECT_EQ(ReadWholeFile(target), ReadWholeFile(reference_));
    EXPECT_EQ(strClosing.substr(0, 8), "Sampex: ");
    EXPECT_NE(strClosing.find(" records with 5 Measuring Points each\n have been written!"),
              std::string::npos);
    EXPECT_EQ(rig_->pDlg->windowTitle(), "Sampex");
    EXPECT_TRUE(rig_->Button(IDC_WRITE).isEnabled());

    // Not overwritten, another name chosen instead.
    rig_->pPrompts->Forget();
    // No to overwriting, then Yes to choosing another name. The queued file answer then names
    // other.txt.
    rig_->pPrompts->AnswerBoxes({false, true});
    const fs::path other = dir_ / "other.txt";
    rig_->pPrompts->AnswerFiles({QString::fromStdString(other.string())});
    ASSERT_TRUE(Write(target));
    const std::vector<std::string> vecBoxes = BoxTexts();
    // Counted from the second run only: the overwrite question, the other-name question and the
    // closing report.
    ASSERT_EQ(vecBoxes.size(), 3u);
    EXPECT_EQ(vecBoxes[0], std::string("Sampex: ") + texts::kAskOverwrite);
    EXPECT_EQ(rig_->pPrompts->Boxes()[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(rig_->pPrompts->Boxes()[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(vecBoxes[1], std::string("Sampex: ") + texts::kAskOtherName);
    // The file dialog opens in the target's folder with the mask "*.txt".
    EXPECT_EQ(rig_->pPrompts->FileDialogs().back().strPreselect,
              QString::fromStdString(dir_.string() + "/*.txt"));
    EXPECT_EQ(ReadWholeFile(other), ReadWholeFile(reference_));
}

TEST_F(SampexExportTest, AnIntervalOutOfRangeIsRefusedWithTheWarningBox) {
    // 3601 is out of range, so the warning is the only box shown and no file is written.
    rig_->Edit(IDC_SAMPLING).setText("3601");
    ASSERT_TRUE(Write(dir_ / "refused.txt"));
    ASSERT_EQ(rig_->pPrompts->Boxes().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], std::string("Sampex - Warning!: ") + texts::kIntervalRange);
    EXPECT_FALSE(fs::exists(dir_ / "refused.txt"));
}

TEST_F(SampexExportTest, CancelEndsTheRunWithoutAFile) {
    // A sampling text of 0 makes the run show 1 in the field before it reads the table: Cancel
    // is pressed right then, while the run waits for the field.
    QLineEdit& sampling = rig_->Edit(IDC_SAMPLING);
    // The handler is connected before the text is set, so it sees the "1" that the run writes into
    // the field and presses Cancel right then.
    QObject::connect(&sampling, &QLineEdit::textChanged, [this](const QString& strText) {
        if (strText == "1") rig_->pDlg->findChild<QPushButton*>("CANCEL_EXPORT")->click();
    });
    sampling.setText("0");
    const fs::path target = dir_ / "cancelled.txt";
    ASSERT_TRUE(Write(target));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(rig_->pPrompts->Boxes().empty());
    // After a cancelled run, the progress bar reads Cancelled, no box is shown, and Write is
    // enabled again.
    EXPECT_EQ(rig_->pDlg->findChild<QProgressBar*>("EXPORT_PROGRESS")->format(), "Cancelled");
    EXPECT_EQ(rig_->pDlg->windowTitle(), "Sampex");
    EXPECT_TRUE(rig_->Button(IDC_WRITE).isEnabled());
}

}  // namespace
