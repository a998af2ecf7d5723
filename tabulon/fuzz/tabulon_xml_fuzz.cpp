// libFuzzer entry point for Tabulon's documents: the input is a ".dbf.xml" document. It is read
// back into a table (deleted records kept or not, by the input's length), and a table it made is
// written out again in the byte form and the text form. Errors are expected; crashes are not.
#include <stdio.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "TabulonConvert.h"
#include "fuzz_work_dir.h"
#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
    static const FuzzWorkDir dir("tabulon_fuzz_");
    return dir.Path();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KrGranularity::_AllocMem(0x4000000);
    // The conversions report on standard output; keep the terminal quiet and the runs fast.
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    for (const char* pszName : {"t.dbf", "t.fpt", "t.cdx"}) fs::remove(Dir() / pszName, ec);
    const fs::path document = Dir() / "t.dbf.xml";
    if (FILE* out = std::fopen(document.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    try {
        XmlToDbf(document.c_str(), size % 2 == 0);
    } catch (const KrError&) {
        return 0;
    }
    const fs::path table = Dir() / "t.dbf";
    for (bool bTrim : {false, true}) {
        try {
            DbfToXml(table.c_str(), true, bTrim);
        } catch (const KrError&) {
        }
    }
    return 0;
}
