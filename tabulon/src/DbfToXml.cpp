// DBF table to document: the records are streamed through libxml2's text writer in pieces, so
// memory does not grow with the table.
#include <libxml/xmlwriter.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "ByteRecordList.h"
#include "DocumentWriter.h"
#include "PassingFiles.h"
#include "TableFiles.h"
#include "TabulonConvert.h"
#include "XbaseContext.h"
#include "kr/KrString.h"
#include "kr/KrThrow.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kFileBufferSize = 1024 * 1024;

// The context of the process, set up on first use; tables are only read through it.
CODE4& ProcessContext() {
    static XbaseContext context;
    context.Get().readOnly = 1;
    return context.Get();
}

// The document's file. The writer hands its output on in pieces of a few KiB; the file's own
// large buffer gathers them into fewer system calls.
class DocumentFile {
public:
    explicit DocumentFile(const char* pszPath)
        : _pachBuffer(std::make_unique_for_overwrite<char[]>(kFileBufferSize)),
          _pfile(std::fopen(pszPath, "wb")) {
        if (_pfile) std::setvbuf(_pfile.get(), _pachBuffer.get(), _IOFBF, kFileBufferSize);
    }

    FILE* Get() const { return _pfile.get(); }
    // Closes the file now; false when not everything written to it reached it.
    bool Close() {
        bool bWritten = std::ferror(_pfile.get()) == 0;
        return std::fclose(_pfile.release()) == 0 && bWritten;
    }

private:
    struct FileClose {
        void operator()(FILE* pfile) const { std::fclose(pfile); }
    };

    std::unique_ptr<char[]> _pachBuffer;  // outlives the file, which is closed first
    std::unique_ptr<FILE, FileClose> _pfile;
};

// Where the document is written: a hidden name beside it, renamed over it only when the document
// is complete, so that the old document stays whole until then and a stop signal removes the
// unfinished one. A link is followed, so that the link stays and its target is replaced. A
// document that is no regular file (a device, a pipe) cannot be replaced by a rename and is
// written where it is.
class DocumentTarget {
public:
    explicit DocumentTarget(const char* pszPath) : _final(pszPath), _write(_final) {
        std::error_code ec;
        if (fs::is_symlink(_final, ec)) _final = fs::weakly_canonical(_final, ec);
        if (ec) _final = pszPath;
        const fs::file_status status = fs::status(_final, ec);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            _write = _final;
            return;
        }
        _write = _final.parent_path() / ("." + _final.filename().string() + "~tabulon");
        _passing.emplace(_write);
        if (fs::exists(status)) _permissions = status.permissions();
    }
    ~DocumentTarget() {
        std::error_code ec;
        if (_passing) fs::remove(_write, ec);
    }
    DocumentTarget(const DocumentTarget&) = delete;
    DocumentTarget& operator=(const DocumentTarget&) = delete;

    const char* WritePath() const { return _write.c_str(); }

    // For a folder that takes no new file while the document itself may be written: the
    // document is then written where it is, as it always could be.
    bool WriteInPlace() {
        if (!_passing) return false;
        _passing.reset();
        _write = _final;
        return true;
    }

    // Gives the complete document the old one's access rights and puts it in the old one's place.
    bool Place() {
        if (!_passing) return true;
        std::error_code ec;
        if (_permissions) fs::permissions(_write, *_permissions, ec);
        fs::rename(_write, _final, ec);
        if (ec) return false;
        _passing.reset();
        return true;
    }

private:
    fs::path _final;
    fs::path _write;
    std::optional<PassingFile> _passing;
    std::optional<fs::perms> _permissions;
};

struct WriterFree {
    void operator()(xmlTextWriterPtr pwriter) const { xmlFreeTextWriter(pwriter); }
};
using WriterPtr = std::unique_ptr<xmlTextWriter, WriterFree>;

// A writer on the file, which stays the caller's; null when either cannot be set up.
WriterPtr NewFileWriter(FILE* pfile) {
    if (pfile == nullptr) return nullptr;
    xmlOutputBufferPtr poutput = xmlOutputBufferCreateFile(pfile, nullptr);
    if (poutput == nullptr) return nullptr;
    WriterPtr pwriter(xmlNewTextWriter(poutput));
    // Once created, the writer closes the output buffer.
    if (!pwriter) xmlOutputBufferClose(poutput);
    return pwriter;
}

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

// A record in the text form; the byte form goes through ByteRecordList.
void WriteTextRecord(DocumentWriter& writer, const std::vector<FIELD4*>& vecFields, bool bDeleted) {
    writer.Start("record");
    if (bDeleted) writer.DeletedAttribute();
    for (FIELD4* pfield : vecFields) {
        // The text form ends at the first zero byte, as the text of the field does.
        KrString strText(std::string(f4memoPtr(pfield), f4memoLen(pfield)).c_str());
        writer.TextElement(f4name(pfield), strText.AllTrim());
    }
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
    DocumentTarget target(strXmlPath);
    std::optional<DocumentFile> file(std::in_place, target.WritePath());
    if (file->Get() == nullptr && errno == EACCES && target.WriteInPlace()) {
        file.emplace(target.WritePath());
    }
    WriterPtr pwriter = NewFileWriter(file->Get());
    if (!pwriter) KrThrow("Error creating the xml writer");
    xmlTextWriterSetIndent(pwriter.get(), 1);
    xmlTextWriterSetIndentString(pwriter.get(), reinterpret_cast<const xmlChar*>("\t"));
    if (xmlTextWriterStartDocument(pwriter.get(), nullptr, "UTF-8", nullptr) < 0) {
        KrThrow("Error at xmlTextWriterStartDocument");
    }

    DocumentWriter writer(pwriter.get());
    std::vector<FIELD4*> vecFields;
    for (short j = 1; j <= d4numFields(table.Get()); ++j)
        vecFields.push_back(d4fieldJ(table.Get(), j));
    WriteFieldList(writer, vecFields);

    writer.Start("record-list");
    ByteRecordList byteRecords(writer, vecFields);
    int rc = d4top(table.Get());
    for (; rc == 0; rc = d4skip(table.Get(), 1)) {
        bool bDeleted = d4deleted(table.Get()) != 0;
        if (bDeleted && !bPreserveDeleted) continue;
        if (bTrim) {
            WriteTextRecord(writer, vecFields, bDeleted);
        } else {
            byteRecords.Add(bDeleted);
        }
    }
    byteRecords.Finish();
    if (rc < 0) KrThrow(KrString("error reading DBF file '") + pszDbfPath + "'");
    writer.End();
    writer.End();
    rc = xmlTextWriterEndDocument(pwriter.get());
    if (rc < 0) std::printf("Error at xmlTextWriterEndDocument: %d\n", rc);
    // What the buffers still hold reaches the file only now; a full disk shows here.
    pwriter.reset();
    if (!file->Close() || !target.Place()) {
        KrThrow(KrString("error writing the xml file '") + strXmlPath + "'");
    }
}
