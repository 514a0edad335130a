#include "serverpages/VHTMLConditionEvaluator.h"

namespace Vantrel::ServerPages {

Vantrel::String VHTMLConditionEvaluator(const char16_t*) {
    return Vantrel::String();
}

Vantrel::String NormalizeConditionText(const char16_t* text) {
    return Vantrel::String(text);
}

int ConditionTruth(const char16_t*) {
    return -1;
}

} // namespace Vantrel::ServerPages
