/*
 * Maps each resource number in TabulonGuiStrings.h to its fixed English text, so the dialog and
 * its tests can fetch messages, file-dialog filters and extensions by number.
 */
#include "TabulonGuiStrings.h"

const char* LoadGuiString(int nId) {
    switch (nId) {
        case IDS_SELECT_DBF_FILE:
            return "Select DBF File ";
        case IDS_SELECT_DIRECTORY:
            return "Select Directory";
        case IDS_ONLY_DBF_TO_XML:
            return "Only files with the extension .DBF can be converted to XML";
        case IDS_ONLY_DBFXML_TO_DBF:
            return "Only files with the extension .DBF.XML can be converted back to DBF";
        case IDS_EXT_ALL:
            return "*";
        case IDS_EXT_DBF:
            return "dbf";
        case IDS_EXT_DBFXML:
            return "dbf.xml";
        case IDS_FILTER_ALL:
            return "All Files (*.*)";
        case IDS_FILTER_DBF:
            return "DBF-Files (*.dbf)";
        case IDS_FILTER_DBFXML:
            return "XML-Files (*.dbf.xml)";
        // A number with no case falls here and gets "". 105 is one example, since no constant uses
        // it.
        default:
            return "";
    }
}
