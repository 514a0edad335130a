/*
 * Turns a posted form into fields named relative to a prefix and reads their texts as typed data.
 * Build makes a field for each posted item that matches the prefix; lookups, row keys and
 * sub-groups then work on that list and never go back to the form. The list keeps posting order,
 * which FindField relies on to let the last duplicate win. Prefixes and values are shared between
 * groups, so a sub-group makes a new name for each field but no new copy of its value.
 */
#include "server/http/VFormFieldGroup.h"

#include "base/AsciiText.h"
#include "base/Exception.h"
#include "base/VStringPairSet.h"
#include "data/VFormatProvider.h"
#include "data/VSQLDatum.h"
#include "server/http/VFormData.h"

#include <algorithm>

using Vantrel::String;

namespace {

// The name begins with the prefix, ignoring case.
bool BeginsWith(const String& name, const String& prefix) {
    // The length test rejects a name shorter than the prefix, such as "Ru" for "Rule", before
    // CompareN looks at that many characters.
    return name.GetLength() >= prefix.GetLength() && name.CompareN(prefix, prefix.GetLength()) == 0;
}

// A row key of allowed characters only (never one of code 1024 or above).
bool IsUsableKey(const String& key, const String& allowed) {
    // An empty key passes, as the loop never runs: "Rule.Name" with prefix "Rule" and separator
    // "." has the usable key "".
    for (unsigned int k = 0; k < key.GetLength(); ++k) {
        const char16_t c = key[k];
        // The code bound comes first, so such a character is refused even when allowed contains
        // it.
        if (c >= 1024 || allowed.GetView().find(c) == String::View::npos)
            return false;
    }
    return true;
}

// The row key of a name: the text between the prefix and the first separator after it, with
// the separator's position; false when the name does not begin with the prefix or holds no
// separator after it.
bool FindRowKey(const String& name, const String& prefix, const String& separator,
                std::u16string_view& key, unsigned int& end) {
    // The search starts behind the prefix, so a separator inside the prefix itself is not taken
    // for the end of the key.
    if (!BeginsWith(name, prefix) || !name.Find(separator, end, prefix.GetLength()))
        return false;
    // For "Rule3.Name" with prefix "Rule" and separator ".", end is 5 and the key is the 1
    // character from position 4, "3". The view points into name and must not outlive it.
    key = name.GetView().substr(prefix.GetLength(), end - prefix.GetLength());
    return true;
}

} // namespace

// --- VFormField ---

using SharedTexts::Share;
using SharedTexts::TextOf;

VFormField::VFormField() = default;

VFormField::VFormField(const VFormatProvider* provider, const String& name, const String& value)
    : m_provider(provider), m_name(name), m_value(Share(value)), m_present(1) {}

VFormField::VFormField(const String& name, const String& value)
    : VFormField(nullptr, name, value) {}

VFormField::VFormField(const VFormatProvider* provider, const String& groupPrefix,
                       const String& name, const String& value, int required)
    : m_provider(provider), m_name(name), m_groupPrefix(Share(groupPrefix)), m_value(Share(value)),
      m_present(1), m_required(required) {}

VFormField::VFormField(const VFormatProvider* provider, SharedText groupPrefix, String name,
                       SharedText value, int required)
    : m_provider(provider), m_name(std::move(name)), m_groupPrefix(std::move(groupPrefix)),
      m_value(std::move(value)), m_present(1), m_required(required) {}

VFormField::~VFormField() = default;

const String& VFormField::GetGroupPrefix() const {
    return TextOf(m_groupPrefix);
}

const String& VFormField::GetValue() const {
    return TextOf(m_value);
}

String VFormField::GetFullName() const {
    // The prefix is spelled as the group was asked for it, not as the client posted it:
    // "rule3.Name" read through prefix "Rule" comes back as "Rule3.Name".
    return GetGroupPrefix() + m_name;
}

