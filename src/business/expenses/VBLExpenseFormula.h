// The formulas of expenses: an expense type's net formula derives the net amount from the
// gross amount, which it calls "$gross"; a tax formula derives a tax amount from the net
// amount, which it calls "$net". Only the text is stored; the server checks a formula by a
// trial evaluation with its input variable at 1 and never evaluates it on real amounts (the
// expense sheet's writer supplies the net and tax amounts).
//
// A formula built from text must pass the trial (Check): a syntax error, any variable but the
// input one (case ignored) or a division by zero at 1 raises the evaluator's
// VBLObjectSoftException with code 0 and its message. An empty text means "no formula" and
// always passes; a text of blanks is not empty and fails with "The formula is empty.".
// SetText replaces the text without the trial.
#pragma once

#include "business/base/VBLFormula.h"

class VBLExpenseFormula : public VBLFormula {
public:
    enum Kind { NET, TAX };

    // An empty formula of the kind.
    explicit VBLExpenseFormula(Kind kind = TAX) : m_kind(kind) {}
    // The text, checked by the trial evaluation.
    VBLExpenseFormula(Kind kind, const Vantrel::String& text);
    VBLExpenseFormula(const VBLExpenseFormula&) = default;
    VBLExpenseFormula& operator=(const VBLExpenseFormula&) = default;

    Kind GetKind() const { return m_kind; }
    // "$gross" or "$net".
    const char16_t* GetInputVariable() const;

    // Evaluates the text with the input variable at 1 and discards the result; an empty text
    // passes without evaluation.
    void Check() const;

private:
    Kind m_kind;
};
