#include "DocumentWriter.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "ConvertInput.h"

namespace {

constexpr char kTextEncoding[] = "ISO-8859-1";

const xmlChar* Xml(const char* psz) { return reinterpret_cast<const xmlChar*>(psz); }

// XML 1.0 allows no control characters but tab, line feed and carriage return, so the others are
// written as in the byte form ("=XX"); reading the document back turns them into the bytes again.
std::string QuoteControlBytes(std::string text) {
    const auto IsForbidden = [](unsigned char ch) {
        return ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r';
    };
    if (std::none_of(text.begin(), text.end(), IsForbidden)) return text;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted;
    quoted.reserve(text.size() + 16);
    for (unsigned char ch : text) {
        if (IsForbidden(ch)) {
            quoted += '=';
            quoted += kHex[ch >> 4];
            quoted += kHex[ch & 0xF];
        } else {
            quoted += static_cast<char>(ch);
        }
    }
    return quoted;
}

}  // namespace

void DocumentWriter::Start(const char* pszName) {
    int rc = xmlTextWriterStartElement(_pwriter, Xml(pszName));
    if (rc < 0) std::printf("Error at xmlTextWriterStartElement '%s': %d\n", pszName, rc);
}

void DocumentWriter::End() {
    int rc = xmlTextWriterEndElement(_pwriter);
    if (rc < 0) std::printf("Error at xmlTextWriterEndElement: %d\n", rc);
}

void DocumentWriter::TextElement(const char* pszName, const char* pszText) {
    std::optional<std::string> converted = ConvertInput(pszText, kTextEncoding);
    const std::string strContent = converted ? QuoteControlBytes(std::move(*converted)) : "";
    if (xmlTextWriterWriteElement(_pwriter, Xml(pszName), Xml(strContent.c_str())) < 0) {
        std::printf("Error at xmlTextWriterWriteElement: %s", pszName);
    }
}

void DocumentWriter::DeletedAttribute() {
    int rc = xmlTextWriterWriteAttribute(_pwriter, Xml("deleted"), Xml("1"));
    if (rc < 0) std::printf("Error at xmlTextWriterWriteAttribute '%s': %d\n", "deleted", rc);
}

void DocumentWriter::Raw(std::string_view text) {
    // The writer takes its length as an int; a memo's byte form may be longer.
    constexpr size_t kMaxPiece = size_t{1} << 30;
    do {
        std::string_view piece = text.substr(0, kMaxPiece);
        text.remove_prefix(piece.size());
        int rc = xmlTextWriterWriteRawLen(_pwriter, reinterpret_cast<const xmlChar*>(piece.data()),
                                          static_cast<int>(piece.size()));
        if (rc < 0) std::printf("Error at xmlTextWriterWriteRaw: %d\n", rc);
    } while (!text.empty());
}
