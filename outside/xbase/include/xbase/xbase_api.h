// The xBase engine's C API: a context (CODE4) opens tables (DATA4) whose fields (FIELD4) are read
// and assigned in place. Functions never throw; they return the codes of xbase_codes.h, set the
// context's errorCode for errors and call the error hook.
//
// Ownership: a CODE4 is the caller's; code4initLow gives it its inner state and code4initUndo
// frees that. DATA4 and FIELD4 belong to the context: valid until d4close, d4remove, code4close.
#pragma once

#include "xbase/xbase_codes.h"

namespace xbase {
class Context;

inline constexpr int kAccessShared = 0;     // others may open the table too; locks share it
inline constexpr int kAccessExclusive = 1;  // nobody else may open it; no locks needed
inline constexpr int kLockRead = 0;
inline constexpr int kLockWrite = 1;
inline constexpr long kApiVersion = 1;
}  // namespace xbase

struct DATA4;
struct FIELD4;

struct CODE4 {
    int errorCode = 0;  // last error reported (0 = none); cleared only by error4set
    int readOnly = 0;   // open files read-only; every change is refused
    int autoOpen = 1;   // d4open also opens the production index (honoured by the index layer)
    int errOpen = 0;    // d4open reports a missing file as an error (silent when 0)
    int accessMode = xbase::kAccessShared;
    int safety = 1;                     // d4create refuses to replace an existing file
    xbase::Context* context = nullptr;  // inner state, owned through code4initLow/code4initUndo
};

// Describes one field for d4create; an array of them ends with an entry whose name is null.
struct FIELD4INFO {
    const char* name;
    short type;  // 'C', 'N', 'F', 'D', 'L', 'M'
    unsigned short len;
    unsigned short dec;
    unsigned short nulls;  // ignored: the FoxPro 2.x tables written here have no null flags
};

// Describes one index tag; an array of them ends with an entry whose name is null.
struct TAG4INFO {
    const char* name;
    const char* expression;
    const char* filter;
    short unique;               // 0 or the unique flag (25)
    unsigned short descending;  // 0 or the descending flag (10)
};

// Called for every error reported in any context: (context, error code, extra code, up to three
// texts, null where absent). Replaces the default description on standard error.
using ERROR4HOOK = void (*)(CODE4* c4, int errCode, long extraCode, const char* s1, const char* s2,
                            const char* s3);

// Context. structSize (when not 0) must be sizeof(CODE4) and versionId (when not 0)
// xbase::kApiVersion, so a program built against another layout fails with kErrVersion.
int code4initLow(CODE4* c4, const char* defaultProtocol, long versionId, long structSize);
int code4initUndo(CODE4* c4);  // closes the tables and frees the inner state
int code4close(CODE4* c4);     // closes every table of the context
int code4unlock(CODE4* c4);    // writes pending changes of every table, releases every lock
// When set, a record lock the engine takes only to write a changed record is released right
// after the write; otherwise it is kept until the next unlock.
void code4unlockAutoSetDo(CODE4* c4, int autoUnlock);
int code4unlockAuto(CODE4* c4);

void setError4hook(ERROR4HOOK hook);
int error4code(CODE4* c4);
int error4set(CODE4* c4, int errCode);  // gives the previous code
const char* error4text(CODE4* c4, long errCode);
// The engine's own description of an error, written to standard error.
int error4describeDefault(CODE4* c4, int errCode, long extraCode, const char* s1, const char* s2,
                          const char* s3);

// Tables. Paths come without extension ("dir/NAME" finds dir/NAME.dbf, .DBF, ...) or with one.
[[nodiscard]] DATA4* d4open(CODE4* c4, const char* path);
[[nodiscard]] DATA4* d4create(CODE4* c4, const char* path, const FIELD4INFO* fields,
                              const TAG4INFO* tags);
// Opens the table alone for a rebuild, without its index; others' opens wait until it is closed
// (up to a minute). Waits up to waitMs for others to close it, then reports kErrAccess.
[[nodiscard]] DATA4* d4openRebuild(CODE4* c4, const char* path, unsigned long waitMs);
// Puts the closed table newPath in the place of tablePath (its memo file with it, its index
// removed) so that a crash leaves the old table or the new one: an open finishes what a crash
// interrupted. held, the old table from d4openRebuild or null when there is none, keeps others
// out until the files are in place and is closed.
[[nodiscard]] int code4replaceTable(CODE4* c4, DATA4* held, const char* newPath,
                                    const char* tablePath);
