// The server's log: one line per event on standard error, stamped with the UTC time.
#pragma once

#include <string>
#include <string_view>

namespace nexa {

[[gnu::format(printf, 1, 2)]] void Log(const char* format, ...);

// A text from a client as the log may show it: control characters become '?', so that a client
// cannot forge log lines.
std::string Printable(std::string_view text);

}  // namespace nexa
