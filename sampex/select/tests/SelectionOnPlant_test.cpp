// The object list, the drop-downs and pattern files on the sample plant, once served by a private
// nexad and once read from the DO file by the client library with no server running.
#include <gtest/gtest.h>
#include <nexa/nexa_operator.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "PrivateNexad.h"
#include "SampexSelection.h"
#include "TempDir.h"
#include "kr/KrGranularity.h"

namespace {

using Texts = std::vector<std::string>;

// Served runs a private nexad on the copied plant, while DoFileOnly has no server running at all.
enum class Mode { Served, DoFileOnly };

class SelectionOnPlant : public ::testing::TestWithParam<Mode> {
protected:
    // Runs once before any test of the suite; 64u << 20 is 64 MiB.
    static void SetUpTestSuite() { KrGranularity::_AllocMem(64u << 20); }

    void SetUp() override {
        // An empty path fails the set-up before anything is copied into the folder.
        ASSERT_FALSE(dir_.empty()) << "no temporary folder";
        // Without a server the client library reads this file itself.
        std::filesystem::copy_file(SAMPLE_PLANT_DO, doPath_);
        UsePrivateNexa(dir_);
        // Disconnecting here starts each test without a connection left over from an earlier one.
        nexa::op::Disconnect();
        // Only the served mode starts a server; DoFileOnly tests run against the copied file
        // alone.
        if (GetParam() == Mode::Served) StartServer();
    }

    void TearDown() override {
        // The selection goes first, while the server it may be connected to still runs, and the
        // connection is dropped last.
        selection_.reset();
        server_.reset();
        nexa::op::Disconnect();
    }

    void StartServer() {
        // The server is handed the folder and the contents of the sample plant file.
        server_ = std::make_unique<PrivateNexad>(NEXAD_EXE, dir_, ReadWholeFile(SAMPLE_PLANT_DO));
        ASSERT_TRUE(server_->Answers()) << server_->Errors();
        nexa::op::Disconnect();
    }

    // The point ids of the object list, in its order.
    Texts ListedPointIds() const {
        Texts pointIds;
        for (const std::string& item : selection_->ObjectList().Texts()) {
            // Items are tab-separated with the point id first, as the BH_TEMP_FLOW item below
            // shows; an item without a tab is taken whole, since find then returns npos.
            pointIds.push_back(item.substr(0, item.find('\t')));
        }
        return pointIds;
    }

    size_t IndexOf(const std::string& pointId) const {
        const Texts pointIds = ListedPointIds();
        // A point id that is not listed yields the list's size, which the tests use to check that
        // an object is gone.
        return static_cast<size_t>(std::find(pointIds.begin(), pointIds.end(), pointId) -
                                   pointIds.begin());
    }

