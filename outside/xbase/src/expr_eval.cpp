// Evaluation of the expression tree; types were checked by the parser.
#include "expr_eval.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "field_codec.h"

namespace xbase {
namespace {

// Bounds of SUBSTR's literals: a length beyond 1 MiB would ask for that much memory for every
// record, and a start this far out already gives only blanks.
constexpr long kMaxSubstrLength = 1L << 20;
constexpr long kMaxSubstrStart = 1L << 40;

// Wraps a double as a numeric value. fieldValue and arithmetic set a different type afterwards
// when they need one.
ExprValue number(double value) {
    ExprValue v;
    v.type = ExprType::kNumeric;
    v.number = value;
    return v;
}
ExprValue logical(bool value) {
    ExprValue v;
    v.type = ExprType::kLogical;
    v.logical = value;
    return v;
}
ExprValue text(std::string value) {
    ExprValue v;
    v.text = std::move(value);
    return v;
}

// Gives a view of the field's bytes in the current record, from its offset for its length, without
// copying them.
std::string_view fieldBytes(const FieldDesc& desc, const RecordView& view) {
    return {view.record.data() + desc.offset, desc.length};
}

// True only when the first byte is T, t, Y or y. A blank, '?' or an empty field reads as false.
bool logicalOf(std::string_view bytes) {
    return !bytes.empty() && std::string_view("TtYy").find(bytes[0]) != std::string_view::npos;
}

// A date field's julian day or a numeric field's value.
double numberOf(const FieldDesc& desc, std::string_view bytes) {
    return desc.type == 'D' ? julianDay(bytes) : parseDouble(bytes);
}

// Types other than C, D and L, numeric and float fields among them, are parsed as numbers.
ExprValue fieldValue(const FieldDesc& desc, const RecordView& view) {
    std::string_view bytes = fieldBytes(desc, view);
    switch (desc.type) {
        case 'C':
            return text(std::string(bytes));
        case 'D': {
            ExprValue v = number(julianDay(bytes));
            v.type = ExprType::kDate;
            return v;
        }
        case 'L':
            return logical(logicalOf(bytes));
        default:
            return number(parseDouble(bytes));
    }
}

// Sign of a - b for character values, compared padded with blanks.
int compareText(std::string_view a, std::string_view b) {
    // The shorter side is padded with blanks, so "AB" equals "AB  ". "AB" sorts before "ABC"
    // because a blank (32) is below 'C'. Bytes compare unsigned, so bytes above 127 sort after
    // ASCII.
    size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

// '=' with EXACT off: character values match when the left starts with the right.
bool startsWith(std::string_view a, std::string_view b) {
    // "ABC" = "AB" is true and "AB" = "ABC" is false, while anything equals an empty right side.
    return a.size() >= b.size() && a.compare(0, b.size(), b) == 0;
}

// Sign of a - b for two values of one type.
int compare(const ExprValue& a, const ExprValue& b) {
    switch (a.type) {
        case ExprType::kCharacter:
            return compareText(a.text, b.text);
        case ExprType::kLogical:
            // false sorts before true.
            return int(a.logical) - int(b.logical);
        default:
            // Covers numbers, dates and other numeric types. A NaN on either side compares equal
            // to everything.
            return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    }
}

bool looselyEqual(const ExprValue& a, const ExprValue& b) {
    if (a.type != ExprType::kCharacter) return compare(a, b) == 0;
    return startsWith(a.text, b.text);
}

// A numeric literal argument as a whole number within [lo, hi]. The literal may be any number
// the expression holds, which converted as it stands could overflow.
long literalWithin(const ExprNode& node, long lo, long hi) {
    // Truncates toward zero and clamps to the range. With [1, 255], 3.7 gives 3, -5 and NaN give
    // 1, and 1e30 gives 255.
    const double number = node.literal.number;
    if (!(number > static_cast<double>(lo))) return lo;  // NaN included
    if (number >= static_cast<double>(hi)) return hi;
    return static_cast<long>(number);
}

void appendStr(const ExprNode& node, const RecordView& view, std::string& out) {
    double value = evaluateNumber(node.args[0], view);
    const size_t stArgs = node.args.size();
    // STR's width defaults to 10 and its decimals to 0. The text is written into the blank-padded
    // room just appended to out.
    int length = stArgs > 1 ? static_cast<int>(literalWithin(node.args[1], 1, 255)) : 10;
    int decimals = stArgs > 2 ? static_cast<int>(literalWithin(node.args[2], 0, 250)) : 0;
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(length), ' ');
    std::span<char> text(out.data() + at, static_cast<size_t>(length));
    // A whole number (most keys) reads the same as an integer, whose text is cheaper to make.
    if (value == std::trunc(value) && std::abs(value) < 1e15 &&
        !(value == 0 && std::signbit(value))) {
        formatLong(static_cast<long long>(value), decimals, text);
    } else {
        formatDouble(value, decimals, text);
    }
}

ExprValue strOf(const ExprNode& node, const RecordView& view) {
    std::string out;
    appendStr(node, view, out);
    return text(std::move(out));
}

// The text of a field or literal operand without a copy; false for any other operand.
bool textView(const ExprNode& node, const RecordView& view, std::string_view& out) {
    if (node.op == ExprOp::kLiteral) {
        out = node.literal.text;
        return true;
    }
    if (node.op == ExprOp::kField && view.fields[node.field].type == 'C') {
        out = fieldBytes(view.fields[node.field], view);
        return true;
    }
    return false;
}

// A comparison of two character operands read in place; false when they are not both fields or
// literals.
bool compareInPlace(const ExprNode& node, const RecordView& view, bool& result) {
    std::string_view a;
    std::string_view b;
    // Only the left operand's type is checked, because the parser made both sides one type. An
    // operand that is neither a field nor a literal falls back to evaluate.
    if (node.args.size() != 2 || node.args[0].type != ExprType::kCharacter ||
        !textView(node.args[0], view, a) || !textView(node.args[1], view, b)) {
        return false;
    }
    switch (node.op) {
        case ExprOp::kEqual:
            result = startsWith(a, b);
            break;
        case ExprOp::kNotEqual:
            result = !startsWith(a, b);
            break;
        case ExprOp::kExactEqual:
            result = a == b;
            break;
        case ExprOp::kLess:
            result = compareText(a, b) < 0;
            break;
        case ExprOp::kLessEqual:
            result = compareText(a, b) <= 0;
            break;
        case ExprOp::kGreater:
            result = compareText(a, b) > 0;
            break;
        case ExprOp::kGreaterEqual:
            result = compareText(a, b) >= 0;
            break;
        case ExprOp::kContained:
            // '$' is true when the left text occurs anywhere in the right.
            result = b.find(a) != std::string_view::npos;
            break;
        default:
            return false;
    }
    return true;
}

ExprValue substrOf(const ExprNode& node, const RecordView& view) {
    // Start is 1-based, and the result is exactly length characters, with blanks where the source
    // has none. SUBSTR("HELLO", 2, 3) gives "ELL", SUBSTR("HI", 2, 4) gives "I   ", and a start of
    // 0 puts a blank first. Without a length the width is the source's full size, so
    // SUBSTR("HELLO", 3) gives "LLO  ".
    std::string source = evaluate(node.args[0], view).text;
    long start = literalWithin(node.args[1], -kMaxSubstrStart, kMaxSubstrStart);
    long length = node.args.size() > 2 ? literalWithin(node.args[2], 0, kMaxSubstrLength)
                                       : static_cast<long>(source.size());
    // A fixed width keeps the key length the same for every record.
    std::string out(static_cast<size_t>(std::max(0L, length)), ' ');
    for (long i = 0; i < length; ++i) {
        long from = start - 1 + i;
        if (from >= 0 && from < static_cast<long>(source.size())) {
            out[static_cast<size_t>(i)] = source[static_cast<size_t>(from)];
        }
    }
    return text(std::move(out));
}

ExprValue arithmetic(const ExprNode& node, const RecordView& view) {
    ExprValue a = evaluate(node.args[0], view);
    ExprValue b = evaluate(node.args[1], view);
    if (node.type == ExprType::kCharacter) {
        if (node.op == ExprOp::kAdd) return text(a.text + b.text);
        // '-' moves the left operand's trailing blanks behind the right operand.
        size_t kept = a.text.find_last_not_of(' ');
        kept = kept == std::string::npos ? 0 : kept + 1;
        std::string out = a.text.substr(0, kept) + b.text;
        out.append(a.text.size() - kept, ' ');
        return text(std::move(out));
    }
    double result = 0;
    switch (node.op) {
        case ExprOp::kAdd:
            result = a.number + b.number;
            break;
        case ExprOp::kSubtract:
            result = a.number - b.number;
            break;
        case ExprOp::kMultiply:
            result = a.number * b.number;
            break;
        default:
            // Division by zero gives 0 instead of an infinity.
            result = b.number == 0 ? 0 : a.number / b.number;
            break;
    }
    ExprValue v = number(result);
    // The result takes the node's type, so date arithmetic keeps a date result.
    v.type = node.type;
    return v;
}

}  // namespace

// Gives 0 for fewer than 8 bytes or a non-digit in the first 8, which covers a blank date.
// Otherwise it turns a Gregorian date into a julian day number with integer arithmetic. For
// 20000101, a = 1, y = 6799 and m = 10, so 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545.
double julianDay(std::string_view yyyymmdd) {
    if (yyyymmdd.size() < 8) return 0;
    int parts[3] = {0, 0, 0};
    const size_t widths[3] = {4, 2, 2};
    size_t at = 0;
    for (int p = 0; p < 3; ++p) {
        for (size_t i = 0; i < widths[p]; ++i, ++at) {
            if (!std::isdigit(static_cast<unsigned char>(yyyymmdd[at]))) return 0;
            parts[p] = parts[p] * 10 + (yyyymmdd[at] - '0');
        }
    }
    long a = (14 - parts[1]) / 12;
    long y = parts[0] + 4800 - a;
    long m = parts[1] + 12 * a - 3;
    return static_cast<double>(parts[2] + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 -
                               32045);
}

// Reverses julianDay, so 2451545 gives "20000101". A value of 0 or less gives 8 blanks, which lets
// blank dates round-trip.
std::string dateText(double julian) {
    if (julian <= 0) return std::string(8, ' ');
    long a = static_cast<long>(julian) + 32044;
    long b = (4 * a + 3) / 146097;
    long c = a - 146097 * b / 4;
    long d = (4 * c + 3) / 1461;
    long e = c - 1461 * d / 4;
    long m = (5 * e + 2) / 153;
    long day = e - (153 * m + 2) / 5 + 1;
    long month = m + 3 - 12 * (m / 10);
    long year = 100 * b + d - 4800 + m / 10;
    char out[64];
    // year % 10000 keeps the year to four digits, so eight characters come out for a positive
    // year.
    std::snprintf(out, sizeof out, "%04ld%02ld%02ld", year % 10000, month, day);
    return std::string(out, 8);
}

ExprValue evaluate(const ExprNode& node, const RecordView& view) {
    switch (node.op) {
        case ExprOp::kLiteral:
            return node.literal;
        case ExprOp::kField:
            return fieldValue(view.fields[node.field], view);
        case ExprOp::kRecNo:
            return number(view.recNo);
        case ExprOp::kDeleted:
            return logical(!view.record.empty() && view.record[0] == '*');
        case ExprOp::kNot:
            return logical(!evaluate(node.args[0], view).logical);
        case ExprOp::kAnd:
            // The right side is evaluated only when the left does not already decide the result.
            return logical(evaluate(node.args[0], view).logical &&
                           evaluate(node.args[1], view).logical);
        case ExprOp::kOr:
            return logical(evaluate(node.args[0], view).logical ||
                           evaluate(node.args[1], view).logical);
        case ExprOp::kAdd:
        case ExprOp::kSubtract:
        case ExprOp::kMultiply:
        case ExprOp::kDivide:
            return arithmetic(node, view);
        case ExprOp::kNegate:
            return number(-evaluate(node.args[0], view).number);
        case ExprOp::kStr:
            return strOf(node, view);
        case ExprOp::kSubstr:
            return substrOf(node, view);
        case ExprOp::kUpper: {
            std::string s = evaluate(node.args[0], view).text;
            for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return text(std::move(s));
        }
        case ExprOp::kDtos:
            return text(dateText(evaluate(node.args[0], view).number));
        case ExprOp::kTrim: {
            std::string s = evaluate(node.args[0], view).text;
            // An all-blank string gives npos, and npos + 1 wraps to 0, so everything is erased.
            s.erase(s.find_last_not_of(' ') + 1);
            return text(std::move(s));
        }
        case ExprOp::kVal:
            return number(parseDouble(evaluate(node.args[0], view).text));
        case ExprOp::kIif:
            // Only the chosen branch is evaluated.
            return evaluate(node.args[evaluate(node.args[0], view).logical ? 1 : 2], view);
        default:
            break;
    }
    // Every op not handled above is a binary comparison, and both sides are evaluated before
    // comparing.
    ExprValue a = evaluate(node.args[0], view);
    ExprValue b = evaluate(node.args[1], view);
    switch (node.op) {
        case ExprOp::kEqual:
            return logical(looselyEqual(a, b));
        case ExprOp::kNotEqual:
            return logical(!looselyEqual(a, b));
        case ExprOp::kExactEqual:
            return logical(a.type == ExprType::kCharacter ? a.text == b.text : compare(a, b) == 0);
        case ExprOp::kLess:
            return logical(compare(a, b) < 0);
        case ExprOp::kLessEqual:
            return logical(compare(a, b) <= 0);
        case ExprOp::kGreater:
            return logical(compare(a, b) > 0);
        case ExprOp::kGreaterEqual:
            return logical(compare(a, b) >= 0);
        default:
            // Any other op is taken as '$'.
            return logical(b.text.find(a.text) != std::string::npos);  // '$'
    }
}

// Appends a character result to out without building intermediate strings for literals, character
// fields, STR() and '+' chains. Anything else is evaluated and its text appended.
void appendText(const ExprNode& node, const RecordView& view, std::string& out) {
    switch (node.op) {
        case ExprOp::kLiteral:
            out += node.literal.text;
            return;
        case ExprOp::kField:
            if (view.fields[node.field].type == 'C') {
                out += fieldBytes(view.fields[node.field], view);
                return;
            }
            break;
        case ExprOp::kStr:
            appendStr(node, view, out);
            return;
        case ExprOp::kAdd:
            if (node.type == ExprType::kCharacter) {
                appendText(node.args[0], view, out);
                appendText(node.args[1], view, out);
                return;
            }
            break;
        default:
            break;
    }
    out += evaluate(node, view).text;
}

// Numeric and date fields are parsed straight from the record, and RECNO() is read directly.
// Everything else goes through evaluate.
double evaluateNumber(const ExprNode& node, const RecordView& view) {
    switch (node.op) {
        case ExprOp::kField: {
            const FieldDesc& desc = view.fields[node.field];
            if (desc.type != 'C' && desc.type != 'L') return numberOf(desc, fieldBytes(desc, view));
            break;
        }
        case ExprOp::kRecNo:
            return view.recNo;
        default:
            break;
    }
    return evaluate(node, view).number;
}

// Logical fields, DELETED(), NOT, AND, OR and character comparisons of fields and literals are
// computed without building values. The rest falls back to evaluate.
bool evaluateLogical(const ExprNode& node, const RecordView& view) {
    switch (node.op) {
        case ExprOp::kField: {
            const FieldDesc& desc = view.fields[node.field];
            if (desc.type == 'L') return logicalOf(fieldBytes(desc, view));
            break;
        }
        case ExprOp::kDeleted:
            return !view.record.empty() && view.record[0] == '*';
        case ExprOp::kNot:
            return !evaluateLogical(node.args[0], view);
        case ExprOp::kAnd:
            return evaluateLogical(node.args[0], view) && evaluateLogical(node.args[1], view);
        case ExprOp::kOr:
            return evaluateLogical(node.args[0], view) || evaluateLogical(node.args[1], view);
        default: {
            bool result = false;
            if (compareInPlace(node, view, result)) return result;
            break;
        }
    }
    return evaluate(node, view).logical;
}

}  // namespace xbase
