// The page variables of a template engine: name -> text, names compared without regard to
// ASCII case, as strings compare by default. Nothing walks them in order, so they are kept in a
// hash table; a form of a thousand fields becomes variables on every request, lent rather than
// copied: the form's own names and values stand in until a name is set.
#pragma once

#include "base/StringT.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vantrel::ServerPages {

class VPageVariables {
public:
    // Replaces the value stored under the name, or stores the pair when the name is absent (the
    // first spelling of a name stays).
    void Set(const String& name, const String& value);
    // Lets the value stand for the name, without a copy, until the name is set, or the
    // variables are cleared or their lent values forgotten: the caller keeps both alive until
    // then. Lent again, a name takes the later value, as Set does.
    void Lend(const String& name, const String& value);
    // Drops the lent values (before their owner lets them go); the set ones stay.
    void ForgetLent();
    // The value set under the name, else the one lent for it, or null.
    const String* FindValue(const String& name) const;
    void Clear() {
        m_values.clear();
        ForgetLent();
    }

private:
    // A lent pair in an open-addressing table (a power of two long, at most half full): no
    // allocation per pair, and the table is kept from request to request.
    struct LentSlot {
        const String* name = nullptr;
        const String* value = nullptr;
        size_t hash = 0;
    };
    // The place of the name's slot, or of the empty one where it would go.
    size_t LentSlotOf(std::u16string_view name, size_t hash) const;
    const LentSlot* FindLent(std::u16string_view name) const;

    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const;
    };
    std::unordered_map<std::u16string, String, FoldedHash, FoldedEqual> m_values;
    std::vector<LentSlot> m_lent;
    size_t m_lentCount = 0;
};

} // namespace Vantrel::ServerPages
