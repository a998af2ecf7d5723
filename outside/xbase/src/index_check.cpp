/*
 * Compares every tag of a CDX index with the table's records and counts the problems it finds.
 * checkIndex first walks the records from top to end and asks each tag for its key, which gives
 * the entries each tag should hold. It then writes out and forgets cached pages, so a TreeCheck
 * for each tag reads the tree as stored. That walk checks the tree's shape and collects its leaf
 * entries in leaf order. Those entries are compared with the expected ones, and each problem goes
 * to the report callback up to a per-tag limit.
 */
#include "index_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "xbase/xbase_codes.h"

namespace xbase::cdx {
namespace {

constexpr int kMaxListed = 20;  // problems listed per tag; the count goes on

// Keeps printable ASCII as it is and turns any other byte into \xHH, so the byte 0x0A becomes
// "\x0A". This lets binary keys sit in a one-line report.
std::string printable(std::string_view key) {
    std::string out;
    for (char c : key) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        }
    }
    return out;
}

// The order a tag's leaves must follow: key bytes first, then record number for equal keys.
// Sorting, binary_search and set_difference below all use it.
bool before(const Entry& a, const Entry& b) {
    int c = a.key.compare(b.key);
    return c < 0 || (c == 0 && a.recNo < b.recNo);
}

// Checks one tag's tree. Call run once, then read problems() and entries().
class TreeCheck {
public:
    TreeCheck(CdxFile& file, const Tree& tree, const std::string& name, const ProblemReport& report)
        : file_(file), tree_(tree), name_(name), report_(report) {}

    int problems() const { return problems_; }
    std::vector<Entry>& entries() { return entries_; }

    void run(uint32_t root) {
        visit(root, 0, true);
        for (auto& level : levels_) checkChain(level.second);
    }

private:
    // Every problem is counted, but only the first kMaxListed are reported.
    void problem(const std::string& what) {
        if (++problems_ <= kMaxListed) report_("tag " + name_ + ": " + what);
    }

    // Gives the subtree's last entry (none when it could not be read).
    std::optional<Entry> visit(uint32_t offset, int depth, bool isRoot) {
        // A page seen before, or a depth beyond 32, means a cycle or a shared page. Recursion
        // stops there, and both cases give the same message.
        if (depth > 32 || !seen_.insert(offset).second) {
            problem("page " + std::to_string(offset) + " reached twice");
            return std::nullopt;
        }
        std::shared_ptr<const Node> node;
        if (file_.node(offset, tree_.keyLength(), tree_.fill(), node) != kSuccess) {
            problem("page " + std::to_string(offset) + " unreadable");
            return std::nullopt;
        }
        // Pages reach levels_ depth-first, left to right, so each depth's list is in sibling order
        // for checkChain.
        levels_[depth].push_back({offset, node});
        if (node->root() != isRoot) problem("page " + std::to_string(offset) + " root flag");
        if (node->entries.empty() && !isRoot) problem("page " + std::to_string(offset) + " empty");
        if (node->leaf()) {
            // The first leaf fixes the depth that every later leaf must share.
            if (leafDepth_ >= 0 && leafDepth_ != depth) problem("leaves on different levels");
            leafDepth_ = depth;
            for (const Entry& e : node->entries) {
                // The order must be strict, so a repeated key and record pair is reported too.
                if (!entries_.empty() && !before(entries_.back(), e)) {
                    problem("entry for record " + std::to_string(e.recNo) + " out of order");
                }
                entries_.push_back(e);
            }
            // An empty leaf gives no last entry, so the parent's comparison for it is skipped.
            if (node->entries.empty()) return std::nullopt;
            return node->entries.back();
        }
        std::optional<Entry> last;
        for (const Entry& e : node->entries) {
            last = visit(e.child, depth + 1, false);
            // An interior entry must equal the last entry of its child's subtree, both key and
            // record number. The check is skipped when the child could not be read.
            if (last && (last->key != e.key || last->recNo != e.recNo)) {
                problem("interior entry at page " + std::to_string(offset) +
                        " is not its child's last entry");
            }
        }
        // Only the last child's result goes up. If that child failed, the parent sees nothing even
        // when earlier children were fine.
        return last;
    }

