// A text that several holders keep without copies of their own: a posted field's value, which
// the form and every field group built from it share. None stands for the empty text.
#pragma once

#include "base/StringT.h"

#include <memory>

namespace SharedTexts {

using SharedText = std::shared_ptr<const Vantrel::String>;

// The text shared (none when it is empty).
SharedText Share(Vantrel::String text);
// The shared text, or the empty text for none.
const Vantrel::String& TextOf(const SharedText& text);

} // namespace SharedTexts
