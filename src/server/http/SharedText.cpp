#include "server/http/SharedText.h"

namespace SharedTexts {

SharedText Share(Vantrel::String text) {
    return text.IsEmpty() ? nullptr : std::make_shared<const Vantrel::String>(std::move(text));
}

const Vantrel::String& TextOf(const SharedText& text) {
    static const Vantrel::String empty;
    return text ? *text : empty;
}

} // namespace SharedTexts
