// The temporary tables that rebuilds of a table leave beside it when they are killed midway.
#pragma once

#include <filesystem>

// Removes every temporary table of the table at tableBase (its path without extension) that a
// rebuild of it built: the table layer's ".__DBTEMP~<stem>~<pid>-<n>" and Tabulon's
// ".<stem>~tabulon", with a data, memo or index extension in any case, and the replacement intent
// the engine writes under such a name. Those of other tables stay. Only a rebuild that holds the
// table alone may call it, as no other rebuild of the table can be under way then.
void KrpRemoveRebuildLeftovers(const std::filesystem::path& tableBase);
