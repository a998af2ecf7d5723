/*
 * Checks the history of file texts. Inserts go to the top and keep repeats, only
 * kHistoryStoredEntries are stored, and a save and load through the settings keeps order, empty
 * entries, quotes, shell characters and non-ASCII letters.
 */
#include "ConvertHistory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "HistorySettings.h"
#include "TestEnvironment.h"

namespace {

TEST(ConvertHistory, SameFileTwiceGivesTwoEntriesAtTheTop) {
    // Empty entries count as entries, so the list grows from three to five.
    ConvertHistory history({"old.dbf", "", ""});
    history.Insert("a.dbf");
    history.Insert("a.dbf");
    EXPECT_EQ(history.Entries(), (std::vector<std::string>{"a.dbf", "a.dbf", "old.dbf", "", ""}));
    EXPECT_EQ(history.Newest(), "a.dbf");
}

TEST(ConvertHistory, OnlyTheFirstTenAreStored) {
    ConvertHistory history;
    // Twelve inserts, f0 to f11, newest first. The stored ten run from f11 down to f2, so f1 and
    // f0 are dropped.
    for (int n = 0; n < 12; ++n) history.Insert("f" + std::to_string(n) + ".dbf");
    const std::vector<std::string> stored = history.StoredEntries();
    ASSERT_EQ(stored.size(), kHistoryStoredEntries);
    EXPECT_EQ(stored.front(), "f11.dbf");
    EXPECT_EQ(stored.back(), "f2.dbf");
}

TEST(HistorySettings, RoundTripKeepsOrderEmptiesAndAwkwardTexts) {
    ConvertHistory history = LoadHistory();
    EXPECT_EQ(history.Entries(), std::vector<std::string>(10));  // nothing stored yet

    const std::vector<std::string> texts = {"/data/*.dbf", "a \"b\" $(c) \\d, e;f = g.dbf", "",
                                            "Grüße.dbf.xml"};
    ConvertHistory written({"", "", "", "", "", "", "", "", "", "", "old"});
    // Inserting in reverse puts texts[0] on top, so the first four loaded entries equal texts and
    // the fifth is one of the initial empties.
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) written.Insert(*it);
    ASSERT_TRUE(SaveHistory(written));

    const std::vector<std::string> read = LoadHistory().Entries();
    ASSERT_EQ(read.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(read.begin(), read.begin() + 4), texts);
    EXPECT_EQ(read[4], "");
    // The history lives under the private XDG_CONFIG_HOME, never the user's own.
    EXPECT_TRUE(
        std::filesystem::exists(TestFolder() / "config/Quillon/Tessera/Tabulon/TabulonGui.conf"));
}

}  // namespace
