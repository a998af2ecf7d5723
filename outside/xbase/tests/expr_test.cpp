// Key and filter expressions through the C API: values for a record, and the errors of bad text.
#include <gtest/gtest.h>

#include <string>

#include "api_context.h"
#include "expr_eval.h"
#include "expr_parser.h"
#include "xbase_fixture.h"

namespace xbase::test {
namespace {

// Expressions with their text for record 2 of the fixture.
const std::pair<const char*, const char*> kValueCases[] = {
    {"NAME", "alpha     "},
    {"name+STR(QTY,5)", "alpha        42"},
    {"STR(QTY,5,0)+STR(AMOUNT,8,2)", "   42   -7.25"},
    {"STR(AMOUNT)", "        -7"},
    {"STR(123456,5)", "*****"},
    {"STR(QTY-50,6,2)", " -8.00"},
    {"RECNO()", "2"},
    {"DELETED()", "T"},
    {".NOT. DELETED()", "F"},
    {"!DELETED()", "F"},
    {"(NAME='alp').AND.(.NOT. DELETED())", "F"},
    {"PRINTED='F'.AND.(OLDSTATE<128.OR.NEWSTATE>=128)", "F"},
    {"PRINTED='F'.AND.(OLDSTATE>=128.OR.NEWSTATE>=128)", "T"},
    {"'ab' = 'abc'", "F"},
    {"'abc' = 'ab'", "T"},
    {"'abc' == 'ab'", "F"},
    {"'ab' < 'ab '", "F"},
    {"'ab' # 'ac'", "T"},
    {"'lph' $ NAME", "T"},
    {"NAME > 'alp'", "T"},
    {"NAME <= 'alp'", "F"},
    {"NAME == 'alpha'", "F"},
    {"PRINTED # 'T' .AND. OK", "T"},
    {"QTY*2+1", "85"},
    {"-QTY/4", "-10.5"},
    {"BORN", "20000101"},
    {"DTOS(BORN+31)", "20000201"},
    {"UPPER(SUBSTR(NAME,2,3))", "LPH"},
    {"TRIM(NAME)-'x'", "alphax"},
    {"IIF(OK, 'y', 'n')", "y"},
    {"VAL('12.5')+1", "13.5"},
    {"events->QTY", "42"},
    {"[br]+\"ack\"", "brack"},
};

// Builds an "events" table of two records; only the second is filled and deleted, and it stays
// current, so every case in kValueCases is read against record 2 while record 1 stays blank.
class ExprTest : public XbaseTest {
protected:
    void SetUp() override {
        XbaseTest::SetUp();
        t_ = create("events", {"NAME C 10", "QTY N 5", "AMOUNT N 10 2", "BORN D", "OK L",
                               "PRINTED C 1", "OLDSTATE N 11", "NEWSTATE N 11", "NOTE M"});
        ASSERT_NE(t_, nullptr);
        // After the second append, record 2 is current, so the assignments below fill record 2 and
        // leave record 1 blank.
        for (int i = 0; i < 2; ++i) ASSERT_EQ(d4appendBlank(t_), 0);
        // NAME is 10 wide, so "alpha" reads back padded to "alpha     ", which the NAME and
        // comparison cases rely on.
        f4assign(d4field(t_, "NAME"), "alpha");
        f4assignLong(d4field(t_, "QTY"), 42);
        f4assignDouble(d4field(t_, "AMOUNT"), -7.25);
        f4assign(d4field(t_, "BORN"), "20000101");
        f4assign(d4field(t_, "OK"), "T");
        f4assign(d4field(t_, "PRINTED"), "F");
        // OLDSTATE 130 and NEWSTATE 5 sit on opposite sides of 128, so the two PRINTED cases
        // split: OLDSTATE<128 and NEWSTATE>=128 are both false (F), while OLDSTATE>=128 is true
        // (T).
        f4assignLong(d4field(t_, "OLDSTATE"), 130);
        f4assignLong(d4field(t_, "NEWSTATE"), 5);
        // Deleting record 2 makes DELETED() give "T" and each negated form give "F".
        d4delete(t_);
    }

