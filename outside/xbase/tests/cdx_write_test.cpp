// Indexes we write: kept in step with appends, changes, deletions and recalls through page
// splits, read back by the independent CDX checker and Perl's XBase::Index, and seen fresh by
// another handle after each change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "api_index_state.h"
#include "xbase_fixture.h"

namespace xbase::test {
namespace {

const std::string kTools = XBASE_TOOLS_DIR;

struct Row {
    std::string name;
    long qty;
    bool deleted;
};

std::string run(const std::string& command, int& status) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    status = pclose(pipe.release());
    return out;
}

// Record numbers per tag, in stored order, from cdx_dump.pl --all.
std::map<std::string, DumpedTag> dumpedTags(const std::string& text) {
    std::istringstream in(text);
    return parseTagDump(in);
}

class CdxWriteTest : public XbaseTest {
protected:
    static void addTags(Tag4info& tags) {
        tags.add("__FREE", "RECNO()", "DELETED()");
        tags.add("NAME", "NAME", ".NOT. DELETED()");
        tags.add("NQ", "NAME+STR(QTY,5)");
        tags.add("NAMEU", "NAME", nullptr, 25);
        tags.add("QTYD", "QTY", nullptr, 0, 10);
    }

    DATA4* createTagged(const std::string& name = "items", bool withTags = true) {
        Field4info fields(cb_);
        fields.add("NAME", 'C', 10);
        fields.add("QTY", 'N', 5);
        Tag4info tags(cb_);
        addTags(tags);
        return d4create(&cb_, path(name).c_str(), fields.fields(),
                        withTags ? tags.tags() : nullptr);
    }

    // Appends count records with names that repeat and arrive out of order; rows mirrors them.
    static void append(DATA4* t, long count, std::vector<Row>& rows) {
        for (long i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "n%05ld", (i * 7919 + long(rows.size())) % 3001);
            ASSERT_EQ(d4appendBlank(t), 0);
            f4assign(d4field(t, "NAME"), name);
            f4assignLong(d4field(t, "QTY"), (i * 31) % 1000);
            rows.push_back({std::string(name) + "    ", (i * 31) % 1000, false});
        }
    }

    // Every tag of addTags walked in its order against the rows.
    void expectTagsHold(DATA4* t, const std::vector<Row>& rows) {
        EXPECT_EQ(walk(t, "__FREE"),
                  expected(
                      rows, [](const Row&) { return 0; }, [](const Row& r) { return r.deleted; }));
        EXPECT_EQ(walk(t, "NAME"), expected(
                                       rows, [](const Row& r) { return r.name; },
                                       [](const Row& r) { return !r.deleted; }));
        EXPECT_EQ(walk(t, "NQ"),
                  expected(
                      rows, [](const Row& r) { return std::make_pair(r.name, r.qty); },
                      [](const Row&) { return true; }));
        std::vector<long> qty = expected(
            rows, [](const Row& r) { return r.qty; }, [](const Row&) { return true; });
        EXPECT_EQ(walk(t, "QTYD"), std::vector<long>(qty.rbegin(), qty.rend()));
        // A unique tag keeps the first record of each name.
        std::map<std::string, long> first;
        for (size_t i = 0; i < rows.size(); ++i) first.emplace(rows[i].name, long(i + 1));
        std::vector<long> unique;
        for (const auto& [name, recNo] : first) unique.push_back(recNo);
        EXPECT_EQ(walk(t, "NAMEU"), unique);
    }

    void expectSound(const std::string& name) {
        int status = 0;
        std::string check = run("/usr/bin/python3 " + kTools + "/cdx_check.py --strict-dup " +
                                    path(name + ".cdx") + " 2>&1",
                                status);
        EXPECT_EQ(status, 0) << check;
        std::string checked = run(std::string(XBCHECK_PATH) + " " + path(name) + " 2>&1", status);
        EXPECT_EQ(status, 0) << checked;
    }

    std::vector<long> walk(DATA4* t, const char* tag) {
        d4tagSelect(t, d4tag(t, tag));
        std::vector<long> seen;
        for (int rc = d4top(t); rc == 0 && !d4eof(t); rc = d4skip(t, 1)) {
            seen.push_back(d4recNoLow(t));
        }
        return seen;
    }

