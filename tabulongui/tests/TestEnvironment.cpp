/*
 * Creates this test program's private folder once and derives from it the config, temp and runtime
 * folders that the environment variables and the Qt settings path point at. It also derives named
 * scratch folders that are emptied on each request.
 */
#include "TestEnvironment.h"

#include <stdlib.h>

#include <QSettings>
#include <QString>

#include "TempDir.h"

namespace fs = std::filesystem;

const fs::path& TestFolder() {
    static const TempDir folder("tabulongui-test-");
    return folder.Path();
}

void UsePrivateEnvironment() {
    const fs::path config = TestFolder() / "config";
    const fs::path temp = TestFolder() / "tmp";
    fs::create_directories(config);
    fs::create_directories(temp);
    const fs::path runtime = TestFolder() / "runtime";
    fs::create_directories(runtime);
    // Owner-only access, because XDG_RUNTIME_DIR is expected to be readable by its user alone.
    fs::permissions(runtime, fs::perms::owner_all);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("TMPDIR", temp.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("TABULONGUI_TERMINAL");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(config.string()));
}

fs::path FreshFolder(const char* pszName) {
    const fs::path folder = TestFolder() / pszName;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}