    // The value for the current record (record 2), or "error <code>".
    std::string eval(const char* text) {
        // On a parse failure, error4set with 0 yields the code the failure left and sets it back
        // to 0, so the next case is not judged by an earlier code.
        EXPR4* expr = expr4parseLow(t_, text, nullptr);
        if (expr == nullptr) return "error " + std::to_string(error4set(&cb_, 0));
        // The text is copied out before u4freeDefault releases the expression.
        std::string value = expr4str(expr);
        u4freeDefault(expr);
        return value;
    }

    DATA4* t_ = nullptr;
};

TEST_F(ExprTest, EvaluatesForTheCurrentRecord) {
    // Each failing case is tagged with its expression text.
    for (const auto& [text, expected] : kValueCases) EXPECT_EQ(eval(text), expected) << text;
}

// Keys and filters of written records are evaluated in place; they must give what the values
// give, for a blank record and a filled, deleted one.
TEST_F(ExprTest, InPlaceEvaluationAgreesWithValues) {
    // Bypasses the C API: the expression is parsed against the table's field list and run over the
    // raw record bytes of each written record.
    Table& table = *t_->table;
    for (long recNo : {1L, 2L}) {
        ASSERT_EQ(d4goLow2(t_, recNo, 1, 0), 0);
        // Built after each move, so it carries the record buffer and number of the record just
        // reached.
        RecordView view{{table.record(), table.recordLength()}, table.fields(), table.recNo()};
        for (const auto& [text, expected] : kValueCases) {
            // Passing "events" as the alias lets the "events->QTY" case resolve.
            ExprParseResult parsed = parseExpression(text, table.fields(), "events");
            ASSERT_EQ(parsed.error, 0) << text;
            // evaluate gives the general value; the switch checks that the type-specific path for
            // the root's type returns the same thing.
            ExprValue value = evaluate(parsed.root, view);
            switch (parsed.root.type) {
                case ExprType::kCharacter: {
                    // Seeding out with "<" checks that appendText appends after existing text
                    // rather than replacing it.
                    std::string out = "<";
                    appendText(parsed.root, view, out);
                    EXPECT_EQ(out, "<" + value.text) << text << " in record " << recNo;
                    break;
                }
                case ExprType::kLogical:
                    EXPECT_EQ(evaluateLogical(parsed.root, view), value.logical)
                        << text << " in record " << recNo;
                    break;
                // Every other root type, the date cases such as BORN included, is compared as a
                // number.
                default:
                    EXPECT_EQ(evaluateNumber(parsed.root, view), value.number)
                        << text << " in record " << recNo;
                    break;
            }
        }
    }
}

TEST_F(ExprTest, ReportsBadExpressions) {
    // Each bad text paired with the code its failed parse must report.
    const std::pair<const char*, int> cases[] = {
        {"STR(QTY 5)", kErrCommaExpected},
        {"NAME+", kErrIncomplete},
        {"", kErrIncomplete},
        {"other->NAME", kErrDataName},
        {"STR(QTY,QTY)", kErrConstantParameter},
        {"RECNO(1)", kErrParameterCount},
        {"STR(QTY,5", kErrRightMissing},
        {"(NAME", kErrRightMissing},
        {"NAME+QTY", kErrTypeSub},
        {".NOT. NAME", kErrTypeSub},
        {"NOTE", kErrTypeSub},
        {"NOSUCH(1)", kErrUnknownFunction},
        {"NAME ) ", kErrUnknownOperator},
        {"NAME & NAME", kErrUnknownOperator},
        {"NOSUCH", kErrUnknownValue},
        {"'open", kErrUnterminated},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(eval(text), "error " + std::to_string(code)) << text;
    }
    // Every failed parse must have recorded exactly one error with the fixture.
    EXPECT_EQ(takeErrors().size(), std::size(cases));
}

}  // namespace
}  // namespace xbase::test
