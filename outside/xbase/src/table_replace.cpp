// Replacing a table's files through an intent file that a later open can finish.
#include "table_replace.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "lock_wait.h"
#include "table_paths.h"
#include "xbase/xbase_codes.h"

namespace xbase {
namespace fs = std::filesystem;

namespace {

constexpr const char* kIntentExt = ".~replace";
constexpr const char* kWithMemo = "memo";
constexpr const char* kWithoutMemo = "none";

fs::path withExt(const fs::path& base, const char* ext) {
    fs::path path = base;
    path += ext;
    return path;
}

bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Removes base + ext in every case of ext.
bool removeAll(const fs::path& base, const char* ext, const FileSeam& seam) {
    while (std::optional<fs::path> found = findCompanion(base, ext)) {
        if (!seam.renamer(*found, {})) return false;
    }
    return true;
}

// The steps after the intent file: each finds out whether it is still to do, so that a later
// open can run them all again after a crash at any of them.
int runSteps(const fs::path& newBase, const fs::path& tableBase, bool memo, const FileSeam& seam,
             ErrorSink& sink) {
    const fs::path newDbf = withExt(newBase, ".dbf");
    // The data file moves last: once it has, the steps before it are done.
    if (!isFile(newDbf)) return kSuccess;
    // An index beside the new records would list the old record numbers.
    if (!removeAll(tableBase, ".cdx", seam) || !removeAll(tableBase, ".mdx", seam)) {
        return sink.report(kErrRemoving, tableBase.string() + ".cdx");
    }
    const fs::path newMemo = withExt(newBase, ".fpt");
    if (!removeAll(tableBase, ".dbt", seam) || (!memo && !removeAll(tableBase, ".fpt", seam))) {
        return sink.report(kErrRemoving, tableBase.string() + ".fpt");
    }
    if (memo && isFile(newMemo)) {
        const fs::path to = findCompanion(tableBase, ".fpt").value_or(withExt(tableBase, ".fpt"));
        if (!seam.renamer(newMemo, to)) return sink.report(kErrRenaming, newMemo.string());
    }
    const fs::path to = findCompanion(tableBase, ".dbf").value_or(withExt(tableBase, ".dbf"));
    if (!seam.renamer(newDbf, to)) return sink.report(kErrRenaming, newDbf.string());
    return kSuccess;
}

// The intent's text: the new table's file name and whether it has a memo file.
std::string intentText(const fs::path& newBase, bool memo) {
    return newBase.filename().string() + "\n" + (memo ? kWithMemo : kWithoutMemo) + "\n";
}

// Reads the intent; false when it is incomplete (its writer died while writing it) or names
// anything but a plain file name, which must never lead the renames outside the directory.
bool parseIntent(File& file, std::string& name, bool& memo) {
    std::string text(512, '\0');
    const long long got = file.readAt(0, std::as_writable_bytes(std::span(text)));
    if (got <= 0 || got == static_cast<long long>(text.size())) return false;
    text.resize(static_cast<size_t>(got));
    const size_t first = text.find('\n');
    if (first == std::string::npos || first == 0) return false;
    name = text.substr(0, first);
    const std::string kind = text.substr(first + 1);
    if (kind != std::string(kWithMemo) + "\n" && kind != std::string(kWithoutMemo) + "\n") {
        return false;
    }
    memo = kind.front() == 'm';
    return name.find('/') == std::string::npos && name != "." && name != ".." &&
           name.find('\0') == std::string::npos;
}

}  // namespace

int replaceTable(const fs::path& newBase, const fs::path& tableBase, const FileSeam& seam,
                 ErrorSink& sink) {
    const fs::path intentPath = withExt(tableBase, kIntentExt);
    const bool memo = isFile(withExt(newBase, ".fpt"));
    // The intent is written and locked under the new table's own name and only then put in
    // place: an opener of the table that found it between its creation and its lock would
    // take it for one whose writer died before it was written, remove it, and this
    // replacement could not have its intent.
    const fs::path draftPath = withExt(newBase, kIntentExt);
    OpenResult intent = seam.opener(draftPath, OpenMode::kCreate, ShareMode::kExclusive);
    if (!intent.file) return sink.report(kErrCreating, draftPath.string());
    const std::string text = intentText(newBase, memo);
    if (!intent.file->writeAt(0, std::as_bytes(std::span(text)))) {
        intent.file.reset();
        seam.renamer(draftPath, {});
        return sink.report(kErrWriting, draftPath.string());
    }
    if (!seam.renamer(draftPath, intentPath)) {
        intent.file.reset();
        seam.renamer(draftPath, {});
        return sink.report(kErrRenaming, draftPath.string());
    }
    // From here on the new table is the one: a failed step is left to the next open.
    if (int rc = runSteps(newBase, tableBase, memo, seam, sink); rc != kSuccess) return rc;
    if (!seam.renamer(intentPath, {})) return sink.report(kErrRemoving, intentPath.string());
    return kSuccess;
}

int finishReplacement(const fs::path& tableBase, const FileSeam& seam, ErrorSink& sink) {
    const fs::path intentPath = withExt(tableBase, kIntentExt);
    if (!isFile(intentPath)) return kSuccess;
    OpenResult intent;
    // EBUSY: its writer is at work; EAGAIN: it went between the open and the lock.
    const bool had = waitForLock(
        [&] {
            intent = seam.opener(intentPath, OpenMode::kReadWrite, ShareMode::kExclusive);
            return intent.file || (intent.error != EBUSY && intent.error != EAGAIN);
        },
        kRebuildWait);
    if (!had) return sink.report(kErrLocking, intentPath.string(), "replacement under way");
    if (!intent.file) {
        return intent.error == ENOENT
                   ? kSuccess
                   : sink.report(openErrorCode(intent.error), intentPath.string());
    }
    std::string name;
    bool memo = false;
    if (parseIntent(*intent.file, name, memo)) {
        const fs::path newBase = tableBase.parent_path() / name;
        if (int rc = runSteps(newBase, tableBase, memo, seam, sink); rc != kSuccess) return rc;
    }
    // An intent left unfinished by its writer never started the renames: the old table stands.
    if (!seam.renamer(intentPath, {})) return sink.report(kErrRemoving, intentPath.string());
    return kSuccess;
}

}  // namespace xbase
