// Replays the checked-in fuzz corpus through the fuzz entry point, so every input that once
// mattered keeps being read without a fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FuzzCorpus, EveryInputIsReadWithoutAFault) {
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(NEXA_FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}
