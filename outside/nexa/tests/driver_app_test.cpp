// A driver and an application in processes of their own against a real nexad.
#include <atomic>
#include <cstring>
#include <thread>

#include "nexa/nexa.h"
#include "nexa/nexa_operator.h"
#include "server_fixture.h"

namespace nexa::test {
namespace {

// Builds a two-pair value: the first pair carries the float's raw bits under NEXA_TAG_FLOAT, the
// second the value truncated to a signed integer and stored as its bit pattern, so 42.5f gives 42
// and -5.0f gives 0xFFFFFFFB.
FVAL FloatRecord(float value) {
    FVAL record{};
    record.ulCount = 2;
    uint32_t bits = 0;
    // memcpy copies the bit pattern without the aliasing problems a pointer cast would bring.
    std::memcpy(&bits, &value, sizeof bits);
    record.atfPairs[0] = {NEXA_TAG_FLOAT, bits};
    record.atfPairs[1] = {NEXA_TAG_LONG, static_cast<uint32_t>(static_cast<int32_t>(value))};
    return record;
}

using DriverAppTest = ServerTest;

TEST_F(DriverAppTest, DriverUpdatesAreSeenByAnApplication) {
    ASSERT_TRUE(StartServer(project_));
    Child driver([](const auto&) {
        // The station list is terminated by the 0 entry.
        const uint16_t stations[] = {1, 2, 127, 0};
        CHILD_CHECK(DosvConnectDrv("BUSGATE", "/srv/plant", stations) == 0);
        // While attached as BUSGATE, a further driver attach under another name must return
        // NEXA_ERR_REFUSED.
        CHILD_CHECK(DosvConnectDrv("OTHER", "", stations) == NEXA_ERR_REFUSED);
        FVAL value = FloatRecord(42.5f);
        // Object 10 takes 42.5, so the application below reads 42 from the second pair; object 12
        // is not in the project and yields NEXA_ERR_NO_OBJECT.
        CHILD_CHECK(DoDrvSetValue(10, &value, {NEXA_TAG_WORD, 7}) == 0);
        CHILD_CHECK(DoDrvSetValue(12, &value, {0, 0}) == NEXA_ERR_NO_OBJECT);
        CHILD_CHECK(DoDrvSetStatusEx(20, nullptr, {NEXA_TAG_STATUS, 0x81}, 2461000, 3600000) == 0);
        // The long helper stores -5 for object 21, read back later as uint32_t(-5); a time of day
        // of 86400000 ms, a full day, is rejected, while 3600000 above is accepted.
        CHILD_CHECK(DoDrvSetLongValueExByObjnoHelper(21, -5, 2461000, 0) == 0);
        CHILD_CHECK(DoDrvSetValueEx(21, &value, 2461000, 86400000) == NEXA_ERR_ARGUMENT);
        // Only the 5 given characters of "world!" are stored; the operator listing later shows
        // "world".
        CHILD_CHECK(DoDrvSetString(30, 5, "world!") == 0);
        CHILD_CHECK(DosvDrvSetSttnSts(2, 3) == 0);
        CHILD_CHECK(DosvDrvSetSttnSts(127, 1) == 0);
        CHILD_CHECK(DosvDrvSetSttnSts(2, 4) == NEXA_ERR_ARGUMENT);
        CHILD_CHECK(NexaProcessWatchdog("Can2Ts") == 0);
        // Twelve bytes of station time; the operator check after the children end looks at byte 4,
        // which must come back as 30.
        const uint8_t time[12] = {26, 12, 14, 7, 30, 5, 26, 12, 14, 7, 30, 5};
        CHILD_CHECK(DoDrvSetTime(time) == 0);
        uint32_t day = 0, ms = 0;
        // The read-back day number must exceed 2460000 and the milliseconds must stay below one
        // day.
        CHILD_CHECK(DoDrvGetTimeEx(&day, &ms) == 0 && day > 2460000 && ms < 86400000);
        return DosvDisconnectDrv(stations) == 0 ? 0 : 1;
    });
    // The driver must have exited with 0 before the application starts, so the application runs
    // after every driver call has returned.
    ASSERT_EQ(driver.Finish(), 0);

    std::string projectPath = (dir_ / "plant").string();
    Child application([projectPath](const auto&) {
        // Attaching with a project path other than the one the server loaded is refused; the
        // matching path then succeeds.
        CHILD_CHECK(DosvConnectApp("SAMPEX", "/elsewhere/other") == NEXA_ERR_REFUSED);
        CHILD_CHECK(DosvConnectApp("SAMPEX", projectPath.c_str()) == 0);
        FVAL value{};
        CHILD_CHECK(DoGetValue(10, &value) == 0 && value.ulCount == 2);
        CHILD_CHECK(value.atfPairs[1].ulData == 42);
        TFVAL pair{};
        CHILD_CHECK(DoGetStatus(20, &pair) == 0 && pair.ulData == 0x81);
        CHILD_CHECK(DoGetValue(21, &value) == 0 && value.atfPairs[0].ulData == uint32_t(-5));
        CHILD_CHECK(DoGetValue(12, &value) == NEXA_ERR_NO_OBJECT);
        CHILD_CHECK(DoGetObjNumHelper("LEVEL") == 21 && DoGetObjNumHelper("NONE") == 0);
        CHILD_CHECK(DoGetObjTyp(20, &pair) == 0 && pair.ulData == 16);
        CHILD_CHECK(DoIsRefObj(20, &pair) == 0 && pair.ulData == 1);
        CHILD_CHECK(DoGetStationId(21, &pair) == 0 && pair.ulData == 2);
        CHILD_CHECK(DoGetStationId(30, &pair) != 0);
        TFTEXT text{};
        CHILD_CHECK(DoGetPoValAdr(11, &text) == 0 && std::strcmp(text.szText, "F1.5") == 0);
        CHILD_CHECK(DoGetStationDescr(20, &text) == 0 && text.ulTag == NEXA_TAG_TEXT &&
                    std::strcmp(text.szText, "Pump station") == 0);
        // A missing tech id is reported as success with tag 0, not as an error.
        CHILD_CHECK(DoGetTechId(30, &text) == 0 && text.ulTag == 0);
        // The same query for attribute 159 gives 1 on object 21 and 0 on object 20.
        TFVAL object{NEXA_TAG_OBJECT, 21}, recorded{NEXA_TAG_ATTRIBUTE, 159};
        CHILD_CHECK(DoGetAttribute(&object, &recorded, &pair) == 0 && pair.ulData == 1);
        object.ulData = 20;
        CHILD_CHECK(DoGetAttribute(&object, &recorded, &pair) == 0 && pair.ulData == 0);
        // Scans the whole object-number range 1 to 65535 and expects exactly six numbers to report
        // a type.
        int types = 0;
        for (uint32_t n = 1; n <= 65535; ++n)
            types += DoGetObjTyp(static_cast<OBJNUM>(n), &pair) == 0;
        CHILD_CHECK(types == 6);
        CHILD_CHECK(DosvDisconnectApp() == 0);
        return 0;
    });
    EXPECT_EQ(application.Finish(), 0);

    // Back in the test process, the operator interface sees what the driver left behind: the cut
    // string, state 3 on the second station row, the station time and the watchdog registered as
    // Can2Ts.
    std::vector<op::ObjectRow> objects;
    ASSERT_EQ(op::ListObjects(30, 1, objects), 0);
    EXPECT_EQ(objects.at(0).text, "world");
    std::vector<op::StationRow> stations;
    ASSERT_EQ(op::ListStations(stations), 0);
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[1].state, 3);
    std::array<uint8_t, 12> time{};
    ASSERT_EQ(op::StationTime(time), 0);
    EXPECT_EQ(time[4], 30);
    std::vector<op::WatchdogRow> watchdogs;
    ASSERT_EQ(op::ListWatchdogs(watchdogs), 0);
    EXPECT_EQ(watchdogs.at(0).program, "Can2Ts");
}

TEST_F(DriverAppTest, LimitsAndInitialUpdatesAreKeptPerLimitNumber) {
    ASSERT_TRUE(StartServer(project_));
    Child driver([](const auto&) {
        const uint16_t stations[] = {1, 0};
        CHILD_CHECK(DosvConnectDrvEx("BUSGATE", "", stations, 0) == 0);
        TFVAL word{NEXA_TAG_WORD, 0x1234};
        // DOLIMIT fields are the limit number, two delays and the value; delay shares number 1
        // with limit, so both calls fill one row, while params and dynamic add rows 2 and 3.
        const DOLIMIT limit{1, 0, 0, FloatRecord(50)}, delay{1, 5, 10, FVAL{}},
            params{2, 7, 8, FloatRecord(60)}, dynamic{3, 0, 0, FloatRecord(70)};
        CHILD_CHECK(DoDrvSetLimit(10, &limit, word) == 0);
        CHILD_CHECK(DoDrvSetDelay(10, &delay, word) == 0);
        CHILD_CHECK(DoDrvSetParams(10, &params, word) == 0);
        CHILD_CHECK(DoDrvSetDynLimit(10, &dynamic, word) == 0);
        // One initial update carries value, status, flags, word and two limits; the operator view
        // then shows each of them on object 11.
        DOINITUPD init{};
        init.fvValue = FloatRecord(12);
        init.tfStatus = {NEXA_TAG_STATUS, 0x40};
        init.abFlags[2] = 9;
        init.usWord = 0x77;
        init.usCount = 2;
        init.aLimits[0] = {1, 30, 0, FloatRecord(80)};
        init.aLimits[1] = {2, 0, 60, FloatRecord(-5)};
        CHILD_CHECK(DoDrvSetInitialUpdate(11, &init) == 0);
        CHILD_CHECK(DoDrvReceiptAccess(11, 0x55) == 0);
        // One limit more than NEXA_MAX_INIT_LIMITS is refused with NEXA_ERR_ARGUMENT.
        init.usCount = NEXA_MAX_INIT_LIMITS + 1;
        CHILD_CHECK(DoDrvSetInitialUpdate(11, &init) == NEXA_ERR_ARGUMENT);
        return DosvDisconnectDrv(stations) == 0 ? 0 : 1;
    });
    ASSERT_EQ(driver.Finish(), 0);

    op::ObjectDetail detail;
    ASSERT_EQ(op::ShowObject(10, detail), 0);
    EXPECT_EQ(detail.word, 0x1234u);
    ASSERT_EQ(detail.limits.size(), 3u);
    const DOLIMIT& first = detail.limits[0].limit;  // value from the limit, delays from the delay
    EXPECT_EQ(first.fvValue.atfPairs[1].ulData, 50u);
    EXPECT_EQ(first.usDelay1, 5);
    EXPECT_EQ(first.usDelay2, 10);
    EXPECT_EQ(detail.limits[1].limit.usDelay1, 7);
    EXPECT_EQ(detail.limits[1].limit.fvValue.atfPairs[1].ulData, 60u);
    // Only the row set through DoDrvSetDynLimit is flagged dynamic.
    EXPECT_FALSE(detail.limits[1].dynamic);
    EXPECT_TRUE(detail.limits[2].dynamic);

    ASSERT_EQ(op::ShowObject(11, detail), 0);
    EXPECT_TRUE(detail.hasInitial);
    EXPECT_EQ(detail.initial.abFlags[2], 9);
    EXPECT_EQ(detail.receipt, 0x55);
    EXPECT_EQ(detail.word, 0x77u);
    ASSERT_EQ(detail.limits.size(), 2u);
    EXPECT_EQ(detail.limits[1].limit.usDelay2, 60);
    std::vector<op::ObjectRow> rows;
    ASSERT_EQ(op::ListObjects(11, 1, rows), 0);
    EXPECT_EQ(rows.at(0).status, 0x40u);
    EXPECT_EQ(rows.at(0).value.atfPairs[1].ulData, 12u);
}

// A posted update must reach the server while the driver stays idle: the child signals ready right
// after the call and then only sleeps.
TEST_F(DriverAppTest, PostedUpdatesArriveWithoutFurtherCalls) {
    ASSERT_TRUE(StartServer(project_));
    Child driver([](const auto& ready) {
        const uint16_t stations[] = {1, 0};
        CHILD_CHECK(DosvConnectDrvEx("Cellbridge", "", stations, 0) == 0);
        CHILD_CHECK(DoDrvSetLongValueExByObjnoHelper(21, 1234, 2461000, 5000) == 0);
        ready();
        sleep(30);  // no further call that would carry the update along
        return 0;
    });
    ASSERT_TRUE(driver.WaitReady());
    std::vector<op::ObjectRow> rows;
    // Polls up to 200 times at 10 ms, about two seconds, until object 21 shows at least one
    // update.
    for (int i = 0; i < 200; ++i, usleep(10000)) {
        rows.clear();
        ASSERT_EQ(op::ListObjects(21, 1, rows), 0);
        if (rows.at(0).updates > 0) break;
    }
    EXPECT_EQ(rows.at(0).value.atfPairs[0].ulData, 1234u);
    // The time of day comes back as the 5000 ms passed with the update.
    EXPECT_EQ(rows.at(0).timeOfDay, 5000u);
    // The child would otherwise sleep for its full 30 seconds.
    driver.Kill();
}

TEST_F(DriverAppTest, UpdatesFromSeveralThreadsAreAllApplied) {
    ASSERT_TRUE(StartServer(project_));
    Child driver([](const auto&) {
        const uint16_t stations[] = {1, 2, 127, 0};
        CHILD_CHECK(DosvConnectDrv("BUSGATE", "", stations) == 0);
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        // Four threads share one driver connection, each sending 5000 values to its own object and
        // querying the queue every 500 updates so other requests interleave with the updates.
        for (OBJNUM obj : {10, 11, 20, 21}) {
            threads.emplace_back([obj, &failures] {
                for (int i = 1; i <= 5000; ++i) {
                    FVAL value = FloatRecord(static_cast<float>(i));
                    if (DoDrvSetValue(obj, &value, {0, 0}) != 0) failures++;
                    uint32_t count = 0;
                    if (i % 500 == 0 && DrvQueryQueue(&count) != 0) failures++;
                }
            });
        }
        for (auto& thread : threads) thread.join();
        CHILD_CHECK(failures == 0);
        return DosvDisconnectDrv(stations) == 0 ? 0 : 1;
    });
    ASSERT_EQ(driver.Finish(), 0);
    std::vector<op::ObjectRow> rows;
    // Each of the four objects must have counted all 5000 updates and hold 5000, the last value
    // its thread sent.
    ASSERT_EQ(op::ListObjects(1, 100, rows), 0);
    for (const op::ObjectRow& row : rows) {
        if (row.number == 10 || row.number == 11 || row.number == 20 || row.number == 21) {
            EXPECT_EQ(row.updates, 5000u) << row.number;
            EXPECT_EQ(row.value.atfPairs[1].ulData, 5000u) << row.number;
        }
    }
}

TEST_F(DriverAppTest, CursorsWalkTheDataSections) {
    ASSERT_TRUE(StartServer(project_));
    Child application([](const auto&) {
        // A directory cursor walks the section names in order; the member cursor below then visits
        // every member as section/point id.
        CHILD_CHECK(SdDirCreateCursor("TempSd") == 0 && SdDirOpenCursor("TempSd") == 0);
        SDENTRY* entry = nullptr;
        std::string names;
        TFTEXT text{};
        for (int r = SdDirFetchFirstEntry("TempSd", &entry); entry;
             r = SdDirFetchNextEntry("TempSd", &entry)) {
            CHILD_CHECK(r == 0 && SdDirGetId(entry, &text) == 0);
            names += std::string(text.szText) + ";";
        }
        CHILD_CHECK(names == "Heating;Water;");
        CHILD_CHECK(SdDirCloseCursor("TempSd") == 0 && SdDirDeleteCursor("TempSd") == 0);

        CHILD_CHECK(SdCreateCursor("TempSd") == 0 && SdOpenCursor("TempSd") == 0);
        std::string members;
        for (int r = SdFetchFirstEntry("TempSd", &entry); entry;
             r = SdFetchNextEntry("TempSd", &entry)) {
            TFTEXT id{}, point{};
            CHILD_CHECK(r == 0 && SdGetId(entry, &id) == 0 && SdGetPointId(entry, &point) == 0);
            members += std::string(id.szText) + "/" + point.szText + ";";
        }
        CHILD_CHECK(members == "Heating/TEMP_FLOW;Heating/TEMP_RETURN;Water/PUMP_1;Water/LEVEL;");
        CHILD_CHECK(SdCloseCursor("TempSd") == 0 && SdDeleteCursor("TempSd") == 0);
        // Once deleted, the cursor name is unknown and opening it fails.
        CHILD_CHECK(SdOpenCursor("TempSd") != 0);
        return 0;
    });
    EXPECT_EQ(application.Finish(), 0);
}

// With no server running, the application attaches to the project file itself and reads its
// initial values, while driver operations report NEXA_ERR_NO_SERVER.
TEST_F(DriverAppTest, ApplicationReadsTheDoFileWhenNoServerRuns) {
    std::string projectPath = (dir_ / "plant").string();
    Child application([projectPath](const auto&) {
        // A path with no project file behind it gives NEXA_ERR_NO_SERVER.
        CHILD_CHECK(DosvConnectApp("SAMPEX", (projectPath + "-missing").c_str()) ==
                    NEXA_ERR_NO_SERVER);
        CHILD_CHECK(DosvConnectApp("SAMPEX", projectPath.c_str()) == 0);
        FVAL value{};
        CHILD_CHECK(DoGetValue(10, &value) == 0 && value.atfPairs[1].ulData == 20);
        TFTEXT text{};
        CHILD_CHECK(DoGetDescr(10, &text) == 0 &&
                    std::strcmp(text.szText, "Flow temperature") == 0);
        CHILD_CHECK(SdDirCreateCursor("TempSd") == 0 && SdDirOpenCursor("TempSd") == 0);
        const uint16_t stations[] = {1, 0};
        CHILD_CHECK(DosvConnectDrvEx("Cellbridge", "", stations, 0) == NEXA_ERR_NO_SERVER);
        CHILD_CHECK(DrvWriteQueueFiFo("BUSGATE", 17, 0, 0) == NEXA_ERR_NO_SERVER);
        CHILD_CHECK(DosvDisconnectApp() == 0);
        // After detaching, reads fail with NEXA_ERR_NO_SERVER as well.
        CHILD_CHECK(DoGetValue(10, &value) == NEXA_ERR_NO_SERVER);
        return 0;
    });
    EXPECT_EQ(application.Finish(), 0);
}

}  // namespace
}  // namespace nexa::test
