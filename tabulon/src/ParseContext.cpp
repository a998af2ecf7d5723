// The state machine of reading a document back, and the SAX callbacks that drive it.
#include "ParseContext.h"

#include <libxml/SAX2.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "ByteForm.h"

namespace {

// A longer name is cut to its first 10 characters when the field list is read, before the table is
// created.
constexpr size_t kFieldNameMax = 10;

// Every callback's user data is the ParseContext passed to the parser, so the cast holds for all
// of them.
ParseContext& Of(void* pv) { return *static_cast<ParseContext*>(pv); }

std::string_view View(const xmlChar* pch) { return reinterpret_cast<const char*>(pch); }

// Nothing may unwind through the parser's C frames: whatever escapes a callback stops the parse.
template <typename Action>
void Guarded(void* pv, Action action) {
    try {
        action(Of(pv));
    } catch (...) {
        Of(pv).ParserError("out of memory", 0);
    }
}

void OnStartElement(void* pv, const xmlChar* pchName, const xmlChar*, const xmlChar*, int,
                    const xmlChar**, int cAttributes, int, const xmlChar** apchAttributes) {
    // Attributes come as (name, prefix, URI, value, end of value) each.
    bool bDeleted = false;
    // Each attribute takes five pointers, so attribute n starts at index 5 * n.
    for (int n = 0; n < cAttributes; ++n) {
        const xmlChar** apch = apchAttributes + 5 * n;
        // The value is not NUL-terminated; its length is the distance to the end pointer, so
        // deleted="1" gives a view of one byte.
        std::string_view value(reinterpret_cast<const char*>(apch[3]),
                               static_cast<size_t>(apch[4] - apch[3]));
        if (View(apch[0]) == "deleted" && value == "1") bDeleted = true;
    }
    // Only the local name is passed on, so a prefixed element counts under its local name.
    Guarded(pv, [&](ParseContext& context) { context.StartElement(View(pchName), bDeleted); });
}

void OnEndElement(void* pv, const xmlChar*, const xmlChar*, const xmlChar*) {
    Guarded(pv, [](ParseContext& context) { context.EndElement(); });
}

void OnCharacters(void* pv, const xmlChar* pch, int nLength) {
    Guarded(pv, [&](ParseContext& context) {
        context.Characters(reinterpret_cast<const char*>(pch), nLength);
    });
}

// Only the five predefined entities are known; a document cannot make the parser fetch or
// expand anything else.
xmlEntityPtr OnGetEntity(void*, const xmlChar* pchName) { return xmlGetPredefinedEntity(pchName); }

// Warnings fall below XML_ERR_ERROR and are dropped; only errors and fatal errors are recorded.
void OnError(void* pv, xmlErrorPtr perror) {
    if (perror == nullptr || perror->level < XML_ERR_ERROR) return;
    Of(pv).ParserError(perror->message != nullptr ? perror->message : "unknown error",
                       perror->line);
}

// Field names are ASCII letters, digits and "_"; the engine matches them without regard to case.
bool SameFieldName(std::string_view name, std::string_view other) {
    auto upper = [](char ch) {
        return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    };
    // An exact match is taken first; otherwise the lengths must agree and letters are folded to
    // upper case, so "Name" matches "NAME" but not "NAMES".
    if (name == other) return true;
    return name.size() == other.size() &&
           std::equal(name.begin(), name.end(), other.begin(),
                      [&](char ch, char chOther) { return upper(ch) == upper(chOther); });
}

// The text must start with digits; text that does not, or a number above 65535, leaves the result
// at 0, so "12" gives 12 and "70000" gives 0.
unsigned short ParseNumber(const std::string& strText) {
    unsigned short us = 0;
    std::from_chars(strText.data(), strText.data() + strText.size(), us);
    return us;
}

}  // namespace

ParseContext::ParseContext(CODE4& code, const char* pszCreatePath, const char* pszTableName,
                           bool bPreserveDeleted)
    : _code(code),
      _strCreatePath(pszCreatePath),
      _strTableName(pszTableName),
      _bPreserveDeleted(bPreserveDeleted) {}

xmlSAXHandler ParseContext::MakeSaxHandler() {
    xmlSAXHandler sax;
    // Zeroing leaves every callback not set here null, so libxml2 does nothing for those events.
    std::memset(&sax, 0, sizeof sax);
    // The SAX2 marker makes libxml2 call the namespace-aware startElementNs and endElementNs
    // instead of the older element callbacks.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = OnStartElement;
    sax.endElementNs = OnEndElement;
    sax.characters = OnCharacters;
    // Whitespace the parser calls ignorable goes to the same place as other text, so blanks inside
    // a value are kept.
    sax.ignorableWhitespace = OnCharacters;
    sax.getEntity = OnGetEntity;
    sax.serror = OnError;
    return sax;
}

