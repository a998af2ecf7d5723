// archgen as a process: help on standard output, what it refuses on standard error.
#include <gtest/gtest.h>

#include <filesystem>

#include "StreamCases.h"
#include "TempDir.h"

namespace {

// Cases: both help words exit 0. No arguments and an unparsable value exit 2 from ParseOptions. A
// file in a missing directory exits 1 with open's error text from WriteArchive.
TEST(ArchgenProgram, HelpAndErrorsGoToTheirStreams) {
    const TempDir tempDir("archgen_program.");
    const std::filesystem::path& dir = tempDir.Path();
    // Stops the test when TempDir gives no path, before the cases build file names from it.
    ASSERT_FALSE(dir.empty());
    ExpectStreams(ARCHGEN_EXE,
                  {
                      {{"--help"}, 0, "usage: archgen <file> [options]\n", ""},
                      {{"-h"}, 0, "usage: archgen <file> [options]\n", ""},
                      {{}, 2, "", "archgen: "},
                      {{(dir / "a.bin").string(), "--samples", "x"}, 2, "", "archgen: "},
                      {{(dir / "none" / "a.bin").string()},
                       1,
                       "",
                       "archgen: cannot create " + (dir / "none" / "a.bin").string() +
                           ": No such file or directory"},
                  },
                  dir);
}

}  // namespace
