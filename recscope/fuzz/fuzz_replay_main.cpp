// Replays the inputs of a corpus folder through the fuzz entry, for builds without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Defined by the fuzz entry this program is linked with.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    // Called once before any input, as libFuzzer does.
    LLVMFuzzerInitialize(&argc, &argv);
    size_t cInputs = 0;
    for (int i = 1; i < argc; ++i) {
        // Each argument is a corpus folder; its entries are read in the iterator's order, without
        // descending.
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++cInputs;
        }
    }
    std::fprintf(stderr, "replayed %zu inputs\n", cInputs);
    // No inputs replayed, for example with empty folders, exits 1 so the run does not pass
    // unnoticed.
    return cInputs > 0 ? 0 : 1;
}
