/*
 * Reads and writes the _EVENTLOG table through the xBase engine's C functions, apart from the
 * table class under test. Each operation builds its own Context. Its constructor initialises the
 * engine state, and its destructor undoes that only if the initialisation succeeded; a null Get()
 * makes the operation give up. Reading collects the field layout, then every record by number with
 * its deletion mark and its blank-trimmed texts. Writing creates the file from a field list ended
 * by an all-null entry, then appends one blank record per entry before assigning its named fields.
 */
#include "EventLogFile.h"

#include "xbase/xbase_api.h"

namespace {

// An engine context for one file operation.
class Context {
public:
    Context() { bReady_ = code4initLow(&code4_, nullptr, xbase::kApiVersion, sizeof(CODE4)) == 0; }
    ~Context() {
        if (bReady_) code4initUndo(&code4_);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    CODE4* Get() { return bReady_ ? &code4_ : nullptr; }

private:
    CODE4 code4_{};
    bool bReady_ = false;
};

std::string Trimmed(const FIELD4* pField) {
    std::string text(f4ptr(pField), f4len(pField));
    const size_t first = text.find_first_not_of(' ');
    // A field made only of blanks gives an empty text.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

const std::string kPath = "_EVENTLOG";

}  // namespace

StoredTable ReadEventLogFile(const std::filesystem::path& dir) {
    StoredTable table;
    Context context;
    if (context.Get() == nullptr) return table;
    DATA4* pData = d4open(context.Get(), (dir / kPath).c_str());
    if (pData == nullptr) return table;
    table.bOpened = true;
    for (short j = 1; j <= d4numFields(pData); ++j) {
        const FIELD4* pField = d4fieldJ(pData, j);
        table.fields.push_back(
            {f4name(pField), static_cast<char>(f4type(pField)), f4len(pField), f4decimals(pField)});
    }
    for (long lRecNo = 1; lRecNo <= d4recCountDo2(pData); ++lRecNo) {
        // A record that cannot be reached ends the read, so the table holds only the records
        // before it.
        if (d4goLow2(pData, lRecNo, 1, 0) != 0) break;
        StoredRecord record;
        record.bDeleted = d4deleted(pData) != 0;
        for (short j = 1; j <= d4numFields(pData); ++j) {
            const FIELD4* pField = d4fieldJ(pData, j);
            record.fields[f4name(pField)] = Trimmed(pField);
        }
        table.records.push_back(std::move(record));
    }
    d4close(pData);
    return table;
}

bool WriteEventLogFile(const std::filesystem::path& dir, const std::vector<StoredField>& fields,
                       const std::vector<StoredRecord>& records) {
    Context context;
    if (context.Get() == nullptr) return false;
    std::vector<FIELD4INFO> infos;
    for (const StoredField& field : fields) {
        infos.push_back({field.strName.c_str(), field.chType,
                         static_cast<unsigned short>(field.uLen),
                         static_cast<unsigned short>(field.nDec), 0});
    }
    // The all-null entry marks the end of the field list for d4create.
    infos.push_back({nullptr, 0, 0, 0, 0});
    DATA4* pData = d4create(context.Get(), (dir / kPath).c_str(), infos.data(), nullptr);
    if (pData == nullptr) return false;
    bool bWritten = true;
    for (const StoredRecord& record : records) {
        bWritten = bWritten && d4appendBlank(pData) == 0;
        if (!bWritten) break;
        for (const auto& [name, value] : record.fields)
            f4assign(d4field(pData, name.c_str()), value.c_str());
        if (record.bDeleted) d4delete(pData);
    }
    // The close happens even after a failed append, and its own result is counted as well.
    bWritten = d4close(pData) == 0 && bWritten;
    return bWritten;
}
