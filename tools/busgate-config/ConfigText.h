// The text form of Busgate's configuration record: one "key = value" line per field, which a
// person can read and edit, and from which the record is built again byte for byte.
#pragma once

#include <istream>
#include <string>

#include "BusgateConfig.h"

namespace busgateconfig {

// Every field of the record as text.
std::string ShowConfig(const BusgateConfig& config);

// Builds the record from text. Missing fields are 0; PartnerCount and PlcCount, when given, must
// match the lists. False with "<line>: <reason>" in error for the first fault.
bool ParseConfigText(std::istream& input, BusgateConfig& config, std::string& error);

}  // namespace busgateconfig
