// The small table that the index and expression fuzz entries read: a fixed set of fields of every
// key type and records made from a counter, created once per process in a private folder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz_work_dir.h"
#include "xbase/xbase_api.h"

namespace fuzztable {

namespace fs = std::filesystem;

inline void QuietHook(CODE4*, int, long, const char*, const char*, const char*) {}

// A private folder, removed when the process ends.
using WorkDir = FuzzWorkDir;

constexpr int kRecords = 40;

// Creates <dir>/t.dbf with kRecords records; false when the engine refuses.
inline bool CreateTable(const fs::path& dir) {
    static const FIELD4INFO kFields[] = {
        {"NAME", 'C', 10, 0, 0}, {"QTY", 'N', 7, 2, 0},   {"WHEN", 'D', 8, 0, 0},
        {"OK", 'L', 1, 0, 0},    {"NOTE", 'M', 10, 0, 0}, {nullptr, 0, 0, 0, 0},
    };
    CODE4 cb;
    code4initLow(&cb, nullptr, 0, 0);
    cb.safety = 0;
    bool bMade = false;
    if (DATA4* t = d4create(&cb, (dir / "t").c_str(), kFields, nullptr)) {
        bMade = true;
        for (int n = 0; n < kRecords && bMade; ++n) {
            bMade = d4appendBlank(t) == 0;
            char achName[16];
            std::snprintf(achName, sizeof achName, "%c%c%d", 'A' + n % 26, 'z' - n % 7, n % 5);
            char achWhen[16];
            std::snprintf(achWhen, sizeof achWhen, "20%02d%02d%02d", n % 30, n % 12 + 1,
                          n % 28 + 1);
            f4assign(d4field(t, "NAME"), achName);
            f4assignDouble(d4field(t, "QTY"), (n * 37 % 101) / 4.0 - 10);
            f4assign(d4field(t, "WHEN"), n % 9 == 0 ? "" : achWhen);
            f4assign(d4field(t, "OK"), n % 3 == 0 ? "T" : "F");
            f4memoAssignN(d4field(t, "NOTE"), achName, n % 4);
            if (n % 7 == 0) d4delete(t);
        }
        bMade = d4close(t) == 0 && bMade;
    }
    code4initUndo(&cb);
    return bMade;
}

}  // namespace fuzztable
