// The inner state of a CODE4: its open tables, the file opener and the error report.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "api_index_state.h"
#include "error_sink.h"
#include "file_io.h"
#include "table.h"
#include "xbase/xbase_api.h"

struct FIELD4 {
    DATA4* data;
    size_t index;
    // Kept here because the field functions run once per field and record.
    char* bytes;  // in the table's record buffer
    uint32_t length;
    bool binary;  // a VFP binary field rather than text
};

struct DATA4 {
    CODE4* code4 = nullptr;
    xbase::IndexState indexes;  // before table: the table's observers use the indexes
    std::unique_ptr<xbase::Table> table;
    std::vector<FIELD4> fields;
    std::string fileName;
    std::string scratch;  // NUL-terminated copies handed out by f4memoStr of non-memo fields
};

namespace xbase {

class Context final : public ErrorSink {
public:
    explicit Context(CODE4& owner) : owner_(owner) {}

    int report(int code, std::string_view text1, std::string_view text2 = {},
               std::string_view text3 = {}) override;

    // Keeps reports from the hook while it lives (the code is still set): tries that are
    // expected to fail until they succeed report only their outcome.
    class Quiet {
    public:
        explicit Quiet(Context& context) : context_(context) { ++context_.quiet_; }
        ~Quiet() { --context_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        Context& context_;
    };

    TableOptions tableOptions() const;
    const FileOpener& opener() const { return opener_; }
    const FileRenamer& renamer() const { return renamer_; }
    // Tests replace the real files with their own.
    void setOpener(FileOpener opener) { opener_ = std::move(opener); }
    void setRenamer(FileRenamer renamer) { renamer_ = std::move(renamer); }

    DATA4* adopt(std::unique_ptr<xbase::Table> table);
    // Closes the table and frees its handle; gives the close result.
    int release(DATA4* data);
    int closeAll();
    int unlockAll();
    bool autoUnlock() const { return autoUnlock_; }
    void setAutoUnlock(bool on) { autoUnlock_ = on; }

private:
    CODE4& owner_;
    FileOpener opener_ = openPosixFile;
    FileRenamer renamer_ = renamePosixFile;
    std::list<std::unique_ptr<DATA4>> tables_;
    bool autoUnlock_ = false;
    int quiet_ = 0;
};

// The hook that setError4hook installs, shared by every context of the process.
void installHook(ERROR4HOOK hook);

// The description of an error code ("Unknown Error" for codes the engine does not use).
const char* errorText(long code);

}  // namespace xbase