    // Declaration order matters: dir_ is set from tempDir_ and doPath_ from dir_, so tempDir_ must
    // be declared first.
    TempDir tempDir_;
    const std::filesystem::path dir_ = tempDir_.Path();
    const std::string doPath_ = (dir_ / "plant.do").string();
    std::unique_ptr<PrivateNexad> server_;
    std::unique_ptr<SampexSelection> selection_ = std::make_unique<SampexSelection>();
};

TEST_P(SelectionOnPlant, ConnectFillsTheListAndTheDropDowns) {
    // Both dotted parts of the file name are dropped, leaving the directory and the base name.
    EXPECT_EQ(SampexSelection::ProjectPathOf("/p/plant.x.do"), "/p/plant");
    EXPECT_FALSE(SampexSelection::CanConnect((dir_ / "none.do").string()));
    EXPECT_FALSE(selection_->ConnectServer((dir_ / "none.do").string()));
    // A failed connection leaves the technology groups with just their empty first entry.
    EXPECT_EQ(selection_->TechGroups(), Texts{""});

    ASSERT_TRUE(SampexSelection::CanConnect(doPath_));
    ASSERT_TRUE(selection_->ConnectServer(doPath_));
    // Each drop-down starts with the empty entry, followed by the names in alphabetical order.
    EXPECT_EQ(selection_->TechGroups(), (Texts{"", "Heating", "Mixing", "Power", "Water"}));
    EXPECT_EQ(selection_->Stations(),
              (Texts{"", "Battery room", "Boiler house", "Mixing plant", "Pump station"}));
    EXPECT_EQ(selection_->Sections(), (Texts{"", "Battery", "Heating", "Water"}));
    // Recorded objects of every type by default, the first one selected.
    EXPECT_EQ(
        ListedPointIds(),
        (Texts{"BAT_S1_C1", "BAT_S1_C2", "BAT_S1_C3", "BAT_S2_C1", "BAT_S2_C17", "BH_PRESSURE",
               "BH_TEMP_FLOW", "BH_TEMP_RETURN", "MX_LEVEL", "MX_TEMP", "PS_FLOW", "PS_LEVEL"}));
    // Item 6 is the point id, the object number and the description joined by tabs.
    EXPECT_EQ(selection_->ObjectList().Text(6), "BH_TEMP_FLOW\t100\tFlow temperature");
    EXPECT_EQ(selection_->ObjectList().SelectedIndexes(), std::vector<size_t>{0});
    // The quantity counts the listed objects, the twelve above.
    EXPECT_EQ(selection_->ObjectQuantity(), 12u);
}

TEST_P(SelectionOnPlant, FiltersSelectTheObjects) {
    struct Case {
        const char* name;
        ObjectFilter filter;
        Texts expected;
    };
    // Every other field keeps its default, which with recording ignored lists the 26 objects
    // below.
    ObjectFilter all;
    all.bRecordedOnly = false;
    // Each case copies the unrestricted filter and changes only what its lambda sets.
    auto with = [&](auto change) {
        ObjectFilter filter = all;
        change(filter);
        return filter;
    };
    // No "$" objects, no type 19 (BH_MESSAGE), no reference object (BH_TEMP_FLOW_REF).
    const Texts everyListed = {
        "BAT_S1_C1",      "BAT_S1_C1_FLAGS",   "BAT_S1_C2",        "BAT_S1_C3",
        "BAT_S2_C1",      "BAT_S2_C17",        "BAT_S2_C17_FLAGS", "BAT_STACK1_ERR",
        "BAT_STACK2_ERR", "BH_ALARM_OVERTEMP", "BH_BURNER",        "BH_BURNER_HOURS",
        "BH_PRESSURE",    "BH_SETPOINT",       "BH_TEMP_FLOW",     "BH_TEMP_RETURN",
        "MX_AGITATOR",    "MX_LEVEL",          "MX_OVERFILL",      "MX_SETPOINT",
        "MX_TEMP",        "PS_DRY_RUN",        "PS_FLOW",          "PS_LEVEL",
        "PS_PUMP_1",      "PS_PUMP_2"};
    // Commas and semicolons both separate the numbers of a mask. In the out-of-range case,
    // 4294967396 is 2^32 + 100, and the empty result shows it does not wrap to 32 bits and pick
    // object 100 (BH_TEMP_FLOW).
    const Case cases[] = {
        {"all", all, everyListed},
        {"number list",
         with([](ObjectFilter& f) { f.bMaskOn = true, f.strMask = "#100,#201;#700"; }),
         {"BH_TEMP_FLOW", "MX_LEVEL", "PS_FLOW"}},
        // Numbers past the object numbers mark nothing; the whole mask still matches as a pattern.
        {"number list out of range",
         with([](ObjectFilter& f) { f.bMaskOn = true, f.strMask = "#70000 #-5 #4294967396"; }),
         {}},
        {"mask off ignores the text", with([](ObjectFilter& f) { f.strMask = "#100"; }),
         everyListed},
        {"wildcard in lower case",
         with([](ObjectFilter& f) { f.bMaskOn = true, f.strMask = "bh_temp*"; }),
         {"BH_TEMP_FLOW", "BH_TEMP_RETURN"}},
        {"technology group",
         with([](ObjectFilter& f) { f.strTechGroup = "Water"; }),
         {"PS_DRY_RUN", "PS_FLOW", "PS_LEVEL", "PS_PUMP_1", "PS_PUMP_2"}},
        {"station, recorded",
         with([](ObjectFilter& f) { f.strStation = "Mixing plant", f.bRecordedOnly = true; }),
         {"MX_LEVEL", "MX_TEMP"}},
        {"data section",
         with([](ObjectFilter& f) { f.strSection = "Battery"; }),
         {"BAT_S1_C1", "BAT_S1_C2", "BAT_S1_C3", "BAT_S2_C1", "BAT_S2_C17"}},
        {"MP and SO",
         with([](ObjectFilter& f) { f.bPO = f.bPV = false, f.strTechGroup = "Heating"; }),
         {"BH_BURNER_HOURS", "BH_PRESSURE", "BH_SETPOINT", "BH_TEMP_FLOW", "BH_TEMP_RETURN"}},
        {"PO",
         with(
             [](ObjectFilter& f) { f.bMP = f.bPV = f.bSO = false, f.strStation = "Pump station"; }),
         {"PS_DRY_RUN", "PS_PUMP_1", "PS_PUMP_2"}},
        {"PV",
         with([](ObjectFilter& f) { f.bMP = f.bPO = f.bSO = false; }),
         {"BAT_S1_C1", "BAT_S1_C1_FLAGS", "BAT_S1_C2", "BAT_S1_C3", "BAT_S2_C1", "BAT_S2_C17",
          "BAT_S2_C17_FLAGS"}},
        // The only system objects are "$" objects.
        {"SO", with([](ObjectFilter& f) { f.bMP = f.bPO = f.bPV = false; }), {}},
    };
    ASSERT_TRUE(selection_->ConnectServer(doPath_));
    for (const Case& c : cases) {
        // The new filter takes effect by refreshing the list before it is read.
        selection_->Filter() = c.filter;
        selection_->RefreshObjectList();
        EXPECT_EQ(ListedPointIds(), c.expected) << c.name;
    }
}

TEST_P(SelectionOnPlant, ObjectsInThePatternAreNotListedAgain) {
    ASSERT_TRUE(selection_->ConnectServer(doPath_));
    // Clearing first drops the default selection of the first item, so only the two named points
    // move.
    selection_->ObjectList().ClearSelection();
    selection_->ObjectList().SetSelected(IndexOf("PS_LEVEL"), true);
    selection_->ObjectList().SetSelected(IndexOf("BH_PRESSURE"), true);
    // An empty optional means the move reported no error.
    EXPECT_EQ(selection_->MoveObjectsToPattern(), std::nullopt);
    selection_->RefreshObjectList();
    // The 12 listed objects minus the 2 now in the pattern leave 10.
    EXPECT_EQ(selection_->ObjectQuantity(), 10u);
    // 10 is the list's size, so PS_LEVEL is no longer listed.
    EXPECT_EQ(IndexOf("PS_LEVEL"), 10u);
    EXPECT_EQ(selection_->PatternList().Texts(),
              (Texts{"2\tBH_PRESSURE\t102\tBoiler pressure", "3\tPS_LEVEL\t200\tTank level"}));

    // Taking one back lists it again.
    selection_->PatternList().SetSelected(0, true);
    // Taking BH_PRESSURE out renumbers PS_LEVEL from 3 to 2.
    selection_->MovePatternToObjects(false);
    EXPECT_EQ(selection_->ObjectQuantity(), 11u);
    EXPECT_EQ(selection_->PatternList().Texts(), (Texts{"2\tPS_LEVEL\t200\tTank level"}));
}

TEST_P(SelectionOnPlant, SavedPatternLoadsBackInItsOrder) {
    ASSERT_TRUE(selection_->ConnectServer(doPath_));
    selection_->Filter().bRecordedOnly = false;
    // With recording ignored, the list holds the 26 objects of the filter test.
    selection_->RefreshObjectList();
    // BAT_S1_C1_FLAGS sorts below BAT_S1_C1 and contains its point id: the exact one is taken.
    for (const char* pointId : {"PS_LEVEL", "BAT_S1_C1"}) {
        selection_->ObjectList().ClearSelection();
        selection_->ObjectList().SetSelected(IndexOf(pointId), true);
        // Points are moved one at a time, so the pattern holds PS_LEVEL before BAT_S1_C1 although
        // the list has them the other way round.
        selection_->MoveObjectsToPattern();
    }
    const Texts saved = selection_->PatternList().Texts();
    const std::string path = (dir_ / "two.pat").string();
    ASSERT_EQ(selection_->SavePatternFile(path), std::nullopt);
    // The file holds each item without its leading number, and each line is ended by \r\r\n.
    EXPECT_EQ(ReadWholeFile(path),
              "PS_LEVEL\t200\tTank level\r\r\nBAT_S1_C1\t300\tStack 1 cell 1 voltage\r\r\n");

    EXPECT_EQ(selection_->LoadPatternFile(path), std::nullopt);
    EXPECT_EQ(selection_->PatternList().Texts(), saved);
    // The 26 listed objects minus the 2 loaded into the pattern leave 24.
    EXPECT_EQ(selection_->ObjectQuantity(), 24u);

    // Adding the same file again finds both in the pattern: nothing doubles.
    EXPECT_EQ(selection_->AddPatternFile(path), std::nullopt);
    EXPECT_EQ(selection_->PatternList().Texts(), saved);

    // Without a connection nothing can be loaded.
    selection_->DisconnectServer();
    // The call still reports no error, yet the pattern stays empty.
    EXPECT_EQ(selection_->LoadPatternFile(path), std::nullopt);
    EXPECT_EQ(selection_->PatternQuantity(), 0u);
}

TEST_P(SelectionOnPlant, AServerOfAnotherProjectRefusesAndTheListsStayEmpty) {
    if (GetParam() != Mode::Served) GTEST_SKIP() << "only a server serves one project";
    const std::string otherPath = (dir_ / "other.do").string();
    // The copy has the same contents as plant.do under another name.
    std::filesystem::copy_file(doPath_, otherPath);
    EXPECT_FALSE(selection_->ConnectServer(otherPath));
    // The refused connection leaves the object list empty and the sections with just their empty
    // entry.
    EXPECT_EQ(selection_->ObjectQuantity(), 0u);
    EXPECT_EQ(selection_->Sections(), Texts{""});
}

// Names the two instances Served and DoFileOnly in the test output.
INSTANTIATE_TEST_SUITE_P(Plant, SelectionOnPlant, ::testing::Values(Mode::Served, Mode::DoFileOnly),
                         [](const auto& paramInfo) {
                             return paramInfo.param == Mode::Served ? "Served" : "DoFileOnly";
                         });

}  // namespace
