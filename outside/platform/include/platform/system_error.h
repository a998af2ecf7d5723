// The calling thread's last system error (errno) and its text.
#pragma once

#include <optional>
#include <string>

namespace plat {

int GetLastError();
void SetLastError(int nError);

// The system's text for an error code ("No such file or directory"), untranslated, or nothing
// when the system does not know the code. Thread-safe; errno is kept.
std::optional<std::string> SystemErrorText(int nError);

}  // namespace plat
