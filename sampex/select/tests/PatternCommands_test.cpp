// The pattern list's commands on lists filled by hand: the limit, the numbering, and pattern
// files in both forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "SampexSelection.h"

namespace {

using Texts = std::vector<std::string>;

std::string Item(int n) {
    return "P" + std::to_string(1000 + n) + "\t" + std::to_string(n) + "\tDescr " +
           std::to_string(n);
}

class PatternCommands : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "sampex-select-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Fills the object list with items 1..nCount, all selected when bSelect.
    void FillObjects(int nCount, bool bSelect) {
        for (int n = 1; n <= nCount; ++n) selection_.ObjectList().Add(Item(n));
        for (size_t st = 0; bSelect && st < selection_.ObjectList().Count(); ++st) {
            selection_.ObjectList().SetSelected(st, true);
        }
    }
    void FillPattern(int nCount) {
        for (int n = 1; n <= nCount; ++n) selection_.PatternList().Add("00\t" + Item(500 + n));
        selection_.RenumberPattern();
    }

    std::filesystem::path dir_;
    SampexSelection selection_;
};

TEST_F(PatternCommands, MovedObjectsFollowTheExistingItemsNumberedFromTwo) {
    FillPattern(1);
    FillObjects(4, false);
    selection_.ObjectList().SetSelected(1, true);
    selection_.ObjectList().SetSelected(3, true);
    EXPECT_EQ(selection_.MoveObjectsToPattern(), std::nullopt);
    EXPECT_EQ(selection_.PatternList().Texts(),
              (Texts{"2\t" + Item(501), "3\t" + Item(2), "4\t" + Item(4)}));
    EXPECT_EQ(selection_.ObjectList().Texts(), (Texts{Item(1), Item(3)}));
    EXPECT_TRUE(selection_.IsWriteEnabled());
}

TEST_F(PatternCommands, LimitStopsTheMoveAndIsReported) {
    // 249 items take one more: walking from the end of the object list, the last selected one.
    FillPattern(249);
    FillObjects(3, true);
    EXPECT_EQ(selection_.MoveObjectsToPattern(), SampexSelection::LimitReachedMessage());
    EXPECT_EQ(selection_.PatternQuantity(), 250u);
    EXPECT_EQ(selection_.PatternList().Text(249), "251\t" + Item(3));
    EXPECT_EQ(selection_.ObjectList().Texts(), (Texts{Item(1), Item(2)}));
    EXPECT_EQ(SampexSelection::LimitReachedMessage().strText,
              "The limit of objects has been reached!");

    // A full pattern reports the limit even with nothing selected.
    selection_.ObjectList().ClearSelection();
    EXPECT_EQ(selection_.MoveObjectsToPattern(), SampexSelection::LimitReachedMessage());
    EXPECT_EQ(selection_.ObjectQuantity(), 2u);
}

TEST_F(PatternCommands, RemovingAndDraggingRenumbers) {
    FillPattern(3);
    selection_.PatternList().SetSelected(0, true);
    selection_.MovePatternToObjects(false);
    EXPECT_EQ(selection_.PatternList().Texts(), (Texts{"2\t" + Item(502), "3\t" + Item(503)}));
    // Without a connection the object list is rebuilt empty.
    EXPECT_EQ(selection_.ObjectQuantity(), 0u);

    selection_.PatternList().SetSelected(1, true);
    ASSERT_TRUE(selection_.MovePatternItem(1, 0));
    EXPECT_EQ(selection_.PatternList().Texts(), (Texts{"2\t" + Item(503), "3\t" + Item(502)}));
    EXPECT_TRUE(selection_.PatternList().IsSelected(0));

    selection_.MovePatternToObjects(true);
    EXPECT_EQ(selection_.PatternQuantity(), 0u);
    EXPECT_FALSE(selection_.IsWriteEnabled());
}

}  // namespace