bool VFormField::IsBlank() const {
    const std::u16string_view value = GetValue().GetView();
    // An empty value is blank too, since all_of is true for an empty range.
    return std::all_of(value.begin(), value.end(),
                       [](char16_t c) { return Vantrel::Ascii::IsWhiteSpace(c); });
}

bool VFormField::GetDatum(VSQLDatum& datum) const {
    auto parse = [this, &datum](const char16_t* text) {
        if (m_provider)
            datum.FromTextWithProvider(text, *m_provider);
        else
            datum.FromText(text);
    };
    const String& value = GetValue();
    try {
        // Only a value of length zero is handled here; one made of spaces goes to the parser,
        // although IsBlank calls it blank. An empty value for a type that is neither listed nor
        // nullable also falls through to the parser, which decides the result.
        if (value.IsEmpty()) {
            switch (datum.GetType()) {
            case TYPE_CHAR:
            case TYPE_VARCHAR:
            case TYPE_TEXT:
                parse(u"");
                return true;
            case TYPE_DATE_MIN:
                datum.SetValue(VSQLDatum::MinDate().ValueDate());
                return true;
            case TYPE_DATE_MAX:
                datum.SetValue(VSQLDatum::MaxDate().ValueDate());
                return true;
            default:
                if (datum.IsNullable()) {
                    datum.Null();
                    return true;
                }
                break;
            }
        }
        parse(value.GetText());
        return true;
    } catch (const VSoftException&) {
        // Only a VSoftException counts as text that does not parse; any other exception goes on to
        // the caller.
        return false;
    }
}

bool VFormField::GetBool(uint8_t& value) const {
    VSQLBit bit;
    if (!GetDatum(bit))
        return false;
    // Written only on success, so a default the caller put in value survives a false return.
    value = bit.ValueBit();
    return true;
}

bool VFormField::GetInt(int& value) const {
    VSQLInt number;
    if (!GetDatum(number))
        return false;
    value = number.ValueInt();
    return true;
}

// --- VFormFieldGroup ---

VFormFieldGroup::VFormFieldGroup(const VFormatProvider* provider, const String& prefix)
    : m_provider(provider), m_prefix(std::make_shared<const String>(prefix)) {}

VFormFieldGroup::VFormFieldGroup(const VFormatProvider* provider, const VFormData& form)
    : VFormFieldGroup(provider, String()) {
    // The delegated constructor has already set m_prefix, which Build dereferences.
    Build(form);
}

VFormFieldGroup::VFormFieldGroup(const VFormatProvider* provider, const VFormData& form,
                                 const String& prefix)
    : VFormFieldGroup(provider, prefix) {
    Build(form);
}

VFormFieldGroup::VFormFieldGroup(const VFormData& form, const String& prefix)
    : VFormFieldGroup(nullptr, prefix) {
    Build(form);
}

// m_empty is not copied: it is the default field in every group, and each group hands out
// references to its own.
VFormFieldGroup::VFormFieldGroup(const VFormFieldGroup& other)
    : m_provider(other.m_provider), m_prefix(other.m_prefix), m_fields(other.m_fields) {}

// The prefix pointer is copied, not moved, because GetPrefix dereferences it and must still work
// on the emptied group.
VFormFieldGroup::VFormFieldGroup(VFormFieldGroup&& other)
    : m_provider(other.m_provider), m_prefix(other.m_prefix), m_fields(std::move(other.m_fields)) {
    other.m_fields.clear();
}

VFormFieldGroup::~VFormFieldGroup() = default;

