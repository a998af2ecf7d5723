// One connection to the server: framing and the blocking exchange of a request and its reply.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace nexa {

class ServerConnection {
public:
    // Connects to the server of this user; null with a reason when none answers or the socket
    // belongs to someone else.
    static std::unique_ptr<ServerConnection> Open(std::string& error);
    // Owns the connected socket fd.
    explicit ServerConnection(int fd) : fd_(fd) {}
    ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // frame: a complete frame (length word first). False when the connection broke.
    bool Send(std::span<const uint8_t> frame);
    // Receives one reply's payload. False when the connection broke or the frame is impossible.
    bool Receive(std::vector<uint8_t>& payload);

private:
    int fd_;
};

}  // namespace nexa
