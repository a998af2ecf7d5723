// The event-log file as the tests see it, read and written with the xBase engine alone, beside
// the table class under test.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct StoredField {
    std::string strName;
    char chType;
    unsigned uLen;
    int nDec;
    bool operator==(const StoredField&) const = default;
};

// One record: its deletion mark and the fields by name, as the file holds them (texts without
// trailing blanks, numbers as their field text without leading blanks).
struct StoredRecord {
    bool bDeleted = false;
    std::map<std::string, std::string> fields;
};

struct StoredTable {
    bool bOpened = false;
    std::vector<StoredField> fields;
    std::vector<StoredRecord> records;  // in record-number order
};

// Reads dir/_EVENTLOG; bOpened false when it cannot be opened.
StoredTable ReadEventLogFile(const std::filesystem::path& dir);

// Creates dir/_EVENTLOG (no index) with the fields and records given; a record's fields not named
// stay blank. False when the engine refuses.
bool WriteEventLogFile(const std::filesystem::path& dir, const std::vector<StoredField>& fields,
                       const std::vector<StoredRecord>& records);
