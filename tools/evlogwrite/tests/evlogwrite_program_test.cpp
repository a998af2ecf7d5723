// evlogwrite as a process: help, release and what it refuses, each on its own stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestProcess.h"

namespace {

using EvlogwriteProgram = TempDirTest;

TEST_F(EvlogwriteProgram, HelpVersionAndErrorsGoToTheirStreams) {
    const std::string folder = dir_.string();
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--help"}, 0, "usage: evlogwrite ", ""},
        {{"-h"}, 0, "usage: evlogwrite ", ""},
        {{"--version"}, 0, "evlogwrite (TESSERA suite) ", ""},
        {{}, 2, "", "evlogwrite: no events given\nusage: evlogwrite "},
        {{"--dir", folder, "--file", folder},
         2,
         "",
         "evlogwrite: cannot read " + folder + ": it is a directory, not a file of events\n"},
        {{"--dir", folder, "--file", folder + "/none.txt"},
         2,
         "",
         "evlogwrite: cannot read " + folder + "/none.txt: No such file or directory\n"},
        {{"--dir", folder + "/none", "TYPE=1"},
         2,
         "",
         "evlogwrite: no such folder: " + folder + "/none\n"},
    };
    for (const auto& c : cases) {
        const int nExit =
            RunToEnd(EVLOGWRITE_EXE, c.args, dir_ / "out.txt", dir_ / "err.txt", 20000);
        const std::string out = ReadWholeFile(dir_ / "out.txt");
        const std::string err = ReadWholeFile(dir_ / "err.txt");
        const std::string what = c.args.empty() ? "(none)" : c.args.back();
        EXPECT_EQ(nExit, c.exitCode) << what << ": " << err;
        if (c.out.empty()) {
            EXPECT_EQ(out, "") << what;
        } else {
            EXPECT_EQ(out.rfind(c.out, 0), 0u) << what << ": " << out;
        }
        if (c.err.empty()) {
            EXPECT_EQ(err, "") << what;
        } else {
            EXPECT_EQ(err.rfind(c.err, 0), 0u) << what << ": " << err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "_EVENTLOG.dbf"));
}

}  // namespace
