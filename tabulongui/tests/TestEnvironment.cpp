#include "TestEnvironment.h"

#include <stdlib.h>
#include <unistd.h>

#include <QSettings>
#include <QString>
#include <string>

namespace fs = std::filesystem;

namespace {

struct FolderOwner {
    fs::path path;
    FolderOwner() {
        std::string strTemplate = (fs::temp_directory_path() / "tabulongui-test-XXXXXX").string();
        path = mkdtemp(strTemplate.data());
    }
    ~FolderOwner() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

const fs::path& TestFolder() {
    static const FolderOwner owner;
    return owner.path;
}

void UsePrivateEnvironment() {
    const fs::path config = TestFolder() / "config";
    const fs::path temp = TestFolder() / "tmp";
    fs::create_directories(config);
    fs::create_directories(temp);
    const fs::path runtime = TestFolder() / "runtime";
    fs::create_directories(runtime);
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
