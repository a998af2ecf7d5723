/*
 * Runs a private nexad for each test and the helper processes that talk to it. SetUp points
 * NEXA_DIR and NEXA_MEM_NAME at the test's temporary folder, so the server and the operator
 * library in this process and in forked children all use it. StartServer launches the binary with
 * its log in that folder and waits until it answers an operator query. StopServer and TearDown end
 * it and unlink the shared-memory name. Child forks a helper that drops the parent's operator
 * connection and reports readiness through a pipe; Finish, Kill and the destructor reap it.
 */
#include "server_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "nexa/nexa.h"
#include "nexa/nexa_operator.h"
#include "platform/spawn.h"

namespace nexa::test {

const char kTestProject[] =
    "NEXA-DO 1\n"
    "station 1 \"Boiler house\"\n"
    "station 2 \"Pump station\"\n"
    "object 1 $SHUTDOWN type=18 format=long value=0\n"
    "object 10 TEMP_FLOW type=3 format=float station=1 tech=Heating descr=\"Flow temperature\" "
    "adr=1.5 attr=159 value=20.5\n"
    "object 11 TEMP_RETURN type=3 format=float station=1 tech=Heating adr=F1.5\n"
    "object 20 PUMP_1 type=16 format=status station=2 tech=Water descr=\"Pump 1\" ref=1\n"
    "object 21 LEVEL type=22 format=long station=2 attr=159\n"
    "object 30 NOTE type=19 format=text value=\"hello\"\n"
    "section Heating TEMP_FLOW TEMP_RETURN\n"
    "section Water PUMP_1 LEVEL\n";

// Each value is 1024 copies of one letter chosen by the object number modulo 26, e.g. object 1
// gets 'b' and object 26 gets 'a'. With 256 texts the values add up to 256 KiB.
std::string LargeTextProject(int texts) {
    std::string project = "NEXA-DO 1\nstation 1 \"Station\"\n";
    for (int i = 1; i <= texts; ++i) {
        std::string value(1024, static_cast<char>('a' + i % 26));
        project += "object " + std::to_string(i) + " TEXT_" + std::to_string(i) +
                   " type=19 format=text value=\"" + value + "\"\n";
    }
    return project + "object 1000 FLOW type=3 station=1\n";
}

// std::atol skips the spaces after "VmRSS:" and stops at " kB". A missing status file or a missing
// line gives 0.
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

Child::Child(std::function<int(const std::function<void()>& ready)> body) {
    int fds[2];
    // On failure pid_ stays -1 and nothing is forked; WaitReady then times out with false, since
    // poll ignores a negative descriptor.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // Flushed before fork so that output still buffered in the parent is not written a second time
    // by the child.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // The parent's connection must not be shared.
        op::Disconnect();
        int writeFd = fds[1];
        auto ready = [writeFd] {
            char byte = 1;
            ssize_t ignored = write(writeFd, &byte, 1);
            (void)ignored;
        };
        // _Exit skips the destructors and atexit handlers of the parent state the child copied;
        // stdio is flushed first because _Exit does not flush it.
        int code = body(ready);
        std::fflush(nullptr);
        std::_Exit(code);
    }
    // The parent closes its write end, so a child that ends without calling ready closes the pipe
    // and WaitReady reads 0 bytes and returns false.
    close(fds[1]);
    readyFd_ = fds[0];
}

Child::~Child() {
    if (pid_ > 0) Kill();
    if (readyFd_ >= 0) close(readyFd_);
}

bool Child::WaitReady(int timeoutMs) {
    pollfd fd{readyFd_, POLLIN, 0};
    char byte = 0;
    // Ready means one byte arrived within the time. A hang-up with no byte makes poll return 1 but
    // read return 0.
    return poll(&fd, 1, timeoutMs) == 1 && read(readyFd_, &byte, 1) == 1;
}

int Child::Finish(int timeoutMs) {
    if (pid_ <= 0) return -1;
    // A time-out kills and reaps the child and gives -1; otherwise pid_ is cleared so the
    // destructor does not kill it.
    const std::optional<int> code = plat::WaitProcess(pid_, static_cast<uint32_t>(timeoutMs));
    if (!code) {
        Kill();
        return -1;
    }
    pid_ = -1;
    return *code;
}

void Child::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Waits without limit: after SIGKILL the child ends, and waiting reaps it so that no zombie is
    // left.
    plat::WaitProcess(pid_, plat::kWaitForever);
    pid_ = -1;
}

std::unique_ptr<Child> IdleDriver(const char* name, std::vector<uint16_t> stations) {
    return std::make_unique<Child>([name, stations](const auto& ready) {
        // A failed attach ends the child with 1 before ready, so the caller's WaitReady returns
        // false.
        CHILD_CHECK(DosvConnectDrvEx(name, "", stations.data(), 0) == 0);
        ready();
        sleep(30);
        return 0;
    });
}

void ServerTest::SetUp() {
    ASSERT_NO_FATAL_FAILURE(TempDirTest::SetUp());
    // The folder's name is unique, so the memory's name is too.
    memoryName_ = dir_.filename().string();
    setenv("NEXA_DIR", (dir_ / "run").c_str(), 1);
    setenv("NEXA_MEM_NAME", memoryName_.c_str(), 1);
    // Drops any connection left over from an earlier test, which would point at another server.
    op::Disconnect();
    project_ = WriteProject("plant.do", kTestProject);
}

void ServerTest::TearDown() {
    // Disconnects before the server goes, then kills a server this fixture owns. The shared-memory
    // name is unlinked last because a killed server leaves its segment behind.
    op::Disconnect();
    if (server_) StopServer(SIGKILL);
    // A server that `nexa start` left running is asked to go.
    if (op::ServerLoaded() && op::Shutdown() == 0) {
        // Waits at most 5 s (500 times 10 ms) for the asked server to stop counting as loaded.
        for (int i = 0; i < 500 && op::ServerLoaded(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    op::Disconnect();
    shm_unlink(("/" + memoryName_).c_str());
}

std::filesystem::path ServerTest::WriteProject(const std::string& name, const std::string& text) {
    std::filesystem::path file = dir_ / name;
    std::ofstream(file) << text;
    return file;
}

bool ServerTest::StartServer(const std::filesystem::path& project) {
    server_ = std::make_unique<TestProcess>(
        NEXAD_PATH,
        std::vector<std::string>{"--log", (dir_ / "nexad.log").string(), project.string()},
        dir_ / "nexad.out", dir_ / "nexad.err");
    bool ended = !server_->Started();
    // True once the server answers ListDrivers or its process has ended. A failed query
    // disconnects so the next try opens a fresh connection; Finish(0) checks for an exit without
    // waiting.
    const auto answersOrEnded = [&] {
        std::vector<op::DriverRow> rows;
        if (op::ServerLoaded() && op::ListDrivers(rows) == 0) return true;
        op::Disconnect();
        ended = server_->Finish(0).has_value();
        return ended;
    };
    const bool answers = !ended && WaitUntil(answersOrEnded, 5000);
    // A server that ended is dropped here. One that only timed out stays in server_, so TearDown
    // still kills it.
    if (ended) server_.reset();
    return answers && !ended;
}

int ServerTest::StopServer(int signal) {
    op::Disconnect();
    if (!server_) return -1;
    server_->Signal(signal);
    const std::optional<int> code = server_->Finish(5000);
    server_.reset();  // kills a server that did not end
    return code.value_or(-1);
}

}  // namespace nexa::test
