// Names of the files a conversion writes, and the swap of a rebuilt table for the old one.
#pragma once

#include <filesystem>

#include "kr/KrString.h"
#include "xbase/xbase_api.h"

// The document of a table: "dir/DATA.DBF" gives "dir/DATA.dbf.xml".
KrString DocumentPathForTable(const char* pszDbfPath);

// The table a document restores: its directory, its name without ".dbf.xml" (any case), and
// ".dbf". A name with another ending loses everything from its first dot ("a.xml" gives
// "a.dbf"), so "my.data.dbf.xml" comes back as "my.data.dbf", the table it was written from.
KrString TablePathForDocument(const char* pszXmlPath);

// Where a table is built before it replaces the one at tableBase (a path without extension): a
// hidden name beside it, so that file selection never picks it up.
std::filesystem::path TemporaryTableBase(const std::filesystem::path& tableBase);

// Removes the data and memo files of the table at base (any case of their extensions).
void RemoveTableFiles(const std::filesystem::path& base);

// Opens the table at tableBase (a path without extension) alone for its rebuild: other programs'
// opens wait until the rebuild ends; what rebuilds of it that were killed left (their temporary
// tables, of any process) goes. Null when there is no table yet. Raises "the table is in use
// by another program: <path>; the table was not changed" when others keep it open.
DATA4* HoldTableForRebuild(CODE4& code, const std::filesystem::path& tableBase);

// Puts the table built at tempBase in place of the table at tableBase through the engine, so
// that a crash leaves the old table or the new one: the old index files (".cdx", ".mdx") and
// memo files (".fpt", ".dbt") go, the new data and memo files take the old ones' names, and old
// data files of another extension case go. pheld (from HoldTableForRebuild, may be null) is
// closed. Raises "could not replace <path>" when the engine cannot and "could not delete old
// <kind> file: <path>" when an old file stays.
void ReplaceTable(CODE4& code, DATA4* pheld, const std::filesystem::path& tempBase,
                  const std::filesystem::path& tableBase);
