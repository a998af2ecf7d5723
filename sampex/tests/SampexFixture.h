// Fixtures of Sampex's tests: a private folder, archive tables written by archwrite's writer, and
// a front end that records what a run shows and answers its questions from a script.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ExportUi.h"
#include "TempDir.h"
#include "archive_entries.h"

class SampexTest : public TempDirTest {
protected:
    static void SetUpTestSuite();

    // Writes dir_/name.dbf (and its index unless withIndex is false) holding entries in order.
    std::string WriteArchive(const std::string& name, const std::vector<archwrite::Entry>& entries,
                             bool withIndex = true);
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
};

// Records every call; questions take their answers from yesNo and targets in order (No and
// cancel when the script is used up).
class ScriptedUi : public ExportUi {
public:
    void SetTitle(const std::string& title) override { titles.push_back(title); }
    void SetSamplingText(const std::string& text) override { samplingText = text; }
    void Warning(const std::string& text) override { boxes.push_back("W:" + text); }
    void Message(const std::string& text, BoxIcon) override { boxes.push_back("M:" + text); }
    bool AskYesNo(const std::string& text, BoxIcon) override;
    std::optional<std::string> ChooseTarget(const std::string& preselect) override;
    void Progress(ExportPhase, long done, long total) override { lastProgress = {done, total}; }

    std::deque<bool> yesNo;
    std::deque<std::optional<std::string>> targets;
    std::vector<std::string> titles;
    std::vector<std::string> boxes;  // "W:" warnings, "M:" messages, "Q:" questions, "F:" files
    std::optional<std::string> samplingText;
    std::pair<long, long> lastProgress{-1, -1};
};

archwrite::Entry Rec(const std::string& pointId, const std::string& time, double value,
                     long status = 0);
