// Damaged index trees: every structure fault a walk, seek or change meets is reported through the
// error hook where it is found, never taken for the end of the tag. The damage is patched into
// the bytes of a sound index.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "api_index_state.h"
#include "byte_order.h"
#include "cdx_node.h"
#include "xbase_fixture.h"

namespace xbase::test {
namespace {

using namespace xbase::cdx;

constexpr int kRecords = 600;  // a root over several leaves

// Where the tag's tree lies in the sound file.
struct Shape {
    uint32_t header = 0;
    uint32_t root = 0;
    std::vector<uint32_t> leaves;  // children of the root, left to right
};

class CdxDamageTest : public XbaseTest {
protected:
    void SetUp() override {
        XbaseTest::SetUp();
        cb_.accessMode = kAccessExclusive;
        DATA4* t = create("t", {"NAME C 10"});
        ASSERT_NE(t, nullptr);
        for (int n = 0; n < kRecords; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "K%04d", n);
            ASSERT_EQ(d4appendBlank(t), 0);
            f4assign(d4field(t, "NAME"), name);
        }
        Tag4info tags(cb_);
        tags.add("NAME", "NAME");
        ASSERT_NE(i4create(t, nullptr, tags.tags()), nullptr);
        Tree& tree = d4tagDefault(t)->tag->tree();
        shape_.header = tree.header();
        ASSERT_EQ(tree.root(shape_.root), 0);
        ASSERT_EQ(d4close(t), 0);
        cb_.accessMode = kAccessShared;

        table_ = readFile(path("t.dbf"));
        sound_ = readFile(path("t.cdx"));
        Page page;
        std::copy_n(sound_.begin() + shape_.root, kPageSize, page.begin());
        Node root;
        const char* why = "";
        ASSERT_TRUE(decodeNode(page, 10, ' ', root, why)) << why;
        ASSERT_FALSE(root.leaf());
        for (const Entry& e : root.entries) shape_.leaves.push_back(e.child);
        ASSERT_GE(shape_.leaves.size(), 3u);
        ASSERT_TRUE(takeErrors().empty());
    }

    // Walks the tag both ways, seeks and changes a record's key; gives the first error a call
    // returned (0: none) and counts the records met on the two walks.
    int exercise(int& forward, int& backward) {
        forward = backward = 0;
        DATA4* t = d4open(&cb_, path("t").c_str());
        if (t == nullptr) return cb_.errorCode;
        int first = 0;
        auto keep = [&](int rc) {
            if (rc < 0 && first == 0) first = rc;
            return rc;
        };
        if (TAG4* tag = d4tagDefault(t)) {
            d4tagSelect(t, tag);
            for (int rc = keep(d4top(t)); rc == 0 && !d4eof(t) && forward <= kRecords;
                 rc = keep(d4skip(t, 1))) {
                ++forward;
            }
            for (int rc = keep(d4bottom(t)); rc == 0 && backward <= kRecords;
                 rc = keep(d4skip(t, -1))) {
                ++backward;
            }
            keep(d4seek(t, "K0450"));
            if (keep(d4goLow2(t, 300, 1, 1)) == 0) {
                f4assign(d4field(t, "NAME"), "K0300X");
                keep(d4flush(t));
            }
        } else {
            keep(cb_.errorCode);
        }
        keep(d4close(t));
        return first;
    }

    std::string table_;
    std::string sound_;
    Shape shape_;
};

TEST_F(CdxDamageTest, SoundIndexReportsNothing) {
    int forward = 0;
    int backward = 0;
    EXPECT_EQ(exercise(forward, backward), 0);
    EXPECT_EQ(forward, kRecords);
    EXPECT_EQ(backward, kRecords);
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(CdxDamageTest, EachStructureFaultIsReportedWhereItIsFound) {
    const uint32_t size = static_cast<uint32_t>(sound_.size());
    const uint32_t root = shape_.root;
    const uint32_t firstLeaf = shape_.leaves.front();
    const uint32_t lastLeaf = shape_.leaves.back();
    const size_t firstChild = root + kNodeHeadSize + 10 + 4;  // entry 0's child pointer, BE
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    const Case kCases[] = {
        {"child pointer to its own node (a cycle)",
         [&](std::string& b) { Be32::store(b, firstChild, root); }},
        {"interior node without keys", [&](std::string& b) { Le16::store(b, root + kCountAt, 0); }},
        {"interior key count beyond its page",
         [&](std::string& b) { Le16::store(b, root + kCountAt, 200); }},
        {"leaf key count beyond its page",
         [&](std::string& b) { Le16::store(b, firstLeaf + kCountAt, 400); }},
        {"unknown node attributes",
         [&](std::string& b) { Le16::store(b, firstLeaf + kAttributesAt, 0x10); }},
        {"child pointer beyond the file",
         [&](std::string& b) { Be32::store(b, firstChild, size + 8 * kPageSize); }},
        {"child pointer off a page boundary",
         [&](std::string& b) { Be32::store(b, firstChild, firstLeaf + 3); }},
        {"root pointer beyond the file",
         [&](std::string& b) { Le32::store(b, shape_.header + kRootAt, size); }},
        {"leaf sibling chain closed into a cycle",
         [&](std::string& b) { Le32::store(b, lastLeaf + kRightAt, firstLeaf); }},
        {"leaf sibling pointing at an interior node",
         [&](std::string& b) { Le32::store(b, firstLeaf + kRightAt, root); }},
    };
    for (const Case& c : kCases) {
        std::string damaged = sound_;
        c.damage(damaged);
        writeFile(path("t.dbf"), table_);
        writeFile(path("t.cdx"), damaged);
        int forward = 0;
        int backward = 0;
        const int rc = exercise(forward, backward);
        const std::vector<Reported> errors = takeErrors();
        EXPECT_LT(rc, 0) << c.what;
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_EQ(errors.front().code, kErrNotIndexFile) << c.what << ": " << errors.front().text;
        // The error a call gave back is one the hook was told of.
        bool reported = false;
        for (const Reported& e : errors) reported = reported || e.code == rc;
        EXPECT_TRUE(reported) << c.what << ": " << rc;
    }
}

}  // namespace
}  // namespace xbase::test
