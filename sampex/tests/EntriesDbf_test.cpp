// The archive layout as a table class: the table layer reads an archive table written by
// archwrite through EntriesDbf's fields and tags.
#include "EntriesDbf.h"

#include <gtest/gtest.h>

#include "SampexFixture.h"

namespace {

using EntriesDbfTest = SampexTest;

TEST_F(EntriesDbfTest, ReadsRecordsInTheOrderOfEachTag) {
    WriteArchive("_DOARCH",
                 {Rec("PUMP", "20100101100100", 2.5, 17), Rec("TANK", "20100101100000", -1.25, 3)});
    KrpBase base;
    ASSERT_TRUE(base.Open("ENTRIES", dir_.c_str(), false, false));
    {
        EntriesDbf table(&base);
        table.SetTableName("_DOARCH");
        KrpTableIterator it;
        ASSERT_TRUE(table.Top(it, "TIME"));
        EXPECT_STREQ(table.POINTID, "TANK");
        EXPECT_STREQ(table.TIME, "20100101100000");
        EXPECT_EQ(table.VAL, -1.25);
        EXPECT_EQ(table.STS, 3);
        ASSERT_TRUE(table.Top(it, "PTIDTIME"));
        EXPECT_STREQ(table.POINTID, "PUMP");
        EXPECT_EQ(table.STS, 17);
        ASSERT_TRUE(table.Bottom(it, "TIMEPTID"));
        EXPECT_STREQ(table.POINTID, "PUMP");
        ASSERT_TRUE(table.Bottom(it, "PTIDTIME"));
        EXPECT_STREQ(table.POINTID, "TANK");
    }
    base.Close();
}

}  // namespace
