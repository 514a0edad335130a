// Small arithmetic formulas that administrators type in, such as the net amount of an
// expense type ("$gross*0.9") or a tax ("$net*0.07"): numbers, named variables whose values
// are texts, + - * / and parentheses, evaluated in double precision.
//
// Grammar (left-associative; * and / bind tighter than + and -):
//     expression = term { ("+" | "-") term }
//     term       = factor { ("*" | "/") factor }
//     factor     = "(" expression ")" | number | variable
// A number is digits and at most one ".", without leading zeros ("0.5", ".5", "5." and "0"
// are numbers, "05" is not). A variable starts with "$", a letter or "_" and goes on with
// letters, digits, "$" and "_"; its name is compared without regard to case. There is no
// unary sign, no exponent and no function.
//
// Every failure is VBLObjectSoftException with code 0 and one of the messages below; the
// formula object is unchanged by it. Nesting depth is bounded only by memory: evaluation
// keeps its own stacks instead of recursing.
#pragma once

#include "base/StringT.h"
#include "base/VStringPairSet.h"

class VBLFormula {
public:
    VBLFormula() = default;
    explicit VBLFormula(const Vantrel::String& text);
    VBLFormula(const Vantrel::String& text, VStringPairSet& variables);
    VBLFormula(const VBLFormula& other);
    VBLFormula& operator=(const VBLFormula& other);

    void SetText(const Vantrel::String& text) { m_text = text; }
    const Vantrel::String& GetText() const { return m_text; }
    bool IsEmpty() const { return m_text.IsEmpty(); }

    // Replaces the value of the variable, or adds it.
    void SetVariable(const Vantrel::String& name, const Vantrel::String& value);
    // Replaces every variable by those of the set.
    void SetVariables(VStringPairSet& variables);

    // The value of the formula. A variable's value text counts as the longest decimal number
    // at its start (after white space), 0 without one. Failures:
    //   "The formula is empty."                    nothing but blanks
    //   "The formula has a syntax error."          an unknown character, a misplaced token,
    //                                              a number with two points, text left over
    //                                              (a surplus ")" included)
    //   "There are extra preceding zeros in a numerical constant."
    //   "There is unbalanced parenthesis in the formula."   a "(" without its ")"
    //   "There is an unknown variable in the formula."
    //   "There is division by zero in the formula."
    double Evaluate();

private:
    Vantrel::String m_text;
    VStringPairSet m_variables;
};

// The longest decimal number at the start of the text after white space (optional sign,
// digits, optional fraction, optional exponent); 0 without one.
double FormulaTextToDouble(const char16_t* text);
