// A table's open indexes, its selected tag and the position in that tag.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "cdx_index.h"

struct DATA4;
struct INDEX4;

struct TAG4 {
    INDEX4* index;
    xbase::cdx::Tag* tag;
};

struct INDEX4 {
    DATA4* data = nullptr;
    std::unique_ptr<xbase::cdx::CdxIndex> cdx;
    std::vector<std::unique_ptr<TAG4>> tags;
    const xbase::RecordObserver* observer = nullptr;  // owned by the table
};

namespace xbase {

struct IndexState {
    std::list<std::unique_ptr<INDEX4>> indexes;
    TAG4* selected = nullptr;
    // Where the selected tag's walk stands; trusted only while the index is unchanged and the
    // table is still on the entry's record.
    cdx::Cursor cursor;
    TAG4* cursorTag = nullptr;
    uint64_t cursorGeneration = 0;
};

// Index-ordered positioning of the selected tag (api_index_navigation.cpp).
int tagTop(DATA4& data, bool bottom);
int tagSkip(DATA4& data, long count);
int tagSeek(DATA4& data, const char* key, bool next);
int tagSync(DATA4& data, TAG4& tag);
// Opens the production index when the table has one and the context asks for it.
void autoOpenIndex(DATA4& data);

}  // namespace xbase
