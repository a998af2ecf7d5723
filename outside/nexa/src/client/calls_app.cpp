// Application attach and the data-section cursors.
#include <cstring>

#include "client/session.h"

using nexa::ByteReader;
using nexa::Op;
using nexa::Request;
using nexa::Session;

namespace {

using Cursor = Session::Cursor;

// Fetches every entry of the sections (or of their directory) page by page.
int FetchEntries(bool directory, std::vector<SDENTRY>& entries) {
    // Clearing first matters because entries.size() serves as the offset of each page request, so
    // the first request must ask from 0.
    entries.clear();
    for (;;) {
        // Each page request carries the directory flag and the number of entries already held. For
        // example, with 250 entries in all and pages of 100, the offsets sent are 0, 100 and 200.
        Request request(Op::kGetSections);
        request.Body().U8(directory ? 1 : 0);
        request.Body().U32(static_cast<uint32_t>(entries.size()));
        std::vector<uint8_t> body;
        int32_t result = Session::Instance().Call(request, &body);
        if (result != 0) return result;
        ByteReader in(body);
        uint32_t total = in.U32();
        uint16_t count = in.U16();
        // Each reply holds the total and the page count, then the entries. Reading stops early
        // once the reader reports it is no longer Ok.
        for (uint16_t i = 0; i < count && in.Ok(); ++i) {
            SDENTRY entry;
            entry.id = in.Text(nexa::kMaxPointIdLength);
            // Directory entries carry only an id. Section entries also carry a point id, so
            // pointId stays empty for directory entries.
            if (!directory) entry.pointId = in.Text(nexa::kMaxPointIdLength);
            entries.push_back(std::move(entry));
        }
        if (!in.AtEnd()) return NEXA_ERR_PROTOCOL;
        // A page of zero entries ends the loop even when fewer than total arrived. This keeps a
        // list that shrank on the server from looping forever.
        if (entries.size() >= total || count == 0) return 0;
    }
}

// A null or empty name is an argument error, and an existing name is refused. A new cursor starts
// closed with no entries, so it must be opened before fetching.
int Create(bool directory, const char* pszCursor) {
    if (!pszCursor || !*pszCursor) return NEXA_ERR_ARGUMENT;
    std::lock_guard lock(Session::Instance().CursorLock());
    auto& cursors = Session::Instance().Cursors(directory);
    if (cursors.count(pszCursor)) return NEXA_ERR_REFUSED;
    cursors[pszCursor] = Cursor{};
    return 0;
}

// The whole list is fetched before the cursor lock is taken, so the server round trip does not
// block other cursor calls. Because the name is checked only afterwards, opening an unknown cursor
// still costs a full fetch. Reopening replaces the entries and rewinds.
int Open(bool directory, const char* pszCursor) {
    if (!pszCursor) return NEXA_ERR_ARGUMENT;
    std::vector<SDENTRY> entries;
    int result = FetchEntries(directory, entries);
    if (result != 0) return result;
    std::lock_guard lock(Session::Instance().CursorLock());
    auto& cursors = Session::Instance().Cursors(directory);
    auto it = cursors.find(pszCursor);
    if (it == cursors.end()) return NEXA_ERR_REFUSED;
    it->second.entries = std::move(entries);
    it->second.next = 0;
    it->second.open = true;
    return 0;
}

// The entry handed out points into the cursor's vector. It stays valid only until that cursor is
// reopened, closed or deleted, since each of these replaces or destroys the vector.
int Fetch(bool directory, const char* pszCursor, SDENTRY** ppEntry, bool first) {
    if (!pszCursor || !ppEntry) return NEXA_ERR_ARGUMENT;
    *ppEntry = nullptr;
    std::lock_guard lock(Session::Instance().CursorLock());
    auto& cursors = Session::Instance().Cursors(directory);
    auto it = cursors.find(pszCursor);
    if (it == cursors.end() || !it->second.open) return NEXA_ERR_REFUSED;
    Cursor& cursor = it->second;
    if (first) cursor.next = 0;
    // Past the end, next is left unchanged, so later next-fetches keep returning NEXA_ERR_EMPTY
    // until a first-fetch rewinds.
    if (cursor.next >= cursor.entries.size()) return NEXA_ERR_EMPTY;
    *ppEntry = &cursor.entries[cursor.next++];
    return 0;
}

int CloseCursor(bool directory, const char* pszCursor) {
    if (!pszCursor) return NEXA_ERR_ARGUMENT;
    std::lock_guard lock(Session::Instance().CursorLock());
    auto& cursors = Session::Instance().Cursors(directory);
    auto it = cursors.find(pszCursor);
    if (it == cursors.end() || !it->second.open) return NEXA_ERR_REFUSED;
    // Closing resets the cursor to its empty, closed state but keeps the name registered. It can
    // then be opened again without another create.
    it->second = Cursor{};
    return 0;
}

int Delete(bool directory, const char* pszCursor) {
    if (!pszCursor) return NEXA_ERR_ARGUMENT;
    std::lock_guard lock(Session::Instance().CursorLock());
    // Deleting works on open and closed cursors alike. An unknown name is refused.
    return Session::Instance().Cursors(directory).erase(pszCursor) ? 0 : NEXA_ERR_REFUSED;
}

// Copies at most NEXA_MAX_TEXT bytes plus a terminator, cutting longer text off. The tag is always
// set to NEXA_TAG_TEXT.
int CopyText(const std::string& text, TFTEXT* out) {
    if (!out) return NEXA_ERR_ARGUMENT;
    size_t length = std::min<size_t>(text.size(), NEXA_MAX_TEXT);
    out->ulTag = NEXA_TAG_TEXT;
    std::memcpy(out->szText, text.data(), length);
    out->szText[length] = '\0';
    return 0;
}

}  // namespace

