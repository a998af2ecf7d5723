// Cell addresses, the object map of the stations and what a stack publishes.
#include "CanObjectMap.h"

#include <string>

#include "RecordingErrorHandler.h"

namespace {

// A valid address is a stack of 1..8, a dot and a cell of 1..180, optionally led by an uppercase F
// for the flag object. A lowercase f, spaces, signs, doubled dots and trailing characters are all
// rejected.
TEST(CanAddress, AcceptsOnlyStackDotCellInRange) {
    struct Case {
        const char* pszAdr;
        bool bValid;
        bool bFlag;
        int nStackNo;
        int nCellNo;
    };
    const Case cases[] = {
        {"2.17", true, false, 2, 17},  {"F2.17", true, true, 2, 17},
        {"1.1", true, false, 1, 1},    {"8.180", true, false, 8, 180},
        {"0.1", false, false, 0, 0},   {"9.1", false, false, 0, 0},
        {"1.0", false, false, 0, 0},   {"1.181", false, false, 0, 0},
        {"F", false, false, 0, 0},     {"", false, false, 0, 0},
        {"17", false, false, 0, 0},    {"f2.17", false, false, 0, 0},
        {"2.17x", false, false, 0, 0}, {"2..17", false, false, 0, 0},
        {" 2.17", false, false, 0, 0}, {"-1.5", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto adr = ParseCanAdr(c.pszAdr);
        ASSERT_EQ(adr.has_value(), c.bValid) << c.pszAdr;
        if (!adr) continue;
        EXPECT_EQ(adr->bFlag, c.bFlag) << c.pszAdr;
        EXPECT_EQ(adr->nStackNo, c.nStackNo) << c.pszAdr;
        EXPECT_EQ(adr->nCellNo, c.nCellNo) << c.pszAdr;
    }
}

class CanObjectMapTest : public PoolTest {
protected:
    void SetUp() override {
        // Station 3 is served by two controllers (1 and 4), so objects of station 3 are expected
        // in both the first and the third entry.
        stations_.Add(CanStation(3, 1));
        stations_.Add(CanStation(5, 2));
        stations_.Add(CanStation(3, 4));
    }

    KrDynArray<CanStation> stations_;
    RecordingErrorHandler handler_;
};

TEST_F(CanObjectMapTest, ValueAndFlagObjectsGoToEveryStationOfTheirNumber) {
    AssignCanObject(stations_, 300, 3, "2.5", handler_);
    AssignCanObject(stations_, 301, 3, "F2.17", handler_);
    AssignCanObject(stations_, 302, 5, "8.180", handler_);
    EXPECT_TRUE(handler_.messages.empty());
    // Entries 0 and 2 are the two controllers of station 3.
    for (int l : {0, 2}) {
        const CanStack& stack = stations_.GetAt(l).GetStack(2);
        EXPECT_EQ(stack.GetCell(5).usObjNo, 300);
        EXPECT_EQ(stack.GetCell(17).usFlagObjNo, 301);
        EXPECT_EQ(stack.GetCell(17).usObjNo, 0);
        EXPECT_EQ(stack.GetMaxCellNo(), 5);  // the flag object does not raise it
        EXPECT_EQ(stations_.GetAt(l).GetStack(8).GetMaxCellNo(), 0);
    }
    // Station 5's stack 2 stays unpolled, while cell 180 of its stack 8 raises that stack's
    // highest cell to 180.
    EXPECT_EQ(stations_.GetAt(1).GetStack(2).GetMaxCellNo(), 0);
    EXPECT_EQ(stations_.GetAt(1).GetStack(8).GetCell(180).usObjNo, 302);
    EXPECT_EQ(stations_.GetAt(1).GetStack(8).GetMaxCellNo(), 180);
}

TEST_F(CanObjectMapTest, MissingAndInvalidAddressesAreReportedPerStation) {
    AssignCanObject(stations_, 40, 5, nullptr, handler_);
    AssignCanObject(stations_, 41, 3, "9.1", handler_);
    AssignCanObject(stations_, 42, 7, "bad", handler_);  // no station of that number
    // Object 41 is reported once for each of the two station-3 entries. Object 42 names no served
    // station and gives no message.
    EXPECT_EQ(handler_.messages, (std::vector<std::string>{"Missing CAN-adr. for object 40",
                                                           "Invalid CAN-adr. for object 41",
                                                           "Invalid CAN-adr. for object 41"}));
}

TEST_F(CanObjectMapTest, AStackPublishesOnlyChangesAndAFailedReadOnce) {
    CanStack& stack = stations_.GetAt(0).GetStack(1);
    stack.SetValueObj(1, 300);
    stack.SetValueObj(3, 302);
    stack.SetFlagObj(2, 301);  // a flag object alone is never published
    auto changed = [&stack] {
        std::string cells;
        for (int n = 1; n <= stack.GetMaxCellNo(); ++n) {
            if (stack.TakeChange(n)) cells += std::to_string(n) + " ";
        }
        return cells;
    };
    // Cell 1 reads -1, which equals its initial last value, so only cell 3 is published; cell 2
    // has only a flag object.
    const int32_t first[] = {-1, 9, 4};
    stack.SetValues(first, 3);
    EXPECT_EQ(changed(), "3 ");  // -1 is the value before the first publication
    EXPECT_EQ(changed(), "");
    const int32_t second[] = {7, 9, 4};
    stack.SetValues(second, 3);
    // Only cell 1 changed, from -1 to 7.
    EXPECT_EQ(changed(), "1 ");

    // Both mapped cells take 0x8000, which differs from 7 and from 4, so both publish once; a
    // second failed read then changes nothing.
    stack.MarkReadFailed();
    EXPECT_EQ(changed(), "1 3 ");
    EXPECT_EQ(stack.GetCell(1).lLastValue, CanStack::CAN_READ_FAILED);
    stack.MarkReadFailed();
    EXPECT_EQ(changed(), "");
    // The good values 7 and 4 now differ from 0x8000, so both are published again.
    stack.SetValues(second, 3);
    EXPECT_EQ(changed(), "1 3 ");
}

}  // namespace
