// Fixtures of the watcher's tests: a private TESSERA directory with a simulated UPS, the
// process-data server or a stand-in for it, and a console in memory.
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
#include <vector>

#include "MemStream.h"
#include "platform/shared_memory.h"
#include "platform/spawn.h"
#include "wardex/ups_state.h"

// True while a server holds the test's shared memory.
inline bool ServerLoaded() {
    const char* name = std::getenv("NEXA_MEM_NAME");
    return plat::SharedMemory::Exists(name != nullptr ? name : "NEXA_MEM");
}

// A server process of the test: started in the constructor, ready once it holds the shared
// memory (and, with a ready file, once that file exists), ended by Stop or the destructor.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& readyFile = {}) {
        pid_ = plat::SpawnProcess(program, args);
        for (int i = 0; pid_ && i < 1000 && !Ready(readyFile); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Holding() const { return pid_ && ServerLoaded(); }

    // Ends the server (if the script has not) and reaps it.
    void Stop() {
        if (!pid_) return;
        kill(*pid_, SIGTERM);
        if (!plat::WaitProcess(*pid_, 10000)) {
            kill(*pid_, SIGKILL);
            plat::WaitProcess(*pid_, plat::kWaitForever);
        }
        pid_.reset();
    }

private:
    static bool Ready(const std::filesystem::path& readyFile) {
        return ServerLoaded() && (readyFile.empty() || std::filesystem::exists(readyFile));
    }

    std::optional<pid_t> pid_;
};

// A fresh TESSERA directory with a UPS state file, and private names for the server's shared
// memory and socket folder so that tests never meet another server.
class WatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("mainsguard_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        statePath_ = dir_ / "ups.state";
        setenv(
            "NEXA_MEM_NAME",
            ("mainsguard-test-" + std::to_string(getpid()) + "-" + std::to_string(counter)).c_str(),
            1);
        setenv("NEXA_DIR", (dir_ / "run").c_str(), 1);
    }
    void TearDown() override {
        server_.reset();
        unsetenv("NEXA_MEM_NAME");
        unsetenv("NEXA_DIR");
        std::filesystem::remove_all(dir_);
    }

    void SetUps(const wardex::UpsState& state) {
        ASSERT_TRUE(wardex::ResetUpsState(statePath_, state));
    }
    wardex::UpsState Ups() const { return wardex::LoadUpsState(statePath_).value(); }

    // A process that holds the shared memory until SIGTERM; the test shutdownNEXA.sh ends it
    // through the pid file it leaves in the TESSERA directory.
    void StartStandIn() {
        const std::filesystem::path pidFile = dir_ / "nexa_standin.pid";
        server_.emplace(NEXA_STANDIN_EXE, std::vector<std::string>{pidFile.string()}, pidFile);
        ASSERT_TRUE(server_->Holding());
    }
    // The real process-data server on the sample plant.
    void StartNexad() {
        server_.emplace(NEXAD_PATH, std::vector<std::string>{"--log", (dir_ / "nexad.log").string(),
                                                             EXAMPLES_DIR "/plant.do"});
        ASSERT_TRUE(server_->Holding());
    }

    void CopyScript(const std::filesystem::path& script) {
        std::filesystem::copy_file(script, dir_ / "shutdownNEXA.sh");
    }
    void WriteScript(const std::string& text) {
        std::FILE* file = std::fopen((dir_ / "shutdownNEXA.sh").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }

    std::filesystem::path dir_;
    std::filesystem::path statePath_;
    std::optional<ServerProcess> server_;
};
