// A structured view of the posted form for edit pages whose field names are dotted paths
// with row numbers ("Currency.Id", "Rule3.Name"): the fields under a prefix, named relative to
// it, sub-groups for a further prefix, the row keys between a prefix and a separator, and
// typed reading of a field's text into a VSQLDatum. A posted name that begins with "*" marks
// a required field; the "*" is not part of the name.
//
// A group copies what it needs from the form data, so the form may change afterwards.
#pragma once

#include "base/StringT.h"
#include "base/VStringArray.h"
#include "server/http/SharedText.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class VFormatProvider;
class VFormData;
class VSQLDatum;

class VFormField {
public:
    // The empty field: no provider, empty texts, not present, not required.
    VFormField();
    // A present field named relative to the root group.
    VFormField(const VFormatProvider* provider, const Vantrel::String& name,
               const Vantrel::String& value);
    VFormField(const Vantrel::String& name, const Vantrel::String& value);
    // A present field of the group with the given prefix.
    VFormField(const VFormatProvider* provider, const Vantrel::String& groupPrefix,
               const Vantrel::String& name, const Vantrel::String& value, int required);
    VFormField(const VFormField& other) = default;
    VFormField& operator=(const VFormField& other) = default;
    VFormField(VFormField&& other) noexcept = default;
    VFormField& operator=(VFormField&& other) noexcept = default;
    virtual ~VFormField();

    // The name as it was posted (without "*"): the group prefix followed by the name.
    Vantrel::String GetFullName() const;
    const Vantrel::String& GetName() const { return m_name; }
    const Vantrel::String& GetGroupPrefix() const;
    // The posted text (for an indirect field its own text, not the one it points to).
    const Vantrel::String& GetValue() const;
    int IsPresent() const { return m_present; }
    int IsRequired() const { return m_required; }
    // True when the value is empty after trimming white space.
    bool IsBlank() const;

    // Reads the value into the datum by the datum's type: an empty value gives the empty text
    // (CHAR, VARCHAR, TEXT), the open date bound (DATE_MIN, DATE_MAX) or null (any other
    // nullable type); anything else is parsed, through the field's provider when it has one.
    // False when the text does not parse; the datum is then as the parser left it.
    bool GetDatum(VSQLDatum& datum) const;
    // GetDatum into a BIT datum; the value when true.
    bool GetBool(uint8_t& value) const;
    // GetDatum into an INT datum; the value when true.
    bool GetInt(int& value) const;

private:
    friend class VFormFieldGroup;
    using SharedText = SharedTexts::SharedText;
    // A field of a group: the prefix is the group's, the value the posted field's, both shared
    // with the other groups' copies of the field instead of copied for each.
    VFormField(const VFormatProvider* provider, SharedText groupPrefix, Vantrel::String name,
               SharedText value, int required);

    const VFormatProvider* m_provider = nullptr; // not owned
    Vantrel::String m_name;
    SharedText m_groupPrefix; // none for the empty prefix
    SharedText m_value;       // none for the empty value
    int m_present = 0;
    int m_required = 0;
};

class VFormFieldGroup {
public:
    // The root group: a field for every posted field.
    VFormFieldGroup(const VFormatProvider* provider, const VFormData& form);
    // The posted fields whose names (after an optional "*") begin with the prefix (ignoring
    // case), named relative to it.
    VFormFieldGroup(const VFormatProvider* provider, const VFormData& form,
                    const Vantrel::String& prefix);
    VFormFieldGroup(const VFormData& form, const Vantrel::String& prefix);
    VFormFieldGroup(const VFormFieldGroup& other);
    // The other group's fields change owner, none is copied; the other group is left empty.
    VFormFieldGroup(VFormFieldGroup&& other);
    VFormFieldGroup& operator=(const VFormFieldGroup&) = delete;
    virtual ~VFormFieldGroup();

    const Vantrel::String& GetPrefix() const { return *m_prefix; }
    unsigned int GetCount() const { return static_cast<unsigned int>(m_fields.size()); }
    // The field at index; Vantrel::Exception ERROR_OUTOFRANGE when index >= count.
    const VFormField& GetAt(unsigned int index) const;

    // The last field with this relative name (ignoring case), or the group's empty field.
    const VFormField& FindField(const Vantrel::String& name) const {
        return FindField(name.GetView());
    }
    const VFormField& FindField(std::u16string_view name) const;
    bool HasField(const Vantrel::String& name) const;
    // Deletes every field with this relative name.
    void RemoveField(const Vantrel::String& name);

    // A required field whose value is blank exists.
    bool HasEmptyRequiredField() const;
    // The first such field in list order, or the group's empty field.
    const VFormField& GetFirstEmptyRequiredField() const;

    // The row keys: for each field whose relative name begins with prefix and holds separator
    // after it, the text between them; each key once (a key seen before is skipped, kept or
    // not), and only keys made of allowed characters (never one with a character of code 1024
    // or above). The list is emptied first.
    void ListKeys(VStringArray& keys, const Vantrel::String& prefix,
                  const Vantrel::String& separator, const Vantrel::String& allowed) const;

    // A group with this group's provider and the prefix this group's prefix followed by
    // prefix, holding copies of the fields whose relative names begin with prefix, named
    // relative to it.
    VFormFieldGroup GetSubGroup(const Vantrel::String& prefix) const;

private:
    // An empty group with the provider and prefix.
    VFormFieldGroup(const VFormatProvider* provider, const Vantrel::String& prefix);
    void Build(const VFormData& form);
    // Appends a field of another group, named from nameStart of its name on, sharing its value.
    void AdoptShared(const VFormField& field, unsigned int nameStart);

    const VFormatProvider* m_provider = nullptr; // not owned
    // Shared with the group's fields (and a moved group's), never empty.
    std::shared_ptr<const Vantrel::String> m_prefix;
    std::vector<VFormField> m_fields; // held in place: a form posts hundreds
    VFormField m_empty;
};
