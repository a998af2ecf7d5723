// Recursive descent over the expression text, one level per precedence step (lowest first):
// .OR., .AND., .NOT., comparisons, + -, * /, unary sign, operands. Types are checked here so
// evaluation never meets a mismatch.
#include "expr_parser.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "xbase/xbase_codes.h"

namespace xbase {
namespace {

// Case-blind comparison used for operator words, field names, the alias and function names;
// different lengths never match.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The casts to unsigned char keep bytes above 127 from reaching the ctype functions as negative
// values.
bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Thrown inside the parser only; parseExpression turns it into a result.
struct ParseError {
    // code is one of the expression error codes; position is pos_ at the moment of failure, which
    // some paths first move back to the start of a name.
    int code;
    size_t position;
};

// Only op, type and args are set; literal and field keep their defaults, so literal callers fill
// literal themselves.
ExprNode makeNode(ExprOp op, ExprType type, std::vector<ExprNode> args = {}) {
    ExprNode node;
    node.op = op;
    node.type = type;
    node.args = std::move(args);
    return node;
}

// A single left-to-right pass: pos_ is the only moving state, and every parse method returns a
// node whose type is already fixed, so callers check types on finished subtrees.
class Parser {
public:
    Parser(std::string_view text, const std::vector<FieldDesc>& fields, std::string_view alias)
        : text_(text), fields_(fields), alias_(alias) {}

    ExprNode parseAll() {
        ExprNode node = parseOr();
        skipBlanks();
        // Text left after a complete expression, as in "A B", is reported as an unknown operator
        // at its first non-blank.
        if (pos_ < text_.size()) fail(kErrUnknownOperator);
        return node;
    }

private:
    [[noreturn]] void fail(int code) const { throw ParseError{code, pos_}; }

    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }
    bool atEnd() {
        skipBlanks();
        return pos_ >= text_.size();
    }
    // Consumes word (".AND.", "<=", ...) when it comes next, ignoring case.
    bool accept(std::string_view word) {
        skipBlanks();
        // pos_ never passes the end of text_, so the subtraction cannot wrap. Only a prefix is
        // matched, which is why longer operators must be tried before their one-character
        // prefixes.
        if (text_.size() - pos_ < word.size() || !sameText(text_.substr(pos_, word.size()), word)) {
            return false;
        }
        pos_ += word.size();
        return true;
    }
    void require(ExprType want, const ExprNode& node) const {
        // The error position is wherever parsing stopped, which is after the right operand rather
        // than at the operator.
        if (node.type != want) fail(kErrTypeSub);
    }

    ExprNode parseOr() {
        ExprNode left = parseAnd();
        // The loop builds left-nested nodes, so "A .OR. B .OR. C" becomes Or(Or(A, B), C).
        while (accept(".OR.")) {
            ExprNode right = parseAnd();
            require(ExprType::kLogical, left);
            require(ExprType::kLogical, right);
            left = makeNode(ExprOp::kOr, ExprType::kLogical, {std::move(left), std::move(right)});
        }
        return left;
    }

    ExprNode parseAnd() {
        ExprNode left = parseNot();
        while (accept(".AND.")) {
            ExprNode right = parseNot();
            require(ExprType::kLogical, left);
            require(ExprType::kLogical, right);
            left = makeNode(ExprOp::kAnd, ExprType::kLogical, {std::move(left), std::move(right)});
        }
        return left;
    }

    ExprNode parseNot() {
        // Recursing lets ".NOT. .NOT. X" nest. The operand is a whole comparison, so "!A = B"
        // means .NOT. (A = B).
        if (accept(".NOT.") || acceptBang()) {
            ExprNode operand = parseNot();
            require(ExprType::kLogical, operand);
            return makeNode(ExprOp::kNot, ExprType::kLogical, {std::move(operand)});
        }
        return parseComparison();
    }
    // '!' alone is .NOT.; "!=" is a comparison.
    bool acceptBang() {
        skipBlanks();
        // A '!' followed by '=' is left untouched for parseComparison to read as "!=".
        if (pos_ < text_.size() && text_[pos_] == '!' &&
            (pos_ + 1 >= text_.size() || text_[pos_ + 1] != '=')) {
            ++pos_;
            return true;
        }
        return false;
    }

