// The built-in self-test (/test): round trips of a small table through both conversions.
#pragma once

// Runs the cases "PreserveDeleted" and "DiscardDeleted" in TabulonTest/ under the system's
// temporary directory; gives the number of failed cases (0: all passed).
int RunTabulonTest();
