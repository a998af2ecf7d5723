// The pattern list's commands on lists filled by hand: the limit, the numbering, and pattern
// files in both forms.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SampexSelection.h"
#include "TempDir.h"

namespace {

using Texts = std::vector<std::string>;

std::string Item(int n) {
    return "P" + std::to_string(1000 + n) + "\t" + std::to_string(n) + "\tDescr " +
           std::to_string(n);
}

class PatternCommands : public TempDirTest {
protected:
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

TEST_F(PatternCommands, DoubleClickRunsOnlyWhenTheLastRightPressLayOverAnItem) {
    FillObjects(2, true);
    // Items are 16 units high.
    const auto overItemOf = [](const SelectionList& list) {
        return [&list](int, int nY) { return nY >= 0 && nY < 16 * static_cast<int>(list.Count()); };
    };
    selection_.ObjectGate().RecordRightPress(5, 200);
    EXPECT_EQ(selection_.DoubleClickObjects(overItemOf(selection_.ObjectList())), std::nullopt);
    EXPECT_EQ(selection_.PatternQuantity(), 0u);
    selection_.ObjectGate().RecordRightPress(5, 20);
    selection_.DoubleClickObjects(overItemOf(selection_.ObjectList()));
    EXPECT_EQ(selection_.PatternQuantity(), 2u);

    // Before any right press the origin counts, which lies over the first item.
    selection_.PatternList().SetSelected(0, true);
    selection_.DoubleClickPattern(overItemOf(selection_.PatternList()));
    EXPECT_EQ(selection_.PatternQuantity(), 1u);
}

TEST_F(PatternCommands, PatternLinesTakeListedObjectsUpToTheLimit) {
    FillPattern(248);
    FillObjects(3, false);
    selection_.ObjectList().Add("P1001_FLAGS\t77\tFlags");
    const std::string path = (dir_ / "lines.pat").string();
    // P1001 is taken by its exact point id, not P1001_FLAGS below it; unknown and empty lines are
    // ignored; the pattern's own P1501 only leaves the object list; the third object hits the
    // limit and stops the file.
    selection_.ObjectList().Add(Item(501));
    std::ofstream(path, std::ios::binary)
        << "P1001\t1\tDescr 1\r\r\nNOPE\t9\t\r\r\n\r\r\nP1501\t501\tDescr 501\r\r\n"
           "P1002\t2\r\r\nP1003\t3\r\r\n";
    EXPECT_EQ(selection_.AddPatternFile(path), SampexSelection::LimitReachedMessage());
    ASSERT_EQ(selection_.PatternQuantity(), 250u);
    EXPECT_EQ(selection_.PatternList().Text(248), "250\t" + Item(1));
    EXPECT_EQ(selection_.PatternList().Text(249), "251\t" + Item(2));
    EXPECT_EQ(selection_.ObjectList().Texts(), (Texts{"P1001_FLAGS\t77\tFlags", Item(3)}));

    // A full pattern refuses the next file before reading it.
    EXPECT_EQ(selection_.AddPatternFile((dir_ / "none.pat").string()),
              SampexSelection::LimitReachedMessage());
}

TEST_F(PatternCommands, OlderFormGoesOnPastTheLimitAndIsRenumbered) {
    FillPattern(249);
    FillObjects(3, false);
    selection_.ObjectList().Add(Item(501));
    const Texts strings = {"1\tP1501", "2\tP1003", "3\tnone", "4\tP1001", "no tab"};
    EXPECT_EQ(selection_.AddLegacyPatternList(strings), SampexSelection::LimitReachedMessage());
    EXPECT_EQ(selection_.PatternQuantity(), 250u);
    EXPECT_EQ(selection_.PatternList().Text(249), "00\t" + Item(3));
    EXPECT_EQ(selection_.ObjectList().Texts(), (Texts{Item(1), Item(2)}));
}

TEST_F(PatternCommands, OlderFormFileIsReadAndADamagedOneReported) {
    FillObjects(3, false);
    // The first line is one TAB: a count of 0x0A09 strings follows, each with a length byte (0xFF:
    // a 16-bit length follows).
    std::string bytes("\x09\x0A", 2);
    for (int i = 0; i < 0x0A09; ++i) {
        const std::string text = i == 0   ? "7\tP1002"
                                 : i == 1 ? "8\t" + std::string(300, 'x')
                                          : "9\tP1003";
        bytes += text.size() < 255
                     ? std::string(1, static_cast<char>(text.size()))
                     : std::string("\xFF", 1) + static_cast<char>(text.size() & 0xFF) +
                           static_cast<char>(text.size() >> 8);
        bytes += text;
    }
    const std::string path = (dir_ / "old.pat").string();
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_EQ(selection_.AddPatternFile(path), std::nullopt);
    EXPECT_EQ(selection_.PatternList().Texts(), (Texts{"2\t" + Item(2), "3\t" + Item(3)}));

    // Cut short inside the long string: reported, and nothing of it is taken.
    selection_.MovePatternToObjects(true);
    FillObjects(3, false);
    std::ofstream(path, std::ios::binary) << bytes.substr(0, 40);
    const std::optional<UserMessage> message = selection_.AddPatternFile(path);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->strText, "The pattern file is damaged and could not be loaded:\n" + path);
    EXPECT_EQ(message->icon, BoxIcon::Exclamation);
    EXPECT_EQ(selection_.PatternQuantity(), 0u);
}

TEST_F(PatternCommands, SaveThatCannotWriteSaysSo) {
    FillPattern(2);
    const std::string path = (dir_ / "missing" / "p.pat").string();
    const std::optional<UserMessage> message = selection_.SavePatternFile(path);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->strText, "The pattern file could not be written:\n" + path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
