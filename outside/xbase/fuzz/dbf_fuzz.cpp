// libFuzzer entry point for the DBF and FPT readers. An input is a DBF file and its FPT memo
// file: a 4-byte little-endian length of the DBF part, the DBF bytes, then the FPT bytes. The
// table is opened read-only through the C API and every field of every record is read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "byte_order.h"
#include "xbase/xbase_api.h"

namespace {

namespace fs = std::filesystem;

void quietHook(CODE4*, int, long, const char*, const char*, const char*) {}

// Where the input's two files are written, removed when the process ends.
struct WorkDir {
    fs::path path = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                    ("xbase_fuzz_" + std::to_string(::getpid()));
    WorkDir() { fs::create_directories(path); }
    ~WorkDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path& workDir() {
    static const WorkDir dir;
    return dir.path;
}

void writeFile(const fs::path& path, const uint8_t* data, size_t size) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
}

void readEverything(DATA4* t) {
    constexpr int kMaxRecords = 4096;  // keeps one input fast; deeper records add nothing new
    int seen = 0;
    for (int rc = d4top(t); rc == 0 && seen < kMaxRecords; rc = d4skip(t, 1), ++seen) {
        for (short j = 1; j <= d4numFields(t); ++j) {
            FIELD4* field = d4fieldJ(t, j);
            volatile double sink = f4double(field) + static_cast<double>(f4long(field));
            (void)sink;
            char buf[32];
            f4ncpy(field, buf, sizeof buf);
        }
        (void)d4deleted(t);
    }
    // Moves that may fail on a damaged table: only that nothing breaks counts.
    (void)d4bottom(t);
    (void)d4goLow2(t, d4recCountDo2(t) / 2 + 1, 1, 0);
    (void)d4skip(t, -3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    size_t dbfSize = xbase::Le32::load(std::span(data, 4), 0);
    data += 4;
    size -= 4;
    if (dbfSize > size) dbfSize = size;
    writeFile(workDir() / "t.dbf", data, dbfSize);
    writeFile(workDir() / "t.fpt", data + dbfSize, size - dbfSize);

    setError4hook(quietHook);
    CODE4 cb;
    code4initLow(&cb, nullptr, 0, 0);
    cb.readOnly = 1;
    if (DATA4* t = d4open(&cb, (workDir() / "t").c_str())) readEverything(t);
    code4initUndo(&cb);
    return 0;
}
