// The two conversions between a DBF table (with its memo file) and its ".dbf.xml" document.
//
// The document: <table><field-list> one <field> per field with <name>, <type>, <len>, <dec>
// </field-list><record-list> one <record> per record (attribute deleted="1" on a deleted record)
// holding one element per field, named like the field </record-list></table>. Field contents
// are in the byte form (ByteForm.h) or, written with bTrim, trimmed text in UTF-8.
#pragma once

#include "xbase/xbase_api.h"

// Writes the document next to the table ("dir/DATA.DBF" gives "dir/DATA.dbf.xml", an existing
// document is replaced). Deleted records are written only with bPreserveDeleted. Raises
// "cannot open DBF file '<path>'" and the writer's set-up errors; errors of single writes are
// printed and the document goes on.
void DbfToXml(const char* pszDbfPath, bool bPreserveDeleted, bool bTrim);

// Rebuilds the table next to the document (TablePathForDocument) and prints
// "DBF-file = <path>\n". Deleted records keep their mark with bPreserveDeleted and are left out
// without. The table is built under a temporary name and replaces the old data, memo and index
// files only when the whole document was read without error; otherwise the old files stay, no
// part of the new table is left behind and the error (with the document's line for a document
// that is not well-formed) is raised.
void XmlToDbf(const char* pszXmlPath, bool bPreserveDeleted);
// The same through an engine context the caller set up (as XbaseContext does) with the file
// opener and renamer it chose; the tables it opens are closed before it returns.
void XmlToDbf(CODE4& code, const char* pszXmlPath, bool bPreserveDeleted);