    // Stored (ascending) order of the records whose key passes, by (key, recno).
    template <typename Key, typename Pass>
    static std::vector<long> expected(const std::vector<Row>& rows, Key key, Pass pass) {
        std::vector<std::pair<decltype(key(rows[0])), long>> entries;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (pass(rows[i])) entries.emplace_back(key(rows[i]), long(i + 1));
        }
        std::sort(entries.begin(), entries.end());
        std::vector<long> order;
        for (const auto& e : entries) order.push_back(e.second);
        return order;
    }
};

TEST_F(CdxWriteTest, TagsFollowEveryChangeAndOtherReadersAgree) {
    DATA4* t = createTagged();
    ASSERT_NE(t, nullptr);
    std::vector<Row> rows;
    for (long i = 1; i <= 3000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%05ld", (i * 37) % 500);
        ASSERT_EQ(d4appendBlank(t), 0);
        f4assign(d4field(t, "NAME"), name);
        f4assignLong(d4field(t, "QTY"), i % 100);
        rows.push_back({std::string(name) + "    ", i % 100, false});
    }
    for (long r = 1; r <= 3000; ++r) {
        if (r % 7 != 0 && r % 5 != 0) continue;
        ASSERT_EQ(d4goLow2(t, r, 1, 0), 0);
        Row& row = rows[size_t(r - 1)];
        if (r % 7 == 0) {
            row.name = "z" + row.name.substr(1);
            f4assign(d4field(t, "NAME"), row.name.c_str());
        }
        if (r % 5 == 0) {
            row.deleted = r % 10 != 0;
            d4delete(t);
            if (!row.deleted) d4recall(t);
        }
        d4changed(t, 1);
    }
    ASSERT_EQ(d4flush(t), 0);

    auto live = [](const Row& r) { return !r.deleted; };
    auto all = [](const Row&) { return true; };
    std::vector<long> free = expected(
        rows, [](const Row&) { return 0; }, [](const Row& r) { return r.deleted; });
    EXPECT_EQ(walk(t, "__FREE"), free);
    EXPECT_EQ(walk(t, "NAME"), expected(
                                   rows, [](const Row& r) { return r.name; }, live));
    std::vector<long> nq = expected(
        rows, [](const Row& r) { return std::make_pair(r.name, r.qty); }, all);
    EXPECT_EQ(walk(t, "NQ"), nq);
    std::vector<long> qty = expected(
        rows, [](const Row& r) { return r.qty; }, all);
    std::vector<long> qtyDescending(qty.rbegin(), qty.rend());
    EXPECT_EQ(walk(t, "QTYD"), qtyDescending);
    std::vector<long> unique = walk(t, "NAMEU");
    for (size_t i = 1; i < unique.size(); ++i) {
        ASSERT_LT(rows[size_t(unique[i - 1] - 1)].name, rows[size_t(unique[i] - 1)].name);
    }
    EXPECT_GE(unique.size(), 500u);

    d4tagSelect(t, d4tag(t, "NQ"));
    EXPECT_EQ(d4seek(t, "z0003"), 0);
    EXPECT_EQ(rows[size_t(d4recNoLow(t) - 1)].name.substr(0, 5), "z0003");
    d4close(t);

    int status = 0;
    std::string check = run(
        "/usr/bin/python3 " + kTools + "/cdx_check.py --strict-dup " + path("items.cdx") + " 2>&1",
        status);
    EXPECT_EQ(status, 0) << check;
    std::string dump = run("perl " + kTools + "/cdx_dump.pl --all " + path("items.cdx"), status);
    ASSERT_EQ(status, 0) << dump;
    auto tags = dumpedTags(dump);
    EXPECT_EQ(tags["__FREE"].recNos, free);
    EXPECT_EQ(tags["NQ"].recNos, nq);
    EXPECT_EQ(tags["QTYD"].recNos, qty);
}

TEST_F(CdxWriteTest, AnotherHandleSeesEachChange) {
    DATA4* writer = createTagged();
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(d4appendBlank(writer), 0);
    f4assign(d4field(writer, "NAME"), "first");
    ASSERT_EQ(d4flush(writer), 0);

    CODE4 other;
    ASSERT_EQ(code4initLow(&other, nullptr, kApiVersion, sizeof(CODE4)), 0);
    DATA4* reader = d4open(&other, path("items").c_str());
    ASSERT_NE(reader, nullptr);
    d4tagSelect(reader, d4tag(reader, "NAME"));
    EXPECT_EQ(d4seek(reader, "first"), 0);

    f4assign(d4field(writer, "NAME"), "second");
    ASSERT_EQ(d4flush(writer), 0);
    EXPECT_EQ(d4seek(reader, "first"), 2) << "positioned on the changed key";
    EXPECT_EQ(d4seek(reader, "second"), 0);
    d4delete(writer);
    ASSERT_EQ(d4flush(writer), 0);
    EXPECT_EQ(d4seek(reader, "second"), 3) << "the filter drops the deleted record";
    code4initUndo(&other);
}

