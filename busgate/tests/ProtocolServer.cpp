/*
 * Gives each protocol test a fresh transport fake, a private nexad started in its own temporary
 * folder with a four-object project, and the test process attached as driver BUSGATE. Teardown
 * clears the connection flag, then stops the server before its folder is removed. Object and
 * Detail read one object back through the operator interface for the tests' checks.
 */
#include "ProtocolServer.h"

#include <vector>

#include "BusgateGlobals.h"
#include "ProtocolTransportFake.h"

namespace {

constexpr uint32_t kWaitMs = 15000;

constexpr const char* kProject = R"(NEXA-DO 1
station 1 "Line 1"
object 100 VALUE_A type=1 format=float station=1
object 101 VALUE_B type=1 format=float station=1
object 102 TEXT_C type=1 format=text station=1
object 103 STATUS_D type=1 format=status station=1
)";

}  // namespace

void ProtocolServer::SetUp() {
    // Runs first so that fake records and driver globals from an earlier test do not carry over.
    ResetTransportFake();
    tempDir_.emplace("busgate_protocol_");
    ASSERT_FALSE(tempDir_->Path().empty()) << "no temporary folder";
    UsePrivateNexa(tempDir_->Path());
    server_ = std::make_unique<PrivateNexad>(NEXAD_EXE, tempDir_->Path(), kProject);
    ASSERT_TRUE(server_->Started());
    ASSERT_TRUE(server_->Answers(kWaitMs)) << server_->Errors();
    const uint16_t ausStations[] = {1, 127, 0};
    ASSERT_EQ(DosvConnectDrv("BUSGATE", "", ausStations), 0);
    // Set only after the connect call has returned 0.
    g_bServerConnected.store(true);
}

void ProtocolServer::TearDown() {
    g_bServerConnected.store(false);
    // The server goes before the temporary folder it runs in.
    server_.reset();
    tempDir_.reset();
}

nexa::op::ObjectRow ProtocolServer::Object(uint16_t usObjNo) {
    std::vector<nexa::op::ObjectRow> rows;
    // A failed call, an empty result or a row for another number all count as a missing object.
    // The failure is non-fatal, so the test goes on with an empty row.
    if (nexa::op::ListObjects(usObjNo, 1, rows) != 0 || rows.empty() || rows[0].number != usObjNo) {
        ADD_FAILURE() << "no object " << usObjNo;
        return {};
    }
    return rows[0];
}

nexa::op::ObjectDetail ProtocolServer::Detail(uint16_t usObjNo) {
    nexa::op::ObjectDetail detail;
    // A non-zero result only marks the test failed; the detail is returned anyway.
    EXPECT_EQ(nexa::op::ShowObject(usObjNo, detail), 0) << usObjNo;
    return detail;
}
