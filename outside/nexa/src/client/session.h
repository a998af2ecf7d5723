// The process's one tie to the server, shared by all threads: the connection (opened on first
// use), the attached driver and application, the list handles of received driver messages and
// the data-section cursors. An application that finds no server answers its queries from the DO
// file, read here, through the same dispatcher the server runs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/connection.h"
#include "server/dispatcher.h"
#include "wire/protocol.h"

struct SDENTRY {
    std::string id;
    std::string pointId;
};

namespace nexa {

// A request under construction: the frame header is written first, the body after it.
class Request {
public:
    explicit Request(Op op, uint16_t flags = 0);
    ByteWriter& Body() { return writer_; }
    Op GetOp() const { return op_; }
    // The complete frame with its length filled in.
    std::span<const uint8_t> Frame();

private:
    Op op_;
    ByteWriter writer_;
};

class Session {
public:
    static Session& Instance();

    // Sends the request and waits for the reply: the result, and the reply's body in body.
    int32_t Call(Request& request, std::vector<uint8_t>* body = nullptr);
    // Queues a posted request (no reply). Posted requests go out in batches: when the batch is
    // full, before any other request, and at the latest about a millisecond after the first one.
    int32_t Post(Request& request);

    // The driver attach state as this process knows it.
    bool DriverAttached();
    void SetDriverAttached(bool attached);
    // 0 when the served project holds the object number, else NEXA_ERR_NO_OBJECT (or the reason
    // there is no connection). Answered from the presence table, without a round trip, so that
    // callers that walk every object number only ask the server about the ones that exist.
    int32_t CheckObject(uint32_t number);

    int32_t ConnectApp(const std::string& name, const std::string& projectPath);
    int32_t DisconnectApp();

    // List handles.
    uint32_t AddList(ListKind kind, std::span<const uint8_t> bytes);
    void* FindList(uint32_t handle, ListKind kind, size_t* bytes = nullptr);
    int32_t FreeList(uint32_t handle, ListKind kind);

    // Cursors: entries are fetched whole at open and live until close.
    struct Cursor {
        bool open = false;
        size_t next = 0;
        std::vector<SDENTRY> entries;
    };
    std::mutex& CursorLock() { return cursorMutex_; }
    std::map<std::string, Cursor>& Cursors(bool directory) {
        return directory ? dirCursors_ : sdCursors_;
    }

    // Drops the connection (tests use it to start over).
    void Reset();

    ~Session();

private:
    Session() = default;
    int32_t EnsureConnected();
    // Sends the batch of posted requests; false when the connection broke (it is dropped then).
    bool FlushPosted();
    void DropConnection();
    void StartFlusher();
    void FlushLoop(std::stop_token stop);
    static void ForgetFlusherAfterFork();
    int32_t Exchange(Request& request, std::vector<uint8_t>* body, bool posted);
    int32_t LocalCall(Request& request, std::vector<uint8_t>* body);

    std::mutex mutex_;
    std::unique_ptr<ServerConnection> connection_;
    std::vector<uint8_t> presence_;
    bool driverAttached_ = false;
    std::string application_;
    std::vector<uint8_t> replyBuffer_;
    std::vector<uint8_t> posted_;
    std::condition_variable_any postedWake_;
    // Owned, but forgotten in a forked child, where the thread does not exist.
    std::unique_ptr<std::jthread> flusher_;

    // Answers without a server.
    std::unique_ptr<ServerState> localState_;
    std::unique_ptr<Dispatcher> localDispatcher_;
    ClientContext localClient_;

    struct List {
        ListKind kind;
        size_t bytes;
        std::vector<uint64_t> storage;  // 8-byte aligned for the list structures
    };
    std::mutex listMutex_;
    std::map<uint32_t, List> lists_;
    uint32_t nextHandle_ = 1;

    std::mutex cursorMutex_;
    std::map<std::string, Cursor> sdCursors_;
    std::map<std::string, Cursor> dirCursors_;
};

}  // namespace nexa
