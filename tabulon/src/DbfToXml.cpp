// DBF table to document: the records are streamed through libxml2's text writer one by one, so
// memory does not grow with the table.
#include <libxml/xmlwriter.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ByteForm.h"
#include "ConvertInput.h"
#include "TableFiles.h"
#include "TabulonConvert.h"
#include "XbaseContext.h"
#include "kr/KrString.h"
#include "kr/KrThrow.h"

namespace {

constexpr char kTextEncoding[] = "ISO-8859-1";

const xmlChar* Xml(const char* psz) { return reinterpret_cast<const xmlChar*>(psz); }

// The context of the process, set up on first use; tables are only read through it.
CODE4& ProcessContext() {
    static XbaseContext context;
    context.Get().readOnly = 1;
    return context.Get();
}

struct WriterFree {
    void operator()(xmlTextWriterPtr pwriter) const { xmlFreeTextWriter(pwriter); }
};
using WriterPtr = std::unique_ptr<xmlTextWriter, WriterFree>;

// Writes through the writer and reports failed writes in the converter's words.
class DocumentWriter {
public:
    explicit DocumentWriter(xmlTextWriterPtr pwriter) : _pwriter(pwriter) {}

    void Start(const char* pszName) {
        int rc = xmlTextWriterStartElement(_pwriter, Xml(pszName));
        if (rc < 0) std::printf("Error at xmlTextWriterStartElement '%s': %d\n", pszName, rc);
    }
    void End() {
        int rc = xmlTextWriterEndElement(_pwriter);
        if (rc < 0) std::printf("Error at xmlTextWriterEndElement: %d\n", rc);
    }
    // An element with text content, converted from the tables' 8-bit text to UTF-8.
    void TextElement(const char* pszName, const char* pszText) {
        std::optional<std::string> converted = ConvertInput(pszText, kTextEncoding);
        const char* pszContent = converted ? converted->c_str() : "";
        if (xmlTextWriterWriteElement(_pwriter, Xml(pszName), Xml(pszContent)) < 0) {
            std::printf("Error at xmlTextWriterWriteElement: %s", pszName);
        }
    }
    void DeletedAttribute() {
        int rc = xmlTextWriterWriteAttribute(_pwriter, Xml("deleted"), Xml("1"));
        if (rc < 0) std::printf("Error at xmlTextWriterWriteAttribute '%s': %d\n", "deleted", rc);
    }
    void Raw(std::string_view text) {
        int rc = xmlTextWriterWriteRawLen(_pwriter, Xml(text.data()), static_cast<int>(text.size()));
        if (rc < 0) std::printf("Error at xmlTextWriterWriteRaw: %d\n", rc);
    }

private:
    xmlTextWriterPtr _pwriter;
};

void WriteFieldList(DocumentWriter& writer, const std::vector<FIELD4*>& vecFields) {
    writer.Start("table");
    writer.Start("field-list");
    for (FIELD4* pfield : vecFields) {
        writer.Start("field");
        writer.TextElement("name", f4name(pfield));
        writer.TextElement("type", KrString("%c", static_cast<unsigned char>(f4type(pfield))));
        writer.TextElement("len", KrString("%d", static_cast<int>(f4len(pfield))));
        writer.TextElement("dec", KrString("%d", f4decimals(pfield)));
        writer.End();
    }
    writer.End();
}

void WriteField(DocumentWriter& writer, FIELD4* pfield, bool bTrim) {
    std::string_view bytes(f4memoPtr(pfield), f4memoLen(pfield));
    if (bTrim) {
        // The text form ends at the first zero byte, as the text of the field does.
        KrString strText(std::string(bytes).c_str());
        writer.TextElement(f4name(pfield), strText.AllTrim());
        return;
    }
    writer.Start(f4name(pfield));
    writer.Raw(QuoteBytes(bytes));
    writer.End();
}

}  // namespace

void DbfToXml(const char* pszDbfPath, bool bPreserveDeleted, bool bTrim) {
    CODE4& code = ProcessContext();
    error4set(&code, 0);
    XbaseTable table(d4open(&code, pszDbfPath));
    if (table.Get() == nullptr) {
        KrThrow(KrString("cannot open DBF file '") + pszDbfPath + "'");
    }
    KrString strXmlPath = DocumentPathForTable(pszDbfPath);
    WriterPtr pwriter(xmlNewTextWriterFilename(strXmlPath, 0));
    if (!pwriter) KrThrow("Error creating the xml writer");
    xmlTextWriterSetIndent(pwriter.get(), 1);
    xmlTextWriterSetIndentString(pwriter.get(), Xml("\t"));
    if (xmlTextWriterStartDocument(pwriter.get(), nullptr, "UTF-8", nullptr) < 0) {
        KrThrow("Error at xmlTextWriterStartDocument");
    }

    DocumentWriter writer(pwriter.get());
    std::vector<FIELD4*> vecFields;
    for (short j = 1; j <= d4numFields(table.Get()); ++j) vecFields.push_back(d4fieldJ(table.Get(), j));
    WriteFieldList(writer, vecFields);

    writer.Start("record-list");
    int rc = d4top(table.Get());
    for (; rc == 0; rc = d4skip(table.Get(), 1)) {
        bool bDeleted = d4deleted(table.Get()) != 0;
        if (bDeleted && !bPreserveDeleted) continue;
        writer.Start("record");
        if (bDeleted) writer.DeletedAttribute();
        for (FIELD4* pfield : vecFields) WriteField(writer, pfield, bTrim);
        writer.End();
    }
    if (rc < 0) KrThrow(KrString("error reading DBF file '") + pszDbfPath + "'");
    writer.End();
    writer.End();
    rc = xmlTextWriterEndDocument(pwriter.get());
    if (rc < 0) std::printf("Error at xmlTextWriterEndDocument: %d\n", rc);
}
