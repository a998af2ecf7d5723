// Tabulon's restore of a table from its document stopped after each of its writes and renames
// through the engine's I/O seam: the process killed there, or the writes failing from there on.
// After each cut the table must open, xbcheck and the independent checkers must find it sound,
// and it must hold all the old records or all the new ones.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TabulonConvert.h"
#include "TempDir.h"
#include "XbaseContext.h"
#include "crash_cut.h"
#include "kr/KrGranularity.h"
#include "xbase/xbase_seam.h"

namespace {

namespace fs = std::filesystem;
using xbase::test::Cut;
using xbase::test::Record;

constexpr size_t kPoolBytes = 64u << 20;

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
        ASSERT_FALSE(_dir.empty()) << "no temporary folder";
    }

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
            xbase::test::StepCounter counter;
            counter.limit = lLimit;
            counter.cut = cut;
            {
                XbaseContext context;
                xbase::test::installCuts(context.Get(), counter);
                try {
                    XmlToDbf(context.Get(), (dir / "people.dbf.xml").c_str(), false);
                } catch (...) {
                    // A failing write ends the restore with its message; the files tell the rest.
                }
            }
            (void)!::write(aCounted[1], &counter.steps, sizeof counter.steps);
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

    TempDir _tempDir{"tabulon_cut_"};
    const fs::path _dir = _tempDir.Path();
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
    const std::vector<Record> before = xbase::test::readAll(made / "people", strError);
    const std::vector<Record> after = xbase::test::readAll(source / "people", strError);
    ASSERT_EQ(strError, "");
    const fs::path whole = fresh("whole");
    const long lSteps = RestoreInChild(whole, -1, Cut::kKill);
    ASSERT_GT(lSteps, 0);
    ASSERT_EQ(xbase::test::readAll(whole / "people", strError), after);

    const bool bCheckers = xbase::test::independentCheckersInstalled();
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
            const std::vector<Record> got = xbase::test::readAll(dir / "people", strError);
            ASSERT_EQ(strError, "");
            EXPECT_TRUE(got == before || got == after) << got.size() << " records";
            cOld += got == before ? 1 : 0;
            cNew += got == after ? 1 : 0;
            std::string strOutput;
            EXPECT_EQ(xbase::test::xbcheck(dir / "people", strOutput), 0) << strOutput;
            if (bCheckers) {
                EXPECT_EQ(xbase::test::independentChecks(dir / "people"), "");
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
