// Test fixture: holds the server's shared memory ($NEXA_MEM_NAME, else "NEXA_MEM") as the
// process-data server does while it runs, until SIGTERM. Writes its process id to the file named
// by its argument once the memory exists.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/shared_memory.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: nexa_standin <pid-file>\n", stderr);
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    const char* name = std::getenv("NEXA_MEM_NAME");
    const auto memory = plat::SharedMemory::Create(name != nullptr ? name : "NEXA_MEM", 4096);
    if (!memory) {
        std::fputs("nexa_standin: the shared memory is held by another process\n", stderr);
        return 1;
    }
    const std::filesystem::path pidFile = argv[1];
    const std::filesystem::path tempFile = pidFile.string() + ".tmp";
    std::ofstream(tempFile) << getpid() << "\n";
    std::filesystem::rename(tempFile, pidFile);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
