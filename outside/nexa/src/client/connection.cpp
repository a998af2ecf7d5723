/*
 * Opens a Unix stream socket to the server's socket path and refuses a peer whose uid is neither
 * this user's effective uid nor root. It then sets 30-second send and receive timeouts and moves
 * whole frames across the socket. Send writes a complete frame, and Receive reads the fixed header
 * and then exactly the payload length it announces. Both loops retry on EINTR and treat a
 * zero-byte transfer as a broken connection.
 */
#include "client/connection.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "wire/endpoint.h"
#include "wire/protocol.h"

namespace nexa {
namespace {

// A server that stops answering must not hang its drivers forever.
constexpr int kReplyTimeoutSeconds = 30;

bool ReadFully(int fd, uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t got = recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR) continue;
        // recv returns 0 when the peer has closed, and that counts as failure just like an error.
        // An expired SO_RCVTIMEO also ends here as an error.
        if (got <= 0) return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

std::unique_ptr<ServerConnection> ServerConnection::Open(std::string& error) {
    std::filesystem::path path = SocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL, hence the >= comparison.
    if (path.string().size() >= sizeof address.sun_path) {
        error = "socket path too long: " + path.string();
        return nullptr;
    }
    std::strcpy(address.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return nullptr;
    }
    // The descriptor is wrapped before connect so that every failing return below closes it
    // through the destructor.
    auto connection = std::make_unique<ServerConnection>(fd);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        error = "no server answers on " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    uint32_t uid = 0, pid = 0;
    // Root's socket is accepted as well as one owned by this user.
    if (!PeerCredentials(fd, uid, pid) || (uid != geteuid() && uid != 0)) {
        error = "the socket " + path.string() + " is not served by this user";
        return nullptr;
    }
    timeval timeout{kReplyTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return connection;
}

ServerConnection::~ServerConnection() { close(fd_); }

bool ServerConnection::Send(std::span<const uint8_t> frame) {
    const uint8_t* data = frame.data();
    size_t size = frame.size();
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE.
        ssize_t sent = send(fd_, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool ServerConnection::Receive(std::vector<uint8_t>& payload) {
    uint8_t header[kFrameHeaderBytes];
    if (!ReadFully(fd_, header, sizeof header)) return false;
    uint32_t length = FrameLength(header);
    // Every reply starts with a 32-bit result word, so a payload under 4 bytes is impossible. A
    // length above kMaxFrame is refused before the buffer is resized.
    if (length < 4 || length > kMaxFrame) return false;
    payload.resize(length);
    return ReadFully(fd_, payload.data(), length);
}

}  // namespace nexa
