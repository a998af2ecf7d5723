// The folder of this test program's files, made once and removed at exit, and fresh folders in
// it for single tests.
#pragma once

#include <filesystem>

const std::filesystem::path& TestFolder();
std::filesystem::path FreshFolder(const char* pszName);
