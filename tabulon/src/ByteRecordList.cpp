#include "ByteRecordList.h"

#include <algorithm>
#include <cstring>

#include "ByteForm.h"

namespace {

// Large enough that the writer's per-call work vanishes, small enough to stay in the cache.
constexpr size_t kPieceSize = 64 * 1024;

// The writer indents a start tag by one tab per enclosing element: records sit in "table" and
// "record-list", their fields one level deeper. A field's end tag follows its contents.
constexpr std::string_view kRecordStart = "\t\t<record>\n";
constexpr std::string_view kDeletedRecordStart = "\t\t<record deleted=\"1\">\n";
constexpr std::string_view kRecordEnd = "\t\t</record>\n";

std::string FieldStart(const char* pszName) { return std::string("\t\t\t<") + pszName + ">"; }
std::string FieldEnd(const char* pszName) { return std::string("</") + pszName + ">\n"; }

char* Copy(std::string_view text, char* pchOut) {
    std::memcpy(pchOut, text.data(), text.size());
    return pchOut + text.size();
}

}  // namespace

ByteRecordList::ByteRecordList(DocumentWriter& writer, const std::vector<FIELD4*>& vecFields)
    : _writer(writer) {
    // A table has at least one field.
    _strPlainStart = std::string(kRecordStart) + FieldStart(f4name(vecFields.front()));
    _strDeletedStart = std::string(kDeletedRecordStart) + FieldStart(f4name(vecFields.front()));
    for (size_t st = 0; st < vecFields.size(); ++st) {
        _vecFields.push_back(Field{vecFields[st], {}});
        if (st != 0) {
            _vecBetween.push_back(FieldEnd(f4name(vecFields[st - 1])) +
                                  FieldStart(f4name(vecFields[st])));
        }
    }
    _strEnd = FieldEnd(f4name(vecFields.back())) + std::string(kRecordEnd);
}

void ByteRecordList::Add(bool bDeleted) {
    if (!_bAnyRecord) {
        // Raw text after a start tag makes the writer close the tag without ending its line.
        Append("\n");
        _bAnyRecord = true;
    }
    // One reservation for the whole record: the markup and at most three characters per byte.
    size_t stRoom = _strDeletedStart.size() + _strEnd.size();
    for (const std::string& strBetween : _vecBetween) stRoom += strBetween.size();
    for (Field& field : _vecFields) {
        field.bytes = std::string_view(f4memoPtr(field.pfield), f4memoLen(field.pfield));
        stRoom += 3 * field.bytes.size();
    }
    char* pchOut = Copy(bDeleted ? _strDeletedStart : _strPlainStart, Room(stRoom));
    for (size_t st = 0; st < _vecFields.size(); ++st) {
        if (st != 0) pchOut = Copy(_vecBetween[st - 1], pchOut);
        pchOut = QuoteBytesInto(_vecFields[st].bytes, pchOut);
    }
    pchOut = Copy(_strEnd, pchOut);
    _stUsed = static_cast<size_t>(pchOut - _pachText.get());
    if (_stUsed >= kPieceSize) Flush();
}

void ByteRecordList::Finish() {
    // After raw text the writer leaves out the indentation of the end tag that follows.
    if (_bAnyRecord) Append("\t");
    Flush();
}

char* ByteRecordList::Room(size_t stMore) {
    if (_stCapacity - _stUsed < stMore) {
        size_t stCapacity = std::max({kPieceSize * 2, _stCapacity * 2, _stUsed + stMore});
        auto pachText = std::make_unique_for_overwrite<char[]>(stCapacity);
        if (_stUsed != 0) std::memcpy(pachText.get(), _pachText.get(), _stUsed);
        _pachText = std::move(pachText);
        _stCapacity = stCapacity;
    }
    return _pachText.get() + _stUsed;
}

void ByteRecordList::Append(std::string_view text) {
    _stUsed = static_cast<size_t>(Copy(text, Room(text.size())) - _pachText.get());
}

void ByteRecordList::Flush() {
    if (_stUsed == 0) return;
    _writer.Raw(std::string_view(_pachText.get(), _stUsed));
    _stUsed = 0;
}
