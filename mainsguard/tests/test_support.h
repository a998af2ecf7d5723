// Fixtures of the watcher's tests: a private TESSERA directory with a simulated UPS, a stand-in
// for the process-data server, and a console in memory.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/shared_memory.h"
#include "platform/spawn.h"
#include "wardex/ups_state.h"

// Holds "NEXA_MEM" in a process of its own, the way the server does while it is loaded. The
// test shutdownNEXA.sh ends it through the pid file it leaves in the folder.
class NexaStandIn {
public:
    explicit NexaStandIn(const std::filesystem::path& dir) {
        const std::filesystem::path pidFile = dir / "nexa_standin.pid";
        std::filesystem::remove(pidFile);
        pid_ = plat::SpawnProcess(NEXA_STANDIN_EXE, {pidFile.string()});
        for (int i = 0; pid_ && i < 1000 && !std::filesystem::exists(pidFile); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~NexaStandIn() { Stop(); }
    NexaStandIn(const NexaStandIn&) = delete;
    NexaStandIn& operator=(const NexaStandIn&) = delete;

    bool Holding() const { return pid_ && plat::SharedMemory::Exists("NEXA_MEM"); }

    // Ends the stand-in (if the script has not) and reaps it.
    void Stop() {
        if (!pid_) return;
        kill(*pid_, SIGTERM);
        plat::WaitProcess(*pid_, plat::kWaitForever);
        pid_.reset();
    }

private:
    std::optional<pid_t> pid_;
};

// A fresh TESSERA directory with a UPS state file; the shutdown script is put in on request.
class WatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("mainsguard_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        statePath_ = dir_ / "ups.state";
        ASSERT_FALSE(plat::SharedMemory::Exists("NEXA_MEM")) << "another NEXA_MEM is alive";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    void SetUps(const wardex::UpsState& state) {
        ASSERT_TRUE(wardex::ResetUpsState(statePath_, state));
    }
    wardex::UpsState Ups() const { return wardex::LoadUpsState(statePath_).value(); }

    void InstallShutdownScript() {
        std::filesystem::copy_file(TEST_SHUTDOWN_SCRIPT, dir_ / "shutdownNEXA.sh");
    }
    void InstallScript(const std::string& text) {
        std::FILE* file = std::fopen((dir_ / "shutdownNEXA.sh").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }

    std::filesystem::path dir_;
    std::filesystem::path statePath_;
};

// A FILE* whose output the test reads back.
class MemStream {
public:
    MemStream() : file_(open_memstream(&buffer_, &size_)) {}
    ~MemStream() {
        std::fclose(file_);
        std::free(buffer_);
    }
    MemStream(const MemStream&) = delete;
    MemStream& operator=(const MemStream&) = delete;

    std::FILE* get() const { return file_; }
    std::string Text() {
        std::fflush(file_);
        return std::string(buffer_, size_);
    }

private:
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};
