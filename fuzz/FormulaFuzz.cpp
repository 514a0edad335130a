// Evaluates any text as a formula with a few variables. A formula may fail only with one of
// the evaluator's own six messages (code 0); it must never crash, hang or recurse deeply.
#include "base/StringT.h"
#include "business/base/VBLFormula.h"
#include "business/base/VBLObjectException.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace Vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const String text = Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    VBLFormula formula(text);
    formula.SetVariable(u"$gross", u"100");
    formula.SetVariable(u"$net", u" -2.5e1x");
    formula.SetVariable(u"zero", u"0");
    formula.SetVariable(u"_huge", u"1e308");
    try {
        formula.Evaluate();
    } catch (const VBLObjectSoftException& e) {
        static const char16_t* const messages[] = {
            u"The formula has a syntax error.",
            u"The formula is empty.",
            u"There are extra preceding zeros in a numerical constant.",
            u"There is an unknown variable in the formula.",
            u"There is division by zero in the formula.",
            u"There is unbalanced parenthesis in the formula.",
        };
        bool known = false;
        for (const char16_t* message : messages)
            known = known || e.GetMessage() == message;
        if (e.GetCode() != 0 || !known)
            __builtin_trap();
    }
    return 0;
}
