// The library's calls: a table of open access points, whose indexes are the handles, and the
// calling thread's last error number.
#include "linkcore/linkcore.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

#include "access_config.h"
#include "access_point.h"
#include "linkcore/fdl_rb.h"
#include "linkcore/scp_errors.h"

namespace linkcore {
namespace {

// Handles are the slot indexes 0 to 15.
constexpr size_t kMaxAccessPoints = 16;

// Only failures set this, so after a successful call it may still hold an older error.
thread_local int tlsLastError = SCP_OK;

// A slot is empty until its first open; a closed one keeps its mark so that the old handle tells
// "closed" until the slot is used again.
struct HandleTable {
    std::mutex mutex;
    std::array<std::shared_ptr<AccessPoint>, kMaxAccessPoints> points;
    std::array<bool, kMaxAccessPoints> everOpened{};
};

// Built on first use, so the table exists before any call needs it.
HandleTable& Table() {
    static HandleTable table;
    return table;
}

int Fail(int nError) {
    tlsLastError = nError;
    return -1;
}

// The open access point of the handle, or nothing with the error number set.
std::shared_ptr<AccessPoint> Find(int nHandle) {
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    if (nHandle < 0 || static_cast<size_t>(nHandle) >= kMaxAccessPoints ||
        !table.everOpened[nHandle]) {
        tlsLastError = SCP_ERR_BAD_HANDLE;
        return nullptr;
    }
    // A slot opened before but empty now gives nothing with SCP_ERR_NOT_OPEN.
    if (!table.points[nHandle]) tlsLastError = SCP_ERR_NOT_OPEN;
    return table.points[nHandle];
}

}  // namespace
}  // namespace linkcore

using namespace linkcore;

extern "C" int SCP_open(const char* pszName) {
    if (!pszName) return Fail(SCP_ERR_BAD_NAME);
    AccessTarget target;
    // Resolving before the table lock keeps the file read from blocking calls on other handles.
    const int nResolved = ResolveAccessName(pszName, target);
    if (nResolved != SCP_OK) return Fail(nResolved);
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    // The lowest empty slot is taken, so a closed handle's number is used again.
    const auto free = std::find(table.points.begin(), table.points.end(), nullptr);
    if (free == table.points.end()) return Fail(SCP_ERR_TOO_MANY);
    int nError = SCP_OK;
    std::unique_ptr<AccessPoint> point;
    // The thread is started in the constructor, and it throws std::system_error when that fails;
    // errno is set from that error for the caller.
    try {
        point = AccessPoint::Open(target, nError);
    } catch (const std::system_error& error) {  // no thread could be started
        errno = error.code().value();
        return Fail(SCP_ERR_SYSTEM);
    }
    if (!point) return Fail(nError);
    const auto nHandle = static_cast<int>(free - table.points.begin());
    *free = std::move(point);
    // The mark lets a closed handle report SCP_ERR_NOT_OPEN instead of SCP_ERR_BAD_HANDLE.
    table.everOpened[nHandle] = true;
    return nHandle;
}

extern "C" int SCP_close(int nHandle) {
    std::shared_ptr<AccessPoint> point = Find(nHandle);
    if (!point) return -1;
    {
        HandleTable& table = Table();
        std::lock_guard lock(table.mutex);
        // Clearing the slot first makes a second close fail with SCP_ERR_NOT_OPEN.
        table.points[nHandle].reset();
    }
    // Close runs outside the table lock on this shared pointer, so calls holding the point still
    // finish. The point is destroyed when its last holder lets go.
    point->Close();
    return 0;
}

extern "C" int SCP_send(int nHandle, uint16_t usLength, uint8_t* pbBlock) {
    // Longer blocks are accepted, and only the first FDL_RB_SIZE bytes are copied.
    if (!pbBlock || usLength < FDL_RB_SIZE) return Fail(SCP_ERR_BAD_LENGTH);
    std::shared_ptr<AccessPoint> point = Find(nHandle);
    if (!point) return -1;
    RequestBlock request;
    std::copy_n(pbBlock, FDL_RB_SIZE, request.begin());
    const int nResult = point->Send(request);
    return nResult == SCP_OK ? 0 : Fail(nResult);
}

extern "C" int SCP_receive(int nHandle, uint16_t usTimeoutMs, uint16_t* pusDataLength,
                           uint16_t usBufLength, uint8_t* pbBlock) {
    if (!pusDataLength || !pbBlock || usBufLength < FDL_RB_SIZE) {
        return Fail(SCP_ERR_BAD_LENGTH);
    }
    *pusDataLength = 0;
    std::shared_ptr<AccessPoint> point = Find(nHandle);
    if (!point) return -1;
    RequestBlock block;
    const int nResult = point->Receive(std::chrono::milliseconds(usTimeoutMs), block);
    // A time-out returns 0 with a data length of 0, so callers check the length; a time-out of 0
    // checks once without waiting.
    if (nResult == SCP_ERR_NO_MESSAGE) return 0;
    if (nResult != SCP_OK) return Fail(nResult);
    std::copy(block.begin(), block.end(), pbBlock);
    *pusDataLength = FDL_RB_SIZE;
    return 0;
}

extern "C" int SCP_get_errno(void) { return tlsLastError; }

extern "C" uint32_t SCP_dropped_count(int nHandle) {
    std::shared_ptr<AccessPoint> point = Find(nHandle);
    // A bad handle also gives 0, with the error number set.
    return point ? point->DroppedCount() : 0;
}
