// Turns one request into its effect on the server state and its reply. Every field is checked
// before it touches the state; a request that breaks the protocol makes the caller close the
// connection. The same dispatcher answers an application's queries from a DO file read in the
// application's own process when no server runs.
#pragma once

#include <cstdint>
#include <span>

#include "server/server_state.h"
#include "wire/protocol.h"

namespace nexa {

enum class Outcome { kReply, kNoReply, kClose, kShutdown };

class Dispatcher {
public:
    Dispatcher(ServerState& state, uint32_t serverPid) : state_(state), serverPid_(serverPid) {}

    // reply receives the reply's payload (result and body) when the outcome is kReply or
    // kShutdown.
    Outcome Handle(ClientContext& client, std::span<const uint8_t> request, ByteWriter& reply);

    // The client's connection ended; a driver still attached counts as lost.
    void ClientGone(ClientContext& client);

private:
    int32_t Hello(ClientContext& client, ByteReader& in, ByteWriter& out);
    int32_t AttachDriver(ClientContext& client, ByteReader& in);
    int32_t DetachDriver(ClientContext& client);
    int32_t QueryQueue(ClientContext& client, ByteWriter& out);
    int32_t ReadQueue(ClientContext& client, ByteWriter& out);
    int32_t WriteQueue(ClientContext& client, ByteReader& in);
    int32_t Update(ClientContext& client, ByteReader& in);
    int32_t SetTime(ClientContext& client, ByteReader& in);
    int32_t SetStationState(ClientContext& client, ByteReader& in);
    int32_t FtransReceived(ClientContext& client, ByteReader& in);
    int32_t Watchdog(ClientContext& client, ByteReader& in);
    int32_t AttachApp(ClientContext& client, ByteReader& in);
    int32_t DetachApp(ClientContext& client);

    int32_t GetValue(ByteReader& in, ByteWriter& out);
    int32_t GetStatus(ByteReader& in, ByteWriter& out);
    int32_t GetObjNum(ByteReader& in, ByteWriter& out);
    int32_t GetObjInfo(ByteReader& in, ByteWriter& out);
    int32_t GetText(ByteReader& in, ByteWriter& out);
    int32_t GetAttribute(ByteReader& in, ByteWriter& out);
    int32_t GetSections(ByteReader& in, ByteWriter& out);

    int32_t ListObjects(ByteReader& in, ByteWriter& out);
    int32_t ListDrivers(ByteWriter& out);
    int32_t ListStations(ByteWriter& out);
    int32_t ListWatchdogs(ByteWriter& out);
    int32_t ListSeen(ByteWriter& out);
    int32_t ShowObject(ByteReader& in, ByteWriter& out);

    Driver* AttachedDriver(const ClientContext& client);

    ServerState& state_;
    uint32_t serverPid_;
};

// Result that tells the dispatcher the request itself was malformed.
constexpr int32_t kMalformed = 1;

}  // namespace nexa
