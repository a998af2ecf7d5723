// libFuzzer entry point for recorder files: the input is the file, printed as recdump prints it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "RecorderLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string out;
    (void)recdump::DumpRecorder(std::span<const uint8_t>(data, size), out);
    return 0;
}
