// One open CDX file: its pages through a cache of decoded nodes, the index lock and the change
// counter. In shared use every traversal runs inside a read session and every change inside a
// write session; a session that finds the counter (or the free list head) moved drops the cache,
// and a write session bumps the counter when it ends, so other processes drop theirs.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>

#include "cdx_node.h"
#include "error_sink.h"
#include "file_io.h"
#include "large_block.h"
#include "write_marker.h"

namespace xbase::cdx {

class CdxFile {
public:
    CdxFile(std::filesystem::path path, std::unique_ptr<File> file, bool exclusive,
            ErrorSink& sink);
    ~CdxFile();
    CdxFile(const CdxFile&) = delete;
    CdxFile& operator=(const CdxFile&) = delete;

    // Writes the pages held back in exclusive use (nobody else reads the file meanwhile).
    int flush();

    const std::filesystem::path& path() const { return path_; }
    bool exclusive() const { return exclusive_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Sessions nest; only the outermost one locks and checks the counter.
    int beginRead();
    void endRead();
    int beginWrite();
    int endWrite();

    // The decoded node at offset. A page that cannot be read or decoded is reported, and its
    // code given: kErrNotIndexFile for an offset off the pages or a page that is no node,
    // kErrReading when the file cannot be read.
    int node(uint32_t offset, size_t keyLength, char fill, std::shared_ptr<const Node>& out);
    int writeNode(uint32_t offset, Node node, size_t keyLength, char fill);
    // The same for a node already encoded into page.
    int writeEncoded(uint32_t offset, Node node, const Page& page);
    // A page written without keeping it decoded: a tree built in one pass touches each page once.
    int writePage(uint32_t offset, const Page& page);
    int readBytes(uint64_t offset, std::span<uint8_t> out);
    int writeBytes(uint64_t offset, std::span<const uint8_t> bytes);
    // A fresh page (or two for a header) at the end of the file; 0 after reporting on failure.
    // In exclusive use a single page is held back blank like any changed page.
    uint32_t allocate(size_t pages);

    // Pages fetched from the file or the cache since the last reset (for measurements).
    uint64_t nodeVisits() const { return visits_; }
    uint64_t pageReads() const { return reads_; }
    void resetCounts() { visits_ = reads_ = 0; }
    void dropCache() {
        cache_.clear();
        ++generation_;
        ++epoch_;
    }
    void forget(uint32_t offset) {
        cache_.erase(offset);
        dirty_.erase(offset);
        ++generation_;
    }
    // Changes whenever a cached node may have become stale.
    uint64_t generation() const { return generation_; }
    // A tree changed without a page written yet (keys held back for a later build).
    void markChanged() { ++generation_; }
    // Changes when the cache is dropped: what was read before (a tree's root) may be stale.
    uint64_t epoch() const { return epoch_; }

    uint32_t changeCounter() const { return counter_; }
    // The marker raised before the first write of each change and lowered when the change is
    // whole; kept up for good once a write of this object failed.
    void setMarker(std::shared_ptr<WriteMarker> marker) { marker_ = std::move(marker); }
    void keepMarker() { keepMarker_ = true; }
    int report(int code, std::string_view what) { return fail(code, what); }

private:
    int refreshStamp();
    // The index is whole again: the marker goes unless a write failed.
    int settle();
    int fail(int code, std::string_view what);

    std::filesystem::path path_;
    std::unique_ptr<File> file_;
    bool exclusive_;
    bool readOnly_ = false;
    ErrorSink& sink_;
    std::unordered_map<uint32_t, std::shared_ptr<const Node>> cache_;
    // Held-back pages come and go together: their nodes are carved from one growing buffer,
    // given back when the last is written.
    std::pmr::monotonic_buffer_resource dirtyMemory_{largeBlockResource()};
    std::pmr::map<uint32_t, Page> dirty_{&dirtyMemory_};
    int readDepth_ = 0;
    int writeDepth_ = 0;
    bool wrote_ = false;
    uint32_t counter_ = 0;
    uint32_t freeHead_ = 0;
    bool stampKnown_ = false;
    uint64_t visits_ = 0;
    uint64_t reads_ = 0;
    uint64_t end_ = 0;  // file length, kept while writing
    uint64_t generation_ = 0;
    uint64_t epoch_ = 0;
    bool endKnown_ = false;
    std::shared_ptr<WriteMarker> marker_;
    bool marked_ = false;
    bool keepMarker_ = false;
};

}  // namespace xbase::cdx
