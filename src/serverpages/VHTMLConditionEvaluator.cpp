#include "serverpages/VHTMLConditionEvaluator.h"

#include "base/AsciiText.h"
#include "base/TextEncoding.h"
#include "serverpages/ScriptText.h"

#include <algorithm>
#include <vector>

namespace Vantrel::ServerPages {

namespace {

enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, ExactEqual, And, Or };

using Ascii::IsBlank;

bool IsOperatorChar(char16_t c) {
    switch (c) {
    case u'!':
    case u'$':
    case u'&':
    case u'<':
    case u'=':
    case u'>':
    case u'|':
    case u')':
        return true;
    default:
        return false;
    }
}

// Reads the operator at text[pos] (not ')') and returns its length.
unsigned int ReadOperator(const char16_t* text, size_t pos, size_t end, Op& op) {
    const char16_t next = pos + 1 < end ? text[pos + 1] : u'\0';
    switch (text[pos]) {
    case u'=':
        op = Op::Equal;
        return next == u'=' ? 2 : 1;
    case u'!':
        op = Op::NotEqual;
        return next == u'=' ? 2 : 1;
    case u'<':
        if (next == u'>') {
            op = Op::NotEqual;
            return 2;
        }
        op = next == u'=' ? Op::LessOrEqual : Op::Less;
        return next == u'=' ? 2 : 1;
    case u'>':
        op = next == u'=' ? Op::GreaterOrEqual : Op::Greater;
        return next == u'=' ? 2 : 1;
    case u'$':
        op = Op::ExactEqual;
        return next == u'=' ? 2 : 1;
    case u'&':
        op = Op::And;
        return next == u'&' ? 2 : 1;
    default: // '|'
        op = Op::Or;
        return next == u'|' ? 2 : 1;
    }
}

bool IsSetInteger(const Vantrel::String& text) {
    return IsNumericText(text) && text.ToInt() != 0;
}

Vantrel::String Flag(bool value) {
    return Vantrel::String(value ? u"1" : u"0");
}

Vantrel::String Combine(const Vantrel::String& left, Op op, const Vantrel::String& right) {
    if (op == Op::And)
        return Flag(IsSetInteger(left) && IsSetInteger(right));
    if (op == Op::Or)
        return Flag(IsSetInteger(left) || IsSetInteger(right));
    int order;
    if (IsNumericText(left) && IsNumericText(right)) {
        const double a = TextToNumber(left), b = TextToNumber(right);
        order = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        Vantrel::String folded(left);
        folded.SetCaseSensitive(op == Op::ExactEqual ? 1 : 0);
        order = folded.CompareView(right.GetView());
    }
    switch (op) {
    case Op::Equal:
    case Op::ExactEqual:
        return Flag(order == 0);
    case Op::NotEqual:
        return Flag(order != 0);
    case Op::Less:
        return Flag(order < 0);
    case Op::LessOrEqual:
        return Flag(order <= 0);
    case Op::Greater:
        return Flag(order > 0);
    default:
        return Flag(order >= 0);
    }
}

// One condition text being evaluated: the whole text, or the inside of a pair of parentheses.
struct Frame {
    Frame(size_t from, size_t to) : pos(from), end(to) {}

    size_t pos;
    size_t end;
    size_t resume = 0;      // where this text goes on after the parenthesis being evaluated
    Vantrel::String prefix; // a parenthesis' result, standing before the text at pos
    std::vector<std::pair<Vantrel::String, Op>> chain; // left sides waiting for their right
};

} // namespace

// Parentheses and the right side of every operator are evaluated as texts of their own. The
// evaluation keeps them on a list of its own rather than on the call stack, so that a
// condition nested or chained to any depth cannot exhaust the stack.
Vantrel::String VHTMLConditionEvaluator(const char16_t* text) {
    if (text == nullptr)
        return Vantrel::String();
    const Vantrel::String whole(text);
    const char16_t* t = whole.GetText();
    const size_t n = whole.GetLength();

    // The matching ')' of every '(' (n when it has none).
    std::vector<size_t> match(n, n);
    {
        std::vector<size_t> open;
        for (size_t i = 0; i < n; ++i) {
            if (t[i] == u'(') {
                open.push_back(i);
            } else if (t[i] == u')' && !open.empty()) {
                match[open.back()] = i;
                open.pop_back();
            }
        }
    }

    std::vector<Frame> frames;
    frames.emplace_back(0, n);
    Vantrel::String value;
    bool returning = false;
    for (;;) {
        Frame& f = frames.back();
        bool done = false;
        if (returning) {
            returning = false;
            // value is the result of a parenthesis that began this text. With nothing after it
            // that is the text's result; else the result followed by the rest is evaluated.
            f.pos = f.resume;
            size_t q = f.pos;
            while (q < f.end && IsBlank(t[q]))
                ++q;
            if (q >= f.end)
                done = true;
            else
                // Encoded again as it arrived, so that operator characters in a decoded value
                // cannot split the condition when it is read once more.
                f.prefix = EncodeTextW(value, TextKind::Script);
        }
        if (!done && f.prefix.IsEmpty()) {
            while (f.pos < f.end && IsBlank(t[f.pos]))
                ++f.pos;
            if (f.pos < f.end && t[f.pos] == u'(') {
                const size_t close = std::min(match[f.pos], f.end);
                f.resume = close < f.end ? close + 1 : f.end;
                const size_t inner = f.pos + 1;
                frames.emplace_back(inner, close);
                continue;
            }
        }
        if (!done) {
            size_t i = f.pos;
            while (i < f.end && !IsOperatorChar(t[i]))
                ++i;
            Vantrel::String left(f.prefix);
            f.prefix.Clear();
            left.Append(t + f.pos, static_cast<unsigned int>(i - f.pos));
            left = NormalizeConditionText(left.GetText());
            if (i >= f.end || t[i] == u')') {
                value = std::move(left);
                done = true;
            } else {
                Op op;
                f.pos = i + ReadOperator(t, i, f.end, op);
                f.chain.emplace_back(std::move(left), op);
                continue;
            }
        }
        // The text is done: its operators bind from the right.
        while (!f.chain.empty()) {
            value = Combine(f.chain.back().first, f.chain.back().second, value);
            f.chain.pop_back();
        }
        frames.pop_back();
        if (frames.empty())
            return value;
        returning = true;
    }
}

Vantrel::String NormalizeConditionText(const char16_t* text) {
    Vantrel::String result = DecodeTextW(text, TextKind::Script).Trim();
    static const char16_t* const trueWords[] = {u"true", u"yes", u"oui", u"vrai"};
    static const char16_t* const falseWords[] = {u"false", u"no", u"non", u"faux"};
    result.SetCaseSensitive(0);
    for (const char16_t* word : trueWords)
        if (result.CompareText(word) == 0)
            return Vantrel::String(u"1");
    for (const char16_t* word : falseWords)
        if (result.CompareText(word) == 0)
            return Vantrel::String(u"0");
    return result;
}

int ConditionTruth(const char16_t* result) {
    const Vantrel::String text = NormalizeConditionText(result);
    if (text.IsEmpty())
        return -1;
    return text.ToInt() != 0 ? 1 : 0;
}

} // namespace Vantrel::ServerPages
