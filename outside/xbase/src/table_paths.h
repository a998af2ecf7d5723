// File names of a table: the API passes paths without extension (or with one); an existing file
// is found whatever the case of its extension, new files get lower-case extensions.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace xbase {

struct TablePaths {
    std::filesystem::path dbf;   // the data file to open or create
    std::filesystem::path base;  // without extension, for the memo and index files
};

// For opening: finds the data file; nullopt when there is none.
std::optional<TablePaths> findTable(std::string_view path);
// For creating: the names of new files.
TablePaths newTable(std::string_view path);
// base + ext when that exists in any case of ext, else nullopt. ext has its dot ("." + "fpt").
std::optional<std::filesystem::path> findCompanion(const std::filesystem::path& base,
                                                   std::string_view ext);

}  // namespace xbase
