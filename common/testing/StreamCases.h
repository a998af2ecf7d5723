// What a program answers on each stream to a table of command lines, for the tests of the
// command-line tools: help on standard output, refusals on standard error, each with its code.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestProcess.h"

struct StreamCase {
    std::vector<std::string> args;
    int exitCode;
    // How each stream begins; empty means nothing at all on that stream.
    std::string out;
    std::string err;
};

// Runs the program on each case with standard input at its end; scratchDir holds what it wrote.
inline void ExpectStreams(const std::filesystem::path& program,
                          const std::vector<StreamCase>& cases,
                          const std::filesystem::path& scratchDir) {
    for (const StreamCase& c : cases) {
        const ProgramRun run = RunAndCapture(program, c.args, scratchDir, 20000);
        std::string what = program.filename().string();
        for (const std::string& arg : c.args) what += " " + arg;
        EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.err;
        if (c.out.empty()) {
            EXPECT_EQ(run.out, "") << what;
        } else {
            EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << what << ": " << run.out;
        }
        if (c.err.empty()) {
            EXPECT_EQ(run.err, "") << what;
        } else {
            EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << what << ": " << run.err;
        }
    }
}