    ExprNode parseComparison() {
        // Order matters: "==", "<>", "!=", "<=" and ">=" sit before "=", "<" and ">", so "<=" is
        // not read as "<" followed by a stray "=".
        static constexpr std::pair<std::string_view, ExprOp> kOps[] = {
            {"==", ExprOp::kExactEqual}, {"<>", ExprOp::kNotEqual},     {"!=", ExprOp::kNotEqual},
            {"<=", ExprOp::kLessEqual},  {">=", ExprOp::kGreaterEqual}, {"=", ExprOp::kEqual},
            {"#", ExprOp::kNotEqual},    {"<", ExprOp::kLess},          {">", ExprOp::kGreater},
            {"$", ExprOp::kContained},
        };
        ExprNode left = parseAdditive();
        // Comparisons chain left to right, and the first result is logical, so "A < B < C" passes
        // the type check only when C is logical.
        for (;;) {
            const std::pair<std::string_view, ExprOp>* found = nullptr;
            for (const auto& op : kOps) {
                if (accept(op.first)) {
                    found = &op;
                    break;
                }
            }
            if (found == nullptr) return left;
            ExprNode right = parseAdditive();
            // Both sides must share one type, logicals included; '$' additionally requires
            // character operands.
            if (left.type != right.type) fail(kErrTypeSub);
            if (found->second == ExprOp::kContained) require(ExprType::kCharacter, left);
            left = makeNode(found->second, ExprType::kLogical, {std::move(left), std::move(right)});
        }
    }

    ExprNode parseAdditive() {
        ExprNode left = parseMultiplicative();
        for (;;) {
            ExprOp op;
            if (accept("+")) {
                op = ExprOp::kAdd;
            } else if (accept("-")) {
                op = ExprOp::kSubtract;
            } else {
                return left;
            }
            ExprNode right = parseMultiplicative();
            // After a complete left operand, '+' and '-' are binary here; the unary forms are only
            // reached at the start of an operand.
            left = makeNode(op, additiveType(op, left.type, right.type),
                            {std::move(left), std::move(right)});
        }
    }
    // Character plus or minus character gives character, number with number gives number, date
    // plus or minus number and number plus date give a date, date minus date gives a number of
    // days; every other pairing, such as number minus date, fails.
    ExprType additiveType(ExprOp op, ExprType a, ExprType b) const {
        using enum ExprType;
        if (a == kCharacter && b == kCharacter) return kCharacter;
        if (a == kNumeric && b == kNumeric) return kNumeric;
        if (a == kDate && b == kNumeric) return kDate;
        if (op == ExprOp::kAdd && a == kNumeric && b == kDate) return kDate;
        if (op == ExprOp::kSubtract && a == kDate && b == kDate) return kNumeric;
        // fail never returns, so control cannot run off the end of the function.
        fail(kErrTypeSub);
    }

    ExprNode parseMultiplicative() {
        ExprNode left = parseUnary();
        for (;;) {
            ExprOp op;
            if (accept("*")) {
                op = ExprOp::kMultiply;
            } else if (accept("/")) {
                op = ExprOp::kDivide;
            } else {
                return left;
            }
            ExprNode right = parseUnary();
            require(ExprType::kNumeric, left);
            require(ExprType::kNumeric, right);
            left = makeNode(op, ExprType::kNumeric, {std::move(left), std::move(right)});
        }
    }

    ExprNode parseUnary() {
        if (accept("-")) {
            // Recursion accepts repeated signs such as "--5"; unary plus only checks its operand's
            // type and adds no node.
            ExprNode operand = parseUnary();
            require(ExprType::kNumeric, operand);
            return makeNode(ExprOp::kNegate, ExprType::kNumeric, {std::move(operand)});
        }
        if (accept("+")) {
            ExprNode operand = parseUnary();
            require(ExprType::kNumeric, operand);
            return operand;
        }
        return parseOperand();
    }

    ExprNode parseOperand() {
        // An operand is needed but the text has ended, as in "A +".
        if (atEnd()) fail(kErrIncomplete);
        char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            ExprNode inner = parseOr();
            // Running out of text reports a missing ')'; any other character where the ')' belongs
            // reports a comma expected.
            if (!accept(")")) fail(atEnd() ? kErrRightMissing : kErrCommaExpected);
            return inner;
        }
        // Quote and apostrophe close with the same character, '[' closes with ']'.
        if (c == '"' || c == '\'' || c == '[') return parseString(c == '[' ? ']' : c);
        // A point followed by a digit starts a number such as ".5"; any other point starts a
        // logical literal.
        if (digit(c) || (c == '.' && pos_ + 1 < text_.size() && digit(text_[pos_ + 1]))) {
            return parseNumber();
        }
        if (c == '.') return parseLogical();
        if (identStart(c)) return parseName();
        fail(kErrUnknownOperator);
    }

