// libFuzzer entry point for key and filter expressions over a fixed table (fuzz_table.h). The
// input is "key expression" or "key expression\nfilter expression": both are parsed and evaluated
// on every record, and when they are valid an index with that key and filter is built and walked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_table.h"

namespace {

const fuzztable::fs::path& Dir() {
    static const fuzztable::WorkDir dir("expr_fuzz_");
    return dir.Path();
}

// Parses and evaluates text on every record; false when it is no valid expression.
bool Evaluate(DATA4* t, const std::string& text) {
    EXPR4* expr = expr4parseLow(t, text.c_str(), nullptr);
    if (expr == nullptr) return false;
    for (int rc = d4top(t); rc == 0 && !d4eof(t); rc = d4skip(t, 1)) {
        const char* value = expr4str(expr);
        volatile size_t sink = value != nullptr ? std::string(value).size() : 0;
        (void)sink;
        (void)expr4len(expr);
        (void)expr4type(expr);
    }
    u4freeDefault(expr);
    return true;
}

void BuildIndex(DATA4* t, const std::string& key, const std::string& filter) {
    const TAG4INFO tags[] = {{"FUZZ", key.c_str(), filter.empty() ? nullptr : filter.c_str(), 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    INDEX4* index = i4create(t, (Dir() / "fuzz").c_str(), tags);
    if (index == nullptr) return;
    if (TAG4* tag = d4tag(t, "FUZZ")) {
        d4tagSelect(t, tag);
        for (int rc = d4top(t); rc == 0 && !d4eof(t); rc = d4skip(t, 1)) {
        }
        (void)d4seek(t, "A");  // found or not, the seek only must not break
        d4tagSelect(t, nullptr);
    }
    i4close(index);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setError4hook(fuzztable::QuietHook);
    if (!fuzztable::CreateTable(Dir())) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find('\0') != std::string::npos) return 0;  // C strings end there anyway
    const size_t newline = input.find('\n');
    const std::string key = input.substr(0, newline);
    const std::string filter = newline == std::string::npos ? "" : input.substr(newline + 1);

    CODE4 cb;
    code4initLow(&cb, nullptr, 0, 0);
    cb.autoOpen = 0;
    cb.safety = 0;
    if (DATA4* t = d4open(&cb, (Dir() / "t").c_str())) {
        const bool bKey = Evaluate(t, key);
        const bool bFilter = filter.empty() || Evaluate(t, filter);
        if (bKey && bFilter) BuildIndex(t, key, filter);
    }
    code4initUndo(&cb);
    return 0;
}
