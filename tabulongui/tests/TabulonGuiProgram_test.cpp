// TabulonGui and TabulonGuiShot as processes: help and release without opening a window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "HelpAndVersion.h"

namespace {

TEST(TabulonGuiProgram, HelpAndVersionAnswerWithoutAWindow) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tabulongui-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    ExpectHelpAndVersion(TABULONGUI_EXE, "TabulonGui", "usage: TabulonGui\n", dir);
    ExpectHelpAndVersion(TABULONGUISHOT_EXE, "TabulonGuiShot", "usage: TabulonGuiShot ", dir);
    std::filesystem::remove_all(dir);
}

}  // namespace
