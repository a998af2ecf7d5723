#include "platform/message_box.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace plat {
namespace {

// One line "title: text" on standard error, written with a single write so that lines of
// several threads do not interleave. Trailing line feeds of the text are dropped and exactly one
// is added; line feeds inside the text stay as they are. An empty title gives the text alone.
void ConsoleBox(std::string_view svTitle, std::string_view svText, BoxIcon /*icon*/) {
    while (!svText.empty() && (svText.back() == '\n' || svText.back() == '\r'))
        svText.remove_suffix(1);
    std::string line;
    line.reserve(svTitle.size() + svText.size() + 3);
    if (!svTitle.empty()) {
        line.append(svTitle);
        line.append(": ");
    }
    line.append(svText);
    line.push_back('\n');
    const int nSaved = errno;
    const char* p = line.data();
    size_t stLeft = line.size();
    while (stLeft > 0) {
        ssize_t n = write(STDERR_FILENO, p, stLeft);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        p += n;
        stLeft -= static_cast<size_t>(n);
    }
    errno = nSaved;
}

std::atomic<MessageBoxHandler> g_handler{nullptr};

}  // namespace

void MessageBox(std::string_view svTitle, std::string_view svText, BoxIcon icon) {
    MessageBoxHandler handler = g_handler.load(std::memory_order_acquire);
    if (handler == nullptr) handler = &ConsoleBox;
    handler(svTitle, svText, icon);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return g_handler.exchange(handler, std::memory_order_acq_rel);
}

}  // namespace plat
