// TabulonGui and TabulonGuiShot as processes: help and release without opening a window.
#include <gtest/gtest.h>

#include <filesystem>

#include "HelpAndVersion.h"
#include "TempDir.h"

namespace {

TEST(TabulonGuiProgram, HelpAndVersionAnswerWithoutAWindow) {
    const TempDir scratch("tabulongui-");
    const std::filesystem::path& dir = scratch.Path();
    ASSERT_FALSE(dir.empty()) << "no temporary folder";
    ExpectHelpAndVersion(TABULONGUI_EXE, "TabulonGui", "usage: TabulonGui\n", dir);
    ExpectHelpAndVersion(TABULONGUISHOT_EXE, "TabulonGuiShot", "usage: TabulonGuiShot ", dir);
}

}  // namespace
