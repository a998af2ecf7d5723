// Tabulon's restore of a table from its document stopped after each of its writes and renames
// through the engine's I/O seam: the process killed there, or the writes failing from there on.
// After each cut the table must open, xbcheck and the independent checkers must find it sound,
// and it must hold all the old records or all the new ones.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TabulonConvert.h"
#include "XbaseContext.h"
#include "kr/KrGranularity.h"
#include "xbase/xbase_seam.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kPoolBytes = 64u << 20;

enum class Cut { kKill, kFail };

// Counts the steps (writes, truncations and renames) of a process; from step limit + 1 on it
// kills the process or lets the steps fail.
struct StepCounter {
    long lSteps = 0;
    long lLimit = -1;  // no cut
    Cut cut = Cut::kKill;

    bool Allow() {
        if (lLimit >= 0 && lSteps >= lLimit) {
            if (cut == Cut::kKill) ::kill(::getpid(), SIGKILL);
            return false;
        }
        ++lSteps;
        return true;
    }
};

class CuttingFile final : public xbase::File {
public:
    CuttingFile(std::unique_ptr<xbase::File> pinner, StepCounter& counter)
        : _pinner(std::move(pinner)), _counter(counter) {}
    long long readAt(uint64_t offset, std::span<std::byte> buffer) override {
        return _pinner->readAt(offset, buffer);
    }
    bool writeAt(uint64_t offset, std::span<const std::byte> bytes) override {
        return _counter.Allow() && _pinner->writeAt(offset, bytes);
    }
    long long size() override { return _pinner->size(); }
    bool truncate(uint64_t length) override {
        return _counter.Allow() && _pinner->truncate(length);
    }
    bool tryLock(uint64_t offset, uint64_t length, xbase::LockKind kind) override {
        return _pinner->tryLock(offset, length, kind);
    }
    void unlock(uint64_t offset, uint64_t length) override { _pinner->unlock(offset, length); }

private:
    std::unique_ptr<xbase::File> _pinner;
    StepCounter& _counter;
};

void InstallCuts(CODE4& code, StepCounter& counter) {
    code4fileSeam(
        &code,
        [&counter](const fs::path& path, xbase::OpenMode mode, xbase::ShareMode share) {
            xbase::OpenResult result = xbase::openPosixFile(path, mode, share);
            if (result.file) {
                result.file = std::make_unique<CuttingFile>(std::move(result.file), counter);
            }
            return result;
        },
        [&counter](const fs::path& from, const fs::path& to) {
            return counter.Allow() && xbase::renamePosixFile(from, to);
        });
}

// A record as the check sees it: deletion mark, then each field as NAME=value.
using Record = std::vector<std::string>;

// The records of the table at base; "the table does not open" or a read error in strError.
std::vector<Record> ReadAll(const fs::path& base, std::string& strError) {
    XbaseContext context;
    std::vector<Record> vecRecords;
    XbaseTable table(d4open(&context.Get(), base.c_str()));
    if (table.Get() == nullptr) {
        strError = "the table does not open";
        return vecRecords;
    }
    for (int rc = d4top(table.Get()); rc == 0; rc = d4skip(table.Get(), 1)) {
        Record record{d4deleted(table.Get()) ? "*" : " "};
        for (short j = 1; j <= d4numFields(table.Get()); ++j) {
            FIELD4* pfield = d4fieldJ(table.Get(), j);
            std::string strValue(f4memoPtr(pfield), f4memoLen(pfield));
            strValue.erase(strValue.find_last_not_of(' ') + 1);
            record.push_back(std::string(f4name(pfield)) + "=" + strValue);
        }
        vecRecords.push_back(record);
    }
    if (error4code(&context.Get()) != 0) {
        strError = "reading failed with " + std::to_string(error4code(&context.Get()));
    }
    return vecRecords;
}

