// The shared fixture of the engine's tests.
#include "xbase_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace xbase::test {
namespace {

// Points at the store that captureHook fills; it is null outside SetUp and TearDown, so reports
// made then are dropped.
std::vector<Reported>* gErrors = nullptr;

// Joins the non-null texts with '|', so s1 "a", s2 null and s3 "b" give "a|b"; the long argument
// is not kept.
void captureHook(CODE4*, int code, long, const char* s1, const char* s2, const char* s3) {
    if (gErrors == nullptr) return;
    std::string text;
    for (const char* s : {s1, s2, s3}) {
        if (s != nullptr) text += (text.empty() ? "" : "|") + std::string(s);
    }
    gErrors->push_back({code, text});
}

// The one store of captured reports; SetUp clears it and takeErrors swaps it out.
std::vector<Reported> gCaptured;

}  // namespace

void XbaseTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The suite name, test name and process id keep concurrent tests and processes apart;
    // remove_all clears whatever a run with the same id left.
    dir_ = std::filesystem::temp_directory_path() /
           ("xbase_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    gCaptured.clear();
    gErrors = &gCaptured;
    // The hook is installed before code4initLow, so errors reported during initialisation are
    // captured too.
    setError4hook(captureHook);
    ASSERT_EQ(code4initLow(&cb_, nullptr, kApiVersion, sizeof(CODE4)), 0);
}

void XbaseTest::TearDown() {
    // The context is undone while the hook is still installed, and the directory is removed last.
    code4initUndo(&cb_);
    setError4hook(nullptr);
    gErrors = nullptr;
    std::filesystem::remove_all(dir_);
}

DATA4* XbaseTest::create(const std::string& name, const std::vector<std::string>& fields) {
    Field4info info(cb_);
    for (const std::string& definition : fields) {
        std::istringstream in(definition);
        std::string fieldName;
        // Entries that stop early keep these defaults: "D D" gives type D with len 0 and dec 0,
        // while "NAME C 10 0" gives all four.
        char type = 'C';
        int len = 0, dec = 0;
        in >> fieldName >> type >> len >> dec;
        // EXPECT, not ASSERT, so a rejected entry is reported with its text and the remaining
        // fields are still added.
        EXPECT_EQ(info.add(fieldName.c_str(), type, len, dec), 0) << definition;
    }
    return d4create(&cb_, path(name).c_str(), info.fields(), nullptr);
}

std::vector<Reported> XbaseTest::takeErrors() {
    std::vector<Reported> taken;
    // The swap leaves gCaptured empty, so the next call sees only later reports.
    taken.swap(gCaptured);
    return taken;
}

std::string XbaseTest::fieldText(DATA4* data, const char* name) {
    FIELD4* field = d4field(data, name);
    // Reads any field through the memo accessors and gives "<no field>" when the name is unknown.
    return field ? std::string(f4memoPtr(field), f4memoLen(field)) : "<no field>";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string dataDir() { return XBASE_SAMPLES_DIR; }

std::map<std::string, DumpedTag> parseTagDump(std::istream& in) {
    std::map<std::string, DumpedTag> tags;
    std::string line;
    DumpedTag* current = nullptr;
    while (std::getline(in, line)) {
        // Matches the prefix only; substr(6) skips "# tag " and the first word after it is the tag
        // name.
        if (line.rfind("# tag ", 0) == 0) {
            std::istringstream words(line.substr(6));
            std::string name;
            words >> name;
            // A repeated tag name reuses its entry, so its record numbers are appended.
            current = &tags[name];
            current->descending = line.find("DESCENDING") != std::string::npos;
        } else if (current != nullptr && !line.empty()) {
            // Lines before the first header are skipped. The record number is the text after the
            // last tab, or the whole line when there is no tab; std::stol throws when that is not
            // a number.
            current->recNos.push_back(std::stol(line.substr(line.rfind('\t') + 1)));
        }
    }
    return tags;
}

}  // namespace xbase::test
