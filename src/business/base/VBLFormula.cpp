#include "business/base/VBLFormula.h"

#include "business/base/VBLObjectException.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr char16_t syntaxError[] = u"The formula has a syntax error.";

[[noreturn]] void Fail(const char16_t* message) {
    throw VBLObjectSoftException(0, message);
}

// Only ASCII digits and letters count, so a digit of another script is a syntax error in a formula
// and ends the number in a variable's text. This also makes the casts to char in
// FormulaTextToDouble lossless.
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}
bool IsOperator(char16_t c) {
    return c == u'*' || c == u'+' || c == u'-' || c == u'/';
}
// What may follow an operand or a closing parenthesis (0 is the end of the text).
bool EndsOperand(char16_t c) {
    return c == 0 || c == u')' || IsOperator(c);
}

enum class Kind { End, Variable, Delimiter, Number };

// Reads the formula's tokens, checking each against the character that follows it.
class Tokenizer {
public:
    // Keeps a pointer into the text and hands out tokens as views of it, so the string must stay
    // alive and unchanged while the tokenizer or a token is in use.
    explicit Tokenizer(const Vantrel::String& text)
        : m_text(text.GetText()), m_length(text.GetLength()) {}

    Kind kind = Kind::End;
    std::u16string_view token;

    // Where the text ends (0 past the end).
    char16_t At(size_t i) const { return i < m_length ? m_text[i] : 0; }

    // Reads one token, then looks at the next non-blank character without consuming it. This check
    // of neighbours refuses "2 3", "2(3)", "()" and "2*-3", so Evaluate need not test for them.
    void Next() {
        token = {};
        kind = Kind::End;
        SkipBlanks();
        const size_t start = m_position;
        const char16_t c = At(m_position);
        if (c == 0) {
            kind = Kind::End;
        } else if (c == u'$' || c == u'_' || IsLetter(c)) {
            kind = Kind::Variable;
            while (At(m_position) == u'$' || At(m_position) == u'_' || IsLetter(At(m_position)) ||
                   IsDigit(At(m_position)))
                ++m_position;
        } else if (c == u'(' || c == u')' || IsOperator(c)) {
            kind = Kind::Delimiter;
            ++m_position;
        } else if (IsDigit(c) || c == u'.') {
            kind = Kind::Number;
            int points = 0;
            while (IsDigit(At(m_position)) || At(m_position) == u'.')
                points += At(m_position++) == u'.';
            if (points > 1)
                Fail(syntaxError);
        } else {
            Fail(syntaxError);
        }
        token = std::u16string_view(m_text + start, m_position - start);

        SkipBlanks();
        const char16_t following = At(m_position);
        if (kind == Kind::Variable || kind == Kind::Number || token == u")") {
            if (!EndsOperand(following))
                Fail(syntaxError);
        } else if (kind == Kind::Delimiter) {
            if (EndsOperand(following))
                Fail(syntaxError);
        }
        // Tested last, so "05 3" is reported as a syntax error. "0" passes by its length and "0.5"
        // by its second character; "00.5" does not pass.
        if (kind == Kind::Number && token.size() > 1 && token[0] == u'0' && token[1] != u'.')
            Fail(u"There are extra preceding zeros in a numerical constant.");
    }

    bool Is(char16_t delimiter) const { return kind == Kind::Delimiter && token[0] == delimiter; }

private:
    void SkipBlanks() {
        while (At(m_position) == u' ' || At(m_position) == u'\t')
            ++m_position;
    }

    const char16_t* m_text;
    size_t m_length;
    size_t m_position = 0;
};

// The number a run of ASCII characters reads as (sign, digits, fraction, exponent), the run
// already known to hold at least one digit. Beyond the range of a double it is infinite or 0,
// as the size of the number says.
double ToDouble(const std::string& run) {
    const bool negative = !run.empty() && run[0] == '-';
    // from_chars takes no leading "+", so the sign is skipped here and a minus is applied at the
    // end.
    const size_t begin = (!run.empty() && (run[0] == '-' || run[0] == '+')) ? 1 : 0;
    double value = 0.0;
    const auto result = std::from_chars(run.data() + begin, run.data() + run.size(), value);
    // from_chars leaves value untouched when the number is out of range, so the text has to tell
    // too large from too small. "1e400" has one integer digit, 1 + 400 = 401, and becomes
    // infinite; "1e-400" gives 1 - 400 = -399 and becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        // The decimal exponent of the first significant digit decides.
        long long exponent = 0;
        bool seenPoint = false, significant = false;
        size_t i = begin;
        for (; i < run.size() && run[i] != 'e' && run[i] != 'E'; ++i) {
            if (run[i] == '.') {
                seenPoint = true;
            } else if (run[i] != '0' || significant) {
                if (!significant && seenPoint)
                    --exponent;
                significant = true;
                if (!seenPoint)
                    ++exponent;
            } else if (seenPoint) {
                --exponent;
            }
        }
        if (i < run.size()) {
            // FormulaTextToDouble writes a sign after every "e", so the sign is at i + 1 and the
            // digits start at i + 2.
            const bool down = run[i + 1] == '-';
            long long e = 0;
            // The exponent's digits follow its sign; too many of them make it "very large".
            if (std::from_chars(run.data() + i + 2, run.data() + run.size(), e).ec != std::errc())
                e = 1LL << 40;
            exponent += down ? -e : e;
        }
        value = exponent > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

} // namespace

