#include "DocumentWriter.h"

#include <cstdio>
#include <optional>
#include <string>

#include "ConvertInput.h"

namespace {

constexpr char kTextEncoding[] = "ISO-8859-1";

const xmlChar* Xml(const char* psz) { return reinterpret_cast<const xmlChar*>(psz); }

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
    const char* pszContent = converted ? converted->c_str() : "";
    if (xmlTextWriterWriteElement(_pwriter, Xml(pszName), Xml(pszContent)) < 0) {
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
