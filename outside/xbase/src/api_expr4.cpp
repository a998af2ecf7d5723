// C API: expressions parsed against a table and evaluated for its current record.
#include <memory>

#include "api_guard.h"
#include "expr_eval.h"
#include "expr_parser.h"
#include "expr_text.h"

using namespace xbase;

// An owned result string keeps the text that expr4str hands out valid until the next evaluation or
// until the EXPR4 is freed.
struct EXPR4 {
    DATA4* data;
    ExprNode root;
    std::string result;
};

// Fields resolve against the table's fields, and the table's file stem is passed as its name. On a
// parse error, the report carries the whole expression and the text from the error position
// onward.
EXPR4* expr4parseLow(DATA4* data, const char* expression, TAG4FILE* /*tagFile*/) {
    if (data == nullptr || data->table == nullptr) return nullptr;
    return guarded(codeOf(data), static_cast<EXPR4*>(nullptr), [&]() -> EXPR4* {
        if (expression == nullptr) {
            contextOf(data).report(kErrNullParameter, "expr4parseLow");
            return nullptr;
        }
        Table& table = *data->table;
        ExprParseResult parsed =
            parseExpression(expression, table.fields(), table.dbfPath().stem().string());
        if (parsed.error != 0) {
            contextOf(data).report(parsed.error, expression,
                                   std::string_view(expression).substr(parsed.position));
            return nullptr;
        }
        auto expr = std::make_unique<EXPR4>(EXPR4{data, std::move(parsed.root), {}});
        // Ownership passes to the caller here.
        return expr.release();  // the caller frees it through u4freeDefault
    });
}

// Evaluates against the current record buffer at every call, overwriting the previous result.
const char* expr4str(EXPR4* expr) {
    if (expr == nullptr) return nullptr;
    return guarded(codeOf(expr->data), static_cast<const char*>(nullptr), [&] {
        Table& table = *expr->data->table;
        RecordView view{{table.record(), table.recordLength()}, table.fields(), table.recNo()};
        expr->result = valueText(evaluate(expr->root, view));
        return expr->result.c_str();
    });
}

// Evaluates again through expr4str and measures the stored result. Text with embedded NULs is
// still counted in full.
int expr4len(EXPR4* expr) {
    const char* text = expr4str(expr);
    return text == nullptr ? -1 : static_cast<int>(expr->result.size());
}

int expr4type(const EXPR4* expr) { return expr == nullptr ? 0 : static_cast<int>(expr->root.type); }

// The unique_ptr deletes the EXPR4 as it leaves scope; a null pointer is accepted.
void u4freeDefault(void* pointer) { std::unique_ptr<EXPR4> owned(static_cast<EXPR4*>(pointer)); }
