// The Write command from start to end with a scripted front end: the interval rule, the boxes of
// each failure, the phases in the title and the questions about an existing target.
#include "ExportRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "SampexFixture.h"

namespace {

using ::testing::ElementsAre;

// Binary read, so CR LF and exact bytes are compared.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The box expected for the fixture's two rows of one point.
constexpr const char* kWritten = "M:2 records with 1 Measuring Points each\n have been written!";
constexpr const char* kAskOverwrite =
    "Q:A file with the same name exists already!\nShould it be overwritten?";

// Each test starts from A at 10:00:00 and 10:01:00 with a 60 s interval, which gives 2 rows. The
// single pattern line selects A.
class ExportRunTest : public SampexTest {
protected:
    void SetUp() override {
        SampexTest::SetUp();
        request_.strSource = WriteArchive(
            "_ARCHIVE", {Rec("A", "20100101100000", 1), Rec("A", "20100101100100", 2)});
        request_.strTarget = PathOf("out.txt");
        request_.strSamplingText = "60";
        request_.vecPattern = {"01\tA\t1\tfirst"};
    }

    // A fresh ArchiveBaseHolder is used on each call, so repeated runs in one test do not share
    // opened bases.
    ExportOutcome Run() {
        ArchiveBaseHolder bases;
        return RunExport(request_, bases, ui_);
    }

