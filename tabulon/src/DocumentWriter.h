// The writes of a document through libxml2's text writer, with failed writes reported in the
// converter's words.
#pragma once

#include <libxml/xmlwriter.h>

#include <string_view>

// Each failed write is printed on standard output and the document goes on.
class DocumentWriter {
public:
    // The writer stays its creator's.
    explicit DocumentWriter(xmlTextWriterPtr pwriter) : _pwriter(pwriter) {}

    void Start(const char* pszName);
    void End();
    // An element with text content, converted from the tables' 8-bit text to UTF-8 and escaped;
    // control bytes that XML does not allow are written in the byte form ("=XX").
    void TextElement(const char* pszName, const char* pszText);
    void DeletedAttribute();
    // Text that needs no escaping, written as it is.
    void Raw(std::string_view text);

private:
    xmlTextWriterPtr _pwriter;
};
