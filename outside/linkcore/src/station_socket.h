// The socket of one station: a Unix datagram socket bound to "<bus folder>/<address>" (mode 0600),
// removed again by its owner. Sends never block: a station whose queue is full misses the frame
// as a real one would miss a telegram.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "unique_fd.h"

namespace linkcore {

class StationSocket {
public:
    // Binds the station's socket. A socket file left by a station that is gone (nobody receives
    // on it) is replaced; a live one, or anything else at that path, is not. Nothing with
    // SCP_ERR_OPEN_FAILED or SCP_ERR_SYSTEM in nError.
    static std::unique_ptr<StationSocket> Bind(const std::filesystem::path& busFolder,
                                               uint8_t address, int& nError);
    // Takes over a bound socket; the file at path is removed with it.
    StationSocket(UniqueFd fd, std::filesystem::path folder, std::filesystem::path path);
    ~StationSocket();
    StationSocket(const StationSocket&) = delete;
    StationSocket& operator=(const StationSocket&) = delete;

    // Removes the socket file now, so that other stations see this one as absent; once only, so
    // that a later station at the same address keeps its file.
    void Leave();

    int Fd() const { return fd_.Get(); }
    const std::filesystem::path& Folder() const { return folder_; }

    // Hands the datagram to the station's socket; false when it has none, nobody receives on it
    // or its queue is full.
    bool SendTo(uint8_t address, std::span<const uint8_t> datagram) const;

    // Takes one waiting datagram into buffer without blocking: its size (it was cut when larger
    // than the buffer, which no frame is) and the path the sender is bound to ("" for a sender
    // without a name); -1 when nothing waits.
    ssize_t ReceiveOne(std::span<uint8_t> buffer, std::string& senderPath) const;

    // Addresses of the station sockets in the folder, own one included.
    std::vector<uint8_t> StationsOnBus() const;

private:
    UniqueFd fd_;
    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::once_flag left_;
};

}  // namespace linkcore