void ParseContext::StartElement(std::string_view name, bool bDeleted) {
    // Each accepted element returns with its new state; anything that breaks out of the switch is
    // skipped with all it contains.
    switch (_nState) {
        case kStart:
            if (name == "table") return void(_nState = kTable);
            break;
        case kTable:
            // A second field-list after the table exists is skipped, so the table is created once.
            if (name == "field-list" && _table.Get() == nullptr) {
                _vecFields.clear();
                return void(_nState = kFieldList);
            }
            if (name == "record-list") {
                if (_table.Get() == nullptr)
                    return Fail("the record-list comes before the field-list");
                return void(_nState = kRecordList);
            }
            break;
        case kFieldList:
            if (name == "field") {
                _field = FieldSpec{};
                return void(_nState = kField);
            }
            break;
        case kField: {
            constexpr std::string_view kItems[] = {"name", "type", "len", "dec"};
            auto pitem = std::find(std::begin(kItems), std::end(kItems), name);
            if (pitem != std::end(kItems)) {
                _strText.clear();
                // The items follow the order of kName, kType, kLen and kDec, so the index is added
                // to kName: "len" is index 2 and gives kLen.
                return void(_nState = static_cast<State>(kName + (pitem - std::begin(kItems))));
            }
            break;
        }
        case kRecordList:
            if (name == "record") return StartRecord(bDeleted);
            break;
        case kRecord:
            // Inside a record, every child element is a value whose element name is the field
            // name.
            return StartFieldValue(name);
        case kSkipping:
            // Nested elements only deepen the count; the state to return to stays as Skip saved
            // it.
            return void(++_nSkipDepth);
        default:
            break;
    }
    Skip();
}

void ParseContext::EndElement() {
    switch (_nState) {
        case kTable:
            // The end of the table element closes the table, which writes the last record.
            CloseTable();
            _nState = kDone;
            break;
        case kFieldList:
            // The table is created from the collected specifications when the field list closes,
            // before any record-list can be accepted.
            CreateTable();
            _nState = kTable;
            break;
        case kField:
            _vecFields.push_back(_field);
            _nState = kFieldList;
            break;
        case kName:
            // The collected text of each item is parsed only when its element ends, because it may
            // come in several pieces.
            _field.strName = _strText.substr(0, kFieldNameMax);
            _nState = kField;
            break;
        case kType:
            _field.chType = _strText.empty() ? '\0' : _strText[0];
            _nState = kField;
            break;
        case kLen:
            _field.usLen = ParseNumber(_strText);
            _nState = kField;
            break;
        case kDec:
            _field.usDec = ParseNumber(_strText);
            _nState = kField;
            break;
        case kRecordList:
            _nState = kTable;
            break;
        case kRecord:
            EndRecord();
            _nState = kRecordList;
            break;
        case kFieldValue:
            StoreFieldValue();
            _nState = kRecord;
            break;
        case kSkipping:
            // For a skipped <x><y/></x> the depth runs 1, 2, 1, 0, and at 0 the saved state comes
            // back.
            if (--_nSkipDepth == 0) _nState = _nReturnState;
            break;
        default:
            break;
    }
}

void ParseContext::Characters(const char* pch, int nLength) {
    // Text elsewhere, such as the whitespace between elements, is dropped.
    if ((_nState >= kName && _nState <= kDec) || _nState == kFieldValue) {
        _strText.append(pch, static_cast<size_t>(nLength));
    }
}

void ParseContext::ParserError(const char* pszMessage, int nLine) {
    // Only the first error is kept; later ones, often caused by the first, do not overwrite it.
    if (!_strError.empty()) return;
    _strError = pszMessage;
    while (!_strError.empty() && _strError.back() == '\n') _strError.pop_back();
    _nErrorLine = nLine;
}

void ParseContext::Skip() {
    // The current state is saved so parsing goes on where the skipped element began.
    _nReturnState = _nState;
    _nState = kSkipping;
    _nSkipDepth = 1;
}

void ParseContext::StartRecord(bool bDeleted) {
    if (bDeleted && !_bPreserveDeleted) return Skip();
    // The record is appended blank and values are written into it; fields with no value stay
    // blank.
    if (d4appendBlank(_table.Get()) != 0) {
        return Fail("cannot append a record to DBF file '" + _strTableName + "'");
    }
    _bDeleted = bDeleted;
    // The search for the first value's field starts at field 0.
    _stNextField = 0;
    _nState = kRecord;
}