    ExprNode parseString(char close) {
        // No escape sequence exists: the first closing character ends the literal, and an
        // unterminated literal is reported at its opening character.
        size_t end = text_.find(close, pos_ + 1);
        if (end == std::string_view::npos) fail(kErrUnterminated);
        ExprNode node = makeNode(ExprOp::kLiteral, ExprType::kCharacter);
        node.literal.text = std::string(text_.substr(pos_ + 1, end - pos_ - 1));
        pos_ = end + 1;
        return node;
    }

    // Digits with one optional point; "128.OR." keeps the point for the operator.
    ExprNode parseNumber() {
        size_t start = pos_;
        while (pos_ < text_.size() && digit(text_[pos_])) ++pos_;
        // Without a digit after it the point stays unread, so "5." at the end of the text leaves a
        // lone '.' that parseAll then reports.
        if (pos_ + 1 < text_.size() && text_[pos_] == '.' && digit(text_[pos_ + 1])) {
            ++pos_;
            while (pos_ < text_.size() && digit(text_[pos_])) ++pos_;
        }
        ExprNode node = makeNode(ExprOp::kLiteral, ExprType::kNumeric);
        // makeNode sets only the node's type, so the literal value's own type is set here too.
        node.literal.type = ExprType::kNumeric;
        node.literal.number =
            std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
        return node;
    }

    ExprNode parseLogical() {
        // accept ignores case, so ".t." and ".n." are read too; .T. and .Y. are true, .F. and .N.
        // false.
        for (std::string_view word : {".T.", ".Y.", ".F.", ".N."}) {
            if (accept(word)) {
                ExprNode node = makeNode(ExprOp::kLiteral, ExprType::kLogical);
                node.literal.type = ExprType::kLogical;
                node.literal.logical = word == ".T." || word == ".Y.";
                return node;
            }
        }
        fail(kErrUnknownOperator);
    }

