// Texts of the access library's results: link status of a confirmation and library error number.
// Both tables are built on first use; the texts are 8-bit (Latin-1) as the driver shows them.
#pragma once

// The text of a link status; null when the status has none.
const char* LinkStatusText(int nStatus);

// The text of an error number of SCP_get_errno; null when the number is not in the table.
const char* LibraryErrorText(int nError);
