// Every write path of the engine stopped after each of its writes (and renames): the process
// killed there, or the writes failing from there on. After each cut the table must open, xbcheck
// must find it sound, and each record must hold its old or its new values. The checkers that
// share no code with the engine (shared/formats/tools) read the table and its index too, where the
// machine has them: after every cut of the memo path (data, memo and index files all change
// there), and after the last cut of the others, as they take a good part of a second each.
#include "crash_cut.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "xbase/xbase_seam.h"
#include "xbase_fixture.h"

namespace xbase::test {
namespace {

namespace fs = std::filesystem;

// What the cuts of one kind left: the old table, the new one, records of both (each old or new),
// and how many of them left work for the next open (an index marker or an intent file).
struct Tally {
    int old = 0, whole = 0, mixed = 0, repaired = 0;

    std::string text() const {
        return std::to_string(old) + " old, " + std::to_string(whole) + " new, " +
               std::to_string(mixed) + " mixed by record; " + std::to_string(repaired) +
               " left to the next open";
    }
};

bool leftForTheNextOpen(const std::string& dir) {
    return fs::exists(dir + "/people.cdx.~write") || fs::exists(dir + "/people.~replace");
}

// Each record of got is the same record of before or of after (a record past the end of before
// may also be a blank appended one); every record of before is there.
std::string oldOrNew(const std::vector<Record>& before, const std::vector<Record>& after,
                     const std::vector<Record>& got, const Record& blank) {
    if (got.size() < std::min(before.size(), after.size()) ||
        got.size() > std::max(before.size(), after.size())) {
        return "count " + std::to_string(got.size());
    }
    for (size_t i = 0; i < got.size(); ++i) {
        bool ok = (i < before.size() && got[i] == before[i]) ||
                  (i < after.size() && got[i] == after[i]) ||
                  (i >= before.size() && got[i] == blank);
        // A field of a record under way is its old or its new value.
        if (!ok && i < before.size() && i < after.size() && got[i].size() == before[i].size()) {
            ok = true;
            for (size_t f = 0; f < got[i].size(); ++f) {
                ok = ok && (got[i][f] == before[i][f] || got[i][f] == after[i][f]);
            }
        }
        if (!ok) return "record " + std::to_string(i + 1) + " is neither old nor new";
    }
    return {};
}

struct WritePath {
    const char* name;
    // Makes the table in dir; no cuts.
    std::function<void(CODE4&, const std::string& dir)> setUp;
    // The write path, with the cuts installed.
    std::function<void(CODE4&, const std::string& dir)> run;
    // The independent checkers run after every cut, not only after the last.
    bool checkEveryCut = false;
};

std::string longName(int i) {
    char text[64];
    std::snprintf(text, sizeof text, "%c%02d-%s", 'a' + (i * 7) % 26, i,
                  "a key long enough to fill leaves in a few records");
    return text;
}

void createPeople(CODE4& cb, const std::string& dir, int count, bool memo) {
    Field4info fields(cb);
    fields.add("NAME", 'C', 60);
    fields.add("N", 'N', 6);
    if (memo) fields.add("NOTE", 'M', 10);
    Tag4info tags(cb);
    tags.add("NAME", "NAME", ".NOT. DELETED()");
    tags.add("NU", "N", nullptr, 25);
    DATA4* t = d4create(&cb, (dir + "/people").c_str(), fields.fields(), tags.tags());
    ASSERT_NE(t, nullptr);
    for (int i = 1; i <= count; ++i) {
        ASSERT_EQ(d4appendBlank(t), 0);
        f4assign(d4field(t, "NAME"), longName(i).c_str());
        f4assignLong(d4field(t, "N"), i);
        if (memo && i % 2 == 1) {
            std::string note(static_cast<size_t>(40 * i), static_cast<char>('a' + i));
            f4memoAssignN(d4field(t, "NOTE"), note.data(), static_cast<unsigned>(note.size()));
        }
    }
    ASSERT_EQ(d4close(t), 0);
}

DATA4* openPeople(CODE4& cb, const std::string& dir) {
    return d4open(&cb, (dir + "/people").c_str());
}

const WritePath kPaths[] = {
    {"append with page splits",
     [](CODE4& cb, const std::string& dir) { createPeople(cb, dir, 3, false); },
     [](CODE4& cb, const std::string& dir) {
         DATA4* t = openPeople(cb, dir);
         for (int i = 4; i <= 14 && t != nullptr; ++i) {
             if (d4appendBlank(t) != 0) break;
             f4assign(d4field(t, "NAME"), longName(i).c_str());
             f4assignLong(d4field(t, "N"), i);
         }
     }},
    {"changing keys", [](CODE4& cb, const std::string& dir) { createPeople(cb, dir, 8, false); },
     [](CODE4& cb, const std::string& dir) {
         DATA4* t = openPeople(cb, dir);
         for (int rc = t ? d4top(t) : -1; rc == 0; rc = d4skip(t, 1)) {
             f4assign(d4field(t, "NAME"), longName(40 - d4recNoLow(t)).c_str());
             f4assignLong(d4field(t, "N"), d4recNoLow(t) % 5);
         }
     }},
    {"deleting and recalling",
     [](CODE4& cb, const std::string& dir) {
         createPeople(cb, dir, 10, false);
         DATA4* t = openPeople(cb, dir);
         ASSERT_EQ(d4goLow2(t, 2, 1, 0), 0);
         d4delete(t);
         ASSERT_EQ(d4close(t), 0);
     },
     [](CODE4& cb, const std::string& dir) {
         DATA4* t = openPeople(cb, dir);
         for (int rc = t ? d4top(t) : -1; rc == 0; rc = d4skip(t, 1)) {
             if (d4recNoLow(t) % 3 == 1) d4delete(t);
             if (d4recNoLow(t) == 2) d4recall(t);
         }
     }},
    {"memo writes and block reuse",
     [](CODE4& cb, const std::string& dir) { createPeople(cb, dir, 6, true); },
     [](CODE4& cb, const std::string& dir) {
         DATA4* t = openPeople(cb, dir);
         for (int rc = t ? d4top(t) : -1; rc == 0; rc = d4skip(t, 1)) {
             // Shorter (blocks reused), longer (new blocks) and new memos, and emptied ones.
             const long n = d4recNoLow(t);
             std::string note =
                 n == 5 ? "" : std::string(static_cast<size_t>(n % 2 ? 20 : 300), 'z');
             f4memoAssignN(d4field(t, "NOTE"), note.data(), static_cast<unsigned>(note.size()));
             f4assignLong(d4field(t, "N"), 100 + n);
         }
     },
     true},
    {"rebuild with a new field",
     [](CODE4& cb, const std::string& dir) { createPeople(cb, dir, 5, true); },
     [](CODE4& cb, const std::string& dir) {
         DATA4* old = d4openRebuild(&cb, (dir + "/people").c_str(), 1000);
         if (old == nullptr) return;
         Field4info fields(cb);
         fields.add("NAME", 'C', 60);
         fields.add("NOTE", 'M', 10);
         fields.add("EXTRA", 'C', 4);
         const std::string temp = dir + "/.people~new";
         DATA4* t = d4create(&cb, temp.c_str(), fields.fields(), nullptr);
         for (int rc = t ? d4top(old) : -1; rc == 0; rc = d4skip(old, 1)) {
             if (d4appendBlank(t) != 0) return;
             f4assignField(d4field(t, "NAME"), d4field(old, "NAME"));
             FIELD4* note = d4field(old, "NOTE");
             f4memoAssignN(d4field(t, "NOTE"), f4memoPtr(note), f4memoLen(note));
             f4assign(d4field(t, "EXTRA"), "new");
         }
         if (t == nullptr || d4close(t) != 0) return;
         (void)code4replaceTable(&cb, old, temp.c_str(), (dir + "/people").c_str());
     }},
};

class CrashCutTest : public XbaseTest, public ::testing::WithParamInterface<size_t> {
protected:
    // Runs the path in a child process; gives its step count.
    long runChild(const WritePath& path, const std::string& dir, long limit, Cut cut) {
        int counted[2];
        EXPECT_EQ(::pipe(counted), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(counted[0]);
            StepCounter counter;
            counter.limit = limit;
            counter.cut = cut;
            CODE4 cb;
            code4initLow(&cb, nullptr, 0, 0);
            setError4hook([](CODE4*, int, long, const char*, const char*, const char*) {});
            installCuts(cb, counter);
            path.run(cb, dir);
            code4initUndo(&cb);
            (void)!::write(counted[1], &counter.steps, sizeof counter.steps);
            ::_exit(0);
        }
        ::close(counted[1]);
        long steps = -1;
        if (::read(counted[0], &steps, sizeof steps) != sizeof steps) steps = -1;
        ::close(counted[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        return steps;
    }

    std::vector<Record> table(const std::string& dir) {
        std::string error;
        std::vector<Record> records = readAll(dir + "/people", error);
        EXPECT_EQ(error, "");
        return records;
    }
};

TEST_P(CrashCutTest, EveryCutLeavesASoundTableOfOldOrNewRecords) {
    const WritePath& path = kPaths[GetParam()];
    const std::string base = dir_.string();
    const std::string made = base + "/made";
    fs::create_directory(made);
    path.setUp(cb_, made);
    auto fresh = [&](const std::string& name) {
        const std::string dir = base + "/" + name;
        fs::copy(made, dir);
        return dir;
    };
    const std::string whole = fresh("whole");
    const std::vector<Record> before = table(whole);
    const long steps = runChild(path, whole, -1, Cut::kKill);
    const std::vector<Record> after = table(whole);
    ASSERT_GT(steps, 0);
    ASSERT_NE(before, after);
    Record blank{" "};
    for (size_t f = 1; f < after.front().size(); ++f) {
        blank.push_back(after.front()[f].substr(0, after.front()[f].find('=') + 1));
    }
    blank.resize(after.front().size());
    const bool checkers = independentCheckersInstalled();
    std::string summary;
    for (Cut cut : {Cut::kKill, Cut::kFail}) {
        Tally tally;
        for (long n = 0; n < steps; ++n) {
            const std::string dir =
                fresh("cut" + std::to_string(n) + (cut == Cut::kKill ? "k" : "f"));
            runChild(path, dir, n, cut);
            SCOPED_TRACE(std::string(path.name) + (cut == Cut::kKill ? ", killed" : ", failing") +
                         " after step " + std::to_string(n) + " of " + std::to_string(steps));
            tally.repaired += leftForTheNextOpen(dir) ? 1 : 0;
            std::string error;
            const std::vector<Record> got = readAll(dir + "/people", error);
            ASSERT_EQ(error, "");
            ++(got == before ? tally.old : got == after ? tally.whole : tally.mixed);
            // The blank record of an append names the fields of the table it went into.
            EXPECT_EQ(oldOrNew(before, after, got, blank), "");
            std::string output;
            EXPECT_EQ(xbcheck(dir + "/people", output), 0) << output;
            if (checkers && (path.checkEveryCut || n == steps - 1)) {
                EXPECT_EQ(independentChecks(dir + "/people"), "");
            }
            fs::remove_all(dir);
        }
        summary += std::string(cut == Cut::kKill ? "; killed: " : "; failing: ") + tally.text();
    }
    std::printf("%s: %ld steps cut%s\n", path.name, steps, summary.c_str());
    if (!checkers) GTEST_SKIP() << "every cut passed; /usr/bin/python3 with dbfread is missing";
}

INSTANTIATE_TEST_SUITE_P(WritePaths, CrashCutTest, ::testing::Range<size_t>(0, std::size(kPaths)));

}  // namespace
}  // namespace xbase::test
