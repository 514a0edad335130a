#include "serverpages/VPageVariables.h"

#include "base/AsciiText.h"

#include <algorithm>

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

size_t VPageVariables::LentSlotOf(std::u16string_view name, size_t hash) const {
    const size_t mask = m_lent.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const LentSlot& slot = m_lent[i];
        if (!slot.name || (slot.hash == hash && Ascii::EqualsNoCase(slot.name->GetView(), name)))
            return i;
    }
}

void VPageVariables::Lend(const String& name, const String& value) {
    if ((m_lentCount + 1) * 2 > m_lent.size()) {
        std::vector<LentSlot> old(std::max<size_t>(64, m_lent.size() * 2));
        old.swap(m_lent);
        for (const LentSlot& slot : old)
            if (slot.name)
                m_lent[LentSlotOf(slot.name->GetView(), slot.hash)] = slot;
    }
    const size_t hash = Ascii::HashNoCase(name.GetView());
    LentSlot& slot = m_lent[LentSlotOf(name.GetView(), hash)];
    if (!slot.name) {
        slot.name = &name; // the first spelling stays
        slot.hash = hash;
        ++m_lentCount;
    }
    slot.value = &value;
}

void VPageVariables::ForgetLent() {
    if (m_lentCount == 0)
        return;
    std::fill(m_lent.begin(), m_lent.end(), LentSlot{});
    m_lentCount = 0;
}

const VPageVariables::LentSlot* VPageVariables::FindLent(std::u16string_view name) const {
    if (m_lentCount == 0)
        return nullptr;
    const LentSlot& slot = m_lent[LentSlotOf(name, Ascii::HashNoCase(name))];
    return slot.name ? &slot : nullptr;
}

const String* VPageVariables::FindValue(const String& name) const {
    if (auto found = m_values.find(name.GetView()); found != m_values.end())
        return &found->second;
    const LentSlot* lent = FindLent(name.GetView());
    return lent ? lent->value : nullptr;
}

} // namespace Vantrel::ServerPages
