/*
 * Gives the crash tests a seam that counts each write, truncation and rename a process makes and
 * stops them at a chosen step, plus readers of what a cut left. installCuts wraps every file a
 * CODE4 opens, and its renames, so each counts on one StepCounter, while reads and locks pass
 * through uncounted. readAll reads a table back as text records through a fresh CODE4, and run,
 * xbcheck and independentChecks take the verdict of outside programs by exit status.
 */
#include "crash_cut.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace xbase::test {

namespace fs = std::filesystem;

bool StepCounter::allow() {
    // With limit 2 the first two steps pass and the third is cut: kKill ends the process there,
    // kFail refuses this step and every later one without counting them, so steps stays at limit.
    if (limit >= 0 && steps >= limit) {
        if (cut == Cut::kKill) ::kill(::getpid(), SIGKILL);
        return false;
    }
    ++steps;
    return true;
}

namespace {

class CuttingFile final : public File {
public:
    CuttingFile(std::unique_ptr<File> inner, StepCounter& counter)
        : inner_(std::move(inner)), counter_(counter) {}
    long long readAt(uint64_t offset, std::span<std::byte> buffer) override {
        return inner_->readAt(offset, buffer);
    }
    bool writeAt(uint64_t offset, std::span<const std::byte> bytes) override {
        // A refused step never reaches the inner file, so none of its bytes are written.
        return counter_.allow() && inner_->writeAt(offset, bytes);
    }
    long long size() override { return inner_->size(); }
    bool truncate(uint64_t length) override { return counter_.allow() && inner_->truncate(length); }
    bool tryLock(uint64_t offset, uint64_t length, LockKind kind) override {
        return inner_->tryLock(offset, length, kind);
    }
    void unlock(uint64_t offset, uint64_t length) override { inner_->unlock(offset, length); }

private:
    std::unique_ptr<File> inner_;
    StepCounter& counter_;
};

}  // namespace

void installCuts(CODE4& cb, StepCounter& counter) {
    code4fileSeam(
        &cb,
        [&counter](const fs::path& p, OpenMode mode, ShareMode share) {
            OpenResult result = openPosixFile(p, mode, share);
            if (result.file) {
                result.file = std::make_unique<CuttingFile>(std::move(result.file), counter);
            }
            return result;
        },
        [&counter](const fs::path& from, const fs::path& to) {
            // A rename counts as a step too; a cut one is never attempted.
            return counter.allow() && renamePosixFile(from, to);
        });
}

std::vector<Record> readAll(const std::string& table, std::string& error) {
    CODE4 cb;
    code4initLow(&cb, nullptr, 0, 0);
    cb.errOpen = 1;
    std::vector<Record> records;
    DATA4* t = d4open(&cb, table.c_str());
    if (t == nullptr) {
        error = "the table does not open";
    } else {
        for (int rc = d4top(t); rc == 0; rc = d4skip(t, 1)) {
            // The deletion mark leads each record; every field, memo or not, is read as its memo
            // text and stripped of trailing spaces.
            Record r{d4deleted(t) ? "*" : " "};
            for (short j = 1; j <= d4numFields(t); ++j) {
                FIELD4* f = d4fieldJ(t, j);
                std::string value(f4memoPtr(f), f4memoLen(f));
                // An all-blank value gives npos, and npos + 1 wraps to 0, so the whole value is
                // erased.
                value.erase(value.find_last_not_of(' ') + 1);
                r.push_back(std::string(f4name(f)) + "=" + value);
            }
            records.push_back(r);
        }
        // The loop ends at eof or at the first failing move; only a nonzero error code marks the
        // read as failed.
        if (error4code(&cb) != 0) error = "reading failed with " + std::to_string(error4code(&cb));
    }
    code4initUndo(&cb);
    return records;
}

int run(const std::string& command, std::string& output) {
    // Standard error is merged into the output, which is appended to rather than cleared.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    int status = ::pclose(pipe);
    // A child ended by a signal, like a failed popen, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int xbcheck(const std::string& table, std::string& output) {
    return run(std::string(XBCHECK_PATH) + " " + table, output);
}

bool independentCheckersInstalled() {
    // Worked out once per process: python3 must be executable and able to import dbfread.
    static const bool installed =
        ::access("/usr/bin/python3", X_OK) == 0 &&
        std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0;
    return installed;
}

std::string independentChecks(const std::string& table) {
    std::string report;
    const auto check = [&](const std::string& command) {
        std::string output;
        if (run(command, output) != 0) report += command + ":\n" + output;
    };
    check("/usr/bin/python3 " XBASE_TOOLS_DIR "/dbf_to_json.py " + table + ".dbf");
    // The index is checked only when the table has one.
    if (fs::exists(table + ".cdx")) {
        check("/usr/bin/python3 " XBASE_TOOLS_DIR "/cdx_check.py --strict-dup " + table + ".cdx");
    }
    return report;
}

}  // namespace xbase::test
