// Turns one request into its effect on the server state and its reply. Every field is checked
// before it touches the state; a request that breaks the protocol makes the caller close the
// connection. The same dispatcher answers an application's queries from a DO file read in the
// application's own process when no server runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "server/server_state.h"
#include "wire/protocol.h"

namespace nexa {

enum class Outcome { kReply, kNoReply, kClose, kShutdown };

// A handler's verdict on a request: the result its reply carries, or kMalformed when the request
// broke the protocol and the connection is to be closed. Apart from the results, so that no
// result can ever be taken for it.
using Verdict = std::optional<int32_t>;
inline constexpr std::nullopt_t kMalformed = std::nullopt;

class Dispatcher {
public:
    Dispatcher(ServerState& state, uint32_t serverPid) : state_(state), serverPid_(serverPid) {}

    // reply receives the reply's payload (result and body) when the outcome is kReply or
    // kShutdown.
    Outcome Handle(ClientContext& client, std::span<const uint8_t> request, ByteWriter& reply);

    // The client's connection ended; a driver still attached counts as lost.
    void ClientGone(ClientContext& client);

private:
    // The handlers of operations with kNeedsDriver get the connection's attached driver, or null.
    Verdict Hello(ClientContext& client, ByteReader& in, ByteWriter& out);
    Verdict AttachDriver(ClientContext& client, ByteReader& in);
    Verdict DetachDriver(ClientContext& client, Driver* driver);
    Verdict QueryQueue(Driver* driver, ByteWriter& out);
    Verdict ReadQueue(Driver* driver, ByteWriter& out);
    Verdict WriteQueue(ClientContext& client, ByteReader& in);
    Verdict Update(Driver* driver, ByteReader& in);
    Verdict SetTime(Driver* driver, ByteReader& in);
    Verdict SetStationState(Driver* driver, ByteReader& in);
    Verdict FtransReceived(Driver* driver, ByteReader& in);
    Verdict Watchdog(ClientContext& client, ByteReader& in);
    Verdict AttachApp(ClientContext& client, ByteReader& in);
    Verdict DetachApp(ClientContext& client);

    Verdict GetValue(ByteReader& in, ByteWriter& out);
    Verdict GetStatus(ByteReader& in, ByteWriter& out);
    Verdict GetObjNum(ByteReader& in, ByteWriter& out);
    Verdict GetObjInfo(ByteReader& in, ByteWriter& out);
    Verdict GetText(ByteReader& in, ByteWriter& out);
    Verdict GetAttribute(ByteReader& in, ByteWriter& out);
    Verdict GetSections(ByteReader& in, ByteWriter& out);

    Verdict ListObjects(ByteReader& in, ByteWriter& out);
    Verdict ListDrivers(ByteWriter& out);
    Verdict ListStations(ByteWriter& out);
    Verdict ListWatchdogs(ByteWriter& out);
    Verdict ListSeen(ByteWriter& out);
    Verdict ShowObject(ByteReader& in, ByteWriter& out);

    Driver* AttachedDriver(const ClientContext& client);

    ServerState& state_;
    uint32_t serverPid_;
};

}  // namespace nexa
