// evlogwrite as a process: help, release and what it refuses, each on its own stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "StreamCases.h"
#include "TempDir.h"

namespace {

using EvlogwriteProgram = TempDirTest;

// Each case gives the arguments, the exit code, and the text expected on standard output and on
// standard error. "-h" is answered like "--help".
TEST_F(EvlogwriteProgram, HelpVersionAndErrorsGoToTheirStreams) {
    const std::string folder = dir_.string();
    ExpectStreams(
        EVLOGWRITE_EXE,
        {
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
        },
        dir_);
    // None of the refused runs reaches AppendEvents, because options, folder and events are all
    // checked first, so no table is created in the folder.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "_EVENTLOG.dbf"));
}

}  // namespace