    // The first page's left link and the last page's right link must be kNoPage. For pages 512,
    // 1024 and 1536 on one level, page 1024 needs left 512 and right 1536.
    void checkChain(const std::vector<std::pair<uint32_t, std::shared_ptr<const Node>>>& level) {
        for (size_t i = 0; i < level.size(); ++i) {
            uint32_t left = i == 0 ? kNoPage : level[i - 1].first;
            uint32_t right = i + 1 == level.size() ? kNoPage : level[i + 1].first;
            if (level[i].second->left != left || level[i].second->right != right) {
                problem("sibling links of page " + std::to_string(level[i].first));
            }
        }
    }

    CdxFile& file_;
    const Tree& tree_;
    // Held by reference, so the tag's name and the report callback must outlive the check.
    const std::string& name_;
    const ProblemReport& report_;
    int problems_ = 0;
    int leafDepth_ = -1;
    std::set<uint32_t> seen_;
    std::map<int, std::vector<std::pair<uint32_t, std::shared_ptr<const Node>>>> levels_;
    std::vector<Entry> entries_;
};

}  // namespace

// Returns the number of problems found, or 1 when the index cannot be read at all.
int checkIndex(CdxIndex& index, const ProblemReport& report) {
    Table& table = index.table();
    CdxFile& file = index.file();
    int problems = 0;
    if (int rc = file.beginRead(); rc != kSuccess) {
        report("index cannot be read");
        return 1;
    }
    // What each tag should hold, from the records in record order.
    std::vector<std::vector<Entry>> wanted(index.tags().size());
    // The walk below moves the table, so the current record is saved here and gone back to at the
    // end.
    uint32_t back = table.recNo();
    for (int rc = table.top(); rc == kSuccess; rc = table.skip(1)) {
        RecordView view{{table.record(), table.recordLength()}, table.fields(), table.recNo()};
        for (size_t i = 0; i < index.tags().size(); ++i) {
            // A record for which keyFor gives no key is left out of that tag's expected entries.
            if (auto key = index.tags()[i].keyFor(view)) {
                wanted[i].push_back(Entry{*key, table.recNo(), 0});
            }
        }
    }
    // The check reads the pages as stored.
    index.flush();
    file.dropCache();
    for (size_t i = 0; i < index.tags().size(); ++i) {
        Tag& tag = index.tags()[i];
        TreeCheck check(file, tag.tree(), tag.info().name, report);
        uint32_t root = 0;
        if (tag.tree().root(root) == kSuccess) {
            check.run(root);
        } else {
            ++problems;  // the tag's header could not be read: none of its entries can be
            report("tag " + tag.info().name + ": root unreadable");
        }
        problems += check.problems();
        std::vector<Entry>& want = wanted[i];
        // The records were walked in record order, but the comparison needs the before order.
        std::sort(want.begin(), want.end(), before);
        std::vector<Entry>& have = check.entries();
        // This count is kept apart from TreeCheck's, so one tag can list up to kMaxListed
        // structural problems and as many mismatches.
        int listed = 0;
        auto mismatch = [&](const std::string& what) {
            ++problems;
            if (++listed <= kMaxListed) report("tag " + tag.info().name + ": " + what);
        };
        if (tag.info().unique) {
            // At most one entry per key, owned by a record that gives that key. A key may be
            // missing: when its owner changed key, no other record of that key takes its place
            // until the tag is built anew.
            std::set<std::string> keys;
            for (const Entry& e : have) {
                if (!std::binary_search(want.begin(), want.end(), e, before)) {
                    mismatch("record " + std::to_string(e.recNo) + " has no key \"" +
                             printable(e.key) + "\"");
                }
                if (!keys.insert(e.key).second) mismatch("key \"" + printable(e.key) + "\" twice");
            }
        } else {
            std::vector<Entry> missing;
            std::vector<Entry> extra;
            // With want {("A",1),("B",2)} and have {("A",1),("B",3)}, missing gets ("B",2) and
            // extra gets ("B",3).
            std::set_difference(want.begin(), want.end(), have.begin(), have.end(),
                                std::back_inserter(missing), before);
            std::set_difference(have.begin(), have.end(), want.begin(), want.end(),
                                std::back_inserter(extra), before);
            for (const Entry& e : missing) {
                mismatch("record " + std::to_string(e.recNo) + " missing (key \"" +
                         printable(e.key) + "\")");
            }
            for (const Entry& e : extra) {
                mismatch("entry for record " + std::to_string(e.recNo) + " not expected (key \"" +
                         printable(e.key) + "\")");
            }
        }
    }
    file.endRead();
    if (back != 0) table.go(back);
    return problems;
}

}  // namespace xbase::cdx
