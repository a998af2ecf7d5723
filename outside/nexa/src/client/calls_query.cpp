// Object queries, answered by the server or, for an application without one, from its DO file.
#include <cstring>

#include "client/session.h"

using nexa::ByteReader;
using nexa::Op;
using nexa::Request;
using nexa::Session;
using nexa::TextField;

namespace {

// Shared tail for every query that answers with one TFVAL. A null output is caught before the
// request is sent, and out is written only when the reply parses exactly.
int QueryPair(Request& request, TFVAL* out) {
    if (!out) return NEXA_ERR_ARGUMENT;
    std::vector<uint8_t> body;
    int32_t result = Session::Instance().Call(request, &body);
    if (result != 0) return result;
    ByteReader in(body);
    TFVAL pair = nexa::GetPair(in);
    if (!in.AtEnd()) return NEXA_ERR_PROTOCOL;
    *out = pair;
    return 0;
}

int ObjInfo(OBJNUM obj, nexa::ObjInfoField which, TFVAL* out) {
    // The session's own object check runs first, and any nonzero verdict is returned without a
    // server call.
    int32_t known = Session::Instance().CheckObject(obj);
    if (known != 0) return known;
    Request request(Op::kGetObjInfo);
    request.Body().U16(obj);
    request.Body().U8(static_cast<uint8_t>(which));
    return QueryPair(request, out);
}

// The reply text is capped at NEXA_MAX_TEXT, which keeps the copy into szText within bounds.
// Unlike CopyText, the tag here comes from the server.
int GetText(OBJNUM obj, TextField field, TFTEXT* out) {
    if (!out) return NEXA_ERR_ARGUMENT;
    int32_t known = Session::Instance().CheckObject(obj);
    if (known != 0) return known;
    Request request(Op::kGetText);
    request.Body().U16(obj);
    request.Body().U8(static_cast<uint8_t>(field));
    std::vector<uint8_t> body;
    int32_t result = Session::Instance().Call(request, &body);
    if (result != 0) return result;
    ByteReader in(body);
    uint32_t tag = in.U32();
    std::string text = in.Text(NEXA_MAX_TEXT);
    if (!in.AtEnd()) return NEXA_ERR_PROTOCOL;
    out->ulTag = tag;
    std::memcpy(out->szText, text.data(), text.size());
    out->szText[text.size()] = '\0';
    return 0;
}

}  // namespace

extern "C" {

// The value record is parsed into a local first, so pfvValue is left untouched on a protocol
// error.
int DoGetValue(OBJNUM obj, FVAL* pfvValue) {
    if (!pfvValue) return NEXA_ERR_ARGUMENT;
    int32_t known = Session::Instance().CheckObject(obj);
    if (known != 0) return known;
    Request request(Op::kGetValue);
    request.Body().U16(obj);
    std::vector<uint8_t> body;
    int32_t result = Session::Instance().Call(request, &body);
    if (result != 0) return result;
    ByteReader in(body);
    FVAL record = nexa::GetRecord(in);
    if (!in.AtEnd()) return NEXA_ERR_PROTOCOL;
    *pfvValue = record;
    return 0;
}

int DoGetStatus(OBJNUM obj, TFVAL* ptfStatus) {
    int32_t known = Session::Instance().CheckObject(obj);
    if (known != 0) return known;
    Request request(Op::kGetStatus);
    request.Body().U16(obj);
    return QueryPair(request, ptfStatus);
}

int DoGetObjNum(const char* pszPointId, TFVAL* ptfNumber) {
    if (!pszPointId || !ptfNumber) return NEXA_ERR_ARGUMENT;
    // strnlen scans at most one byte past the limit, so an overlong id is detected without reading
    // further. An empty or overlong id reports NEXA_ERR_NO_OBJECT rather than an argument error.
    size_t length = strnlen(pszPointId, nexa::kMaxPointIdLength + 1);
    if (length == 0 || length > nexa::kMaxPointIdLength) return NEXA_ERR_NO_OBJECT;
    Request request(Op::kGetObjNum);
    request.Body().Text(std::string_view(pszPointId, length));
    return QueryPair(request, ptfNumber);
}

// Returns 0 on any failure, so a failure cannot be told apart from an object numbered 0.
OBJNUM DoGetObjNumHelper(const char* pszPointId) {
    TFVAL number{};
    if (DoGetObjNum(pszPointId, &number) != 0) return 0;
    return static_cast<OBJNUM>(number.ulData);
}

// The three object-info calls differ only in the field byte sent to the server.
int DoGetObjTyp(OBJNUM obj, TFVAL* ptfType) {
    return ObjInfo(obj, nexa::ObjInfoField::kType, ptfType);
}
int DoIsRefObj(OBJNUM obj, TFVAL* ptfIsRef) {
    return ObjInfo(obj, nexa::ObjInfoField::kIsRef, ptfIsRef);
}
int DoGetStationId(OBJNUM obj, TFVAL* ptfStation) {
    return ObjInfo(obj, nexa::ObjInfoField::kStation, ptfStation);
}

// The five text getters differ only in which text field the server is asked for.
int DoGetPoValAdr(OBJNUM obj, TFTEXT* ptx) { return GetText(obj, TextField::kPoValAdr, ptx); }
int DoGetPointId(OBJNUM obj, TFTEXT* ptx) { return GetText(obj, TextField::kPointId, ptx); }
int DoGetDescr(OBJNUM obj, TFTEXT* ptx) { return GetText(obj, TextField::kDescr, ptx); }
int DoGetTechId(OBJNUM obj, TFTEXT* ptx) { return GetText(obj, TextField::kTechId, ptx); }
int DoGetStationDescr(OBJNUM obj, TFTEXT* ptx) {
    return GetText(obj, TextField::kStationDescr, ptx);
}

// A null ptfResult is caught by QueryPair before anything is sent. Both input pairs go into the
// body in order: object, then attribute.
int DoGetAttribute(const TFVAL* ptfObject, const TFVAL* ptfAttribute, TFVAL* ptfResult) {
    if (!ptfObject || !ptfAttribute) return NEXA_ERR_ARGUMENT;
    Request request(Op::kGetAttribute);
    nexa::PutPair(request.Body(), *ptfObject);
    nexa::PutPair(request.Body(), *ptfAttribute);
    return QueryPair(request, ptfResult);
}

}  // extern "C"
