// Where the engine's inner layers report errors; the context turns a report into its error code
// and a call of the error hook.
#pragma once

#include <string_view>

namespace xbase {

class ErrorSink {
public:
    virtual ~ErrorSink() = default;
    // Records the error and gives its code back, so callers can write `return report(...)`.
    virtual int report(int code, std::string_view text1, std::string_view text2 = {},
                       std::string_view text3 = {}) = 0;
};

}  // namespace xbase
