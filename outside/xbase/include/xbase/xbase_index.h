// Compound (CDX) indexes of a table: opening and creating them, choosing a tag, seeking and
// moving in its order. Included by xbase_api.h.
//
// An INDEX4 and its TAG4s belong to their table: valid until i4close, d4close or d4remove.
// A selected tag orders d4top, d4bottom and d4skip; none selects record order.
#pragma once

struct DATA4;
struct INDEX4;
struct TAG4;
struct TAG4INFO;

// Opens an index of data (path without extension finds NAME.cdx in any case; null: the table's
// production index). Gives the INDEX4 already open when it is. Null on failure: a missing file
// is reported only when the context's errOpen is set.
[[nodiscard]] INDEX4* i4open(DATA4* data, const char* path);
// Creates (replaces) an index with these tags, filled from the table's records; null: the
// production index. Unique: non-zero (the unique flag is 25); descending: non-zero (flag 10).
[[nodiscard]] INDEX4* i4create(DATA4* data, const char* path, const TAG4INFO* tags);
int i4close(INDEX4* index);

[[nodiscard]] TAG4* d4tag(DATA4* data, const char* name);  // reports kErrTagName when there is none
TAG4* d4tagDefault(DATA4* data);           // the first tag of the first index, or null
TAG4* d4tagNext(DATA4* data, TAG4* tag);   // null: the first; gives null after the last
void d4tagSelect(DATA4* data, TAG4* tag);  // null: record order
TAG4* d4tagSelected(DATA4* data);
const char* t4alias(TAG4* tag);  // the tag's name
const char* t4expr(TAG4* tag);
const char* t4filter(TAG4* tag);  // "" when the tag has none
// Writes the current record's changes so the tag lists it where its keys now belong.
[[nodiscard]] int d4tagSync(DATA4* data, TAG4* tag);

// In the selected tag: the first entry whose key begins with key (character keys may be given
// shorter; numbers as decimal text, dates as YYYYMMDD). 0 found, 2 (kAfter) positioned on the
// next greater key, 3 (kEof) past the end.
[[nodiscard]] int d4seek(DATA4* data, const char* key);
// The entry after the current one when it still matches key; otherwise as d4seek.
[[nodiscard]] int d4seekNext(DATA4* data, const char* key);

// Checks every open index of data against its records and its own structure; each problem found
// is passed to report (may be null). Gives the number of problems.
[[nodiscard]] int d4checkIndexes(DATA4* data, void (*report)(const char* problem, void* user),
                                 void* user);
