// The state of one document being read back into a table, fed by libxml2's SAX callbacks.
//
// States: 0 start, 1 in table, 2 in field list, 3 in field, 4-7 in name, type, len, dec, 8 in
// record list, 9 in record, 10 in field value, 11 done, 12 skipping. An element that is not
// expected where it stands is skipped with everything inside it (state 12 counts the depth and
// then returns to the state it left). The table is created when the field list ends and closed
// when the table element ends; a record is written when the next one is appended or the table
// is closed. A record marked deleted is skipped whole unless deleted records are preserved.
//
// Invariant: once an error is recorded the parser is stopped and nothing more is written.
#pragma once

#include <libxml/parser.h>

#include <string>
#include <string_view>
#include <vector>

#include "XbaseContext.h"

class ParseContext {
public:
    // The table is created through code at pszCreatePath (a path without extension is given
    // ".dbf"); pszTableName is the name errors give it. code must outlive the context.
    ParseContext(CODE4& code, const char* pszCreatePath, const char* pszTableName,
                 bool bPreserveDeleted);

    // The SAX handler whose callbacks take a ParseContext as their user data.
    static xmlSAXHandler MakeSaxHandler();

    // The parser to stop when an error makes the rest of the document useless.
    void SetParser(xmlParserCtxtPtr pparser) { _pparser = pparser; }

    bool Done() const { return _nState == kDone; }
    // The first error met (of the table or of the parser); empty when none.
    const std::string& Error() const { return _strError; }
    int ErrorLine() const { return _nErrorLine; }

    void StartElement(std::string_view name, bool bDeleted);
    void EndElement();
    void Characters(const char* pch, int nLength);
    void ParserError(const char* pszMessage, int nLine);

private:
    enum State {
        kStart,
        kTable,
        kFieldList,
        kField,
        kName,
        kType,
        kLen,
        kDec,
        kRecordList,
        kRecord,
        kFieldValue,
        kDone,
        kSkipping
    };
    struct TableField {
        std::string strName;
        FIELD4* pfield;
    };
    struct FieldSpec {
        std::string strName;
        char chType = 0;
        unsigned short usLen = 0;
        unsigned short usDec = 0;
    };

    void Skip();
    void StartRecord(bool bDeleted);
    void StartFieldValue(std::string_view name);
    void EndField();
    void CreateTable();
    void EndRecord();
    void StoreFieldValue();
    void CloseTable();
    void Fail(const std::string& strError);
    FIELD4* FindField(std::string_view name);

    CODE4& _code;
    XbaseTable _table;
    std::string _strCreatePath;
    std::string _strTableName;
    bool _bPreserveDeleted;
    xmlParserCtxtPtr _pparser = nullptr;

    State _nState = kStart;
    State _nReturnState = kStart;
    int _nSkipDepth = 0;
    std::string _strText;  // text of the element being read; keeps its capacity

    std::vector<FieldSpec> _vecFields;
    FieldSpec _field;                         // the field being described
    std::vector<TableField> _vecTableFields;  // of the table, once created
    FIELD4* _pfield = nullptr;                // the field whose value is being read
    size_t _stNextField = 0;                  // where the next value's field is looked for first
    bool _bDeleted = false;
    std::vector<std::string> _vecUnknownFields;  // reported once each

    std::string _strError;
    int _nErrorLine = 0;
};
