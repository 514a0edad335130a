#include "serverpages/VScriptEvaluator.h"

#include "base/AsciiText.h"
#include "base/TextEncoding.h"
#include "base/TextUtil.h"
#include "serverpages/ScriptText.h"
#include "serverpages/VHTMLException.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Vantrel::ServerPages {

namespace {

enum class Op {
    None, // an operand after a comma: combining it gives the empty text
    Assign,
    Add,
    Subtract,
    Multiply,
    Divide,
    AddAssign,
    SubtractAssign,
    MultiplyAssign,
    DivideAssign,
    Join,
    JoinAssign,
    Equal,
    LessOrEqual,
    GreaterOrEqual,
    Less,
    Greater,
    NotEqual,
    Like,
    NotLike,
    Remainder,
    Power,
    And,
    Or,
    Xor,
};

struct OperatorEntry {
    const char16_t* text;
    int precedence;
    bool assignment; // also: right-associative
    Op op;
};

const OperatorEntry operatorTable[] = {
    {u"=", 1, true, Op::Assign},
    {u"+", 3, false, Op::Add},
    {u"-", 3, false, Op::Subtract},
    {u"*", 4, false, Op::Multiply},
    {u"/", 4, false, Op::Divide},
    {u"+=", 1, true, Op::AddAssign},
    {u"-=", 1, true, Op::SubtractAssign},
    {u"*=", 1, true, Op::MultiplyAssign},
    {u"/=", 1, true, Op::DivideAssign},
    {u"&", 3, false, Op::Join},
    {u"&=", 1, true, Op::JoinAssign},
    {u"==", 2, false, Op::Equal},
    {u"<=", 2, false, Op::LessOrEqual},
    {u">=", 2, false, Op::GreaterOrEqual},
    {u"<", 2, false, Op::Less},
    {u">", 2, false, Op::Greater},
    {u"<>", 2, false, Op::NotEqual},
    {u"~", 2, false, Op::Like},
    {u"!~", 2, false, Op::NotLike},
    {u"%", 4, false, Op::Remainder},
    {u"^", 5, false, Op::Power},
    {u"&&", 4, false, Op::And},
    {u"||", 3, false, Op::Or},
    {u"^^", 3, false, Op::Xor},
};

// Each open parenthesis lifts the operators inside it above every operator outside.
constexpr int64_t levelPrecedence = 10;

// Up to this many factors the power is multiplied out one factor at a time; beyond it the
// library's power function gives the same value without a loop as long as the exponent.
constexpr double powerLoopLimit = 1024;

const char16_t errorHead[] = u"<P ALIGN=LEFT><FONT FACE=TIMES><H1>VSCRIPT Error</H1><PRE>";

struct Operand {
    Vantrel::String value;
    Vantrel::String name; // the variable's name (without '$') while it is a variable token
    bool variable = false;
    Op op = Op::None;        // the two-operand operator before it
    int64_t precedence = -1; // that operator's, with its parenthesis level; -1 for the first
    // The parenthesis level of each unary minus met before it (or before the '(' of the
    // group it starts): a minus waits for the operators inside its group.
    std::vector<int64_t> negations;
};

bool IsOperatorChar(char16_t c) {
    switch (c) {
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'%':
    case u'^':
    case u'&':
    case u'<':
    case u'>':
    case u'!':
    case u'~':
    case u'=':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Scripts are separated by tab, line feed, carriage return and space only: a vertical tab or
// form feed is not a blank here.
using Vantrel::Ascii::IsBlank;
using Vantrel::Ascii::IsDigit;

bool IsNameStart(char16_t c) {
    return Vantrel::Ascii::IsLetter(c) || c == u'_' || c == u'^' || Vantrel::IsLetter(c);
}

bool IsNameChar(char16_t c) {
    return Vantrel::Ascii::IsLetterOrDigit(c) || c == u'_' || c == u'.' || Vantrel::IsLetter(c);
}

const OperatorEntry* FindOperator(const Vantrel::String& text) {
    for (const OperatorEntry& entry : operatorTable)
        if (text.CompareText(entry.text) == 0)
            return &entry;
    return nullptr;
}

// Comparisons give "1" or the empty text.
Vantrel::String Flag(bool value) {
    return value ? Vantrel::String(u"1") : Vantrel::String();
}

// Equal as texts without regard to case, whatever case flags the two values carry.
bool TextsAlike(const Vantrel::String& left, const Vantrel::String& right) {
    Vantrel::String folded(left);
    folded.SetCaseSensitive(0);
    return folded.CompareView(right.GetView()) == 0;
}

class Evaluator {
public:
    Evaluator(const Vantrel::String& script, IVScriptVariables& variables)
        : m_script(script), m_text(script.GetText()), m_length(script.GetLength()),
          m_variables(variables) {}

    void Run();

private:
    enum class State { StatementStart, Operand, Operator };

    [[noreturn]] void Fail(const char16_t* head, const char16_t* what, const Vantrel::String& token,
                           const char16_t* tail) const;
    [[noreturn]] void FailAt(const char16_t* what, const char16_t* tail) const;

    Vantrel::String ReadOperatorRun();
    bool ReadConstant(Vantrel::String& token, Vantrel::String& value);
    bool ReadVariable(Vantrel::String& token, Vantrel::String& name);
    void Push(Operand operand);
    void Reduce(int64_t precedence, bool rightAssociative);
    void ReduceAll();
    void Combine();
    Vantrel::String Apply(Op op, const Vantrel::String& left, const Vantrel::String& right) const;
    Vantrel::String Negate(const Vantrel::String& value, unsigned int count) const;
    // Negates the operand for each of its minus markers written at a parenthesis level above
    // level, or at level itself unless a power comes first (the minus takes the power's result
    // then, as -2 ^ 2 is -4); the markers of an enclosing group stay.
    void ApplyNegations(Operand& operand, int64_t level, bool power) const;

    const Vantrel::String& m_script;
    const char16_t* m_text;
    unsigned int m_length;
    unsigned int m_pos = 0;
    IVScriptVariables& m_variables;
    std::vector<Operand> m_stack;

    // The operand being read: the operator before it and the unary minus markers.
    Op m_pendingOp = Op::None;
    int64_t m_pendingPrecedence = -1;
    std::vector<int64_t> m_pendingNegations;
    int64_t m_level = 0;
};

void Evaluator::Fail(const char16_t* head, const char16_t* what, const Vantrel::String& token,
                     const char16_t* tail) const {
    Vantrel::String message(head);
    message += m_script;
    message += what;
    message += token;
    message += tail;
    throw VHTMLHardException(HTML_ERROR_SCRIPT, message);
}

void Evaluator::FailAt(const char16_t* what, const char16_t* tail) const {
    Fail(errorHead, what, Vantrel::String(), tail);
}

Vantrel::String Evaluator::ReadOperatorRun() {
    unsigned int end = m_pos;
    while (end < m_length && IsOperatorChar(m_text[end]))
        ++end;
    // An '=' ends an operator: "=-1" is "=" followed by a unary minus.
    unsigned int cut = end;
    while (cut > m_pos && m_text[cut - 1] != u'=')
        --cut;
    if (cut > m_pos)
        end = cut;
    Vantrel::String run(end - m_pos, m_text + m_pos);
    m_pos = end;
    return run;
}

// A quoted string or a number; token is the text as written, value what the script reads.
bool Evaluator::ReadConstant(Vantrel::String& token, Vantrel::String& value) {
    const unsigned int start = m_pos;
    const char16_t c = m_text[m_pos];
    if (c == u'\'' || c == u'"') {
        unsigned int end = m_pos + 1;
        while (end < m_length && m_text[end] != c) {
            if (m_text[end] == u'\\' && end + 1 < m_length)
                ++end; // the escaped character is part of the string, the backslash too
            ++end;
        }
        value = Vantrel::String(end - start - 1, m_text + start + 1);
        m_pos = end < m_length ? end + 1 : end;
        token = Vantrel::String(m_pos - start, m_text + start);
        return true;
    }
    unsigned int end = m_pos;
    bool digits = false, point = false;
    for (; end < m_length; ++end) {
        if (IsDigit(m_text[end]))
            digits = true;
        else if (m_text[end] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return false;
    m_pos = end;
    token = Vantrel::String(end - start, m_text + start);
    value = token;
    return true;
}

bool Evaluator::ReadVariable(Vantrel::String& token, Vantrel::String& name) {
    if (m_text[m_pos] != u'$' || m_pos + 1 >= m_length || !IsNameStart(m_text[m_pos + 1]))
        return false;
    unsigned int end = m_pos + 2;
    while (end < m_length && IsNameChar(m_text[end]))
        ++end;
    token = Vantrel::String(end - m_pos, m_text + m_pos);
    name = Vantrel::String(end - m_pos - 1, m_text + m_pos + 1);
    m_pos = end;
    return true;
}

void Evaluator::Push(Operand operand) {
    operand.op = m_pendingOp;
    operand.precedence = m_pendingPrecedence;
    operand.negations = std::move(m_pendingNegations);
    m_pendingNegations.clear();
    m_stack.push_back(std::move(operand));
}

void Evaluator::Reduce(int64_t precedence, bool rightAssociative) {
    while (m_stack.size() >= 2) {
        const int64_t top = m_stack.back().precedence;
        if (rightAssociative ? top <= precedence : top < precedence)
            break;
        Combine();
    }
}

void Evaluator::ReduceAll() {
    while (m_stack.size() >= 2)
        Combine();
    m_stack.clear();
}

// Combines the top operand into the one below it with the top operand's operator.
void Evaluator::Combine() {
    Operand right = std::move(m_stack.back());
    m_stack.pop_back();
    Operand& left = m_stack.back();
    // The right operand is whole by now: every minus before it applies.
    const Vantrel::String rightValue = Negate(right.value, right.negations.size());
    const bool assignment = right.op == Op::Assign || right.op == Op::AddAssign ||
                            right.op == Op::SubtractAssign || right.op == Op::MultiplyAssign ||
                            right.op == Op::DivideAssign || right.op == Op::JoinAssign;
    if (!assignment)
        ApplyNegations(left, right.precedence / levelPrecedence, right.op == Op::Power);
    if (assignment && !left.variable) {
        // The operands may hold values from a request: they are written as HTML text.
        Vantrel::String message(
            u"<P ALIGN=LEFT><FONT FACE=TIMES><H1>VScript Error</H1>Cannot assign '");
        message += EncodeTextW(rightValue, TextKind::Html);
        message += u"' to '";
        message += EncodeTextW(left.value, TextKind::Html);
        message += u"'";
        throw VHTMLHardException(HTML_ERROR_SCRIPT, message);
    }
    Vantrel::String result = TrimNumericText(Apply(right.op, left.value, rightValue));
    if (assignment)
        m_variables.Assign(left.name.GetText(), result);
    left.value = std::move(result);
    left.variable = false;
    left.name.Clear();
}

void Evaluator::ApplyNegations(Operand& operand, int64_t level, bool power) const {
    unsigned int count = 0;
    std::vector<int64_t> kept;
    for (int64_t at : operand.negations) {
        if (at > level || (at == level && !power))
            ++count;
        else
            kept.push_back(at);
    }
    if (count == 0)
        return;
    operand.value = Negate(operand.value, count);
    operand.negations = std::move(kept);
}

Vantrel::String Evaluator::Negate(const Vantrel::String& value, unsigned int count) const {
    if (count == 0)
        return value;
    // Once negated, the value is a written number that negates exactly: only the parity of
    // the remaining markers matters.
    Vantrel::String result = NumberToText(0 - TextToNumber(value));
    if (count % 2 == 0)
        result = NumberToText(0 - TextToNumber(result));
    return result;
}

Vantrel::String Evaluator::Apply(Op op, const Vantrel::String& left,
                                 const Vantrel::String& right) const {
    switch (op) {
    case Op::None:
        return Vantrel::String();
    case Op::Assign:
        return right;
    case Op::Add:
    case Op::AddAssign:
        return NumberToText(TextToNumber(left) + TextToNumber(right));
    case Op::Subtract:
    case Op::SubtractAssign:
        return NumberToText(TextToNumber(left) - TextToNumber(right));
    case Op::Multiply:
    case Op::MultiplyAssign:
        return NumberToText(TextToNumber(left) * TextToNumber(right));
    case Op::Divide:
    case Op::DivideAssign: {
        const double divisor = TextToNumber(right);
        if (divisor == 0)
            FailAt(u"</PRE><I>Division by zero", u"</I>");
        return NumberToText(TextToNumber(left) / divisor);
    }
    case Op::Join:
    case Op::JoinAssign:
        return left + right;
    case Op::Equal:
        return Flag(TextToNumber(left) == TextToNumber(right));
    case Op::NotEqual:
        return Flag(TextToNumber(left) != TextToNumber(right));
    case Op::Less:
        return Flag(TextToNumber(left) < TextToNumber(right));
    case Op::Greater:
        return Flag(TextToNumber(left) > TextToNumber(right));
    case Op::LessOrEqual:
        return Flag(TextToNumber(left) <= TextToNumber(right));
    case Op::GreaterOrEqual:
        return Flag(TextToNumber(left) >= TextToNumber(right));
    case Op::Like:
        return Flag(TextsAlike(left, right));
    case Op::NotLike:
        return Flag(!TextsAlike(left, right));
    case Op::Remainder: {
        const int64_t divisor = right.ToInt();
        if (divisor == 0)
            FailAt(u"</PRE><I>Division by zero", u"</I>");
        // 64 bits, so that the smallest int by -1 does not overflow.
        return NumberToText(static_cast<double>(int64_t(left.ToInt()) % divisor));
    }
    case Op::Power: {
        const double base = TextToNumber(left);
        double counter = TextToNumber(right);
        if (!(counter > 0))
            return NumberToText(1);
        if (counter > powerLoopLimit) // also an exponent the loop below would never count down
            return NumberToText(std::pow(base, std::ceil(counter)));
        double result = 1;
        for (; counter > 0; counter -= 1)
            result *= base;
        return NumberToText(result);
    }
    case Op::And:
        return NumberToText(left.ToInt() & right.ToInt());
    case Op::Or:
        return NumberToText(left.ToInt() | right.ToInt());
    case Op::Xor:
        return NumberToText(left.ToInt() ^ right.ToInt());
    }
    return Vantrel::String();
}

void Evaluator::Run() {
    State state = State::StatementStart;
    for (;;) {
        while (m_pos < m_length && IsBlank(m_text[m_pos]))
            ++m_pos;
        if (m_pos >= m_length || m_text[m_pos] == u';') {
            if (state == State::Operand)
                FailAt(u"</PRE><I>Unexpected end of statement", u"</I>");
            ReduceAll();
            m_pendingOp = Op::None;
            m_pendingPrecedence = -1;
            m_pendingNegations.clear();
            m_level = 0;
            state = State::StatementStart;
            if (m_pos >= m_length)
                return;
            ++m_pos;
            continue;
        }
        const char16_t c = m_text[m_pos];
        Vantrel::String token, value;
        if (state == State::Operator) {
            if (IsOperatorChar(c)) {
                token = ReadOperatorRun();
                const OperatorEntry* entry = FindOperator(token);
                if (entry == nullptr)
                    Fail(errorHead, u"</PRE><I>Undefineded operator `", token, u"'");
                const int64_t precedence = entry->precedence + levelPrecedence * m_level;
                Reduce(precedence, entry->assignment);
                m_pendingOp = entry->op;
                m_pendingPrecedence = precedence;
                state = State::Operand;
            } else if (c == u')') {
                if (m_level == 0)
                    FailAt(u"</PRE><I>Unexpected `)'", u"");
                --m_level;
                ++m_pos;
            } else if (c == u',') {
                m_pendingOp = Op::None;
                m_pendingPrecedence = levelPrecedence * m_level;
                state = State::Operand;
                ++m_pos;
            } else if (c == u'(') {
                FailAt(u"</PRE>Unexpected `('", u"");
            } else if (ReadVariable(token, value)) {
                Fail(u"<P ALIGN=LEFT><FONT FACE=TIMES><H1>VSCRIPT ERROR</H1><PRE>",
                     u"</PRE><I>Unexpected variable `", token, u"'");
            } else if (ReadConstant(token, value)) {
                Fail(errorHead, u"</PRE><I>Unexpected constant `", token, u"'");
            } else {
                Fail(errorHead, u"</PRE><I>Undefined token `", Vantrel::String(c), u"'</I>");
            }
            continue;
        }
        // An operand may stand here; at the start of a statement only a variable or '('.
        const bool start = state == State::StatementStart;
        if (c == u'(') {
            ++m_level;
            ++m_pos;
        } else if (c == u')') {
            FailAt(u"</PRE><I>Unexpected `)'", u"");
        } else if (c == u',') {
            FailAt(u"</PRE><I>Unexpected `,'", u"");
        } else if (!start && (c == u'!' || c == u'+' || c == u'-')) {
            if (c == u'-')
                m_pendingNegations.push_back(m_level);
            ++m_pos;
        } else if (IsOperatorChar(c)) {
            token = ReadOperatorRun();
            Fail(errorHead, u"</PRE><I>Unexpected operator `", token, u"'");
        } else if (ReadVariable(token, value)) {
            Operand operand;
            if (!m_variables.Lookup(value.GetText(), operand.value))
                operand.value.Clear();
            operand.name = std::move(value);
            operand.variable = true;
            Push(std::move(operand));
            state = State::Operator;
        } else if (ReadConstant(token, value)) {
            if (start)
                Fail(errorHead, u"</PRE><I>Unexpected constant `", token, u"'");
            Operand operand;
            operand.value = std::move(value);
            Push(std::move(operand));
            state = State::Operator;
        } else {
            Fail(errorHead, u"</PRE><I>Undefined token `", Vantrel::String(c), u"'</I>");
        }
    }
}

} // namespace

void VScriptEvaluator(const Vantrel::String& script, IVScriptVariables& variables) {
    Evaluator(script, variables).Run();
}

} // namespace Vantrel::ServerPages
