// What an attached index sees: every record write with the stored and the new bytes.
#include <gtest/gtest.h>

#include "api_context.h"
#include "xbase_fixture.h"

namespace xbase::test {
namespace {

class Recorder final : public RecordObserver {
public:
    Recorder(std::vector<std::string>& log, int& result) : log_(log), result_(result) {}
    int recordWriting(uint32_t recNo, std::span<const char> oldRecord,
                      std::span<const char> newRecord) override {
        log_.push_back(std::to_string(recNo) + " [" +
                       std::string(oldRecord.begin(), oldRecord.end()) + "] -> [" +
                       std::string(newRecord.begin(), newRecord.end()) + "]");
        return result_;
    }
    int tableFlushed() override {
        log_.push_back("flushed");
        return kSuccess;
    }

private:
    std::vector<std::string>& log_;
    int& result_;
};

class RecordObserverTest : public XbaseTest {
protected:
    std::vector<std::string> log;  // outlives the table, which is closed in TearDown
    int result = kSuccess;
};

TEST_F(RecordObserverTest, SeesAppendsChangesDeletionsAndRecalls) {
    DATA4* t = create("t", {"K C 2"});
    t->table->addObserver(std::make_unique<Recorder>(log, result));
    ASSERT_EQ(d4appendBlank(t), 0);
    f4assign(d4field(t, "K"), "ab");
    ASSERT_EQ(d4flush(t), 0);
    f4assign(d4field(t, "K"), "cd");
    d4delete(t);
    ASSERT_EQ(d4goLow2(t, 1, 1, 0), 0);
    d4recall(t);
    ASSERT_EQ(d4unlock(t), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"1 [] -> [ ab]", "flushed", "1 [ ab] -> [*cd]",
                                             "1 [*cd] -> [ cd]", "flushed"}));

    result = kErrUniqueKey;  // the index refuses: the record stays as it was
    f4assign(d4field(t, "K"), "zz");
    EXPECT_EQ(d4flush(t), kErrUniqueKey);
    ASSERT_EQ(d4goLow2(t, 1, 1, 0), 0);
    EXPECT_EQ(fieldText(t, "K"), "cd");
}

// A record appended and left blank still gets its keys, and the record visited next is an
// ordinary one: its old bytes are passed so its old keys can go.
TEST_F(RecordObserverTest, BlankAppendsReachTheObserverAndStayTheirOwn) {
    DATA4* t = create("t", {"K C 2"});
    t->table->addObserver(std::make_unique<Recorder>(log, result));
    ASSERT_EQ(d4appendBlank(t), 0);
    f4assign(d4field(t, "K"), "ab");
    ASSERT_EQ(d4appendBlank(t), 0);
    ASSERT_EQ(d4goLow2(t, 1, 1, 0), 0);
    f4assign(d4field(t, "K"), "cd");
    ASSERT_EQ(d4flush(t), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"1 [] -> [ ab]", "2 [] -> [   ]", "1 [ ab] -> [ cd]",
                                             "flushed"}));
}

}  // namespace
}  // namespace xbase::test
