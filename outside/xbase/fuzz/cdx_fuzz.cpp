// libFuzzer entry point for the compound index reader: the input is a CDX file over a fixed table
// (fuzz_table.h). It is opened read-only, every tag is walked both ways and sought in, and the
// index is checked; a damaged index may be refused or reported, never crash or loop.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_table.h"

namespace {

constexpr int kMaxSteps = 512;  // a damaged tag may list more entries than the table has records

const fuzztable::fs::path& Dir() {
    static const fuzztable::WorkDir dir("cdx_fuzz_");
    return dir.Path();
}

void WalkTag(DATA4* t, TAG4* tag) {
    d4tagSelect(t, tag);
    (void)t4alias(tag);
    (void)t4expr(tag);
    (void)t4filter(tag);
    int steps = 0;
    for (int rc = d4top(t); rc == 0 && !d4eof(t) && steps < kMaxSteps; rc = d4skip(t, 1)) ++steps;
    steps = 0;
    for (int rc = d4bottom(t); rc == 0 && steps < kMaxSteps; rc = d4skip(t, -1)) ++steps;
    for (const char* key : {"", "A", "Mz", "ZZZZZZZZZZZZ", "-3.5", "20120304", "T", "\x7f\xff"}) {
        // Only that nothing breaks counts here, not what the calls find.
        if (d4seek(t, key) == 0) (void)d4seekNext(t, key);
        (void)d4skip(t, 2);
        (void)d4skip(t, -3);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setError4hook(fuzztable::QuietHook);
    if (!fuzztable::CreateTable(Dir())) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzztable::fs::path cdx = Dir() / "damaged.cdx";
    if (FILE* out = std::fopen(cdx.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    CODE4 cb;
    code4initLow(&cb, nullptr, 0, 0);
    cb.readOnly = 1;
    cb.autoOpen = 0;
    if (DATA4* t = d4open(&cb, (Dir() / "t").c_str())) {
        if (i4open(t, (Dir() / "damaged").c_str()) != nullptr) {
            int tags = 0;
            for (TAG4* tag = d4tagNext(t, nullptr); tag != nullptr && tags < 64;
                 tag = d4tagNext(t, tag), ++tags) {
                WalkTag(t, tag);
            }
            d4tagSelect(t, nullptr);
            (void)d4checkIndexes(t, nullptr, nullptr);
        }
    }
    code4initUndo(&cb);
    return 0;
}
