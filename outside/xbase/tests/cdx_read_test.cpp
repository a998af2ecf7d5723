// Reading CDX files written by another implementation: every tag walked in both directions must
// list exactly the records its oracle dump lists, and seeks land where the keys say.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "xbase_fixture.h"

namespace xbase::test {
namespace {

// Gives the oracle's tags by name, as parseTagDump reads them from the dump file.
std::map<std::string, DumpedTag> readExpected(const std::string& file) {
    std::ifstream in(file);
    return parseTagDump(in);
}

class CdxReadTest : public XbaseTest {
protected:
    // Copies the table, memo and index from the data directory first, so each test opens its own
    // copies; copy_file with default options fails when a copy already exists, so each sample can
    // be opened once per test.
    DATA4* openSample(const std::string& name) {
        for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
            std::filesystem::copy_file(dataDir() + "/" + name + ext, path(name) + ext);
        }
        return d4open(&cb_, path(name).c_str());
    }

    // Collects record numbers in tag order, stopping at the first nonzero result or at end of
    // file. The cap of 101 ends a walk that never reaches the end, so the test fails instead of
    // hanging.
    std::vector<long> walk(DATA4* t, bool backwards) {
        std::vector<long> seen;
        for (int rc = backwards ? d4bottom(t) : d4top(t); rc == 0 && !d4eof(t);
             rc = d4skip(t, backwards ? -1 : 1)) {
            seen.push_back(d4recNoLow(t));
            if (seen.size() > 100) break;
        }
        return seen;
    }
};

// The forward walk and the backward walk of every tag must each match the dump exactly, across all
// three samples.
TEST_F(CdxReadTest, EveryTagListsTheOracleRecords) {
    for (const char* sample : {"hb_people_built", "hb_people_updated", "hb_people_shared"}) {
        SCOPED_TRACE(sample);
        DATA4* t = openSample(sample);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(d4tagDefault(t), nullptr) << "production index opened with the table";
        EXPECT_STREQ(t4alias(d4tagDefault(t)), "NAME");
        auto expected = readExpected(dataDir() + "/" + sample + ".cdx.expected.txt");
        ASSERT_EQ(expected.size(), 10u);
        for (auto& [name, tag] : expected) {
            SCOPED_TRACE(name);
            TAG4* t4 = d4tag(t, name.c_str());
            ASSERT_NE(t4, nullptr);
            d4tagSelect(t, t4);
            // The dump gives the ascending order, so a descending tag walks it reversed: for a
            // dump of 3, 1, 2, forward expects 2, 1, 3 and backward 3, 1, 2.
            std::vector<long> order = tag.recNos;
            if (tag.descending) std::reverse(order.begin(), order.end());
            EXPECT_EQ(walk(t, false), order);
            std::reverse(order.begin(), order.end());
            EXPECT_EQ(walk(t, true), order);
        }
        EXPECT_TRUE(takeErrors().empty());
        d4close(t);
    }
}

// Result 0 lands on the key, 2 still lands on a record that is checked, and 3 leaves end of file.
TEST_F(CdxReadTest, SeeksByKeyType) {
    DATA4* t = openSample("hb_people_shared");
    ASSERT_NE(t, nullptr);
    struct Case {
        const char* tag;
        const char* key;
        bool next;  // d4seekNext after the previous case
        int result;
        long recNo;
    };
    const Case cases[] = {
        {"NAME", "alpha", false, 0, 1},
        {"NAME", "alpha", true, 0, 6},
        {"NAME", "alpha", true, 2, 2},
        {"NAME", "b", false, 0, 2},
        {"NAME", "c", false, 2, 5},
        {"NAME", "zz", false, 3, 0},
        {"NAME", "Alpha     ", false, 0, 4},
        {"AMOUNT", "12.5", false, 0, 1},
        {"AMOUNT", "13", false, 2, 5},
        {"AMOUNT", "-0.01", false, 0, 7},
        {"WHEN", "20000229", false, 0, 4},
        {"WHEN", "20240131", true, 0, 1},
        {"WHEN", "20240131", true, 0, 6},
        {"OK", "T", false, 0, 1},
        {"NAMED", "alpha", false, 0, 6},
        {"NAMED", "alpha", true, 0, 1},
        {"NAMED", "c", false, 2, 2},
        {"NAMEU", "alpha", false, 0, 1},
        {"NAMEU", "alpha", true, 2, 2},
        {"NAMEF", "beta", false, 2, 3},
        {"NQ", "alpha         7", false, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.key);
        d4tagSelect(t, d4tag(t, c.tag));
        // A case with next set continues from where the previous case left off. For example, NAME
        // "alpha" gives record 1, then 6, then 2 with result 2.
        EXPECT_EQ(c.next ? d4seekNext(t, c.key) : d4seek(t, c.key), c.result);
        if (c.result == 3) {
            EXPECT_NE(d4eof(t), 0);
        } else {
            EXPECT_EQ(d4recNoLow(t), c.recNo);
        }
    }
    // Selecting no tag goes back to record order.
    d4tagSelect(t, nullptr);
    EXPECT_EQ(d4top(t), 0);
    EXPECT_EQ(d4recNoLow(t), 1);
    // Of all the calls in this test, only this lookup of an unknown tag may report through the
    // hook; the seeks that give 2 or 3 must report nothing.
    EXPECT_EQ(d4tag(t, "NOSUCH"), nullptr);
    ASSERT_EQ(takeErrors().size(), 1u);
}

// The large sample lives with the shared format notes; its trees have several levels and record
// numbers above 65535.
TEST_F(CdxReadTest, WalksAndSeeksAMultiLevelTree) {
    const std::string big = std::string(XBASE_SAMPLES_DIR) + "/hb_big";
    // The test is skipped, not failed, when the large sample is absent.
    if (!std::filesystem::exists(big + ".cdx")) GTEST_SKIP() << "no " << big << ".cdx";
    for (const char* ext : {".dbf", ".cdx"}) {
        std::filesystem::copy_file(big + ext, path("hb_big") + ext);
    }
    DATA4* t = d4open(&cb_, path("hb_big").c_str());
    ASSERT_NE(t, nullptr);
    d4tagSelect(t, d4tag(t, "ID"));
    long count = 0;
    double previous = -1;
    // Each ID must be strictly greater than the last, and the walk must reach all 70000 records.
    for (int rc = d4top(t); rc == 0 && !d4eof(t); rc = d4skip(t, 1)) {
        double id = f4double(d4field(t, "ID"));
        ASSERT_GT(id, previous);
        previous = id;
        ++count;
    }
    EXPECT_EQ(count, 70000);
    d4tagSelect(t, d4tag(t, "NAME"));
    for (long i : {1L, 65536L, 69999L}) {
        char name[16];
        // For example, i = 65536 gives 2424832 mod 5003 = 3380, so the key is "n03380". The field
        // text that comes back is that key followed by four spaces.
        std::snprintf(name, sizeof name, "n%05ld", (i * 37) % 5003);
        ASSERT_EQ(d4seek(t, name), 0) << name;
        EXPECT_EQ(fieldText(t, "NAME"), std::string(name) + "    ");
    }
    // Seeking "o" must give 3, the same end-of-file result as "zz" above.
    EXPECT_EQ(d4seek(t, "o"), 3);
}

}  // namespace
}  // namespace xbase::test
