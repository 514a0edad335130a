// Expense formulas: the trial evaluation that every net and tax formula built from text must
// pass, with its input variable at 1.
#include "business/expenses/VBLExpenseFormula.h"
#include "business/BusinessTestValues.h"

#include <gtest/gtest.h>

namespace {

// Runs formula texts through the check made when a VBLExpenseFormula is constructed from text. A
// NET formula reads $gross and a TAX formula reads $net, so the same text can pass for one kind
// and fail for the other. SetText skips that check, and Check performs it on demand.
struct TrialCase {
    VBLExpenseFormula::Kind kind;
    const char16_t* text;
    const char16_t* message; // null: accepted
};

const char16_t* const unknownVariable = u"There is an unknown variable in the formula.";

// With the input at 1, $net/($net-1) divides by 1 - 1 = 0 and is refused, although other inputs
// would give a value. Empty text is accepted, but text of blanks only is refused as empty.
const TrialCase trialCases[] = {
    {VBLExpenseFormula::NET, u"", nullptr},
    {VBLExpenseFormula::TAX, u"", nullptr},
    {VBLExpenseFormula::NET, u"$gross*0.9", nullptr},
    {VBLExpenseFormula::TAX, u"$net*0.07", nullptr},
    {VBLExpenseFormula::TAX, u"$NET*0.07", nullptr},
    {VBLExpenseFormula::NET, u"($gross-0.5)/2", nullptr},
    {VBLExpenseFormula::NET, u"   ", u"The formula is empty."},
    {VBLExpenseFormula::TAX, u"$gross*0.07", unknownVariable},
    {VBLExpenseFormula::NET, u"$net*0.9", unknownVariable},
    {VBLExpenseFormula::TAX, u"$net/($net-1)", u"There is division by zero in the formula."},
    {VBLExpenseFormula::NET, u"$gross*", u"The formula has a syntax error."},
    {VBLExpenseFormula::NET, u"($gross*2", u"There is unbalanced parenthesis in the formula."},
    {VBLExpenseFormula::TAX, u"$net*007",
     u"There are extra preceding zeros in a numerical constant."},
};

} // namespace

TEST(VBLExpenseFormula, TrialEvaluationAcceptsOrRefusesWithTheEvaluatorsMessage) {
    for (const TrialCase& c : trialCases) {
        SCOPED_TRACE(Narrow(c.text));
        if (!c.message) {
            VBLExpenseFormula formula(c.kind, c.text);
            EXPECT_EQ(c.text, Text(formula.GetText()));
            EXPECT_EQ(c.kind, formula.GetKind());
            continue;
        }
        // The refusal comes from the constructor itself, with code 0, so only the message tells
        // the causes apart.
        ExpectFailure<VBLObjectSoftException>([&] { VBLExpenseFormula(c.kind, c.text); }, 0,
                                              c.message);
    }
}

TEST(VBLExpenseFormula, SetTextTakesAnyTextUntilChecked) {
    VBLExpenseFormula formula(VBLExpenseFormula::TAX);
    EXPECT_TRUE(formula.IsEmpty());
    // A TAX formula does not know $gross, yet the text is stored; the refusal waits for Check.
    formula.SetText(u"$gross+1");
    EXPECT_EQ(u"$gross+1", Text(formula.GetText()));
    ExpectFailure<VBLObjectSoftException>([&] { formula.Check(); }, 0, unknownVariable);

    // A copy keeps its kind and so its input variable.
    VBLExpenseFormula net(VBLExpenseFormula::NET, u"$gross/2");
    VBLExpenseFormula copy(net);
    EXPECT_EQ(std::u16string(u"$gross"), copy.GetInputVariable());
    // Passes only if the copy still supplies $gross, its sole variable.
    copy.Check();
}
