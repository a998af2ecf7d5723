#include "ProtocolServer.h"

#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <string>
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
    ResetTransportFake();
    char pattern[] = "/tmp/busgate_protocol_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ::setenv("NEXA_DIR", (dir_ / "nexa").c_str(), 1);
    ::setenv("NEXA_MEM_NAME", ("busgate_protocol_" + dir_.filename().string()).c_str(), 1);
    std::ofstream(dir_ / "plant.do") << kProject;
    server_ = std::make_unique<TestProcess>(NEXAD_EXE,
                                            std::vector<std::string>{(dir_ / "plant.do").string()},
                                            dir_ / "nexad.out", dir_ / "nexad.err");
    ASSERT_TRUE(server_->Started());
    ASSERT_TRUE(WaitUntil(
        [] {
            nexa::op::Disconnect();
            std::vector<nexa::op::ObjectRow> rows;
            return nexa::op::ListObjects(1, 1, rows) == 0;
        },
        kWaitMs))
        << ReadWholeFile(dir_ / "nexad.err");
    const uint16_t ausStations[] = {1, 127, 0};
    ASSERT_EQ(DosvConnectDrv("BUSGATE", "", ausStations), 0);
    g_bServerConnected.store(true);
}

void ProtocolServer::TearDown() {
    g_bServerConnected.store(false);
    if (server_) {
        server_->Signal(SIGTERM);
        server_->Finish(5000);
        server_.reset();
    }
    nexa::op::Disconnect();
    std::filesystem::remove_all(dir_);
}

nexa::op::ObjectRow ProtocolServer::Object(uint16_t usObjNo) {
    std::vector<nexa::op::ObjectRow> rows;
    if (nexa::op::ListObjects(usObjNo, 1, rows) != 0 || rows.empty() || rows[0].number != usObjNo) {
        ADD_FAILURE() << "no object " << usObjNo;
        return {};
    }
    return rows[0];
}

nexa::op::ObjectDetail ProtocolServer::Detail(uint16_t usObjNo) {
    nexa::op::ObjectDetail detail;
    EXPECT_EQ(nexa::op::ShowObject(usObjNo, detail), 0) << usObjNo;
    return detail;
}
