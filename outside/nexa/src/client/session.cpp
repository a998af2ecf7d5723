/*
 * Implements the process-wide Session, whose state is guarded by mutex_. It connects lazily with a
 * hello exchange that also brings the object presence table. Call flushes the pending posted batch
 * and then exchanges one request with the server, while Post only appends the frame to a batch
 * that the posting thread or a background jthread sends. A failed send or receive drops the
 * connection together with the attach state. When ConnectApp finds no server, the DO file is
 * loaded and requests are answered by a local Dispatcher; list handles use their own lock.
 */
#include "client/session.h"

#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "project/do_file.h"

namespace nexa {
namespace {

// Once the posted batch reaches 32 KiB, the posting thread sends it itself instead of waiting for
// the flusher.
constexpr size_t kPostedBatchBytes = 32 * 1024;
constexpr auto kPostedDelay = std::chrono::milliseconds(1);

std::string ProgramName() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    for (char& c : name) {
        // Control characters and spaces become underscores, so the name sent in the hello is a
        // single word.
        if (static_cast<unsigned char>(c) <= ' ') c = '_';
    }
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    // An unreadable or empty comm file gives the name "client".
    return name.empty() ? std::string("client") : name;
}

}  // namespace

Request::Request(Op op, uint16_t flags) : op_(op) {
    writer_.Data().reserve(64);
    // Zeros are placed where the length will go, and Frame fills it in. The body starts with the
    // op and the flags.
    writer_.Data().assign(kFrameHeaderBytes, 0);
    writer_.U16(static_cast<uint16_t>(op));
    writer_.U16(flags);
}

std::span<const uint8_t> Request::Frame() {
    auto& data = writer_.Data();
    // The length excludes the header. Op and flags (4 bytes) plus a 10-byte body give 14.
    PutFrameLength(data.data(), static_cast<uint32_t>(data.size() - kFrameHeaderBytes));
    return data;
}

Session& Session::Instance() {
    static Session session;
    return session;
}

int32_t Session::EnsureConnected() {
    // A loaded local project counts as connected, so no server is tried while it is in use.
    if (connection_ || localState_) return 0;
    std::string error;
    auto connection = ServerConnection::Open(error);
    if (!connection) return NEXA_ERR_NO_SERVER;
    Request hello(Op::kHello);
    hello.Body().U32(kMagic);
    hello.Body().U16(kProtocolVersion);
    hello.Body().Text(ProgramName());
    std::vector<uint8_t> reply;
    if (!connection->Send(hello.Frame()) || !connection->Receive(reply)) return NEXA_ERR_NO_SERVER;
    ByteReader in(reply);
    int32_t result = in.I32();
    // The hello reply's second word and its path are read only to check the layout, and are not
    // kept.
    in.U32();
    in.Text(kMaxPathLength);
    auto presence = in.Bytes(kPresenceBytes);
    // On a malformed reply or a nonzero result, the new connection is destroyed here and its
    // socket closed.
    if (!in.AtEnd() || result != 0) return NEXA_ERR_PROTOCOL;
    presence_.assign(presence.begin(), presence.end());
    connection_ = std::move(connection);
    return 0;
}

int32_t Session::Exchange(Request& request, std::vector<uint8_t>* body, bool posted) {
    int32_t ready = EnsureConnected();
    if (ready != 0) return ready;
    if (localState_) {
        return HasProperty(request.GetOp(), kAnswersLocally) ? LocalCall(request, body)
                                                             : NEXA_ERR_NO_SERVER;
    }
    if (posted) {
        // The flusher is woken only for the first frame of a batch. Later frames just join the
        // pending bytes.
        bool first = posted_.empty();
        auto frame = request.Frame();
        posted_.insert(posted_.end(), frame.begin(), frame.end());
        // On a failed flush the connection is dropped, and the posted frames are lost.
        if (posted_.size() >= kPostedBatchBytes) return FlushPosted() ? 0 : NEXA_ERR_PROTOCOL;
        if (first) {
            StartFlusher();
            postedWake_.notify_one();
        }
        return 0;
    }
    // Posted frames are flushed first, so they reach the server before this request and the send
    // order is kept.
    bool ok =
        FlushPosted() && connection_->Send(request.Frame()) && connection_->Receive(replyBuffer_);
    ByteReader in(replyBuffer_);
    int32_t result = in.I32();
    // On failure replyBuffer_ may still hold an older reply, so result is trusted only when both
    // the exchange and the read succeeded.
    if (!ok || !in.Ok()) {
        DropConnection();
        return NEXA_ERR_PROTOCOL;
    }
    // The body is the reply without its leading 4-byte result.
    if (body) body->assign(replyBuffer_.begin() + 4, replyBuffer_.end());
    return result;
}

