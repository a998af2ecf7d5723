// Reading a DO file (format: the module's README). A malformed file is refused as a whole with
// the first fault: "<file>:<line>: <reason>".
#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>

#include "project/project.h"

namespace nexa {

struct ProjectLoad {
    std::optional<Project> project;
    std::string error;
};

ProjectLoad LoadProject(const std::filesystem::path& file);
ProjectLoad ParseProject(std::istream& in, const std::string& fileName);

}  // namespace nexa
