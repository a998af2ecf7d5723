// The records of a document in the byte form, formatted in one buffer and handed to the document
// writer as raw text in large pieces.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DocumentWriter.h"
#include "xbase/xbase_api.h"

// Fills the "record-list" element between the writer's start and end of it. The text is the one
// the writer writes for the record and field elements with its indentation on (indent text "\t"),
// byte for byte; formatting it here spares the writer's per-element work (an allocation and a
// copy of the name, and the indentation counted along its element stack), which costs more than
// the record itself. Field names and the byte form need no escaping.
class ByteRecordList {
public:
    // The fields of one table, in field order; the list reads them from its current record.
    ByteRecordList(DocumentWriter& writer, const std::vector<FIELD4*>& vecFields);
    ByteRecordList(const ByteRecordList&) = delete;
    ByteRecordList& operator=(const ByteRecordList&) = delete;

    // Appends the table's current record.
    void Add(bool bDeleted);
    // Writes what is still buffered; the writer's end of "record-list" must follow.
    void Finish();

private:
    struct Field {
        FIELD4* pfield;
        std::string_view bytes;  // of the record being added, in the engine's buffers
    };

    // Room for stMore more characters after the used ones.
    char* Room(size_t stMore);
    void Append(std::string_view text);
    void Flush();

    DocumentWriter& _writer;
    std::vector<Field> _vecFields;
    // The markup around the field contents: before the first field, with the record's start tag
    // (plain and deleted), between two fields, after the last one, with the record's end tag.
    std::string _strPlainStart;
    std::string _strDeletedStart;
    std::vector<std::string> _vecBetween;
    std::string _strEnd;
    std::unique_ptr<char[]> _pachText;
    size_t _stCapacity = 0;
    size_t _stUsed = 0;
    bool _bAnyRecord = false;
};