bool Session::FlushPosted() {
    if (posted_.empty()) return true;
    bool ok = connection_ && connection_->Send(posted_);
    // The batch is cleared even when the send failed, so those requests are not retried.
    posted_.clear();
    if (!ok) DropConnection();
    return ok;
}

void Session::DropConnection() {
    connection_.reset();
    posted_.clear();
    driverAttached_ = false;
    application_.clear();
}

void Session::StartFlusher() {
    if (flusher_) return;
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    // The fork handler is registered once per process, when the first flusher starts.
    pthread_once(&once, [] { pthread_atfork(nullptr, nullptr, ForgetFlusherAfterFork); });
    flusher_ = std::make_unique<std::jthread>([this](std::stop_token stop) { FlushLoop(stop); });
}

void Session::FlushLoop(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        // The flusher holds mutex_ except while waiting, and waits here until a batch exists or a
        // stop is requested.
        postedWake_.wait(lock, stop, [this] { return !posted_.empty(); });
        // Give the batch a moment to grow before it goes out.
        postedWake_.wait_for(lock, stop, kPostedDelay, [] { return false; });
        // The connection may have been dropped while the flusher waited, and then there is nothing
        // to send.
        if (connection_) FlushPosted();
    }
}

void Session::ForgetFlusherAfterFork() {
    // Only the forking thread lives on in the child; the flusher's object must not be joined.
    (void)Instance().flusher_.release();
}

Session::~Session() {
    {
        std::lock_guard lock(mutex_);
        // The last batch is sent under the lock. Only then is the flusher stopped and joined by
        // resetting flusher_.
        if (connection_) FlushPosted();
    }
    flusher_.reset();
}

int32_t Session::LocalCall(Request& request, std::vector<uint8_t>* body) {
    // The dispatcher receives the frame without its length header, as the server would see it
    // after framing.
    auto frame = request.Frame().subspan(kFrameHeaderBytes);
    ByteWriter reply;
    // Any outcome other than a reply is reported as NEXA_ERR_ARGUMENT.
    if (localDispatcher_->Handle(localClient_, frame, reply) != Outcome::kReply) {
        return NEXA_ERR_ARGUMENT;
    }
    ByteReader in(reply.Data());
    int32_t result = in.I32();
    if (body) body->assign(reply.Data().begin() + 4, reply.Data().end());
    return result;
}

int32_t Session::Call(Request& request, std::vector<uint8_t>* body) {
    std::lock_guard lock(mutex_);
    return Exchange(request, body, false);
}

int32_t Session::Post(Request& request) {
    std::lock_guard lock(mutex_);
    // Only a driver posts, and only on the connection it attached on.
    if (!driverAttached_ || !connection_) return NEXA_ERR_REFUSED;
    return Exchange(request, nullptr, true);
}

bool Session::DriverAttached() {
    std::lock_guard lock(mutex_);
    // Both are needed, because DropConnection clears the attach state only when the connection
    // breaks.
    return driverAttached_ && connection_;
}

void Session::SetDriverAttached(bool attached) {
    std::lock_guard lock(mutex_);
    driverAttached_ = attached;
}

int32_t Session::CheckObject(uint32_t number) {
    std::lock_guard lock(mutex_);
    int32_t ready = EnsureConnected();
    if (ready != 0) return ready;
    // The presence table comes from the hello reply, or from the local project when no server
    // runs.
    return IsPresent(presence_, number) ? 0 : NEXA_ERR_NO_OBJECT;
}

