// Listings whose rows do not fit in one frame: the operator command still shows all of them.
#include <sstream>

#include "TestProcess.h"
#include "nexa/nexa.h"
#include "server_fixture.h"

namespace nexa::test {
namespace {

using ListingTest = ServerTest;

// 256 text objects and 40000 limits on a single object are the sizes the two listings below are
// built from.
constexpr int kTextObjects = 256;
constexpr uint16_t kLimits = 40000;
constexpr OBJNUM kLimitObject = 1000;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(ListingTest, ListingsLargerThanOneFrameComeWhole) {
    ASSERT_TRUE(StartServer(WriteProject("large.do", LargeTextProject(kTextObjects))));
    Child driver([](const auto&) {
        const uint16_t stations[] = {1, 0};
        CHILD_CHECK(DosvConnectDrvEx("LIMITER", "", stations, 0) == 0);
        // Limit numbers 0 to 39999 each carry their own number as value, so the last limit line
        // can be checked exactly.
        for (uint32_t number = 0; number < kLimits; ++number) {
            DOLIMIT limit{static_cast<uint16_t>(number), 1, 2, FVAL{}};
            limit.fvValue.ulCount = 1;
            limit.fvValue.atfPairs[0] = {NEXA_TAG_LONG, number};
            CHILD_CHECK(DoDrvSetParams(kLimitObject, &limit, TFVAL{}) == 0);
        }
        // Posted updates go out before any later call.
        uint32_t queued = 0;
        // DrvQueryQueue serves as that later call, so every posted limit has left before the child
        // exits.
        CHILD_CHECK(DrvQueryQueue(&queued) == 0);
        return 0;
    });
    ASSERT_EQ(driver.Finish(30000), 0);

    std::filesystem::path out = dir_ / "out.txt", err = dir_ / "err.txt";
    ASSERT_EQ(RunToEnd(NEXA_PATH, {"list", "--tsv"}, out, err, 20000), 0) << ReadWholeFile(err);
    auto rows = Lines(ReadWholeFile(out));
    ASSERT_EQ(rows.size(), kTextObjects + 1u);
    EXPECT_EQ(rows[kTextObjects - 1].rfind(std::to_string(kTextObjects) + "\t", 0), 0u);
    EXPECT_NE(rows[kTextObjects - 1].find(std::string(1024, 'a' + kTextObjects % 26)),
              std::string::npos);

    ASSERT_EQ(RunToEnd(NEXA_PATH, {"show", std::to_string(kLimitObject)}, out, err, 20000), 0)
        << ReadWholeFile(err);
    size_t limits = 0;
    std::string last;
    for (const std::string& line : Lines(ReadWholeFile(out))) {
        // Only lines starting with two spaces and "limit " are counted, so the object's other
        // lines are skipped.
        if (line.rfind("  limit ", 0) == 0) {
            ++limits;
            last = line;
        }
    }
    EXPECT_EQ(limits, kLimits);
    EXPECT_EQ(last, "  limit 39999: 39999  delays 1 s, 2 s");
}

}  // namespace
}  // namespace nexa::test
