// nexad: serves one TESSERA project until a shutdown request, SIGTERM or SIGINT.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/shared_memory.h"
#include "platform/suite_version.h"
#include "project/do_file.h"
#include "server/log.h"
#include "server/server.h"
#include "wire/endpoint.h"

namespace {

// Size of the shared memory segment that holds the text DescribeInSharedMemory writes.
constexpr size_t kSharedMemoryBytes = 4096;
// A self-pipe: the signal handler writes one byte to the write end, and the server polls the read
// end as its stop descriptor, so SIGTERM and SIGINT wake poll and end Run.
int g_stopPipe[2] = {-1, -1};

// Only write is called here, as it may run inside a signal handler; when the nonblocking pipe is
// full, a byte already waiting does the same job, so the result is ignored.
void OnStopSignal(int) {
    char byte = 1;
    ssize_t ignored = write(g_stopPipe[1], &byte, 1);
    (void)ignored;
}

constexpr char kUsage[] =
    "usage: nexad [--log FILE] [--detach] PROJECT.do\n"
    "       nexad --help | --version\n"
    "  Serves the project until `nexa shutdown`, SIGTERM or SIGINT.\n"
    "  --log FILE  append the log to FILE instead of standard error\n"
    "  --detach    leave the terminal's session (used by `nexa start`)\n"
    "  Environment: NEXA_DIR (socket folder), NEXA_MEM_NAME (shared memory name).\n";

// Exit status 2 for a command line that cannot be used.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// Opens FILE for appending with mode 0600 and puts it in place of standard error, where Log
// writes.
bool RedirectLog(const char* file) {
    int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "nexad: cannot open the log %s: %s\n", file, std::strerror(errno));
        return false;
    }
    dup2(fd, STDERR_FILENO);
    close(fd);
    return true;
}

// setsid starts a new session; stdin and stdout go to /dev/null while stderr stays, since it may
// be the log file.
void Detach() {
    setsid();
    int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

bool InstallSignals() {
    if (pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A send to a closed peer then fails with an error instead of ending the process.
    signal(SIGPIPE, SIG_IGN);
    return true;
}

// The segment tells who serves what, for an operator looking at it.
void DescribeInSharedMemory(plat::SharedMemory& memory, const std::string& project) {
    std::snprintf(static_cast<char*>(memory.Data()), memory.Size(),
                  "nexad pid=%d\nsocket=%s\nproject=%s\n", static_cast<int>(getpid()),
                  nexa::SocketPath().c_str(), project.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const char* logFile = nullptr;
    bool detach = false;
    const char* projectFile = nullptr;
    // Exactly one project file may be given; a second one, an unknown option or --log without a
    // value prints the usage.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (plat::AsksForHelp(arg)) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            return plat::PrintVersion("nexad");
        } else if (arg == "--log" && i + 1 < argc) {
            logFile = argv[++i];
        } else if (arg == "--detach") {
            detach = true;
        } else if (!arg.empty() && arg[0] != '-' && !projectFile) {
            projectFile = argv[i];
        } else {
            return Usage();
        }
    }
    if (!projectFile) return Usage();
    // The log is redirected before anything is logged, so loading errors reach the file.
    if (logFile && !RedirectLog(logFile)) return 1;
    if (detach) Detach();

    nexa::ProjectLoad load = nexa::LoadProject(std::filesystem::absolute(projectFile));
    if (!load.project) {
        nexa::Log("cannot load the project: %s", load.error.c_str());
        return 1;
    }
    std::string projectPath = load.project->file.string();
    size_t objectCount = load.project->objects.size();

    std::string error;
    if (!nexa::PrepareDirectory(nexa::NexaDirectory(), error)) {
        nexa::Log("%s", error.c_str());
        return 1;
    }
    std::string memoryName = nexa::SharedMemoryName();
    // Creating the segment fails when one of that name exists, which the log reports as a server
    // already running; it comes before ListenOn, which unlinks any socket file at the path.
    auto memory = plat::SharedMemory::Create(memoryName, kSharedMemoryBytes);
    if (!memory) {
        nexa::Log(
            "cannot create the shared memory %s: a server runs already or the system "
            "refused (%s)",
            memoryName.c_str(), std::strerror(errno));
        return 1;
    }
    if (!InstallSignals()) {
        nexa::Log("cannot create the stop pipe: %s", std::strerror(errno));
        return 1;
    }
    int listenFd = nexa::ListenOn(nexa::SocketPath(), error);
    if (listenFd < 0) {
        nexa::Log("%s", error.c_str());
        return 1;
    }
    DescribeInSharedMemory(*memory, projectPath);

    // ServerState takes the project by move, which is why its path and object count were copied
    // out above.
    nexa::ServerState state(std::move(*load.project), nexa::WallClockMs());
    nexa::Log("serving %s (%zu objects) on %s, shared memory %s, pid %d", projectPath.c_str(),
              objectCount, nexa::SocketPath().c_str(), memoryName.c_str(),
              static_cast<int>(getpid()));
    {
        // The enclosing braces end the Server, closing its remaining connections, before the
        // socket file is removed and the shared memory released.
        nexa::Server server(state, listenFd, g_stopPipe[0]);
        server.Run();
    }
    unlink(nexa::SocketPath().c_str());
    close(listenFd);
    memory.reset();
    nexa::Log("stopped");
    return 0;
}
