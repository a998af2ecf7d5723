#include "ProcessEnd.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Ended: gone, or a zombie that its new parent has not reaped yet (a detached process is
// nobody's child here, and the reaper takes its time).
bool HasEnded(int64_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string strLine;
    if (!std::getline(stat, strLine)) return true;
    const size_t stParen = strLine.rfind(')');  // the program name may hold blanks and ')'
    return stParen == std::string::npos || strLine.compare(stParen, 3, ") Z") == 0 ||
           strLine.compare(stParen, 3, ") X") == 0;
}

}  // namespace

bool WaitForProcessEnd(int64_t pid, uint32_t ulTimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ulTimeoutMs);
    for (;;) {
        if (HasEnded(pid)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}
