// Document to DBF table: the document is fed to libxml2's push parser in blocks, so memory does
// not grow with the document; the table is built beside the old one and swapped in at the end.
#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "ParseContext.h"
#include "PassingFiles.h"
#include "TableFiles.h"
#include "TabulonConvert.h"
#include "XbaseContext.h"
#include "kr/KrString.h"
#include "kr/KrThrow.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kReadBlock = 64 * 1024;

struct FileClose {
    void operator()(std::FILE* pfile) const { std::fclose(pfile); }
};
struct ParserFree {
    void operator()(xmlParserCtxtPtr pparser) const { xmlFreeParserCtxt(pparser); }
};

// Removes the files of the table being built unless it was put in place; a stop signal removes
// them too. What an earlier run that was killed left at the same place goes first.
class TemporaryTable {
public:
    explicit TemporaryTable(fs::path base)
        : _base(std::move(base)), _dbf(fs::path(_base) += ".dbf"), _fpt(fs::path(_base) += ".fpt") {
        RemoveTableFiles(_base);
    }
    ~TemporaryTable() {
        if (!_bKept) RemoveTableFiles(_base);
    }
    TemporaryTable(const TemporaryTable&) = delete;
    TemporaryTable& operator=(const TemporaryTable&) = delete;

    const fs::path& Base() const { return _base; }
    void Keep() { _bKept = true; }

private:
    fs::path _base;
    PassingFile _dbf;
    PassingFile _fpt;
    bool _bKept = false;
};

// Feeds the whole document to the context; errors end up in the context.
void ParseDocument(const char* pszXmlPath, ParseContext& context) {
    std::unique_ptr<std::FILE, FileClose> pfile(std::fopen(pszXmlPath, "rb"));
    if (!pfile) KrThrow(KrString("cannot open XML file '") + pszXmlPath + "'");
    xmlSAXHandler sax = ParseContext::MakeSaxHandler();
    std::unique_ptr<xmlParserCtxt, ParserFree> pparser(
        xmlCreatePushParserCtxt(&sax, &context, nullptr, 0, pszXmlPath));
    if (!pparser) KrThrow("Error creating the xml parser");
    xmlCtxtUseOptions(pparser.get(), XML_PARSE_NONET | XML_PARSE_HUGE);
    context.SetParser(pparser.get());
    std::unique_ptr<char[]> pchBlock = std::make_unique<char[]>(kReadBlock);
    size_t stRead = 0;
    do {
        stRead = std::fread(pchBlock.get(), 1, kReadBlock, pfile.get());
        if (std::ferror(pfile.get())) {
            context.ParserError("read error", xmlSAX2GetLineNumber(pparser.get()));
            break;
        }
        xmlParseChunk(pparser.get(), pchBlock.get(), static_cast<int>(stRead), stRead == 0);
    } while (stRead != 0 && pparser->disableSAX == 0 && context.Error().empty());
    context.SetParser(nullptr);
    if (context.Error().empty() && pparser->wellFormed == 0) {
        context.ParserError("the document is not well-formed", xmlSAX2GetLineNumber(pparser.get()));
    }
}

}  // namespace

void XmlToDbf(const char* pszXmlPath, bool bPreserveDeleted) {
    XbaseContext xbase;
    XmlToDbf(xbase.Get(), pszXmlPath, bPreserveDeleted);
}

void XmlToDbf(CODE4& code, const char* pszXmlPath, bool bPreserveDeleted) {
    KrString strTablePath = TablePathForDocument(pszXmlPath);
    std::printf("DBF-file = %s\n", strTablePath.GetCharPtr());
    fs::path tableBase = fs::path(strTablePath.GetCharPtr()).replace_extension();
    // The old table is ours alone from here on: nobody writes into files about to be replaced,
    // and a second restore of the same table waits instead of sharing the temporary name.
    XbaseTable oldTable(HoldTableForRebuild(code, tableBase));
    TemporaryTable temporary(TemporaryTableBase(tableBase));
    {
        ParseContext context(code, temporary.Base().c_str(), strTablePath, bPreserveDeleted);
        ParseDocument(pszXmlPath, context);
        if (!context.Error().empty()) {
            KrThrow(KrString("error in '") + pszXmlPath + "' at line " +
                    KrString("%d", context.ErrorLine()) + ": " + context.Error().c_str() +
                    "; the table was not changed");
        }
        if (!context.Done()) {
            KrThrow(KrString("no table in '") + pszXmlPath + "'; the table was not changed");
        }
    }
    // Cut in half, the swap would leave a table without its memo file.
    StopSignalsHeld held;
    temporary.Keep();
    ReplaceTable(code, oldTable.Release(), temporary.Base(), tableBase);
}
