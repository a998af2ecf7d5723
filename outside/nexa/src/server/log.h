// The server's log: one line per event on standard error, stamped with the UTC time.
#pragma once

namespace nexa {

[[gnu::format(printf, 1, 2)]] void Log(const char* format, ...);

}  // namespace nexa
