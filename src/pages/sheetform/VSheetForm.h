// What the saves of posted sheets (timesheets, expense sheets) share in reading them, for the
// sheet pages and the replies to offline sheets alike: a reader of one field group that
// remembers the last field it read and ends the save with an error code on a field, the checks
// of who the session may act as, and the page error codes of business refusals.
#pragma once

#include "base/StringT.h"
#include "base/VPageErrors.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "data/VSQLDatum.h"
#include "server/http/VFormFieldGroup.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class ISQLDatabase;
class VFormatProvider;
class VUserContext;

namespace VSheetForm {

// The error codes the reader raises.
constexpr int INVALID_ENTRY = 0;
constexpr int UNDEFINED_PARAMETER = 1;

// The characters of a group key ("Row3.", "Line12.").
constexpr const char16_t* digits = u"0123456789";

// A save's end: an error code on a field (its full posted name).
struct FieldFailure {
    int code;
    Vantrel::String field;
};

[[noreturn]] void Fail(int code, const Vantrel::String& field);

// The text equals the word without regard to case.
bool Same(const Vantrel::String& text, const char16_t* word);

// Reads the fields of one group, remembering the full name of the last one read. The readers
// of one form share that name: a sheet's reader, its rows' and their cells'. The name is put
// together only when it is asked for (or its reader ends), since a save reads thousands of
// fields and names few of them. A row's or cell's reader points at its fields in the sheet's
// group instead of copying them.
class FieldReader {
public:
    // The root reader of a form; lastField is the last field's full name once the reader ends,
    // unless SetLastField was called after the last read. The reader keeps a group given to it
    // and reads a named group in place: that one must outlive the reader and its sub-readers.
    FieldReader(VFormFieldGroup&& group, Vantrel::String& lastField);
    FieldReader(const VFormFieldGroup& group, Vantrel::String& lastField)
        : FieldReader(group, Vantrel::String(), lastField) {}
    // The fields of the group under the prefix (ignoring case), as its sub-group holds them.
    FieldReader(const VFormFieldGroup& group, const Vantrel::String& prefix,
                Vantrel::String& lastField);
    ~FieldReader();
    FieldReader(FieldReader&& other);
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;

    // The readers of the sub-groups named prefix, digits and "." ("Row3.", "Line2."), in
    // posted order, made in one pass over the group.
    std::deque<FieldReader> Subs(const char16_t* prefix) const;

    // The last field of the group with this name (ignoring case), or an empty field.
    const VFormField& Field(std::u16string_view name);
    // The full name of the last field read (by any reader of the form).
    const Vantrel::String& LastField() const;
    // Takes the text for the last field's name, as if that field had been read last.
    void SetLastField(const Vantrel::String& field);
    Vantrel::String FullName(std::u16string_view name) const { return m_prefix + name; }
    bool Has(std::u16string_view name) { return Field(name).IsPresent() != 0; }
    const Vantrel::String& Text(std::u16string_view name) { return Field(name).GetValue(); }
    // The field is posted and holds the word (without regard to case).
    bool Is(std::u16string_view name, const char16_t* word) {
        const VFormField& field = Field(name);
        return field.IsPresent() && Same(field.GetValue(), word);
    }
    // Parses a present field into the datum: false when absent; code 0 when it does not parse.
    bool Read(std::u16string_view name, VSQLDatum& datum);
    // A required field: code 1 when absent.
    void Require(std::u16string_view name, VSQLDatum& datum);
    bool ReadInt(std::u16string_view name, int& value);
    // Info1 to Info5 into copies of the values, stored by the setter.
    template <class Get, class Set>
    void ReadInfoFields(const VFormatProvider& formats, Get get, Set set) {
        for (unsigned int k = 0; k < 5; ++k) {
            const Vantrel::String name = u"Info" + Vantrel::String(k + 1, 10);
            const VFormField& field = Field(name.GetView());
            if (!field.IsPresent())
                continue;
            std::unique_ptr<VBLUserDefinedFieldValue> value = get(k).Clone();
            if (!ParseUserDefinedFieldValue(&formats, *value, field.GetValue()))
                Fail(INVALID_ENTRY, FullName(name.GetView()));
            set(k, *value);
        }
    }

private:
    // What the readers of one form share: the last field read, kept as its reader's prefix and
    // its name until it is asked for; and the values parsed so far, by type and text (a sheet
    // posts the same few days and amounts on every line, all read with the group's formats).
    struct FormState {
        explicit FormState(Vantrel::String& named) : named(named) {}
        void Name();
        // Parses the field into the datum as VFormField::GetDatum does.
        bool Parse(const VFormField& field, VSQLDatum& datum);
        Vantrel::String& named;
        const Vantrel::String* prefix = nullptr; // the prefix of a living reader, or none
        std::u16string name;
        std::unordered_map<std::u16string, VSQLDatum> parsed;
        std::u16string key; // keeps its capacity from one look-up to the next
    };
    // A field of the sheet's group and its name in this reader: the end of its posted name,
    // which the group holds.
    struct Entry {
        const VFormField* field;
        std::u16string_view name;
        std::u16string_view Name() const { return name; }
    };

    FieldReader(std::shared_ptr<const VFormFieldGroup> owned, Vantrel::String prefix,
                FormState& form)
        : m_owned(std::move(owned)), m_prefix(std::move(prefix)), m_form(form) {}
    // Lists the group's fields under the prefix.
    void List(const VFormFieldGroup& group, std::u16string_view prefix);

    std::shared_ptr<const VFormFieldGroup> m_owned; // the group given to the root, if any
    Vantrel::String m_prefix;                       // the full posted prefix of the fields
    std::vector<Entry> m_entries;
    std::unique_ptr<FormState> m_ownForm; // the root reader's
    FormState& m_form;
};

// The user the session acts as: the signed-in user, or the user it works for as a proxy.
VSQLDatum ActingUserId(VUserContext& session);

// Reads ModifyingUser.UserId and ModifyingUser.ModificationLevel (0 to 2) of the sheet: the
// modifying user must be the acting user, and the administrator's mode is the
// administrator's. Answers the mode.
int ReadAccessMode(FieldReader& sheet, const VSQLDatum& actingUserId, bool actingIsAdministrator);

// The page error code of a business refusal that every sheet page reports alike (11 to 20),
// or `otherwise` for a refusal the page maps itself or not at all.
int SharedRefusalCode(int businessCode, int otherwise);

} // namespace VSheetForm
