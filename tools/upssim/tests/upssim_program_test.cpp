// upssim as a process: help and release on standard output, a missing state file named.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "HelpAndVersion.h"
#include "TempDir.h"
#include "TestProcess.h"

namespace {

TEST(UpssimProgram, HelpVersionAndAMissingStateVariable) {
    const TempDir tempDir("upssim.");
    const std::filesystem::path& dir = tempDir.Path();
    ASSERT_FALSE(dir.empty());
    ExpectHelpAndVersion(UPSSIM_EXE, "upssim", "Usage: upssim ", dir);
    ::unsetenv("WARDEX_STATE");
    EXPECT_EQ(RunToEnd(UPSSIM_EXE, {"show"}, dir / "out.txt", dir / "err.txt", 20000), 2);
    EXPECT_EQ(ReadWholeFile(dir / "out.txt"), "");
    EXPECT_EQ(ReadWholeFile(dir / "err.txt"), "upssim: set WARDEX_STATE to the UPS state file\n");
}

}  // namespace