int d4close(DATA4* data);
[[nodiscard]] int d4remove(DATA4* data);  // closes and deletes the data, memo and open index files
const char* d4fileName(DATA4* data);
int d4flush(DATA4* data);
int d4freeBlocks(DATA4* data);
short d4numFields(DATA4* data);
long d4recCountDo2(DATA4* data);
long d4recNoLow(DATA4* data);  // 0 = no current record
unsigned d4recWidthLow(DATA4* data);
char* d4recordLow(DATA4* data);        // the current record; byte 0 is the deletion mark
int d4changed(DATA4* data, int flag);  // 1 marks, 0 clears, -1 asks; gives the previous state
int d4appendBlank(DATA4* data);        // the new record is current and stays locked
void d4blank(DATA4* data);
void d4delete(DATA4* data);
void d4recall(DATA4* data);
int d4deleted(DATA4* data);
// Goes to recNo (kEntry when there is none). lockRecord: take its lock first (kLocked when
// held elsewhere). readRecord is accepted for the classic call shape; the record is always read.
[[nodiscard]] int d4goLow2(DATA4* data, long recNo, short readRecord, short lockRecord);
[[nodiscard]] int d4top(DATA4* data);
[[nodiscard]] int d4bottom(DATA4* data);
[[nodiscard]] int d4skip(DATA4* data, long count);
int d4eof(DATA4* data);  // non-zero past the last record
// Locks a record (kLocked at once when held elsewhere). keepOthers 0 releases this table's
// other record locks first. lockType xbase::kLockWrite or kLockRead.
[[nodiscard]] int d4lockInternal(DATA4* data, long recNo, int keepOthers, int lockType);
int d4lockAllInternal(DATA4* data, int lockType);
int d4unlock(DATA4* data);  // writes pending changes, releases the table's locks

// Fields.
// d4field reports kErrFieldName when there is none; d4fieldJ counts from 1.
[[nodiscard]] FIELD4* d4field(DATA4* data, const char* name);
[[nodiscard]] FIELD4* d4fieldJ(DATA4* data, short j);
int d4fieldNumber(DATA4* data, const char* name);  // from 1; negative when there is none
const char* f4name(const FIELD4* field);
int f4type(const FIELD4* field);
unsigned f4len(const FIELD4* field);
int f4decimals(const FIELD4* field);
char* f4ptr(const FIELD4* field);  // the field's bytes in the record, not NUL-terminated
long f4long(const FIELD4* field);
double f4double(const FIELD4* field);
// Copies the contents (memo text for memo fields) NUL-terminated; gives the bytes copied.
unsigned f4ncpy(FIELD4* field, char* to, unsigned size);
void f4assign(FIELD4* field, const char* text);
void f4assignN(FIELD4* field, const char* text, unsigned length);
// Formats the number to the field's width and decimals; a value that does not fit fills the
// field with '*' and reports kErrParameter.
int f4assignLong(FIELD4* field, long value);
int f4assignDouble(FIELD4* field, double value);
void f4assignField(FIELD4* to, const FIELD4* from);  // converts between field types
void f4assignNotNull(FIELD4* field);  // clears the field's null flag (tables with null flags)
// Contents of any field; for memo fields the memo text (may hold NUL bytes).
unsigned f4memoLen(FIELD4* field);
char* f4memoPtr(FIELD4* field);
const char* f4memoStr(FIELD4* field);
int f4memoAssignN(FIELD4* field, const char* text, unsigned length);
// Keeps the first bytes, pads with zeros.
[[nodiscard]] int f4memoSetLen(FIELD4* field, unsigned length);
// The contents were changed in place through f4memoPtr (memo text or, for other fields, the
// record's bytes): marks them for writing.
void f4memoChanged(FIELD4* field);

#include "xbase/xbase_classes.h"
#include "xbase/xbase_expr.h"
#include "xbase/xbase_index.h"
