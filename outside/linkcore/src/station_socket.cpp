/*
 * Gives each station a Unix datagram socket whose file lives in the bus folder under the station's
 * decimal address. Bind builds that path, binds with mode 0600 and, when the address is taken,
 * replaces the file only if a probe finds nobody receiving on it. SendTo and ReceiveOne never
 * block. StationsOnBus reads the folder to list the addresses present. The socket file stays until
 * Leave, which the destructor also calls, removes it exactly once.
 */
#include "station_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "access_config.h"
#include "bus_folder.h"
#include "linkcore/scp_errors.h"

namespace linkcore {
namespace {

bool MakeAddress(const std::filesystem::path& path, sockaddr_un& address) {
    const std::string text = path.string();
    // The path has to fit with its terminating zero byte, hence >= rather than >.
    if (text.size() >= sizeof address.sun_path) return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

UniqueFd NewDatagramSocket() { return UniqueFd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }

// A socket file that nobody receives on: connecting to it is refused.
bool IsStaleSocket(const sockaddr_un& address) {
    struct stat info {};
    // lstat does not follow a symlink, so only an actual socket file is ever probed and later
    // unlinked.
    if (::lstat(address.sun_path, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    const UniqueFd probe = NewDatagramSocket();
    if (!probe.Valid()) return false;
    const int result =
        ::connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Only a refused connect marks the file as stale; a successful connect or any other error
    // leaves it alone.
    return result != 0 && errno == ECONNREFUSED;
}

bool BindTo(int fd, const sockaddr_un& address) {
    // The umask must not be what keeps other users out of the socket; the folder does that, and
    // 0600 says it again.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
    return ::chmod(address.sun_path, 0600) == 0;
}

// The address a station socket's file name stands for: its canonical decimal form only.
bool StationName(const std::string& name, uint8_t& address) {
    unsigned value = 0;
    const char* pEnd = name.data() + name.size();
    const auto result = std::from_chars(name.data(), pEnd, value);
    // from_chars rejects a leading '+' or whitespace, and the end-pointer check rejects trailing
    // characters such as "7x".
    if (name.empty() || result.ec != std::errc() || result.ptr != pEnd) return false;
    // The round trip through to_string rejects leading zeros: "07" parses to 7 but prints as "7",
    // so it is not a station.
    if (value > kMaxStationAddress || std::to_string(value) != name) return false;
    address = static_cast<uint8_t>(value);
    return true;
}

}  // namespace

std::unique_ptr<StationSocket> StationSocket::Bind(const std::filesystem::path& busFolder,
                                                   uint8_t address, int& nError) {
    const std::filesystem::path path = StationPath(busFolder, address);
    sockaddr_un socketAddress{};
    if (!MakeAddress(path, socketAddress)) {
        nError = SCP_ERR_OPEN_FAILED;
        return nullptr;
    }
    UniqueFd fd = NewDatagramSocket();
    if (!fd.Valid()) {
        nError = SCP_ERR_SYSTEM;
        return nullptr;
    }
    bool bBound = BindTo(fd.Get(), socketAddress);
    // errno is read straight after the failed bind, and the bind is retried only once, after the
    // stale file has been unlinked.
    if (!bBound && errno == EADDRINUSE && IsStaleSocket(socketAddress)) {
        ::unlink(socketAddress.sun_path);
        bBound = BindTo(fd.Get(), socketAddress);
    }
    if (!bBound) {
        nError = SCP_ERR_OPEN_FAILED;
        return nullptr;
    }
    return std::make_unique<StationSocket>(std::move(fd), busFolder, path);
}

StationSocket::StationSocket(UniqueFd fd, std::filesystem::path folder, std::filesystem::path path)
    : fd_(std::move(fd)), folder_(std::move(folder)), path_(std::move(path)) {}

StationSocket::~StationSocket() { Leave(); }

void StationSocket::Leave() {
    // Unlinking goes by path, so a second call (an explicit Leave followed by the destructor) must
    // not remove a file that a newer station has bound at the same address.
    std::call_once(left_, [this] { ::unlink(path_.c_str()); });
}

bool StationSocket::SendTo(uint8_t address, std::span<const uint8_t> datagram) const {
    sockaddr_un target{};
    if (!MakeAddress(StationPath(folder_, address), target)) return false;
    const ssize_t sent = ::sendto(fd_.Get(), datagram.data(), datagram.size(), MSG_DONTWAIT,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof target);
    // A short send counts as a failure, just like a full queue under MSG_DONTWAIT.
    return sent == static_cast<ssize_t>(datagram.size());
}

ssize_t StationSocket::ReceiveOne(std::span<uint8_t> buffer, std::string& senderPath) const {
    sockaddr_un sender{};
    socklen_t senderLength = sizeof sender;
    const ssize_t received =
        ::recvfrom(fd_.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                   reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received < 0) return -1;
    // An unnamed sender may report an address no longer than the family field, which leaves zero
    // path bytes.
    const size_t stPathBytes = senderLength > offsetof(sockaddr_un, sun_path)
                                   ? senderLength - offsetof(sockaddr_un, sun_path)
                                   : 0;
    // An abstract name starts with a 0 byte and so reads as no name: never a station.
    senderPath.assign(sender.sun_path, ::strnlen(sender.sun_path, stPathBytes));
    return received;
}

std::vector<uint8_t> StationSocket::StationsOnBus() const {
    std::vector<uint8_t> stations;
    std::error_code code;
    // The error_code overloads turn a missing or unreadable folder into an empty list rather than
    // an exception.
    std::filesystem::directory_iterator entry(folder_, code);
    for (; !code && entry != std::filesystem::directory_iterator(); entry.increment(code)) {
        uint8_t address = 0;
        std::error_code typeCode;
        // An entry whose type cannot be read counts as not a socket and is skipped.
        if (entry->is_socket(typeCode) && StationName(entry->path().filename().string(), address)) {
            stations.push_back(address);
        }
    }
    return stations;
}

}  // namespace linkcore
