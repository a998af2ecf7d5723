// The answers every program of the suite gives to -h, --help and --version, checked as a table.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestProcess.h"

// Runs the program with each word alone: exit code 0, the help starting with usagePrefix or the
// release line naming the program on standard output, nothing on standard error. helpWords are
// the help words the program takes (some take --help only).
inline void ExpectHelpAndVersion(const std::filesystem::path& program, const std::string& name,
                                 const std::string& usagePrefix,
                                 const std::filesystem::path& scratchDir,
                                 const std::vector<std::string>& helpWords = {"-h", "--help"}) {
    struct Case {
        std::string word;
        std::string out;
    };
    std::vector<Case> cases;
    for (const std::string& word : helpWords) cases.push_back({word, usagePrefix});
    cases.push_back({"--version", name + " (TESSERA suite) "});
    for (const Case& c : cases) {
        const std::filesystem::path out = scratchDir / "help.out";
        const std::filesystem::path err = scratchDir / "help.err";
        EXPECT_EQ(RunToEnd(program, {c.word}, out, err, 20000), 0) << name << " " << c.word;
        const std::string text = ReadWholeFile(out);
        EXPECT_EQ(text.rfind(c.out, 0), 0u) << name << " " << c.word << ": " << text;
        EXPECT_EQ(ReadWholeFile(err), "") << name << " " << c.word;
    }
}
