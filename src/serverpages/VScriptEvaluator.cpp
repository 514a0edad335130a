#include "serverpages/VScriptEvaluator.h"

namespace Vantrel::ServerPages {

void VScriptEvaluator(const Vantrel::String&, IVScriptVariables&) {}

bool IsNumericText(const char16_t* text) {
    if (*text == u'-')
        ++text;
    for (; *text; ++text)
        if (!((*text >= u'0' && *text <= u'9') || *text == u'.'))
            return false;
    return true;
}

} // namespace Vantrel::ServerPages
