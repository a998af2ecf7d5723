// Finding table files whatever the case of their extension.
#include "table_paths.h"

#include <strings.h>

#include <system_error>

namespace xbase {
namespace fs = std::filesystem;

// An exact match wins. Otherwise the directory is scanned for the stem spelt exactly and the
// extension in any case. For example, base "data/ORDERS" with ".fpt" finds "data/ORDERS.FPT", but
// not "data/orders.fpt". A directory error ends the scan with nullopt.
std::optional<fs::path> findCompanion(const fs::path& base, std::string_view ext) {
    fs::path exact = base;
    exact += std::string(ext);
    std::error_code ec;
    if (fs::is_regular_file(exact, ec)) return exact;
    fs::path dir = base.parent_path().empty() ? fs::path(".") : base.parent_path();
    std::string stem = base.filename().string();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Checking the length first makes strcasecmp compare exactly the extension part of the
        // name.
        if (name.size() != stem.size() + ext.size() || name.compare(0, stem.size(), stem) != 0) {
            continue;
        }
        if (strcasecmp(name.c_str() + stem.size(), std::string(ext).c_str()) == 0 &&
            it->is_regular_file(ec)) {
            return base.parent_path() / name;
        }
    }
    return std::nullopt;
}

// A given extension is tried as the data file's own name first. If that fails, the whole path is
// taken as a base for ".dbf".
std::optional<TablePaths> findTable(std::string_view path) {
    fs::path given(path);
    if (given.has_extension()) {
        fs::path base = given;
        base.replace_extension();
        if (auto found = findCompanion(base, given.extension().string())) {
            return TablePaths{*found, base};
        }
    }
    // "NAME.V2" may be a table named NAME.V2 without its extension.
    if (auto found = findCompanion(given, ".dbf")) return TablePaths{*found, given};
    return std::nullopt;
}

TablePaths newTable(std::string_view path) {
    fs::path given(path);
    // Only an extension of a dot plus three characters names the data file itself. "sales.DAT"
    // gives dbf "sales.DAT" and base "sales", while "sales.v2" gives "sales.v2.dbf" with base
    // "sales.v2".
    if (given.extension().string().size() == 4) {
        fs::path base = given;
        base.replace_extension();
        return {given, base};
    }
    fs::path dbf = given;
    dbf += ".dbf";
    return {dbf, given};
}

}  // namespace xbase
