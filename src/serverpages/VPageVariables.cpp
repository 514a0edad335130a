#include "serverpages/VPageVariables.h"

#include "base/AsciiText.h"

namespace Vantrel::ServerPages {

size_t VPageVariables::FoldedHash::operator()(std::u16string_view name) const {
    return Ascii::HashNoCase(name);
}

bool VPageVariables::FoldedEqual::operator()(std::u16string_view a, std::u16string_view b) const {
    return Ascii::EqualsNoCase(a, b);
}

void VPageVariables::Set(const String& name, const String& value) {
    // One hashing: a name is rarely set twice, so the pair is made before it is looked for.
    auto [entry, inserted] = m_values.emplace(std::u16string(name.GetView()), value);
    if (!inserted)
        entry->second = value;
}

const String* VPageVariables::FindValue(const String& name) const {
    auto found = m_values.find(name.GetView());
    return found == m_values.end() ? nullptr : &found->second;
}

} // namespace Vantrel::ServerPages
