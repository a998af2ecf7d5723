/*
 * Shared test helpers. SetUpTestSuite reserves 64 MiB through KrGranularity once per suite.
 * WriteArchive builds a table in the test directory and returns its .dbf path. ScriptedUi records
 * every box with a letter prefix and replays queued answers, falling back to no or cancel when a
 * queue is empty.
 */
#include "SampexFixture.h"

#include "archive_table_writer.h"
#include "kr/KrGranularity.h"

void SampexTest::SetUpTestSuite() { KrGranularity::_AllocMem(64u << 20); }

std::string SampexTest::WriteArchive(const std::string& name,
                                     const std::vector<archwrite::Entry>& entries, bool withIndex) {
    archwrite::ArchiveTableWriter writer;
    EXPECT_TRUE(writer.Create((dir_ / name).string(), withIndex, false));
    for (const archwrite::Entry& entry : entries) EXPECT_TRUE(writer.Append(entry));
    EXPECT_TRUE(writer.Close());
    // Create takes the name without extension, so the path handed to the passes adds ".dbf".
    return (dir_ / (name + ".dbf")).string();
}

bool ScriptedUi::AskYesNo(const std::string& text, BoxIcon) {
    boxes.push_back("Q:" + text);
    if (yesNo.empty()) return false;
    const bool answer = yesNo.front();
    yesNo.pop_front();
    return answer;
}

std::optional<std::string> ScriptedUi::ChooseTarget(const std::string& preselect) {
    boxes.push_back("F:" + preselect);
    if (targets.empty()) return std::nullopt;
    std::optional<std::string> target = targets.front();
    targets.pop_front();
    return target;
}

archwrite::Entry Rec(const std::string& pointId, const std::string& time, double value,
                     long status) {
    return archwrite::Entry{pointId, time, value, status};
}