// Exit status and output of a command.
int RunCommand(const std::string& strCommand, std::string& strOutput) {
    FILE* pipe = ::popen((strCommand + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char achBuffer[4096];
    size_t stRead;
    while ((stRead = std::fread(achBuffer, 1, sizeof achBuffer, pipe)) > 0) {
        strOutput.append(achBuffer, stRead);
    }
    const int nStatus = ::pclose(pipe);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

// The checkers of the formats that share no code with the engine, where the machine has them.
bool IndependentCheckersInstalled() {
    static const bool bInstalled =
        ::access("/usr/bin/python3", X_OK) == 0 &&
        std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") == 0;
    return bInstalled;
}

// What the independent checkers say against the table at base and its index; empty when both
// pass.
std::string IndependentChecks(const fs::path& base) {
    std::string strReport;
    const auto check = [&](const std::string& strCommand) {
        std::string strOutput;
        if (RunCommand(strCommand, strOutput) != 0) strReport += strCommand + ":\n" + strOutput;
    };
    check("/usr/bin/python3 " KR_FORMAT_TOOLS_DIR "/dbf_to_json.py " + base.string() + ".dbf");
    if (fs::exists(base.string() + ".cdx")) {
        check("/usr/bin/python3 " KR_FORMAT_TOOLS_DIR "/cdx_check.py --strict-dup " +
              base.string() + ".cdx");
    }
    return strReport;
}

FIELD4INFO Field(const char* pszName, char chType, unsigned short usLen) {
    return FIELD4INFO{pszName, chType, usLen, 0, 0};
}

// A table of names, numbers and memos with an index; memos on every other record. What the
// document holds differs in its fields, its records and its memos from what the table holds.
void MakePeople(const fs::path& base, bool bWithExtra, int nFirst, int nCount) {
    XbaseContext context;
    std::vector<FIELD4INFO> vecFields = {Field("NAME", 'C', 30), Field("N", 'N', 6),
                                         Field("NOTE", 'M', 10)};
    if (bWithExtra) vecFields.push_back(Field("EXTRA", 'C', 4));
    vecFields.push_back(FIELD4INFO{nullptr, 0, 0, 0, 0});
    const TAG4INFO aTags[] = {{"NAME", "NAME", nullptr, 0, 0}, {nullptr, nullptr, nullptr, 0, 0}};
    XbaseTable table(d4create(&context.Get(), base.c_str(), vecFields.data(), aTags));
    ASSERT_NE(table.Get(), nullptr);
    for (int i = nFirst; i < nFirst + nCount; ++i) {
        ASSERT_EQ(d4appendBlank(table.Get()), 0);
        f4assign(d4field(table.Get(), "NAME"), ("person " + std::to_string(i)).c_str());
        f4assignLong(d4field(table.Get(), "N"), i);
        if (i % 2 == 1) {
            const std::string strNote(static_cast<size_t>(30 * i), static_cast<char>('a' + i % 26));
            f4memoAssignN(d4field(table.Get(), "NOTE"), strNote.data(),
                          static_cast<unsigned>(strNote.size()));
        }
        if (bWithExtra) f4assign(d4field(table.Get(), "EXTRA"), "new");
    }
    ASSERT_EQ(table.Close(), 0);
}

class TabulonRestoreCut : public testing::Test {
protected:
    void SetUp() override {
        // The conversions keep their texts in the pool, as in the program.
        if (KrGranularity::_GetBase() == nullptr) KrGranularity::_AllocMem(kPoolBytes);
        char achPattern[] = "/tmp/tabulon_cut_XXXXXX";
        ASSERT_NE(::mkdtemp(achPattern), nullptr);
        _dir = achPattern;
    }
    void TearDown() override { fs::remove_all(_dir); }

    // Restores dir/people from dir/people.dbf.xml in a child process; gives its step count.
    long RestoreInChild(const fs::path& dir, long lLimit, Cut cut) {
        int aCounted[2];
        EXPECT_EQ(::pipe(aCounted), 0);
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(aCounted[0]);
            if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(3);
            if (std::freopen("/dev/null", "w", stderr) == nullptr) ::_exit(3);
            StepCounter counter;
            counter.lLimit = lLimit;
            counter.cut = cut;
            {
                XbaseContext context;
                InstallCuts(context.Get(), counter);
                try {
                    XmlToDbf(context.Get(), (dir / "people.dbf.xml").c_str(), false);
                } catch (...) {
                    // A failing write ends the restore with its message; the files tell the rest.
                }
            }
            (void)!::write(aCounted[1], &counter.lSteps, sizeof counter.lSteps);
            ::_exit(0);
        }
        ::close(aCounted[1]);
        long lSteps = -1;
        if (::read(aCounted[0], &lSteps, sizeof lSteps) != sizeof lSteps) lSteps = -1;
        ::close(aCounted[0]);
        int nStatus = 0;
        ::waitpid(pid, &nStatus, 0);
        return lSteps;
    }

    fs::path _dir;
};

TEST_F(TabulonRestoreCut, EveryCutLeavesASoundTableOfAllOldOrAllNewRecords) {
    const fs::path made = _dir / "made";
    const fs::path source = _dir / "source";
    fs::create_directory(made);
    fs::create_directory(source);
    MakePeople(made / "people", false, 1, 5);
    MakePeople(source / "people", true, 10, 9);
    DbfToXml((source / "people.dbf").c_str(), false, false);
    fs::copy_file(source / "people.dbf.xml", made / "people.dbf.xml");
    const auto fresh = [&](const std::string& strName) {
        const fs::path dir = _dir / strName;
        fs::copy(made, dir);
        return dir;
    };

    std::string strError;
    const std::vector<Record> before = ReadAll(made / "people", strError);
    const std::vector<Record> after = ReadAll(source / "people", strError);
    ASSERT_EQ(strError, "");
    const fs::path whole = fresh("whole");
    const long lSteps = RestoreInChild(whole, -1, Cut::kKill);
    ASSERT_GT(lSteps, 0);
    ASSERT_EQ(ReadAll(whole / "people", strError), after);

    const bool bCheckers = IndependentCheckersInstalled();
    std::string strSummary;
    for (const Cut cut : {Cut::kKill, Cut::kFail}) {
        // Cuts that left the old table, the new one, and an intent file for the next open.
        int cOld = 0;
        int cNew = 0;
        int cFinished = 0;
        for (long n = 0; n < lSteps; ++n) {
            const fs::path dir = fresh("cut" + std::to_string(n) + (cut == Cut::kKill ? "k" : "f"));
            RestoreInChild(dir, n, cut);
            SCOPED_TRACE((cut == Cut::kKill ? "killed" : "failing") + std::string(" after step ") +
                         std::to_string(n) + " of " + std::to_string(lSteps));
            cFinished += fs::exists(dir / "people.~replace") ? 1 : 0;
            strError.clear();
            const std::vector<Record> got = ReadAll(dir / "people", strError);
            ASSERT_EQ(strError, "");
            EXPECT_TRUE(got == before || got == after) << got.size() << " records";
            cOld += got == before ? 1 : 0;
            cNew += got == after ? 1 : 0;
            std::string strOutput;
            EXPECT_EQ(RunCommand(XBCHECK_PATH " " + (dir / "people").string(), strOutput), 0)
                << strOutput;
            if (bCheckers) {
                EXPECT_EQ(IndependentChecks(dir / "people"), "");
            }
            fs::remove_all(dir);
        }
        strSummary += std::string(cut == Cut::kKill ? "; killed: " : "; failing: ") +
                      std::to_string(cOld) + " old, " + std::to_string(cNew) + " new, " +
                      std::to_string(cFinished) + " finished by the next open";
    }
    std::printf("restore from the document: %ld steps cut%s\n", lSteps, strSummary.c_str());
    if (!bCheckers) GTEST_SKIP() << "every cut passed; /usr/bin/python3 with dbfread is missing";
}

}  // namespace