    std::string_view identifier() {
        size_t start = pos_;
        while (pos_ < text_.size() && identChar(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    ExprNode parseName() {
        size_t start = pos_;
        std::string_view name = identifier();
        // Blanks are allowed around "->"; a prefix other than the table's alias is reported at the
        // start of the name.
        if (accept("->")) {
            if (!sameText(name, alias_)) {
                pos_ = start;
                fail(kErrDataName);
            }
            skipBlanks();
            // The arrow must be followed by a name, so "ALIAS->" alone is incomplete.
            if (pos_ >= text_.size() || !identStart(text_[pos_])) fail(kErrIncomplete);
            return fieldNode(identifier(), start);
        }
        // A name followed by '(', even after blanks, is a function call; any other name must be a
        // field.
        if (accept("(")) return parseCall(name, start);
        return fieldNode(name, start);
    }

    ExprNode fieldNode(std::string_view name, size_t start) {
        for (size_t i = 0; i < fields_.size(); ++i) {
            // The first field whose name matches without case wins.
            if (!sameText(fields_[i].name, name)) continue;
            ExprNode node;
            node.op = ExprOp::kField;
            node.field = i;
            switch (fields_[i].type) {
                case 'C':
                    node.type = ExprType::kCharacter;
                    break;
                case 'N':
                case 'F':
                case 'I':
                case 'B':
                case 'Y':
                    node.type = ExprType::kNumeric;
                    break;
                case 'D':
                    node.type = ExprType::kDate;
                    break;
                case 'L':
                    node.type = ExprType::kLogical;
                    break;
                default:  // memo, picture, general and datetime values have no key form here
                    pos_ = start;
                    fail(kErrTypeSub);
            }
            return node;
        }
        // No field has that name; the error points at the name's start.
        pos_ = start;
        fail(kErrUnknownValue);
    }

    std::vector<ExprNode> arguments() {
        std::vector<ExprNode> args;
        // "()" gives an empty list; otherwise expressions separated by commas up to the closing
        // ')'.
        if (accept(")")) return args;
        for (;;) {
            args.push_back(parseOr());
            if (accept(")")) return args;
            if (atEnd()) fail(kErrRightMissing);
            if (!accept(",")) fail(kErrCommaExpected);
        }
    }

    ExprNode parseCall(std::string_view name, size_t start) {
        struct Function {
            std::string_view name;
            ExprOp op;
            ExprType type;
            size_t minArgs;
            size_t maxArgs;
        };
        // minArgs and maxArgs bound the argument count. IIF's character type is a placeholder that
        // checkArguments replaces with its branches' type. TRIM and RTRIM share one op.
        static constexpr Function kFunctions[] = {
            {"STR", ExprOp::kStr, ExprType::kCharacter, 1, 3},
            {"RECNO", ExprOp::kRecNo, ExprType::kNumeric, 0, 0},
            {"DELETED", ExprOp::kDeleted, ExprType::kLogical, 0, 0},
            {"UPPER", ExprOp::kUpper, ExprType::kCharacter, 1, 1},
            {"DTOS", ExprOp::kDtos, ExprType::kCharacter, 1, 1},
            {"SUBSTR", ExprOp::kSubstr, ExprType::kCharacter, 2, 3},
            {"TRIM", ExprOp::kTrim, ExprType::kCharacter, 1, 1},
            {"RTRIM", ExprOp::kTrim, ExprType::kCharacter, 1, 1},
            {"VAL", ExprOp::kVal, ExprType::kNumeric, 1, 1},
            {"IIF", ExprOp::kIif, ExprType::kCharacter, 3, 3},
        };
        const Function* function = nullptr;
        for (const Function& f : kFunctions) {
            // Names in the table are distinct, so at most one entry matches.
            if (sameText(f.name, name)) function = &f;
        }
        if (function == nullptr) {
            pos_ = start;
            fail(kErrUnknownFunction);
        }
        std::vector<ExprNode> args = arguments();
        if (args.size() < function->minArgs || args.size() > function->maxArgs) {
            // The count error is reported after the closing ')', not at the function name.
            fail(kErrParameterCount);
        }
        ExprNode node = makeNode(function->op, function->type, std::move(args));
        checkArguments(node);
        return node;
    }

    void checkArguments(ExprNode& node) const {
        using enum ExprType;
        auto& args = node.args;
        // STR's extra arguments and SUBSTR's start and length must be numeric literals:
        // "SUBSTR(NAME, 2, 3)" passes, "SUBSTR(NAME, N, 3)" fails. A minus sign makes a negate
        // node, so "STR(X, -5)" fails too, while "+5" stays a literal.
        auto constantNumbers = [&](size_t from) {
            for (size_t i = from; i < args.size(); ++i) {
                if (args[i].op != ExprOp::kLiteral) fail(kErrConstantParameter);
                require(kNumeric, args[i]);
            }
        };
        switch (node.op) {
            case ExprOp::kStr:
                // Each function listed here takes at least one argument, so args[0] always exists.
                require(kNumeric, args[0]);
                constantNumbers(1);
                break;
            case ExprOp::kSubstr:
                require(kCharacter, args[0]);
                constantNumbers(1);
                break;
            case ExprOp::kUpper:
            case ExprOp::kTrim:
            case ExprOp::kVal:
                require(kCharacter, args[0]);
                break;
            case ExprOp::kDtos:
                require(kDate, args[0]);
                break;
            case ExprOp::kIif:
                require(kLogical, args[0]);
                if (args[1].type != args[2].type) fail(kErrTypeSub);
                // The call takes the type of its branches, so an IIF over dates can stand in date
                // arithmetic.
                node.type = args[1].type;
                break;
            default:
                break;
        }
    }

    // The parser keeps only views and a reference, so the text, field list and alias must outlive
    // it; parseExpression uses it within one call.
    std::string_view text_;
    const std::vector<FieldDesc>& fields_;
    std::string_view alias_;
    size_t pos_ = 0;
};

}  // namespace

ExprParseResult parseExpression(std::string_view text, const std::vector<FieldDesc>& fields,
                                std::string_view alias) {
    ExprParseResult result;
    try {
        // root is assigned only on success; after an error it keeps its default node and error
        // holds a non-zero code.
        result.root = Parser(text, fields, alias).parseAll();
    } catch (const ParseError& error) {
        result.error = error.code;
        result.position = error.position;
    }
    return result;
}

}  // namespace xbase