extern "C" {

// Both the application name and the project path must be non-null. Everything else is left to the
// session.
int DosvConnectApp(const char* pszApplication, const char* pszProjectPath) {
    if (!pszApplication || !pszProjectPath) return NEXA_ERR_ARGUMENT;
    return Session::Instance().ConnectApp(pszApplication, pszProjectPath);
}

// The language character is sent to the server as a single byte.
int DosvSetLanguage(char chLanguage) {
    Request request(Op::kSetLanguage);
    request.Body().U8(static_cast<uint8_t>(chLanguage));
    return Session::Instance().Call(request);
}

int DosvDisconnectApp(void) { return Session::Instance().DisconnectApp(); }

// The Sd and SdDir functions run the same cursor logic over two separate cursor maps chosen by the
// directory flag. The same name may therefore exist once in each.
int SdCreateCursor(const char* pszCursor) { return Create(false, pszCursor); }
int SdOpenCursor(const char* pszCursor) { return Open(false, pszCursor); }
int SdFetchFirstEntry(const char* pszCursor, SDENTRY** ppEntry) {
    return Fetch(false, pszCursor, ppEntry, true);
}
int SdFetchNextEntry(const char* pszCursor, SDENTRY** ppEntry) {
    return Fetch(false, pszCursor, ppEntry, false);
}
int SdGetId(const SDENTRY* pEntry, TFTEXT* ptxId) {
    return pEntry ? CopyText(pEntry->id, ptxId) : NEXA_ERR_ARGUMENT;
}
int SdGetPointId(const SDENTRY* pEntry, TFTEXT* ptxPointId) {
    return pEntry ? CopyText(pEntry->pointId, ptxPointId) : NEXA_ERR_ARGUMENT;
}
int SdCloseCursor(const char* pszCursor) { return CloseCursor(false, pszCursor); }
int SdDeleteCursor(const char* pszCursor) { return Delete(false, pszCursor); }

int SdDirCreateCursor(const char* pszCursor) { return Create(true, pszCursor); }
int SdDirOpenCursor(const char* pszCursor) { return Open(true, pszCursor); }
int SdDirFetchFirstEntry(const char* pszCursor, SDENTRY** ppEntry) {
    return Fetch(true, pszCursor, ppEntry, true);
}
int SdDirFetchNextEntry(const char* pszCursor, SDENTRY** ppEntry) {
    return Fetch(true, pszCursor, ppEntry, false);
}
// No point-id getter exists for directory entries, because FetchEntries reads only an id for them.
int SdDirGetId(const SDENTRY* pEntry, TFTEXT* ptxId) {
    return pEntry ? CopyText(pEntry->id, ptxId) : NEXA_ERR_ARGUMENT;
}
int SdDirCloseCursor(const char* pszCursor) { return CloseCursor(true, pszCursor); }
int SdDirDeleteCursor(const char* pszCursor) { return Delete(true, pszCursor); }

}  // extern "C"
