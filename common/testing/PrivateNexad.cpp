/*
 * Runs a server for one test. The constructor writes the project into the test's folder and starts
 * the program on it through TestProcess. Answers polls an operator listing until the server
 * replies. The destructor sends SIGTERM, waits up to 5000 ms and drops the operator connection.
 * UsePrivateNexa sets environment variables that the spawned server inherits, so it must run
 * before the constructor.
 */
#include "PrivateNexad.h"

#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <vector>

#include "nexa/nexa_operator.h"

namespace {

std::filesystem::path WrittenProject(const std::filesystem::path& dir,
                                     const std::string& strProject) {
    const std::filesystem::path project = dir / "plant.do";
    // The temporary stream flushes and closes at the end of this statement, so the file is
    // complete before the server is started on it.
    std::ofstream(project) << strProject;
    return project;
}

}  // namespace

void UsePrivateNexa(const std::filesystem::path& dir) {
    ::setenv("NEXA_DIR", (dir / "nexa").c_str(), 1);
    ::setenv("NEXA_MEM_NAME", dir.filename().c_str(), 1);
}

PrivateNexad::PrivateNexad(const std::filesystem::path& program, const std::filesystem::path& dir,
                           const std::string& strProject)
    : dir_(dir),
      process_(program, {WrittenProject(dir, strProject).string()}, dir / "nexad.out",
               dir / "nexad.err") {}

PrivateNexad::~PrivateNexad() {
    process_.Signal(SIGTERM);
    process_.Finish(5000);
    nexa::op::Disconnect();
}

bool PrivateNexad::Answers(uint32_t ulTimeoutMs) {
    if (!Started()) return false;
    return WaitUntil(
        [] {
            // Each try starts from a fresh session, not from what an earlier try left behind.
            nexa::op::Disconnect();
            std::vector<nexa::op::ObjectRow> rows;
            return nexa::op::ListObjects(1, 1, rows) == 0;
        },
        ulTimeoutMs);
}

std::string PrivateNexad::Errors() const { return ReadWholeFile(dir_ / "nexad.err"); }