const VFormField& VFormFieldGroup::GetAt(unsigned int index) const {
    if (index >= m_fields.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return m_fields[index];
}

void VFormFieldGroup::Build(const VFormData& form) {
    const String& prefix = *m_prefix;
    m_fields.reserve(form.GetCount());
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        const String& posted = item->GetName();
        // The flag doubles as the number of characters to skip: "*Rule3.Name" with prefix "Rule"
        // gives required 1 and the field "3.Name". Only one "*" is taken off, so "**A" becomes
        // "*A".
        const int required = posted.GetLength() > 0 && posted[0] == u'*' ? 1 : 0;
        const std::u16string_view name = posted.GetView().substr(required);
        if (name.size() < prefix.GetLength() ||
            prefix.CompareView(name.substr(0, prefix.GetLength())) != 0)
            continue;
        m_fields.push_back(VFormField(m_provider, m_prefix, String(name.substr(prefix.GetLength())),
                                      item->GetSharedValue(), required));
    }
}

// The reference points into m_fields or at m_empty: it must not outlive the group or be kept
// across RemoveField, which shifts the fields.
const VFormField& VFormFieldGroup::FindField(std::u16string_view name) const {
    // The test reads i before lowering it, so the body sees count - 1 down to 0 and an empty group
    // is never entered.
    for (unsigned int i = GetCount(); i-- > 0;) {
        const VFormField& field = m_fields[i];
        if (field.GetName().EqualsView(name))
            return field;
    }
    return m_empty;
}

bool VFormFieldGroup::HasField(const String& name) const {
    // Presence, not text, decides: a field posted with an empty value exists.
    return FindField(name).IsPresent() != 0;
}

void VFormFieldGroup::RemoveField(const String& name) {
    // Duplicates must all go; otherwise FindField would bring up an earlier one.
    std::erase_if(m_fields, [&](const VFormField& field) { return field.GetName().Equals(name); });
}

bool VFormFieldGroup::HasEmptyRequiredField() const {
    return GetFirstEmptyRequiredField().IsPresent() != 0;
}

const VFormField& VFormFieldGroup::GetFirstEmptyRequiredField() const {
    for (unsigned int i = 0; i < GetCount(); ++i) {
        const VFormField& field = m_fields[i];
        // Each occurrence is judged by itself: a blank required field is reported even when a
        // later one of the same name is filled.
        if (field.IsRequired() && field.IsBlank())
            return field;
    }
    return m_empty;
}

void VFormFieldGroup::ListKeys(VStringArray& keys, const String& prefix, const String& separator,
                               const String& allowed) const {
    keys.RemoveAll();
    VStringSet seen;
    String last; // the key of the field before: a row's fields mostly come together
    bool haveLast = false;
    for (unsigned int i = 0; i < GetCount(); ++i) {
        std::u16string_view view;
        unsigned int end = 0;
        if (!FindRowKey(m_fields[i].GetName(), prefix, separator, view, end))
            continue;
        if (haveLast && last.EqualsView(view))
            continue;
        last = String(view);
        haveLast = true;
        // The key is recorded before it is checked, so a refused key is checked only once here.
        // With prefix "Rule" and separator ".", the names "Rule3.Id", "Rule3.Name", "Rule7.Id",
        // "Rule3.X" give 3 and 7: the second stops at last, the fourth at seen.
        if (!seen.InsertCopy(last))
            continue;
        if (IsUsableKey(last, allowed))
            keys.AddStringCopy(last);
    }
}

// The field gets this group's prefix in place of its old one, so nameStart must be the length by
// which this prefix is longer: "Rule" and "3.Name" become "Rule3." and "Name".
void VFormFieldGroup::AdoptShared(const VFormField& field, unsigned int nameStart) {
    m_fields.push_back(VFormField(m_provider, m_prefix, field.GetName().MidToEnd(nameStart),
                                  field.m_value, field.IsRequired()));
}

VFormFieldGroup VFormFieldGroup::GetSubGroup(const String& prefix) const {
    VFormFieldGroup group(m_provider, *m_prefix + prefix);
    // Copying in list order keeps the last duplicate last, so FindField picks the same field in
    // the sub-group.
    for (unsigned int i = 0; i < GetCount(); ++i) {
        const VFormField& field = m_fields[i];
        if (!BeginsWith(field.GetName(), prefix))
            continue;
        group.AdoptShared(field, prefix.GetLength());
    }
    return group;
}
