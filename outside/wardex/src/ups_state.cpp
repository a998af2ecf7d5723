#include "wardex/ups_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "wardex/wardex.h"

namespace wardex {
namespace {

constexpr std::array<std::string_view, 5> kTimeKeys = {
    "shutdown_time", "powerfail_time", "stored_shutdown_time", "stored_powerfail_time",
    "shutdown_status"};

// The numbers in the order of kTimeKeys; State is UpsState or const UpsState.
template <class State>
auto Numbers(State& state) {
    return std::array{&state.shutdownTime, &state.powerFailTime, &state.storedShutdownTime,
                      &state.storedPowerFailTime, &state.shutdownStatus};
}

// Holds the exclusive lock on "<state>.lock" for its lifetime.
class StateLock {
public:
    explicit StateLock(const std::filesystem::path& statePath)
        : fd_(::open((statePath.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~StateLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

    bool Held() const { return fd_ >= 0; }

private:
    int fd_;
};

bool WriteWhole(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes a complete new file beside the old one and renames it over it.
bool ReplaceFile(const std::filesystem::path& path, const std::string& text) {
    const std::string tempPath = path.string() + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = WriteWhole(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(tempPath.c_str(), path.c_str()) == 0) return true;
    ::unlink(tempPath.c_str());
    return false;
}

}  // namespace

std::optional<uint16_t> ParseWord(std::string_view text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::filesystem::path StatePathFromEnvironment() {
    const char* value = std::getenv(kStateVariable);
    if (value == nullptr) return {};
    return std::filesystem::path(value);
}

std::string FormatUpsState(const UpsState& state) {
    std::string text = "product=" + state.product + "\n";
    const auto numbers = Numbers(state);
    for (size_t i = 0; i < kTimeKeys.size(); ++i) {
        text += std::string(kTimeKeys[i]) + "=" + std::to_string(*numbers[i]) + "\n";
    }
    return text;
}

std::optional<UpsState> ParseUpsState(std::string_view text) {
    UpsState state;
    const auto numbers = Numbers(state);
    std::array<bool, kTimeKeys.size() + 1> seen{};  // the times, then the product
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "product") {
            if (seen.back() || value.size() >= kProductTextSize) return std::nullopt;
            state.product = value;
            seen.back() = true;
            continue;
        }
        size_t i = 0;
        while (i < kTimeKeys.size() && kTimeKeys[i] != key) ++i;
        if (i == kTimeKeys.size() || seen[i]) return std::nullopt;
        const std::optional<uint16_t> number = ParseWord(value);
        if (!number) return std::nullopt;
        *numbers[i] = *number;
        seen[i] = true;
    }
    for (bool found : seen) {
        if (!found) return std::nullopt;
    }
    return state;
}

std::optional<UpsState> LoadUpsState(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return ParseUpsState(text.str());
}

bool ResetUpsState(const std::filesystem::path& path, const UpsState& state) {
    if (state.product.size() >= kProductTextSize ||
        state.product.find('\n') != std::string::npos) {
        return false;
    }
    const StateLock lock(path);
    return lock.Held() && ReplaceFile(path, FormatUpsState(state));
}

bool UpdateUpsState(const std::filesystem::path& path,
                    const std::function<void(UpsState&)>& change) {
    const StateLock lock(path);
    if (!lock.Held()) return false;
    std::optional<UpsState> state = LoadUpsState(path);
    if (!state) return false;
    change(*state);
    return ReplaceFile(path, FormatUpsState(*state));
}

}  // namespace wardex
