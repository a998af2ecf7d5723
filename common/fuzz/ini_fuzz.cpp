// libFuzzer entry point for INI files: the input is the file. Every section and key is read as
// text, integer and number through the runtime library, then one key is set, one key and one
// section removed, and the result read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_work_dir.h"
#include "kr/KrGranularity.h"
#include "kr/KrProfile.h"
#include "platform/profile.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxSections = 16;
constexpr size_t kMaxKeys = 32;

const fs::path& IniFile() {
    static const FuzzWorkDir dir("ini_fuzz_");
    static const fs::path file = dir.Path() / "fuzz.ini";
    return file;
}

void ReadAll(const fs::path& file) {
    size_t cSections = 0;
    for (const std::string& section : plat::GetPrivateProfileSectionNames(file)) {
        if (++cSections > kMaxSections) break;
        size_t cKeys = 0;
        for (const std::string& key : plat::GetPrivateProfileKeys(section, file)) {
            if (++cKeys > kMaxKeys) break;
            (void)KrGetProfileString(section.c_str(), key.c_str(), nullptr, file.c_str());
            (void)KrGetProfileInt(section.c_str(), key.c_str(), -1, file.c_str());
            (void)KrGetProfileDouble(section.c_str(), key.c_str(), 0.5, file.c_str());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KrGranularity::_AllocMem(0x1000000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& file = IniFile();
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    ReadAll(file);
    const std::vector<std::string> sections = plat::GetPrivateProfileSectionNames(file);
    const std::string first = sections.empty() ? "Fuzz" : sections.front();
    plat::WritePrivateProfileString(first, "Added", "value", file);
    const std::vector<std::string> keys = plat::GetPrivateProfileKeys(first, file);
    if (!keys.empty()) plat::DeletePrivateProfileKey(first, keys.front(), file);
    if (sections.size() > 1) plat::DeletePrivateProfileSection(sections.back(), file);
    ReadAll(file);
    return 0;
}