// A record appended and left without a write keeps its blank keys, and the record written next
// is not taken for a new one.
TEST_F(CdxWriteTest, AppendLeftWithoutWriteKeepsTheIndexSound) {
    DATA4* t = createTagged();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(d4appendBlank(t), 0);
    f4assign(d4field(t, "NAME"), "first");
    ASSERT_EQ(d4appendBlank(t), 0);
    f4assign(d4field(t, "NAME"), "dropped");
    d4changed(t, 0);
    ASSERT_EQ(d4goLow2(t, 1, 1, 0), 0);
    f4assign(d4field(t, "NAME"), "renamed");
    ASSERT_EQ(d4flush(t), 0);
    EXPECT_EQ(d4checkIndexes(t, nullptr, nullptr), 0);
    EXPECT_EQ(walk(t, "NAME"), (std::vector<long>{2, 1}));
    d4close(t);
}

// In exclusive use the index pages stay in memory until flush or close.
TEST_F(CdxWriteTest, ExclusiveUseWritesHeldBackPagesOnClose) {
    cb_.accessMode = kAccessExclusive;
    DATA4* t = createTagged();
    ASSERT_NE(t, nullptr);
    for (long i = 1; i <= 2000; ++i) {
        ASSERT_EQ(d4appendBlank(t), 0);
        f4assign(d4field(t, "NAME"), ("k" + std::to_string((i * 7) % 911)).c_str());
        f4assignLong(d4field(t, "QTY"), i);
    }
    ASSERT_EQ(d4close(t), 0);
    int status = 0;
    std::string check = run(
        "/usr/bin/python3 " + kTools + "/cdx_check.py --strict-dup " + path("items.cdx") + " 2>&1",
        status);
    EXPECT_EQ(status, 0) << check;
    std::string checked = run(std::string(XBCHECK_PATH) + " " + path("items") + " 2>&1", status);
    EXPECT_EQ(status, 0) << checked;
}

// In exclusive use new records' keys wait and land together: packed into the empty tags at the
// first read, then one by one into filled ones; a change to a waiting record lands them first.
TEST_F(CdxWriteTest, HeldBackKeysLandBeforeEachReadOrChange) {
    cb_.accessMode = kAccessExclusive;
    DATA4* t = createTagged();
    ASSERT_NE(t, nullptr);
    std::vector<Row> rows;
    append(t, 2500, rows);
    d4tagSelect(t, d4tag(t, "NAME"));
    ASSERT_EQ(d4seek(t, rows[99].name.c_str()), 0);
    EXPECT_EQ(fieldText(t, "NAME"), rows[99].name);
    append(t, 2500, rows);
    f4assign(d4field(t, "NAME"), "fresh1");
    ASSERT_EQ(d4goLow2(t, long(rows.size()), 1, 0), 0);
    f4assign(d4field(t, "NAME"), "fresh2");
    d4changed(t, 1);
    rows.back().name = "fresh2    ";
    ASSERT_EQ(d4goLow2(t, 10, 1, 0), 0);
    d4delete(t);
    rows[9].deleted = true;
    ASSERT_EQ(d4flush(t), 0);
    expectTagsHold(t, rows);
    ASSERT_EQ(d4close(t), 0);
    expectSound("items");
}

