// Reading a whole file and replacing one so that a crash leaves either the old or the new text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The file's bytes; "" for a file that does not exist; nothing (errno set) when it exists but
// cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Writes the bytes to a new file beside the target (the target of a symbolic link), flushes it
// to disk and renames it over the target. The target's permission bits are kept; a new file gets
// 0666 less the umask. False (errno set) when any step fails; the target is then unchanged.
bool ReplaceFile(const std::filesystem::path& file, std::string_view svBytes);

}  // namespace plat
