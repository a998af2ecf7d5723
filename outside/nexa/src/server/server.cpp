/*
 * Runs a single-threaded poll loop over a stop pipe, a listening Unix socket and every client
 * connection. Incoming bytes are split into length-prefixed frames, each handed to the Dispatcher;
 * replies are appended to the connection's output buffer and sent as far as the socket accepts,
 * the rest when poll reports it writable. A connection that breaks the protocol, lets unread
 * replies pass kMaxOutput or fails a read or send is marked closed, has its attachments dropped
 * through ClientGone and is removed at the end of that loop pass. ListenOn creates the socket Run
 * accepts on.
 */
#include "server/server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "server/log.h"
#include "wire/endpoint.h"

namespace nexa {
namespace {

constexpr size_t kMaxConnections = 256;
constexpr size_t kMaxOutput = 4 * 1024 * 1024;
constexpr size_t kReadChunk = 64 * 1024;
// A drained output buffer larger than this is given back, so that one burst of large replies does
// not stay with the connection for its whole life.
constexpr size_t kKeptOutputCapacity = 256 * 1024;

}  // namespace

// in holds received bytes not yet forming a whole frame; out holds replies, of which the first
// outSent bytes are already sent; closed marks a connection to be erased at the end of the current
// poll pass.
struct Server::Connection {
    int fd = -1;
    ClientContext client;
    std::vector<uint8_t> in;
    std::vector<uint8_t> out;
    size_t outSent = 0;
    bool closed = false;
};

Server::Server(ServerState& state, int listenFd, int stopFd)
    : state_(state),
      dispatcher_(state, static_cast<uint32_t>(getpid())),
      listenFd_(listenFd),
      stopFd_(stopFd) {}

Server::~Server() {
    for (auto& connection : connections_) {
        if (!connection->closed) Close(*connection, "server stops");
    }
}

// Slots 0 and 1 of fds are the stop pipe and the listener, and slot i + 2 belongs to
// connections_[i]; accepting only after the connection loop keeps that mapping valid, since a new
// connection has no slot in this pass. POLLOUT is asked for only while unsent output waits, so an
// idle connection does not wake poll.
void Server::Run() {
    std::vector<pollfd> fds;
    while (!stopping_) {
        fds.clear();
        fds.push_back({stopFd_, POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (auto& connection : connections_) {
            short events = POLLIN;
            if (connection->out.size() > connection->outSent) events |= POLLOUT;
            fds.push_back({connection->fd, events, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            Log("poll failed: %s", std::strerror(errno));
            return;
        }
        if (fds[0].revents) {
            Log("stop signal received");
            // Any event on the stop pipe ends the loop; the destructor then closes every open
            // connection.
            return;
        }
        for (size_t i = 0; i < connections_.size(); ++i) {
            Connection& connection = *connections_[i];
            short revents = fds[i + 2].revents;
            // A failed flush has already closed the connection, so it is not read.
            if ((revents & POLLOUT) && !Flush(connection)) continue;
            if (revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(connection);
        }
        if (fds[1].revents & POLLIN) Accept();
        // Closed connections are erased only here, after the loop, so none is removed while the
        // loop holds a reference into connections_.
        std::erase_if(connections_, [](const auto& c) { return c->closed; });
    }
}

// Only peers running as the server's effective uid or as root are kept, at most kMaxConnections at
// once; a refused socket is closed at once.
void Server::Accept() {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    uint32_t uid = 0, pid = 0;
    if (!PeerCredentials(fd, uid, pid)) {
        Log("connection refused: the peer's credentials are unknown");
        close(fd);
        return;
    }
    if (uid != geteuid() && uid != 0) {
        Log("connection refused: pid %u runs as uid %u, the server as uid %u", pid, uid,
            static_cast<unsigned>(geteuid()));
        close(fd);
        return;
    }
    if (connections_.size() >= kMaxConnections) {
        Log("connection of pid %u refused: %zu connections open", pid, kMaxConnections);
        close(fd);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    // Ids increase with each accepted connection, and AttachedDriver tells connections apart by
    // them.
    connection->client.id = nextClientId_++;
    connection->client.uid = uid;
    connection->client.pid = pid;
    connections_.push_back(std::move(connection));
}

// Reads at most kReadChunk bytes per call, then handles every complete frame now buffered. A frame
// is a kFrameHeaderBytes header holding the payload length, then the payload; a length below 4
// cannot hold the operation code and flags, and a length above kMaxFrame closes the connection. A
// partial frame stays in in for the next read, and a read of 0 means the peer closed.
bool Server::ReadFrom(Connection& connection) {
    size_t had = connection.in.size();
    connection.in.resize(had + kReadChunk);
    ssize_t got = recv(connection.fd, connection.in.data() + had, kReadChunk, 0);
    if (got <= 0) {
        connection.in.resize(had);
        // EAGAIN or EINTR means nothing to read now; the connection stays open.
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        Close(connection, nullptr);
        return false;
    }
    connection.in.resize(had + static_cast<size_t>(got));

    size_t pos = 0;
    ByteWriter reply;
    while (connection.in.size() - pos >= kFrameHeaderBytes) {
        uint32_t length = FrameLength(&connection.in[pos]);
        if (length < 4 || length > kMaxFrame) {
            Close(connection, "a frame of impossible length");
            return false;
        }
        if (connection.in.size() - pos - kFrameHeaderBytes < length) break;
        std::span<const uint8_t> request(&connection.in[pos + kFrameHeaderBytes], length);
        pos += kFrameHeaderBytes + length;
        // The reply starts with a zeroed header whose length is filled in once the dispatcher has
        // written the payload: a 12-byte payload gets length 12.
        reply.Data().assign(kFrameHeaderBytes, 0);
        Outcome outcome = dispatcher_.Handle(connection.client, request, reply);
        if (outcome == Outcome::kClose) {
            Close(connection, "a malformed request");
            return false;
        }
        if (outcome == Outcome::kNoReply) continue;
        PutFrameLength(reply.Data().data(),
                       static_cast<uint32_t>(reply.Data().size() - kFrameHeaderBytes));
        connection.out.insert(connection.out.end(), reply.Data().begin(), reply.Data().end());
        // The shutdown reply is queued first, so the Flush below can send it before Run sees
        // stopping_.
        if (outcome == Outcome::kShutdown) stopping_ = true;
        // Only unsent bytes count toward kMaxOutput.
        if (connection.out.size() - connection.outSent > kMaxOutput) {
            Close(connection, "its replies are not being read");
            return false;
        }
    }
    // Consumed frames are removed together once, not one by one.
    connection.in.erase(connection.in.begin(), connection.in.begin() + static_cast<long>(pos));
    return Flush(connection);
}

// Sends until the socket would block; returns false only when a send failed and the connection was
// closed. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
bool Server::Flush(Connection& connection) {
    while (connection.outSent < connection.out.size()) {
        ssize_t sent = send(connection.fd, connection.out.data() + connection.outSent,
                            connection.out.size() - connection.outSent, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EINTR) break;
            Close(connection, nullptr);
            return false;
        }
        connection.outSent += static_cast<size_t>(sent);
    }
    DropSent(connection);
    return true;
}

// A client that always keeps some replies unread never lets the buffer drain completely, so what
// was sent is cut off here instead of when the buffer is empty: the buffer holds only what waits.
void Server::DropSent(Connection& connection) {
    std::vector<uint8_t>& out = connection.out;
    // With 1000 bytes in out, outSent 600 cuts 600 bytes and leaves 400, while outSent 400 leaves
    // the buffer as it is.
    if (connection.outSent == out.size()) {
        out.clear();
        if (out.capacity() > kKeptOutputCapacity) std::vector<uint8_t>().swap(out);
    } else if (connection.outSent * 2 >= out.size()) {
        // Cutting only once at least half was sent keeps the copying linear in what is sent.
        out.erase(out.begin(), out.begin() + static_cast<long>(connection.outSent));
    } else {
        return;
    }
    connection.outSent = 0;
}

// A null why means the peer closed or a send or receive failed, which is not logged. Setting
// closed lets Run erase the connection and the destructor skip it.
void Server::Close(Connection& connection, const char* why) {
    if (why) {
        Log("connection of pid %u (%s) closed: %s", connection.client.pid,
            connection.client.program.c_str(), why);
    }
    dispatcher_.ClientGone(connection.client);
    close(connection.fd);
    connection.fd = -1;
    connection.closed = true;
}

// The path must fit sun_path with its terminating zero. A socket file already at the path is
// unlinked first. umask 0177 makes bind create the socket file with mode 0600 from the start,
// chmod sets 0600 again, and the backlog is 64.
int ListenOn(const std::filesystem::path& socketPath, std::string& error) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.string().size() >= sizeof address.sun_path) {
        error = "socket path too long: " + socketPath.string();
        return -1;
    }
    std::strcpy(address.sun_path, socketPath.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    unlink(socketPath.c_str());
    mode_t old = umask(0177);
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(old);
    if (bound != 0 || chmod(socketPath.c_str(), 0600) != 0 || listen(fd, 64) != 0) {
        error = "cannot listen on " + socketPath.string() + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace nexa
