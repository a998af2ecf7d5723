// A context in a fresh temporary directory, with every reported error captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "xbase/xbase_api.h"

namespace xbase::test {

struct Reported {
    int code;
    std::string text;  // the reported texts joined by '|'
};

class XbaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of name in the test's directory.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Creates a table from "NAME T len dec" entries, e.g. {"NAME C 10 0", "AMOUNT N 10 2"}.
    DATA4* create(const std::string& name, const std::vector<std::string>& fields);
    // The reported errors so far, and forgets them.
    std::vector<Reported> takeErrors();
    std::string fieldText(DATA4* data, const char* name);

    CODE4 cb_;
    std::filesystem::path dir_;
};

// Bytes of a file, and writing them back, for tests that damage files.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// The directory holding the checked-in sample tables.
std::string dataDir();

// One tag of a dump in the "# tag NAME ... [DESCENDING ...]" form followed by "key<TAB>recno"
// lines, as the oracle dumps and the reference files list them.
struct DumpedTag {
    bool descending = false;
    std::vector<long> recNos;  // in stored (ascending) order
};
std::map<std::string, DumpedTag> parseTagDump(std::istream& in);

}  // namespace xbase::test