int32_t Session::ConnectApp(const std::string& name, const std::string& projectPath) {
    std::lock_guard lock(mutex_);
    // A process holds at most one application, and a second connect is refused until the first is
    // disconnected.
    if (!application_.empty()) return NEXA_ERR_REFUSED;
    if (!IsValidName(name) || projectPath.empty() || projectPath.size() > kMaxPathLength) {
        return NEXA_ERR_ARGUMENT;
    }
    // If a server answers, the application attaches there. Any failure to connect falls through to
    // loading the DO file locally.
    if (EnsureConnected() == 0) {
        Request request(Op::kAttachApp);
        request.Body().Text(name);
        request.Body().Text(projectPath);
        int32_t result = Exchange(request, nullptr, false);
        if (result == 0) application_ = name;
        return result;
    }
    // "<path>.do" is tried first. If it is not a regular file, the path is used as given, so
    // "plant" tries "plant.do" and then "plant".
    std::filesystem::path file = projectPath + ".do";
    if (!std::filesystem::is_regular_file(file)) file = projectPath;
    ProjectLoad load = LoadProject(file);
    // The loader's error text is dropped here, and the caller only sees NEXA_ERR_NO_SERVER.
    if (!load.project) return NEXA_ERR_NO_SERVER;
    uint64_t now = WallClockMs();
    localState_ = std::make_unique<ServerState>(std::move(*load.project), now);
    localDispatcher_ = std::make_unique<Dispatcher>(*localState_, static_cast<uint32_t>(getpid()));
    // The local client is marked as greeted with the application set, so the dispatcher treats it
    // like an attached client of the server.
    localClient_ = ClientContext{};
    localClient_.greeted = true;
    localClient_.application = name;
    presence_ = localState_->Objects().Presence();
    application_ = name;
    return 0;
}

int32_t Session::DisconnectApp() {
    std::lock_guard lock(mutex_);
    if (application_.empty()) return NEXA_ERR_REFUSED;
    application_.clear();
    // Tearing down the local state lets the next EnsureConnected try the server again.
    if (localState_) {
        localDispatcher_.reset();
        localState_.reset();
        presence_.clear();
        return 0;
    }
    Request request(Op::kDetachApp);
    return Exchange(request, nullptr, false);
}

uint32_t Session::AddList(ListKind kind, std::span<const uint8_t> bytes) {
    std::lock_guard lock(listMutex_);
    while (nextHandle_ == 0 || lists_.count(nextHandle_)) ++nextHandle_;
    uint32_t handle = nextHandle_++;
    List& list = lists_[handle];
    list.kind = kind;
    list.bytes = bytes.size();
    // Storage is counted in 8-byte words, with one word more than bytes/8. 16 bytes take 3 words,
    // and an empty list still gets one word.
    list.storage.resize(bytes.size() / 8 + 1);
    std::memcpy(list.storage.data(), bytes.data(), bytes.size());
    return handle;
}

void* Session::FindList(uint32_t handle, ListKind kind, size_t* bytes) {
    std::lock_guard lock(listMutex_);
    auto it = lists_.find(handle);
    // A handle of the wrong kind is treated like an unknown one.
    if (it == lists_.end() || it->second.kind != kind) return nullptr;
    if (bytes) *bytes = it->second.bytes;
    return it->second.storage.data();
}

int32_t Session::FreeList(uint32_t handle, ListKind kind) {
    std::lock_guard lock(listMutex_);
    auto it = lists_.find(handle);
    if (it == lists_.end() || it->second.kind != kind) return NEXA_ERR_HANDLE;
    lists_.erase(it);
    return 0;
}

void Session::Reset() {
    std::lock_guard lock(mutex_);
    // Unlike DisconnectApp, Reset sends nothing. List handles and cursors are left as they are.
    connection_.reset();
    posted_.clear();
    localDispatcher_.reset();
    localState_.reset();
    presence_.clear();
    driverAttached_ = false;
    application_.clear();
}

}  // namespace nexa
