// archgen as a process: help on standard output, what it refuses on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestProcess.h"

namespace {

TEST(ArchgenProgram, HelpAndErrorsGoToTheirStreams) {
    const TempDir tempDir("archgen_program.");
    const std::filesystem::path& dir = tempDir.Path();
    ASSERT_FALSE(dir.empty());
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--help"}, 0, "usage: archgen <file> [options]\n", ""},
        {{"-h"}, 0, "usage: archgen <file> [options]\n", ""},
        {{}, 2, "", "archgen: "},
        {{(dir / "a.bin").string(), "--samples", "x"}, 2, "", "archgen: "},
        {{(dir / "none" / "a.bin").string()},
         1,
         "",
         "archgen: cannot create " + (dir / "none" / "a.bin").string() +
             ": No such file or directory"},
    };
    for (const auto& c : cases) {
        const int nExit = RunToEnd(ARCHGEN_EXE, c.args, dir / "out.txt", dir / "err.txt", 20000);
        const std::string out = ReadWholeFile(dir / "out.txt");
        const std::string err = ReadWholeFile(dir / "err.txt");
        const std::string what = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(nExit, c.exitCode) << what << ": " << err;
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << what << ": " << out;
        if (c.out.empty()) {
            EXPECT_EQ(out, "") << what;
        }
        EXPECT_EQ(err.rfind(c.err, 0), 0u) << what << ": " << err;
        if (c.err.empty()) {
            EXPECT_EQ(err, "") << what;
        }
    }
}

}  // namespace
