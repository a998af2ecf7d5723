// The private folder of one fuzzing process for the files an entry point writes and reads back:
// in memory (/dev/shm) where there is one, since every input is written there; removed when the
// process ends. kr_add_fuzz puts this header on every fuzz target's include path.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

class FuzzWorkDir {
public:
    // "<shm or temp>/<prefix>XXXXXX", made by mkdtemp; a process that cannot have one ends, since
    // its inputs would otherwise be written wherever it happens to run.
    explicit FuzzWorkDir(const std::string& strPrefix) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string strPattern = (base / (strPrefix + "XXXXXX")).string();
        if (mkdtemp(strPattern.data()) == nullptr) {
            std::perror(strPattern.c_str());
            std::exit(1);
        }
        path_ = strPattern;
    }
    ~FuzzWorkDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    FuzzWorkDir(const FuzzWorkDir&) = delete;
    FuzzWorkDir& operator=(const FuzzWorkDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