    ExportRequest request_;
    ScriptedUi ui_;
};

// Leading digits are read after blanks, and "0", "" and "abc" all become 1. 3601 and -5 come back
// unchanged and are only rejected by RunExport.
TEST(SamplingIntervalTest, AtoiReadingWithZeroBecomingOne) {
    for (const auto& [text, interval] : std::vector<std::pair<const char*, long>>{{"0", 1},
                                                                                  {"", 1},
                                                                                  {"abc", 1},
                                                                                  {"60s", 60},
                                                                                  {" 7", 7},
                                                                                  {"3600", 3600},
                                                                                  {"3601", 3601},
                                                                                  {"-5", -5}}) {
        EXPECT_EQ(SamplingInterval(text), interval) << '"' << text << '"';
    }
}

// The phases show in the title in order, and the last title restores the plain name. Progress ends
// at (2, 2). samplingText stays unset because "60" needed no correction.
TEST_F(ExportRunTest, WritesThroughThePhasesAndEndsWithTheProgramTitle) {
    EXPECT_EQ(Run(), ExportOutcome::Written);
    EXPECT_THAT(ui_.titles,
                ElementsAre("Sampex - Analyzing Files", "Sampex - Reading Files",
                            "Sampex - Preparing Output", "Sampex - Writing Output", "Sampex"));
    EXPECT_THAT(ui_.boxes, ElementsAre(kWritten));
    EXPECT_EQ(ui_.lastProgress, std::make_pair(2L, 2L));
    EXPECT_FALSE(ui_.samplingText.has_value());
}

// "abc" runs as 1 and is written back as "1". The 60 s span at 1 s gives 61 rows. Out-of-range
// values fail before any phase title, so only "Sampex" is set.
TEST_F(ExportRunTest, IntervalZeroRunsWithOneAndOutOfRangeReadsNothing) {
    request_.strSamplingText = "abc";
    EXPECT_EQ(Run(), ExportOutcome::Written);
    EXPECT_EQ(ui_.samplingText, "1");
    EXPECT_THAT(ui_.boxes,
                ElementsAre("M:61 records with 1 Measuring Points each\n have been written!"));

    for (const char* text : {"3601", "-5"}) {
        ui_ = ScriptedUi{};
        request_.strSamplingText = text;
        EXPECT_EQ(Run(), ExportOutcome::Failed);
        EXPECT_THAT(ui_.boxes, ElementsAre("W:Sampling Interval must be between 1 and 3600!"));
        EXPECT_THAT(ui_.titles, ElementsAre("Sampex")) << "nothing read";
    }
}

// A missing source fails in the analysis. A target in a missing directory fails at the probe,
// before anything is written.
TEST_F(ExportRunTest, UnreadableSourceAndUncreatableTarget) {
    request_.strSource = PathOf("missing.dbf");
    EXPECT_EQ(Run(), ExportOutcome::Failed);
    EXPECT_THAT(ui_.boxes, ElementsAre("W:Coundn't read import file!"));
    EXPECT_EQ(ui_.titles.back(), "Sampex");

    ui_ = ScriptedUi{};
    request_.strTarget = PathOf("no/such/out.txt");
    EXPECT_EQ(Run(), ExportOutcome::Failed);
    EXPECT_THAT(ui_.boxes, ElementsAre("W:Coundn't create export file!"));
}

// OTHER is not in the table, so nothing is written and the probe leaves no file.
TEST_F(ExportRunTest, NoValuesWritesNothingAndLeavesNoProbeFile) {
    request_.vecPattern = {"01\tOTHER\t1\t"};
    EXPECT_EQ(Run(), ExportOutcome::NothingWritten);
    EXPECT_THAT(ui_.boxes, ElementsAre("M:No values found for the selected Measuring Points!"));
    EXPECT_FALSE(std::filesystem::exists(request_.strTarget));
}

// Each case answers in turn: overwrite?, choose another name?, the file dialog, then abort save?
// after a cancel. The last case cancels twice, declines to abort once and then aborts.
TEST_F(ExportRunTest, ExistingTargetFollowsTheAnswers) {
    struct Case {
        std::deque<bool> answers;
        std::deque<std::optional<std::string>> targets;
        ExportOutcome outcome;
        bool oldKept;
        bool otherWritten;
    };
    const std::string other = PathOf("other.txt");
    for (const Case& c : {
             Case{{true}, {}, ExportOutcome::Written, false, false},
             Case{{false, false}, {}, ExportOutcome::NothingWritten, true, false},
             Case{{false, true}, {other}, ExportOutcome::Written, true, true},
             Case{{false, true, false, true},
                  {std::nullopt, std::nullopt},
                  ExportOutcome::NothingWritten,
                  true,
                  false},
         }) {
        // The alternative file is removed and the target rewritten, so each case starts with only
        // "old" present.
        std::filesystem::remove(other);
        std::ofstream(request_.strTarget) << "old";
        ui_ = ScriptedUi{};
        ui_.yesNo = c.answers;
        ui_.targets = c.targets;
        EXPECT_EQ(Run(), c.outcome);
        EXPECT_EQ(ReadBytes(request_.strTarget) == "old", c.oldKept);
        EXPECT_EQ(std::filesystem::exists(other), c.otherWritten);
        EXPECT_EQ(ui_.boxes[0], kAskOverwrite);
        // Every scripted answer and target must be used up.
        EXPECT_TRUE(ui_.yesNo.empty() && ui_.targets.empty());
    }
    // The file dialog starts in the target's folder, and the abort question follows a cancel.
    EXPECT_THAT(ui_.boxes,
                ElementsAre(kAskOverwrite, "Q:Do you want to select a different filename?",
                            "F:" + (dir_ / "*.txt").string(), "Q:Do you want to abort 'save'?",
                            "F:" + (dir_ / "*.txt").string(), "Q:Do you want to abort 'save'?"));
}

// The chosen other.txt also exists, so the overwrite question comes again. Answering yes writes
// there and leaves the original "old".
TEST_F(ExportRunTest, ChosenNameIsAskedAboutAgainWhenItExists) {
    const std::string other = PathOf("other.txt");
    std::ofstream(request_.strTarget) << "old";
    std::ofstream(other) << "old too";
    ui_.yesNo = {false, true, true};
    ui_.targets = {other};
    EXPECT_EQ(Run(), ExportOutcome::Written);
    EXPECT_THAT(ui_.boxes,
                ElementsAre(kAskOverwrite, "Q:Do you want to select a different filename?",
                            "F:" + (dir_ / "*.txt").string(), kAskOverwrite, kWritten));
    EXPECT_EQ(ReadBytes(request_.strTarget), "old");
}

}  // namespace