double FormulaTextToDouble(const char16_t* text) {
    if (!text)
        return 0.0;
    size_t i = 0;
    while (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))
        ++i;
    std::string run;
    if (text[i] == u'+' || text[i] == u'-')
        run += static_cast<char>(text[i++]);
    size_t digits = 0;
    for (; IsDigit(text[i]); ++i, ++digits)
        run += static_cast<char>(text[i]);
    if (text[i] == u'.') {
        run += '.';
        for (++i; IsDigit(text[i]); ++i, ++digits)
            run += static_cast<char>(text[i]);
    }
    if (digits == 0)
        return 0.0;
    if (text[i] == u'e' || text[i] == u'E') {
        // Looks ahead with j, so that an "e" without digits is left out: "1e" and "1e+" read as 1,
        // while "2e5" is passed on as "2e+5".
        size_t j = i + 1;
        if (text[j] == u'+' || text[j] == u'-')
            ++j;
        if (IsDigit(text[j])) {
            run += 'e';
            run.append(1, static_cast<char>(text[i + 1]) == '-' ? '-' : '+');
            for (; IsDigit(text[j]); ++j)
                run += static_cast<char>(text[j]);
        }
    }
    return ToDouble(run);
}

VBLFormula::VBLFormula(const Vantrel::String& text) : m_text(text) {}

VBLFormula::VBLFormula(const Vantrel::String& text, VStringPairSet& variables) : m_text(text) {
    SetVariables(variables);
}

// The cast is needed because SetVariables walks the set with First and Next on a non-const
// reference; no pair of the other formula is changed.
VBLFormula::VBLFormula(const VBLFormula& other) : m_text(other.m_text) {
    SetVariables(const_cast<VStringPairSet&>(other.m_variables));
}

VBLFormula& VBLFormula::operator=(const VBLFormula& other) {
    // SetVariables deletes this object's pairs before it reads the given set, so assigning a
    // formula to itself would lose its variables.
    if (this != &other) {
        m_text = other.m_text;
        SetVariables(const_cast<VStringPairSet&>(other.m_variables));
    }
    return *this;
}

void VBLFormula::SetVariable(const Vantrel::String& name, const Vantrel::String& value) {
    m_variables.Set(name, value);
}

void VBLFormula::SetVariables(VStringPairSet& variables) {
    m_variables.DeleteAll();
    for (VStringPair* pair = variables.First(); pair; pair = variables.Next())
        SetVariable(pair->name, pair->value);
}

// Computes while it reads, so the failure reached first is the one thrown: "1/0+$x" reports the
// division by zero before an unknown $x is looked up. In "10-4/2*3" the "*" applies 4/2 = 2 but
// leaves the "-" pending; the end then gives 2*3 = 6 and 10-6 = 4.
double VBLFormula::Evaluate() {
    Tokenizer tokens(m_text);
    tokens.Next();
    if (tokens.kind == Kind::End)
        Fail(u"The formula is empty.");

    // Operands and pending operators ('(' marks an open parenthesis). An operator is applied
    // as soon as the token after its right operand shows that nothing binds tighter, which is
    // the order in which a recursive descent would apply it.
    std::vector<double> values;
    std::vector<char16_t> operators;
    const auto apply = [&] {
        const char16_t op = operators.back();
        operators.pop_back();
        const double right = values.back();
        values.pop_back();
        double& left = values.back();
        switch (op) {
        case u'+':
            left += right;
            break;
        case u'-':
            left -= right;
            break;
        case u'*':
            left *= right;
            break;
        default:
            if (right == 0.0)
                Fail(u"There is division by zero in the formula.");
            left /= right;
            break;
        }
    };
    const auto applyWhile = [&](bool (*pending)(char16_t)) {
        while (!operators.empty() && pending(operators.back()))
            apply();
    };
    const auto product = [](char16_t op) { return op == u'*' || op == u'/'; };
    // Stopping at "(" keeps an operator inside parentheses from applying one that waits outside
    // them.
    const auto anyOperator = [](char16_t op) { return op != u'('; };

    bool expectOperand = true;
    for (;;) {
        if (expectOperand) {
            if (tokens.Is(u'(')) {
                operators.push_back(u'(');
            } else if (tokens.kind == Kind::Number) {
                // The token is a view without a terminator, which FormulaTextToDouble needs, hence
                // the copy.
                values.push_back(FormulaTextToDouble(std::u16string(tokens.token).c_str()));
                expectOperand = false;
            } else if (tokens.kind == Kind::Variable) {
                const Vantrel::String* value =
                    m_variables.FindValue(Vantrel::String(Vantrel::String::View(tokens.token)));
                if (!value)
                    Fail(u"There is an unknown variable in the formula.");
                // A variable's text may carry a sign and an exponent, which a number in the
                // formula may not: "-1e2" counts as -100, and "abc" as 0.
                values.push_back(FormulaTextToDouble(value->GetText()));
                expectOperand = false;
            } else {
                // Only a formula that starts with ")" or an operator gets here; later misplaced
                // tokens are refused by the tokenizer.
                Fail(syntaxError);
            }
            tokens.Next();
            continue;
        }
        // After an operand the tokenizer allows only an operator, ")" or the end.
        if (tokens.kind == Kind::End) {
            applyWhile(anyOperator);
            if (!operators.empty())
                Fail(u"There is unbalanced parenthesis in the formula.");
            return values.back();
        }
        const char16_t op = tokens.token[0];
        if (op == u')') {
            applyWhile(anyOperator);
            if (operators.empty())
                Fail(syntaxError); // no "(" is open
            operators.pop_back();
        } else {
            // Pending operators of equal rank are applied before the new one is pushed, which
            // makes them left-associative: "8-3-2" is 5-2 = 3. The unary + turns both lambdas into
            // function pointers, since the two branches need a common type.
            applyWhile(op == u'*' || op == u'/' ? +product : +anyOperator);
            operators.push_back(op);
            expectOperand = true;
        }
        tokens.Next();
    }
}