FIELD4* ParseContext::FindField(std::string_view name) {
    // Values come in field order, so the next field is nearly always the one.
    size_t stField = _stNextField;
    // With fields A, B and C and values in the order A, C, the lookup for C misses at B, finds C
    // by search at 2 and makes 3 the next hint, which forces a search next time.
    if (stField >= _vecTableFields.size() ||
        !SameFieldName(_vecTableFields[stField].strName, name)) {
        auto it = std::find_if(
            _vecTableFields.begin(), _vecTableFields.end(),
            [&](const TableField& field) { return SameFieldName(field.strName, name); });
        // An unknown name leaves the hint unchanged.
        if (it == _vecTableFields.end()) return nullptr;
        stField = static_cast<size_t>(it - _vecTableFields.begin());
    }
    _stNextField = stField + 1;
    return _vecTableFields[stField].pfield;
}

void ParseContext::StartFieldValue(std::string_view name) {
    _pfield = FindField(name);
    if (_pfield == nullptr) {
        std::string strName(name);
        // Each unknown name is reported once for the whole document, however many records carry
        // it.
        if (std::find(_vecUnknownFields.begin(), _vecUnknownFields.end(), strName) ==
            _vecUnknownFields.end()) {
            std::printf("'%s' is not a field of the table, skipped\n", strName.c_str());
            _vecUnknownFields.push_back(strName);
        }
        // The element and its content are skipped; the record keeps that field blank or as the
        // engine set it.
        return Skip();
    }
    _strText.clear();
    _nState = kFieldValue;
}

void ParseContext::StoreFieldValue() {
    // The collected text passes through UnquoteBytes before it reaches the table.
    std::string_view bytes = UnquoteBytes(_strText);
    // Memo fields take the value at its full length; other fields are written into the record
    // buffer directly.
    if (f4type(_pfield) == 'M') {
        if (f4memoAssignN(_pfield, bytes.data(), static_cast<unsigned>(bytes.size())) < 0) {
            Fail("cannot write a memo of DBF file '" + _strTableName + "'");
        }
    } else {
        // A shorter value keeps the blanks of the blank record after it.
        std::memcpy(f4ptr(_pfield), bytes.data(), std::min<size_t>(bytes.size(), f4len(_pfield)));
        f4memoChanged(_pfield);
    }
    _strText.clear();
}

void ParseContext::EndRecord() {
    // The delete mark is set after all values, on the record appended last.
    if (_bDeleted && _bPreserveDeleted) d4delete(_table.Get());
    _bDeleted = false;
}

void ParseContext::CreateTable() {
    // The array ends with an entry whose name is null, which marks its end for d4create.
    std::vector<FIELD4INFO> vecInfos;
    for (const FieldSpec& field : _vecFields) {
        // The name pointers point into _vecFields, which is not changed until d4create has
        // returned.
        vecInfos.push_back(
            FIELD4INFO{field.strName.c_str(), field.chType, field.usLen, field.usDec, 0});
    }
    vecInfos.push_back(FIELD4INFO{nullptr, 0, 0, 0, 0});
    // The new table is the converter's alone until it is complete: exclusive use lets the
    // engine write appended records in blocks. The context's own settings hold for its other
    // tables.
    const int nAccessMode = _code.accessMode;
    // Both settings are restored right after d4create, whether or not it succeeds.
    const int nSafety = _code.safety;
    _code.accessMode = xbase::kAccessExclusive;
    _code.safety = 0;
    _table.Reset(d4create(&_code, _strCreatePath.c_str(), vecInfos.data(), nullptr));
    _code.accessMode = nAccessMode;
    _code.safety = nSafety;
    if (_table.Get() == nullptr) return Fail("cannot create DBF file '" + _strTableName + "'");
    // Field numbers start at 1; the names are taken as the table reports them, and FindField
    // matches values against these.
    for (short j = 1; j <= d4numFields(_table.Get()); ++j) {
        FIELD4* pfield = d4fieldJ(_table.Get(), j);
        _vecTableFields.push_back(TableField{f4name(pfield), pfield});
    }
}

void ParseContext::CloseTable() {
    // A failed close is reported as an error, because it is where the final writes happen.
    if (_table.Close() < 0) Fail("error writing DBF file '" + _strTableName + "'");
}

void ParseContext::Fail(const std::string& strError) {
    // The line is where the parser stands when the failure happens; stopping the parser ends the
    // callbacks.
    ParserError(strError.c_str(), _pparser != nullptr ? xmlSAX2GetLineNumber(_pparser) : 0);
    if (_pparser != nullptr) xmlStopParser(_pparser);
}
