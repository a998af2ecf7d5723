// The process-data server's object properties as Sampex reads them. Every call needs an attached
// application; an object the server does not know gives nothing (or false).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace serverqueries {

inline constexpr const char* kApplicationName = "SAMPEX";
inline constexpr const char* kCursorName = "TempSd";
inline constexpr uint32_t kAttributeRecorded = 159;

// The object's type; nothing when the object does not exist.
std::optional<uint32_t> ObjectType(uint16_t usObjNo);
// The point id, when the call succeeds with a text (tag kind 2 or 4).
std::optional<std::string> PointId(uint16_t usObjNo);
// The description; empty when the call fails.
std::string Description(uint16_t usObjNo);
// Technology group and station description, when the call succeeds with a text.
std::optional<std::string> TechId(uint16_t usObjNo);
std::optional<std::string> StationDescription(uint16_t usObjNo);
// The object carries the "recorded" attribute (159).
bool IsRecorded(uint16_t usObjNo);
// The object is a reference object.
bool IsReferenceObject(uint16_t usObjNo);
// The names of the data sections, in the server's order (a directory cursor).
std::vector<std::string> SectionNames();
// The point ids of the members of one data section (a member cursor, ids compared exactly).
std::vector<std::string> SectionMembers(const std::string& strSection);

}  // namespace serverqueries
