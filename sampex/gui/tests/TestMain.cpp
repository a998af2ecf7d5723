// main of the dialog's tests: a private world (settings, runtime folder, process-data server
// folder, no display), the memory pool, the widgets on the offscreen platform, then the tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>

#include "TestFolder.h"
#include "kr/KrGranularity.h"

namespace fs = std::filesystem;

namespace {

void UsePrivateEnvironment() {
    const fs::path& root = TestFolder();
    for (const char* pszName : {"config", "tmp", "runtime", "nexa"}) {
        fs::create_directories(root / pszName);
        fs::permissions(root / pszName, fs::perms::owner_all);
    }
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    // No server of the user's is found: the client library reads the DO file itself.
    setenv("NEXA_DIR", (root / "nexa").c_str(), 1);
    setenv("NEXA_MEM_NAME", ("SAMPEX_TEST_" + root.filename().string()).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("NEXA_DEBUG_FILE");
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    UsePrivateEnvironment();
    QApplication app(argc, argv);
    KrGranularity::_AllocMem(64u << 20);
    return RUN_ALL_TESTS();
}