// In exclusive use records are served from a cache of the data file's blocks: walks in tag
// order after this object's changes and appends read every record as written, as does a shared
// open after the close.
TEST_F(CdxWriteTest, ExclusiveWalksSeeThisObjectsChangesAndAppends) {
    cb_.accessMode = kAccessExclusive;
    DATA4* t = createTagged();
    ASSERT_NE(t, nullptr);
    std::vector<Row> rows;
    auto expectRecords = [&](DATA4* d, const char* when) {
        d4tagSelect(d, d4tag(d, "NQ"));
        size_t seen = 0;
        for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1), ++seen) {
            const Row& row = rows[size_t(d4recNoLow(d) - 1)];
            ASSERT_EQ(fieldText(d, "NAME"), row.name) << when << ", record " << d4recNoLow(d);
            ASSERT_EQ(d4deleted(d) != 0, row.deleted) << when << ", record " << d4recNoLow(d);
        }
        EXPECT_EQ(seen, rows.size()) << when;
    };
    append(t, 3000, rows);
    ASSERT_EQ(d4flush(t), 0);
    expectRecords(t, "appended");
    for (long r = 3; r <= 3000; r += 7) {
        ASSERT_EQ(d4goLow2(t, r, 1, 0), 0);
        Row& row = rows[size_t(r - 1)];
        row.name = "z" + row.name.substr(1);
        f4assign(d4field(t, "NAME"), row.name.c_str());
        if (r % 2 == 0) {
            d4delete(t);
            row.deleted = true;
        }
    }
    expectRecords(t, "changed");
    append(t, 500, rows);
    expectRecords(t, "appended again");
    ASSERT_EQ(d4flush(t), 0);
    expectTagsHold(t, rows);
    ASSERT_EQ(d4close(t), 0);
    expectSound("items");

    cb_.accessMode = kAccessShared;
    t = d4open(&cb_, path("items").c_str());
    ASSERT_NE(t, nullptr);
    expectRecords(t, "reopened");
    d4close(t);
}

// i4create on a filled table builds each tag in one sorted pass, leaves packed full.
TEST_F(CdxWriteTest, IndexCreatedForAFilledTableIsPackedAndReadable) {
    DATA4* t = createTagged("built", false);
    ASSERT_NE(t, nullptr);
    std::vector<Row> rows;
    append(t, 4000, rows);
    for (size_t r = 9; r <= rows.size(); r += 9) {
        ASSERT_EQ(d4goLow2(t, long(r), 1, 0), 0);
        d4delete(t);
        rows[r - 1].deleted = true;
    }
    Tag4info tags(cb_);
    addTags(tags);
    ASSERT_NE(i4create(t, nullptr, tags.tags()), nullptr);
    expectTagsHold(t, rows);
    ASSERT_EQ(d4close(t), 0);
    expectSound("built");
    int status = 0;
    std::string dump = run("perl " + kTools + "/cdx_dump.pl --all " + path("built.cdx"), status);
    ASSERT_EQ(status, 0) << dump;
    EXPECT_EQ(dumpedTags(dump)["NQ"].recNos,
              expected(
                  rows, [](const Row& r) { return std::make_pair(r.name, r.qty); },
                  [](const Row&) { return true; }));

    // The same records indexed one append at a time take more pages.
    DATA4* kept = createTagged("kept");
    ASSERT_NE(kept, nullptr);
    std::vector<Row> same;
    append(kept, 4000, same);
    ASSERT_EQ(d4close(kept), 0);
    expectSound("kept");
    EXPECT_LT(std::filesystem::file_size(path("built.cdx")),
              std::filesystem::file_size(path("kept.cdx")));
}

// Emptied leaves leave the tree; a root left with one child hands over to it, so a tag that
// shrank to a page reads like one that never grew.
TEST_F(CdxWriteTest, ShrunkTagCollapsesToARootLeaf) {
    DATA4* t = createTagged();
    ASSERT_NE(t, nullptr);
    std::vector<Row> rows;
    append(t, 1500, rows);
    // All but the first five in NAME's order leave it, in an order unrelated to it.
    std::vector<long> byName = expected(
        rows, [](const Row& r) { return r.name; }, [](const Row&) { return true; });
    for (long i = 0; i < 1500; ++i) {
        long r = (i * 7) % 1500 + 1;
        if (std::find(byName.begin(), byName.begin() + 5, r) != byName.begin() + 5) continue;
        ASSERT_EQ(d4goLow2(t, r, 1, 0), 0);
        d4delete(t);
        rows[size_t(r - 1)].deleted = true;
    }
    ASSERT_EQ(d4flush(t), 0);
    expectTagsHold(t, rows);
    cdx::Tag& tag = *d4tag(t, "NAME")->tag;
    uint32_t root = 0;
    ASSERT_EQ(tag.tree().root(root), 0);
    std::shared_ptr<const cdx::Node> node;
    ASSERT_EQ(d4tag(t, "NAME")->index->cdx->file().node(root, tag.tree().keyLength(),
                                                        tag.tree().fill(), node),
              0);
    EXPECT_TRUE(node->leaf() && node->root());
    EXPECT_EQ(node->entries.size(), 5u);
    ASSERT_EQ(d4close(t), 0);
    expectSound("items");
}

}  // namespace
}  // namespace xbase::test
