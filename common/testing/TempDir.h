// A private folder for one test or fixture, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TempDir {
public:
    // The folder is "<temp>/<prefix>XXXXXX", made by mkdtemp so that parallel runs never share one.
    explicit TempDir(const std::string& strPrefix = "kr_test.") {
        std::string strPattern =
            (std::filesystem::temp_directory_path() / (strPrefix + "XXXXXX")).string();
        if (mkdtemp(strPattern.data()) != nullptr) path_ = strPattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A test whose dir_ is a fresh folder of its own.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no temporary folder"; }

    TempDir tempDir_;
    const std::filesystem::path dir_ = tempDir_.Path();
};
