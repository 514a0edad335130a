// The page variables of a template engine: name -> text, names compared without regard to
// ASCII case, as strings compare by default. Nothing walks them in order, so they are kept in a
// hash table; a form of a thousand fields becomes variables on every request.
#pragma once

#include "base/StringT.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace Vantrel::ServerPages {

class VPageVariables {
public:
    // Replaces the value stored under the name, or stores the pair when the name is absent (the
    // first spelling of a name stays).
    void Set(const String& name, const String& value);
    // The stored value, or null.
    const String* FindValue(const String& name) const;
    void Clear() { m_values.clear(); }

private:
    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view name) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const;
    };
    std::unordered_map<std::u16string, String, FoldedHash, FoldedEqual> m_values;
};

} // namespace Vantrel::ServerPages
