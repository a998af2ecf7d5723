// The server's event loop: one thread, non-blocking sockets, poll. Each connection has a bounded
// output buffer; a client that does not read its replies, or breaks the protocol, loses its
// connection and nothing else happens to the server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/dispatcher.h"

namespace nexa {

class Server {
public:
    // Takes a listening socket and the read end of the stop pipe (a byte there stops the loop).
    Server(ServerState& state, int listenFd, int stopFd);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Serves until a shutdown request or a byte on the stop pipe.
    void Run();

private:
    struct Connection;

    void Accept();
    // False when the connection is to be closed.
    bool ReadFrom(Connection& connection);
    bool Flush(Connection& connection);
    void DropSent(Connection& connection);
    void Close(Connection& connection, const char* why);

    ServerState& state_;
    Dispatcher dispatcher_;
    int listenFd_;
    int stopFd_;
    uint64_t nextClientId_ = 1;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Connection>> connections_;
};

// Listens on the socket path (replacing a stale socket file), mode 0600. -1 with a reason.
int ListenOn(const std::filesystem::path& socketPath, std::string& error);

}  // namespace nexa
