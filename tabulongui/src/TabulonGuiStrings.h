// The dialog's string resources, by their resource numbers.
#pragma once

inline constexpr int IDS_SELECT_DBF_FILE = 102;
inline constexpr int IDS_SELECT_DIRECTORY = 103;
inline constexpr int IDS_ONLY_DBF_TO_XML = 104;
inline constexpr int IDS_ONLY_DBFXML_TO_DBF = 106;
inline constexpr int IDS_EXT_ALL = 107;
inline constexpr int IDS_EXT_DBF = 108;
inline constexpr int IDS_EXT_DBFXML = 109;
inline constexpr int IDS_FILTER_ALL = 110;
inline constexpr int IDS_FILTER_DBF = 111;
inline constexpr int IDS_FILTER_DBFXML = 112;

// The text of a string resource; "" for a number that has none.
const char* LoadGuiString(int nId);
