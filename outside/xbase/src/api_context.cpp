// The context: error reporting and the list of open tables.
#include "api_context.h"

#include <atomic>

#include "field_codec.h"

namespace xbase {
namespace {

// Held atomically so that installHook and report, running on different threads, each see a whole
// hook pointer; one hook serves every context in the process.
std::atomic<ERROR4HOOK> gHook{nullptr};

// The hook and the default describer get null in place of an empty text, so a caller can tell an
// omitted text from one that is present.
const char* orNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

void installHook(ERROR4HOOK hook) { gHook.store(hook); }

// The error code is stored on the owner even while a Quiet is alive, so a muted failure still
// leaves its code; only the hook call is skipped. The views are copied into strings because the
// hook needs NUL-terminated text.
int Context::report(int code, std::string_view text1, std::string_view text2,
                    std::string_view text3) {
    owner_.errorCode = code;
    if (quiet_ != 0) return code;
    std::string s1(text1), s2(text2), s3(text3);
    if (ERROR4HOOK hook = gHook.load()) {
        hook(&owner_, code, 0, orNull(s1), orNull(s2), orNull(s3));
    } else {
        error4describeDefault(&owner_, code, 0, orNull(s1), orNull(s2), orNull(s3));
    }
    return code;
}

TableOptions Context::tableOptions() const {
    return TableOptions{owner_.readOnly != 0, owner_.accessMode == kAccessExclusive, autoUnlock_};
}

// The context owns the returned handle until release. Each FIELD4 keeps a pointer to its bytes in
// the table's record buffer, taken once here, along with whether the field is VFP binary.
DATA4* Context::adopt(std::unique_ptr<Table> table) {
    auto data = std::make_unique<DATA4>();
    data->code4 = &owner_;
    data->fileName = table->dbfPath().string();
    data->table = std::move(table);
    Table& opened = *data->table;
    bool vfp = isVfpVersion(opened.header().version);
    for (size_t i = 0; i < opened.fields().size(); ++i) {
        const FieldDesc& f = opened.fields()[i];
        data->fields.push_back(FIELD4{data.get(), i, opened.record() + f.offset, f.length,
                                      isBinaryField(f.type, f.length, vfp)});
    }
    tables_.push_back(std::move(data));
    return tables_.back().get();
}

// The handle is freed even when the close fails, so data must not be used afterwards whatever the
// result.
int Context::release(DATA4* data) {
    int rc = data->table->close();
    tables_.remove_if([data](const std::unique_ptr<DATA4>& d) { return d.get() == data; });
    return rc;
}

// Each release removes the front entry, so the loop ends. Every table is closed, and the first
// failing result is the one returned.
int Context::closeAll() {
    int rc = kSuccess;
    while (!tables_.empty()) {
        int closed = release(tables_.front().get());
        if (rc == kSuccess) rc = closed;
    }
    return rc;
}

// Each table is unlocked even after a failure; the first non-success result is the one given back.
int Context::unlockAll() {
    int rc = kSuccess;
    for (auto& data : tables_) {
        int unlocked = data->table->unlock();
        if (rc == kSuccess) rc = unlocked;
    }
    return rc;
}

}  // namespace xbase
